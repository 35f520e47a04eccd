/*
 * Fills an AssetCatalog from two sources: the constant tables below, through addDefaultAssets, and
 * an optional catalog.json, through loadAssetCatalog. The loader takes the sections in a fixed
 * order and treats each entry alike: check its name, refuse unknown keys, read the keys that are
 * present over the asset's defaults, then add it. Problems it finds are thrown as SceneError with
 * the file and entry in the text. Assets are added one by one, so a throw leaves those before it
 * in the catalog.
 */
#include "engine/scene/AssetFiles.h"

#include <fmt/format.h>

#include "engine/core/ReflectionCodec.h"
#include "engine/scene/JsonText.h"

namespace ih {

namespace {

// Serves twice: as the names of the default meshes and as the shapes a catalog mesh may have. The
// error text in loadAssetCatalog spells the list out by hand, so a new shape has to be added there
// too.
constexpr std::string_view kMeshShapes[] = {"box",   "sphere", "cylinder", "capsule",
                                            "plane", "quad",   "track"};

struct ClipDefault {
    const char* name;
    float seconds;
};
// Lengths only: the front end synthesizes the sound for each name.
constexpr ClipDefault kClips[] = {
    {"click", 0.12f},        {"finish", 2.5f},          {"announcement", 3.f},
    {"horn", 1.5f},          {"engine", 2.f},           {"wheels", 1.f},
    {"brakes", 1.6f},        {"crash", 1.8f},           {"checkpoint", 0.6f},
    {"coin", 0.4f},          {"signal", 0.5f},          {"crane", 2.f},
    {"music_menu", 16.f},    {"music_passenger", 16.f}, {"music_cargo", 16.f},
    {"music_station", 16.f}, {"music_race", 16.f},
};

// `name` is the catalog key and `shape` the figure behind it, so several sprites can share one:
// "coin" and "slider_handle" are both "circle" with different tints.
struct SpriteDefault {
    const char* name;
    const char* shape;
    Color tint;
};
constexpr SpriteDefault kSprites[] = {
    {"white", "rect", {1, 1, 1, 1}},
    {"panel", "roundrect", {0.1f, 0.12f, 0.16f, 0.92f}},
    {"button", "roundrect", {1, 1, 1, 1}},
    {"circle", "circle", {1, 1, 1, 1}},
    {"coin", "circle", {1, 0.84f, 0.2f, 1}},
    {"lock", "lock", {1, 1, 1, 1}},
    {"star", "star", {1, 0.84f, 0.2f, 1}},
    {"arrow_left", "arrow_left", {1, 1, 1, 1}},
    {"arrow_right", "arrow_right", {1, 1, 1, 1}},
    {"forward", "arrow_up", {1, 1, 1, 1}},
    {"reverse", "arrow_down", {1, 1, 1, 1}},
    {"sound_on", "speaker", {1, 1, 1, 1}},
    {"sound_off", "speaker_off", {1, 1, 1, 1}},
    {"slider_track", "roundrect", {0.3f, 0.3f, 0.3f, 1}},
    {"slider_handle", "circle", {1, 1, 1, 1}},
    {"pause", "pause", {1, 1, 1, 1}},
    {"camera", "camera", {1, 1, 1, 1}},
    {"horn", "horn", {1, 1, 1, 1}},
};

struct MaterialDefault {
    const char* name;
    Color color;
    const char* texture;
};
// Livery0 to Livery3 share one texture name and differ only in colour.
constexpr MaterialDefault kMaterials[] = {
    {"Default", {0.8f, 0.8f, 0.8f, 1}, ""},
    {"Rail", {0.45f, 0.45f, 0.48f, 1}, ""},
    {"Sleeper", {0.4f, 0.28f, 0.18f, 1}, ""},
    {"Ground", {0.35f, 0.55f, 0.25f, 1}, "grass"},
    {"Ballast", {0.5f, 0.48f, 0.45f, 1}, "rock"},
    {"Water", {0.25f, 0.45f, 0.8f, 1}, "water"},
    {"Road", {0.25f, 0.25f, 0.27f, 1}, "road"},
    {"Platform", {0.7f, 0.68f, 0.62f, 1}, "concrete"},
    {"Sign", {1, 1, 1, 1}, "sign"},
    {"SignalRed", {0.9f, 0.1f, 0.1f, 1}, ""},
    {"SignalYellow", {0.95f, 0.8f, 0.1f, 1}, ""},
    {"SignalGreen", {0.1f, 0.85f, 0.2f, 1}, ""},
    {"Zone", {0.2f, 0.9f, 0.3f, 0.35f}, ""},
    {"Livery0", {0.8f, 0.1f, 0.1f, 1}, "livery"},
    {"Livery1", {0.1f, 0.3f, 0.8f, 1}, "livery"},
    {"Livery2", {0.1f, 0.6f, 0.25f, 1}, "livery"},
    {"Livery3", {0.95f, 0.75f, 0.1f, 1}, "livery"},
};

// Decodes one value and, when the codec rejects it, rethrows with its place in the file, as in
// "catalog.json: clips.horn: seconds: ..." followed by the codec's own message. Other exception
// types pass through unchanged.
template <class T>
void read(T& out, const nlohmann::json& v, const std::string& file, const std::string& entry,
          const char* key) {
    try {
        ReadContext none;
        Codec<T>::read(out, v, none);
    } catch (const FieldError& e) {
        throw SceneError(fmt::format("{}: {}: {}: {}", file, entry, key, e.what()));
    }
}

// Refusing unknown keys makes a misspelt one, such as "second" for "seconds", stop the load
// instead of quietly leaving the default in force. The object test comes first because the key
// walk needs an object.
void checkKeys(const nlohmann::json& v, std::initializer_list<std::string_view> keys,
               const std::string& file, const std::string& entry) {
    if (!v.is_object()) throw SceneError(file + ": " + entry + ": expected an object");
    for (auto it = v.begin(); it != v.end(); ++it) {
        if (std::find(keys.begin(), keys.end(), it.key()) == keys.end())
            throw SceneError(file + ": " + entry + ": unknown key '" + it.key() + "'");
    }
}

}  // namespace

// The match is exact and case-sensitive: "box" passes, while "Box" and the "model:" shapes that
// Renderer builds do not.
bool isMeshShape(std::string_view shape) {
    return std::find(std::begin(kMeshShapes), std::end(kMeshShapes), shape) !=
           std::end(kMeshShapes);
}

void addDefaultAssets(AssetCatalog& catalog) {
    for (std::string_view shape : kMeshShapes) catalog.add<Mesh>(std::string(shape))->shape = shape;
    for (const auto& c : kClips) catalog.add<AudioClip>(c.name)->lengthSeconds = c.seconds;
    for (const auto& s : kSprites) {
        auto sprite = catalog.add<Sprite>(s.name);
        sprite->shape = s.shape;
        sprite->tint = s.tint;
    }
    for (const auto& m : kMaterials) {
        auto material = catalog.add<Material>(m.name);
        material->color = m.color;
        material->texture = m.texture;
    }
}

void loadAssetCatalog(AssetCatalog& catalog, const std::filesystem::path& assetsDir) {
    std::error_code ec;
    // The error_code overload reports a failed lookup as false instead of throwing, so a directory
    // without a catalog simply adds nothing.
    if (!std::filesystem::exists(assetsDir / "catalog.json", ec)) return;
    const std::string file = "catalog.json";
    const std::string text = readAssetFile(assetsDir, file, file, 4u << 20);
    const nlohmann::json doc = parseJsonText(text, file, 64);
    checkKeys(doc, {"clips", "sprites", "materials", "meshes"}, file, "top level");
    // Returns a reference into `doc`, or to a static empty object when the section is absent, so
    // the loops below need no test of their own. The explicit return type matters: a plain `auto`
    // would return a copy, and items() would then refer to a temporary that is gone before the
    // loop runs.
    auto section = [&](const char* key) -> const nlohmann::json& {
        static const nlohmann::json empty = nlohmann::json::object();
        auto it = doc.find(key);
        if (it == doc.end()) return empty;
        if (!it->is_object())
            throw SceneError(file + ": " + key + ": expected an object keyed by asset name");
        return *it;
    };
    // Also builds the label used in error texts: kind "clips" and name "horn" give "clips.horn".
    auto checkName = [&](const std::string& kind, const std::string& name) {
        if (name.empty() || name.size() > 128)
            throw SceneError(file + ": " + kind + ": an asset name must be 1 to 128 characters");
        return kind + "." + name;
    };
    for (auto& [name, v] : section("clips").items()) {
        const std::string entry = checkName("clips", name);
        checkKeys(v, {"seconds", "channels", "sampleRate"}, file, entry);
        auto clip = std::make_shared<AudioClip>();
        clip->name = name;
        // `v` is const here, and operator[] on a const json object requires the key to exist, so
        // each read is guarded by contains(). An absent key leaves the asset's default value.
        if (v.contains("seconds")) read(clip->lengthSeconds, v["seconds"], file, entry, "seconds");
        if (v.contains("channels")) read(clip->channels, v["channels"], file, entry, "channels");
        if (v.contains("sampleRate"))
            read(clip->sampleRate, v["sampleRate"], file, entry, "sampleRate");
        // Tested after all the reads, so values left at their defaults are checked as well. The
        // limits themselves are allowed: 0 seconds passes, a sampleRate of 7999 does not.
        if (clip->lengthSeconds < 0 || clip->lengthSeconds > 600 || clip->channels < 1 ||
            clip->channels > 2 || clip->sampleRate < 8000 || clip->sampleRate > 192000)
            throw SceneError(file + ": " + entry +
                             ": seconds 0..600, channels 1 or 2, sampleRate 8000..192000");
        catalog.add(clip);
    }
    for (auto& [name, v] : section("sprites").items()) {
        const std::string entry = checkName("sprites", name);
        checkKeys(v, {"shape", "tint"}, file, entry);
        auto sprite = std::make_shared<Sprite>();
        sprite->name = name;
        if (v.contains("shape")) read(sprite->shape, v["shape"], file, entry, "shape");
        if (v.contains("tint")) read(sprite->tint, v["tint"], file, entry, "tint");
        catalog.add(sprite);
    }
    for (auto& [name, v] : section("materials").items()) {
        const std::string entry = checkName("materials", name);
        checkKeys(v, {"color", "texture", "offset", "scale", "offsets"}, file, entry);
        auto material = std::make_shared<Material>();
        material->name = name;
        if (v.contains("color")) read(material->color, v["color"], file, entry, "color");
        if (v.contains("texture")) read(material->texture, v["texture"], file, entry, "texture");
        if (v.contains("offset"))
            read(material->mainTextureOffset, v["offset"], file, entry, "offset");
        if (v.contains("scale")) read(material->mainTextureScale, v["scale"], file, entry, "scale");
        // Each key of "offsets" names a texture slot and its value is that slot's offset; the
        // plain "offset" above sets mainTextureOffset instead.
        if (auto o = v.find("offsets"); o != v.end()) {
            if (!o->is_object())
                throw SceneError(file + ": " + entry + ": offsets: expected an object of slots");
            for (auto& [slot, off] : o->items()) {
                Vec2 value{0.f};
                read(value, off, file, entry, "offsets");
                material->setTextureOffset(slot, value);
            }
        }
        catalog.add(material);
    }
    for (auto& [name, v] : section("meshes").items()) {
        const std::string entry = checkName("meshes", name);
        checkKeys(v, {"shape"}, file, entry);
        auto mesh = std::make_shared<Mesh>();
        mesh->name = name;
        if (v.contains("shape")) read(mesh->shape, v["shape"], file, entry, "shape");
        // An entry without "shape" is tested too, with whatever shape a new Mesh starts with.
        if (!isMeshShape(mesh->shape))
            throw SceneError(file + ": " + entry + ": shape '" + mesh->shape +
                             "' is not one of box, sphere, cylinder, capsule, plane, quad, track");
        catalog.add(mesh);
    }
}

}  // namespace ih
