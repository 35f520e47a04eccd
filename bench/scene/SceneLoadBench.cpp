// Scene loading time: a synthetic level of about 5,000 objects (the game's scenes are
// smaller) and the largest real scene. Target: 50 ms or less per load of the synthetic
// level with every object written out in full, as tools/authoring writes repeated objects
// and track pieces. Beside it the same level whose repeated objects are copies of a prefab
// (their own transform and overrides only): the lighter file a level may choose.
//
// The largest game scene is timed as the window loads it: the scene file, then every
// model file its renderers name read through the desktop's model reader and, when a
// display gives an OpenGL 3.3 context, put on the GPU (as the first frame after a load
// does). Beside it the file alone and the models alone (read only), so the figure says
// where a slow load goes, and every other game scene with its models.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/Boot.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/SceneLoader.h"
#include "game/Game.h"
#include "tests/engine/scene/SceneTestKit.h"

#ifdef IH_BENCH_MODELS
#include <SDL2/SDL.h>

#include "app/desktop/Gfx/GlScene.h"
#include "app/desktop/Gfx/ModelLoader.h"
#endif

using namespace ih;

namespace {

using nlohmann::json;

// The fields of a zone that point outside it: from a prefab copy they are overrides,
// which resolve in the scene file.
json zoneReferences(int level) {
    return {{"TKinds.target", "../Line/Rail50"},
            {"TKinds.objects", {"/Level" + std::to_string(level) + "/Coaches", "../Line"}},
            {"TLamp.peer", ".."}};
}

json zoneComponents(int level, bool withReferences) {
    json kinds = {{"count", 3},
                  {"speed", 12.5},
                  {"text", "zone"},
                  {"Levels", {{{"Scenename", "SampleScene"}, {"levelno", 1}}}},
                  {"clip", "horn"}};
    json lamp = {{"range", 4}};
    if (withReferences) {
        kinds["target"] = "../Line/Rail50";
        kinds["objects"] = {"/Level" + std::to_string(level) + "/Coaches", "../Line"};
        lamp["peer"] = "..";
    }
    return {{{"type", "TKinds"}, {"fields", kinds}}, {{"type", "TLamp"}, {"fields", lamp}}};
}

json railComponents() {
    return {{{"type", "TKinds"}, {"fields", {{"mesh", "track"}, {"material", "Rail"}}}}};
}

// Twenty level roots of 250 objects each: a line of 100 track pieces (as kit.track_line
// places them), 100 zones with references forwards and backwards, 16 prefab coaches with
// overrides. `copies`: the pieces and zones are prefab copies, else written out in full.
json syntheticScene(bool copies) {
    json roots = json::array();
    for (int l = 0; l < 20; ++l) {
        json children = json::array();
        json rails = json::array();
        for (int p = 0; p < 100; ++p) {
            const double z = p * 10.0 + (p % 2), next = (p + 1) * 10.0 + ((p + 1) % 2);
            json rail = {{"name", "Rail" + std::to_string(p)},
                         {"position", {0, 0, z}},
                         {"rotation", {0, 0, 0}},
                         {"scale", {1, 1, next - z}}};
            if (copies) rail["prefab"] = "Rail";
            else rail["components"] = railComponents();
            rails.push_back(rail);
        }
        children.push_back({{"name", "Line"}, {"children", rails}});
        for (int z = 0; z < 100; ++z) {
            json zone = {{"name", "Zone" + std::to_string(z)}, {"position", {0, 0, z * 10}}};
            if (copies) {
                zone["prefab"] = "Zone";
                zone["overrides"] = {{"", zoneReferences(l)}};
            } else {
                zone["tag"] = "detect";
                zone["components"] = zoneComponents(l, true);
            }
            children.push_back(zone);
        }
        json coaches = json::array();
        for (int c = 0; c < 16; ++c)
            coaches.push_back({{"prefab", "Coach"},
                               {"name", "Coach" + std::to_string(c)},
                               {"position", {0, 0, -12.0 * c}},
                               {"overrides", {{"Door", {{"TLamp.range", c}}}}}});
        children.push_back({{"name", "Coaches"}, {"children", coaches}});
        roots.push_back(
            {{"name", "Level" + std::to_string(l)}, {"active", l == 0}, {"children", children}});
    }
    return {{"roots", roots}};
}

class Fixture {
public:
    explicit Fixture(bool copies) {
        test::registerTestTypes();
        Log::setEcho(false);
        assets_.prefab(
            "Coach",
            R"({"name": "Coach", "components": [{"type": "TKinds", "fields": {"target": "./Door"}}],
            "children": [{"name": "Door", "components": [{"type": "TLamp", "fields": {"peer": "/Coach"}}]},
                         {"name": "Seats"}]})");
        assets_.prefab("Rail", json{{"name", "Rail"}, {"components", railComponents()}}.dump());
        const json zone = {
            {"name", "Zone"}, {"tag", "detect"}, {"components", zoneComponents(0, false)}};
        assets_.prefab("Zone", zone.dump());
        assets_.scene("Big", syntheticScene(copies).dump());
        installSceneFiles(world_, assets_.dir());
    }
    World& world() { return world_; }

private:
    test::TempAssets assets_;
    World world_;
};

void loadSynthetic(benchmark::State& state, bool copies) {
    Fixture f(copies);
    size_t objects = 0;
    for (auto _ : state) {
        if (!f.world().loadSceneNow("Big")) {
            state.SkipWithError("the synthetic scene did not load");
            break;
        }
    }
    f.world().forEachObject([&](SceneObject&) { ++objects; });
    state.counters["objects"] = static_cast<double>(objects);
}

void BM_LoadSynthetic5000(benchmark::State& state) { loadSynthetic(state, false); }
BENCHMARK(BM_LoadSynthetic5000)->Unit(benchmark::kMillisecond);

void BM_LoadSynthetic5000PrefabCopies(benchmark::State& state) { loadSynthetic(state, true); }
BENCHMARK(BM_LoadSynthetic5000PrefabCopies)->Unit(benchmark::kMillisecond);

// A failed load stops the whole program with the loader's reasons on stderr and a non-zero
// exit: a figure for a scene that did not load would time only the failure.
[[noreturn]] void failLoudly(const std::string& why) {
    std::fprintf(stderr, "bench_scene: %s\n", why.c_str());
    std::fflush(stderr);
    std::exit(1);
}

// The game's scene files (IRONHORSE_BENCH_ASSETS points at another assets folder: a
// build's installed copy), the largest by bytes among them.
struct GameScene {
    std::string name;
    std::uintmax_t bytes = 0;
};

struct GameScenes {
    std::filesystem::path assets;
    std::vector<GameScene> all;  // by name
    GameScene largest;
};

const GameScenes& gameScenes() {
    static const GameScenes found = [] {
        GameScenes g;
        const char* other = std::getenv("IRONHORSE_BENCH_ASSETS");
        g.assets = other && *other ? other : IH_ASSETS_DIR;
        const auto scenes = g.assets / "scenes";
        std::error_code walk;
        for (const auto& entry : std::filesystem::directory_iterator(scenes, walk)) {
            if (entry.path().extension() != ".json") continue;
            std::error_code ec;
            const auto bytes = entry.file_size(ec);
            if (ec) continue;
            g.all.push_back({entry.path().stem().string(), bytes});
            if (bytes >= g.largest.bytes) g.largest = g.all.back();
        }
        if (g.all.empty()) failLoudly("no scene files in " + scenes.string());
        std::sort(g.all.begin(), g.all.end(),
                  [](const GameScene& a, const GameScene& b) { return a.name < b.name; });
        return g;
    }();
    return found;
}

// A world with the game's own component types, which the real scenes use.
World& gameWorld() {
    static World world;
    static const bool made = [] {
        registerAllTypes();
        installSceneFiles(world, gameScenes().assets);
        return true;
    }();
    (void)made;
    return world;
}

// The level each scene with levels starts on: its busiest, as the game starts it with
// `--scene S --level N` (a passenger scene without a level refuses to set up).
void chooseLevel(World& world, const std::string& scene) {
    static const std::map<std::string, int> busiest{
        {"SampleScene", 11}, {"Secondscene", 12}, {"Thirdscene", 13}, {"TrainRacescene", 9}};
    const auto it = busiest.find(scene);
    std::string error;
    if (it != busiest.end() && !game::prepareLevelStart(world, scene, it->second, error))
        failLoudly(error);
}

void loadScene(World& world, const GameScene& scene) {
    static std::set<std::string> loadedOnce;
    chooseLevel(world, scene.name);
    // The first load of each scene speaks: its warnings and errors say why it would
    // not load.
    const bool first = loadedOnce.insert(scene.name).second;
    Log::setEcho(first);
    Log::setEchoLevel(LogLevel::Warning);
    if (!world.loadSceneNow(scene.name))
        failLoudly("scene " + scene.name + " (" + std::to_string(scene.bytes) +
                   " bytes) did not load");
    Log::setEcho(false);
}

// The model files the loaded scene's renderers name (inactive levels' too), each once.
std::set<std::string> namedModels(World& world) {
    std::set<std::string> out;
    world.forEachObject([&](SceneObject& o) {
        for (Renderer* r : o.getComponents<Renderer>())
            if (!r->model.empty()) out.insert(r->model);
    });
    return out;
}

#ifdef IH_BENCH_MODELS
// A hidden window's OpenGL 3.3 core context, when a display gives one; made once and
// kept current for the whole run.
bool glContext() {
    static const bool made = [] {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) return false;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_Window* window =
            SDL_CreateWindow("bench_scene", 0, 0, 64, 64, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return false;
        return SDL_GL_CreateContext(window) != nullptr;
    }();
    return made;
}

// What the window does with a freshly loaded scene's models: each file read (no cache
// from an earlier load) and, with `gpu` and a context, uploaded by a fresh 3D pass,
// whose shader compile is left out of the time.
struct ModelLoad {
    size_t files = 0, triangles = 0;
    bool uploaded = false;
    double ms = 0;  // the models' share of the time
};

ModelLoad loadModels(benchmark::State& state, World& world, bool gpu) {
    ModelLoad out;
    const std::filesystem::path root = gameScenes().assets / "models";
    const std::set<std::string> models = namedModels(world);
    if (gpu && glContext()) {
        state.PauseTiming();
        auto gl = std::make_unique<desktop::GlScene>();
        std::string error;
        if (!gl->init(error)) failLoudly("the 3D pass did not start: " + error);
        gl->setModelRoot(root);
        state.ResumeTiming();
        const auto t0 = std::chrono::steady_clock::now();
        for (const std::string& m : models) {
            // The box after '|' is drawn where the file cannot be read.
            const desktop::GpuMesh& mesh = gl->shape("model:" + m + "|box");
            if (mesh.parts.empty()) failLoudly("model " + m + " was not read");
            out.triangles += static_cast<size_t>(mesh.count) / 3;
            ++out.files;
        }
        out.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                     .count();
        state.PauseTiming();
        gl.reset();
        state.ResumeTiming();
        out.uploaded = true;
        return out;
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (const std::string& m : models) {
        std::string error;
        const auto model = desktop::readModel(root / m, error);
        if (!model) failLoudly(error);
        out.triangles += model->triangles();
        ++out.files;
    }
    out.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return out;
}

void countModels(benchmark::State& state, const ModelLoad& m, double ms) {
    state.counters["models"] = static_cast<double>(m.files);
    state.counters["triangles"] = static_cast<double>(m.triangles);
    state.counters["models_ms"] =
        state.iterations() ? ms / static_cast<double>(state.iterations()) : 0.0;
}
#endif

// A scene as the window loads it: the file, then its models.
void loadWithModels(benchmark::State& state, const GameScene& scene) {
    World& world = gameWorld();
    loadScene(world, scene);
#ifdef IH_BENCH_MODELS
    ModelLoad m;
    double ms = 0;
    for (auto _ : state) {
        loadScene(world, scene);
        m = loadModels(state, world, true);
        ms += m.ms;
    }
    countModels(state, m, ms);
    state.SetLabel(scene.name +
                   (m.uploaded ? ", models read and uploaded" : ", models read (no display)"));
#else
    for (auto _ : state) loadScene(world, scene);
    state.SetLabel(scene.name + ", without models (no desktop build)");
#endif
    state.counters["bytes"] = static_cast<double>(scene.bytes);
}

void BM_LoadLargestGameScene(benchmark::State& state) {
    loadWithModels(state, gameScenes().largest);
}
BENCHMARK(BM_LoadLargestGameScene)->Unit(benchmark::kMillisecond);

void BM_LoadLargestGameSceneFileOnly(benchmark::State& state) {
    World& world = gameWorld();
    loadScene(world, gameScenes().largest);
    for (auto _ : state) loadScene(world, gameScenes().largest);
    state.SetLabel(gameScenes().largest.name);
}
BENCHMARK(BM_LoadLargestGameSceneFileOnly)->Unit(benchmark::kMillisecond);

#ifdef IH_BENCH_MODELS
void BM_ReadLargestScenesModels(benchmark::State& state) {
    World& world = gameWorld();
    loadScene(world, gameScenes().largest);
    ModelLoad m;
    double ms = 0;
    for (auto _ : state) {
        m = loadModels(state, world, false);
        ms += m.ms;
    }
    countModels(state, m, ms);
    state.SetLabel(gameScenes().largest.name);
}
BENCHMARK(BM_ReadLargestScenesModels)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

// Every game scene loaded with its models, beside the largest: the scene with the
// most model files is not the largest file.
int main(int argc, char** argv) {
    for (const GameScene& scene : gameScenes().all)
        benchmark::RegisterBenchmark(
            ("BM_LoadGameSceneWithModels/" + scene.name).c_str(),
            [scene](benchmark::State& state) { loadWithModels(state, scene); })
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
