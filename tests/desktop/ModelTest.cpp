// The model files under assets/models/ and how the desktop front end reads them:
// the committed files load with the parts and attachment points the game uses,
// in the engine's axes; bad references fall back; and, when the art check hands
// over a fresh build (ART_FRESH), it matches the committed files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "app/desktop/Gfx/ModelLoader.h"
#include "engine/core/World.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"

namespace fs = std::filesystem;
using namespace ih;
using namespace ih::desktop;

namespace {

fs::path committed() { return fs::path(IH_SOURCE_DIR) / "assets" / "models"; }

ModelData loadOrFail(const fs::path& file) {
    std::string error;
    auto m = readModel(file, error);
    EXPECT_TRUE(m.has_value()) << error;
    return m ? std::move(*m) : ModelData{};
}

const ModelPart* part(const ModelData& m, std::string_view material) {
    for (const ModelPart& p : m.parts)
        if (p.material == material) return &p;
    return nullptr;
}

// Faces the renderer keeps (culling the back) must face the way their vertex
// normals say: a mirrored axis or a lost winding swap turns most of them round.
float shareFacingOut(const ModelData& m) {
    size_t agree = 0, total = 0;
    const auto& v = m.mesh.vertices;
    for (size_t i = 0; i + 2 < m.mesh.indices.size(); i += 3) {
        const MeshVertex &a = v[m.mesh.indices[i]], &b = v[m.mesh.indices[i + 1]],
                         &c = v[m.mesh.indices[i + 2]];
        Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        if (glm::length(n) < 1e-6f) continue;
        ++total;
        if (glm::dot(n, a.normal + b.normal + c.normal) > 0.f) ++agree;
    }
    return total ? static_cast<float>(agree) / static_cast<float>(total) : 0.f;
}

std::string base64(const void* data, size_t size) {
    static const char* const kDigits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* b = static_cast<const unsigned char*>(data);
    std::string out;
    for (size_t i = 0; i < size; i += 3) {
        const unsigned v =
            b[i] << 16 | (i + 1 < size ? b[i + 1] << 8 : 0) | (i + 2 < size ? b[i + 2] : 0);
        out += kDigits[v >> 18 & 63];
        out += kDigits[v >> 12 & 63];
        out += i + 1 < size ? kDigits[v >> 6 & 63] : '=';
        out += i + 2 < size ? kDigits[v & 63] : '=';
    }
    return out;
}

// A 2x2 picture as PNG: red, green over blue, white (rows top to bottom).
std::string pngCorners() {
    const unsigned char px[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    std::string out;
    stbi_write_png_to_func(
        [](void* to, void* data, int size) {
            static_cast<std::string*>(to)->append(static_cast<const char*>(data),
                                                  static_cast<size_t>(size));
        },
        &out, 2, 2, 4, px, 8);
    return out;
}

// A one-triangle glTF file with everything in data URIs: its material "Painted"
// takes `image` (a URI) as its base-colour picture, a pink factor and a yellow glow.
// The corner at the origin has texture coordinates (0, 0): the image's top left.
void writeTriangle(const fs::path& file, const std::string& image) {
    const float pos[] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const float nor[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    const float uv[] = {0, 0, 1, 0, 0, 1};
    std::string bytes;
    bytes.append(reinterpret_cast<const char*>(pos), sizeof pos);
    bytes.append(reinterpret_cast<const char*>(nor), sizeof nor);
    bytes.append(reinterpret_cast<const char*>(uv), sizeof uv);
    std::ofstream(file) << R"({"asset": {"version": "2.0"}, "scene": 0, "scenes": [{"nodes": [0]}],
"nodes": [{"name": "Panel", "mesh": 0}],
"meshes": [{"primitives": [{"attributes": {"POSITION": 0, "NORMAL": 1, "TEXCOORD_0": 2},
  "material": 0}]}],
"materials": [{"name": "Painted", "pbrMetallicRoughness": {"baseColorFactor": [1, 0.5, 0.5, 1],
  "baseColorTexture": {"index": 0}}, "emissiveFactor": [1, 1, 0]}],
"textures": [{"source": 0}], "images": [{"uri": ")"
                        << image << R"("}],
"buffers": [{"byteLength": 96, "uri": "data:application/octet-stream;base64,)"
                        << base64(bytes.data(), bytes.size()) << R"("}],
"bufferViews": [{"buffer": 0, "byteOffset": 0, "byteLength": 36},
  {"buffer": 0, "byteOffset": 36, "byteLength": 36}, {"buffer": 0, "byteOffset": 72, "byteLength": 24}],
"accessors": [
  {"bufferView": 0, "componentType": 5126, "count": 3, "type": "VEC3", "min": [0, 0, 0], "max": [1, 1, 0]},
  {"bufferView": 1, "componentType": 5126, "count": 3, "type": "VEC3"},
  {"bufferView": 2, "componentType": 5126, "count": 3, "type": "VEC2"}]})";
}

}  // namespace

// A material's base-colour picture comes with the part, laid so the renderer (which
// reads the first stored row at v = 0) shows the image's top left at the corner the
// file gives (0, 0); a picture that is broken or missing leaves the part in its
// colour, with a warning naming the file and the material.
TEST(Models, ABaseColourPictureComesWithItsPartAndABrokenOneFallsBackToTheColour) {
    const fs::path dir = fs::temp_directory_path() / "ih_model_texture_test";
    fs::create_directories(dir);
    const std::string png = pngCorners();
    ASSERT_FALSE(png.empty());
    const std::string garbage = "not a picture at all";
    struct Row {
        const char* file;
        std::string image;
        bool textured;
        const char* warning;  // a word the warning must hold, "" for none
    };
    const Row rows[] = {
        {"good.gltf", "data:image/png;base64," + base64(png.data(), png.size()), true, ""},
        {"broken.gltf", "data:image/png;base64," + base64(garbage.data(), garbage.size()), false,
         "broken.gltf"},
        {"missing.gltf", "nowhere.png", false, "nowhere.png"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        writeTriangle(dir / row.file, row.image);
        std::string error;
        const auto m = readModel(dir / row.file, error);
        ASSERT_TRUE(m.has_value()) << error;
        const ModelPart* p = part(*m, "Painted");
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->baseColor.g, 0.5f, 1e-3f);  // the factor stays, picture or not
        EXPECT_NEAR(p->emissive.x, 1.f, 1e-3f);
        EXPECT_NEAR(p->emissive.z, 0.f, 1e-3f);
        EXPECT_EQ(!p->texture.rgba.empty(), row.textured);
        if (*row.warning) {
            ASSERT_EQ(m->warnings.size(), 1u);
            EXPECT_NE(m->warnings[0].find(row.warning), std::string::npos) << m->warnings[0];
            EXPECT_NE(m->warnings[0].find("Painted"), std::string::npos) << m->warnings[0];
        } else {
            EXPECT_TRUE(m->warnings.empty()) << m->warnings[0];
        }
        if (!row.textured) continue;
        ASSERT_EQ(p->texture.width, 2);
        ASSERT_EQ(p->texture.height, 2);
        // Each corner samples the picture where the file says: (0, 0) top left red,
        // (1, 0) top right green, (0, 1) bottom left blue.
        struct Corner {
            Vec3 at;
            unsigned char rgb[3];
        };
        for (const Corner& c : {Corner{{0, 0, 0}, {255, 0, 0}}, Corner{{1, 0, 0}, {0, 255, 0}},
                                Corner{{0, 1, 0}, {0, 0, 255}}}) {
            const MeshVertex* v = nullptr;
            for (const MeshVertex& mv : m->mesh.vertices)
                if (glm::length(mv.position - Vec3{c.at.x, c.at.y, -c.at.z}) < 1e-4f) v = &mv;
            ASSERT_NE(v, nullptr);
            const int x = std::clamp(static_cast<int>(v->uv.x * 2.f), 0, 1),
                      y = std::clamp(static_cast<int>(v->uv.y * 2.f), 0, 1);
            const uint8_t* texel = p->texture.pixel(x, y);
            EXPECT_EQ(texel[0], c.rgb[0]) << "corner " << c.at.x << "," << c.at.y;
            EXPECT_EQ(texel[1], c.rgb[1]);
            EXPECT_EQ(texel[2], c.rgb[2]);
        }
    }
    fs::remove_all(dir);
}

TEST(Models, TrainsStandOnTheRailFaceForwardAndCarryTheirAttachmentPoints) {
    struct Row {
        const char* file;
        bool cab;
    };
    const Row rows[] = {
        {"trains/shunter_loco.glb", true},   {"trains/express_loco.glb", true},
        {"trains/freight_loco.glb", true},   {"trains/bullet_loco.glb", true},
        {"trains/shunter_coach.glb", false}, {"trains/express_coach.glb", false},
        {"trains/freight_coach.glb", false}, {"trains/bullet_coach.glb", false},
        {"wagons/van.glb", false},           {"wagons/tank.glb", false},
        {"wagons/container.glb", false},     {"wagons/flat.glb", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        ModelData m = loadOrFail(committed() / row.file);
        // 14 m long along forward (+z), 3 m wide; the bogies clear the rail top
        // and the wheelsets (a model of their own) turn at axle height.
        EXPECT_GT(m.boundsMin.y, 0.1f);
        EXPECT_LT(m.boundsMin.y, 0.3f);
        EXPECT_NEAR(m.boundsMax.z - m.boundsMin.z, 15.2f, 0.4f);  // body and buffers
        EXPECT_NEAR(m.boundsMax.x - m.boundsMin.x, 3.f, 0.25f);
        EXPECT_GT(shareFacingOut(m), 0.98f);
        const ModelPart* livery = part(m, kLiveryMaterial);
        ASSERT_NE(livery, nullptr);
        EXPECT_TRUE(livery->livery);
        for (const char* n :
             {"CouplerFront", "CouplerRear", "Wheel1", "Wheel2", "Wheel3", "Wheel4"})
            EXPECT_NE(m.node(n), nullptr) << n;
        ASSERT_TRUE(m.node("CouplerFront") && m.node("CouplerRear") && m.node("Wheel1"));
        EXPECT_NEAR(m.node("Wheel1")->position().y, 0.45f, 1e-3f);
        EXPECT_GT(m.node("CouplerFront")->position().z, 7.f);
        EXPECT_LT(m.node("CouplerRear")->position().z, -7.f);
        if (row.cab) {
            ASSERT_TRUE(m.node("CabCamera") && m.node("LampLeft") && m.node("LampRight"));
            // Left is -x in the engine's axes, seen from the cab looking forward.
            EXPECT_LT(m.node("LampLeft")->position().x, 0.f);
            EXPECT_GT(m.node("LampRight")->position().x, 0.f);
            EXPECT_GT(m.node("CabCamera")->position().y, 2.f);
            const ModelPart* lamp = part(m, "Lamp");
            ASSERT_NE(lamp, nullptr);
            EXPECT_GT(lamp->emissive.r, 0.5f);  // head lamps glow
        }
    }
}

TEST(Models, TheWheelsetFitsTheCarsWheelObjects) {
    // Drawn turned a quarter round forward and scaled (0.9, 1.5, 0.9): its
    // wheels must then be 0.45 m in radius and 1.56 m apart.
    ModelData w = loadOrFail(committed() / "trains/wheelset.glb");
    const float radius = (w.boundsMax.x - w.boundsMin.x) / 2.f * 0.9f;
    EXPECT_GT(radius, 0.45f);
    EXPECT_LT(radius, 0.52f);  // the flange stands proud of the tread
    EXPECT_NEAR((w.boundsMax.z - w.boundsMin.z) / 2.f * 0.9f, radius, 1e-3f);
    EXPECT_GT((w.boundsMax.y - w.boundsMin.y) * 1.5f, 1.6f);
    EXPECT_LT((w.boundsMax.y - w.boundsMin.y) * 1.5f, 2.f);  // hubs outside
}

TEST(Models, EveryCommittedFileLoadsWithinTheSizeBudget) {
    uintmax_t bytes = 0;
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(committed())) {
        if (!e.is_regular_file()) continue;
        bytes += e.file_size();
        if (e.path().extension() != ".glb") continue;
        ++files;
        SCOPED_TRACE(e.path().string());
        ModelData m = loadOrFail(e.path());
        EXPECT_GT(m.triangles(), 0u);
        EXPECT_FALSE(m.parts.empty());
        EXPECT_GT(shareFacingOut(m), 0.98f);
        uint32_t covered = 0;
        for (const ModelPart& p : m.parts) {
            EXPECT_EQ(p.firstIndex, covered) << p.material;
            covered += p.indexCount;
        }
        EXPECT_EQ(covered, m.mesh.indices.size());
    }
    EXPECT_GE(files, 18);
    EXPECT_LT(bytes, 40u * 1024 * 1024);
}

// Parts of one look but their colour are drawn as one: every triangle keeps its corners,
// the colour it was drawn in (the part's colour now carried by the tint) and its picture;
// a vertex two coloured parts share is copied for each; a model whose indices name a
// missing vertex is left for the upload to refuse.
TEST(Models, PartsOfOneLookMergeIntoOneDrawWithTheirOwnColours) {
    struct Corner {
        Vec3 position, colour;
        const Picture* picture;
        bool operator<(const Corner& o) const {
            return std::tie(position.x, position.y, position.z, colour.x, colour.y, colour.z) <
                   std::tie(o.position.x, o.position.y, o.position.z, o.colour.x, o.colour.y,
                            o.colour.z);
        }
    };
    // Every triangle as drawn (corners, colour, picture), in a fixed order.
    auto drawn = [](const ModelData& m, const MeshData& mesh, const auto& ranges) {
        std::vector<std::array<Corner, 3>> out;
        for (const auto& [part, baked, first, count] : ranges) {
            const ModelPart& p = m.parts[static_cast<size_t>(part)];
            const Vec3 c = baked ? Vec3{1.f} : Vec3{p.baseColor.r, p.baseColor.g, p.baseColor.b};
            for (uint32_t k = first; k + 2 < first + count; k += 3) {
                std::array<Corner, 3> t;
                for (int j = 0; j < 3; ++j) {
                    const MeshVertex& v = mesh.vertices[mesh.indices[k + j]];
                    t[j] = {v.position, v.tint * c, &p.texture};
                }
                out.push_back(t);
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    auto expectSameDrawing = [&](const ModelData& m, const MergedModel& merged) {
        std::vector<MergedModel::Range> unmerged;
        for (size_t i = 0; i < m.parts.size(); ++i)
            unmerged.push_back(
                {static_cast<int>(i), false, m.parts[i].firstIndex, m.parts[i].indexCount});
        const auto before = drawn(m, m.mesh, unmerged), after = drawn(m, merged.mesh, merged.parts);
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i) {
            for (int j = 0; j < 3; ++j) {
                const Corner &a = before[i][j], &b = after[i][j];
                EXPECT_EQ(a.position, b.position) << "triangle " << i;
                EXPECT_LT(glm::length(a.colour - b.colour), 1e-5f) << "triangle " << i;
                EXPECT_EQ(a.picture->rgba, b.picture->rgba) << "triangle " << i;
            }
        }
    };

    // Red and blue triangles sharing an edge, and a livery triangle.
    ModelData fixture;
    for (int i = 0; i < 4; ++i)
        fixture.mesh.vertices.push_back({{float(i % 2), float(i / 2), 0.f}, {0.f, 0.f, 1.f}, {}});
    fixture.mesh.indices = {0, 1, 2, 1, 3, 2, 0, 1, 3};
    fixture.parts.resize(3);
    fixture.parts[0].baseColor = Color{1.f, 0.f, 0.f, 1.f};
    fixture.parts[0].indexCount = 3;
    fixture.parts[1].baseColor = Color{0.f, 0.f, 1.f, 1.f};
    fixture.parts[1].firstIndex = 3;
    fixture.parts[1].indexCount = 3;
    fixture.parts[2].livery = true;
    fixture.parts[2].firstIndex = 6;
    fixture.parts[2].indexCount = 3;
    const MergedModel merged = mergeAlikeParts(fixture);
    ASSERT_EQ(merged.parts.size(), 2u);
    EXPECT_TRUE(merged.parts[0].baked);
    EXPECT_EQ(merged.parts[1].source, 2);
    EXPECT_FALSE(merged.parts[1].baked);
    EXPECT_EQ(merged.mesh.vertices.size(), 9u) << "a shared corner is copied per part";
    expectSameDrawing(fixture, merged);

    ModelData broken = fixture;
    broken.mesh.indices[4] = 7;
    const MergedModel kept = mergeAlikeParts(broken);
    EXPECT_EQ(kept.parts.size(), 3u);
    EXPECT_EQ(kept.mesh.indices, broken.mesh.indices);

    // Every committed model draws the same in fewer parts.
    size_t before = 0, after = 0;
    for (const auto& e : fs::recursive_directory_iterator(committed())) {
        if (e.path().extension() != ".glb") continue;
        SCOPED_TRACE(e.path().string());
        const ModelData m = loadOrFail(e.path());
        const MergedModel mm = mergeAlikeParts(m);
        expectSameDrawing(m, mm);
        before += m.parts.size();
        after += mm.parts.size();
    }
    EXPECT_LT(after * 5, before * 4) << "the models' parts, merged: " << after << " of " << before;
}

TEST(Models, BadReferencesAreRefusedOnceAndDrawTheirFallback) {
    const fs::path dir = fs::temp_directory_path() / "ih_model_test";
    fs::create_directories(dir);
    {
        std::FILE* f = std::fopen((dir / "broken.glb").string().c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("glTF not really", f);
        std::fclose(f);
    }
    fs::copy_file(committed() / "nature/tree.glb", dir / "tree.glb",
                  fs::copy_options::overwrite_existing);
    ModelLoader loader(dir);
    for (const char* bad : {"missing.glb", "broken.glb", "../tree.glb", "/etc/passwd"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(loader.load(bad), nullptr);
        EXPECT_EQ(loader.load(bad), nullptr);  // remembered, not read again
    }
    const ModelData* tree = loader.load("tree.glb");
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(loader.load("tree.glb"), tree);  // one copy per path
    std::string error;
    EXPECT_FALSE(readModel(dir / "missing.glb", error));
    EXPECT_NE(error.find("missing.glb"), std::string::npos) << error;
    fs::remove_all(dir);
}

TEST(Models, MeshNamesNameTheFileAndTheFallback) {
    EXPECT_EQ(modelPath("model:trains/express_loco.glb|box"), "trains/express_loco.glb|box");
    EXPECT_EQ(modelPath("box"), "");
    EXPECT_EQ(modelPath("mode:x"), "");

    static const bool registered = (registerRenderTypes(), true);
    (void)registered;
    World world;
    // As a scene file builds it: fields first, then the object goes live.
    SceneObject& o = world.createObject("Car");
    o.setActive(false);
    Renderer& r = o.addComponent<Renderer>();
    auto box = std::make_shared<Mesh>();
    box->shape = "cylinder";
    r.mesh = box;
    r.model = "trains/wheelset.glb";
    o.setActive(true);
    world.frame(0.02f);
    ASSERT_TRUE(r.mesh);
    EXPECT_EQ(r.mesh->shape, "model:trains/wheelset.glb|cylinder");
    EXPECT_EQ(r.fallbackShape(), "cylinder");
    // Switching off and on again keeps one model mesh and the authored fallback.
    o.setActive(false);
    o.setActive(true);
    world.frame(0.02f);
    EXPECT_EQ(r.mesh->shape, "model:trains/wheelset.glb|cylinder");
    r.model.clear();
    o.setActive(false);
    o.setActive(true);
    world.frame(0.02f);
    EXPECT_EQ(r.mesh, box);
}

// Run by the art check (tools/art/check.sh) with a fresh build of every model.
TEST(Models, AFreshBuildMatchesTheCommittedFiles) {
    const char* fresh = std::getenv("ART_FRESH");
    if (!fresh) GTEST_SKIP() << "ART_FRESH is not set (tools/art/check.sh sets it)";
    std::set<fs::path> seen;
    for (const auto& e : fs::recursive_directory_iterator(committed())) {
        if (e.path().extension() != ".glb") continue;
        const fs::path rel = fs::relative(e.path(), committed());
        seen.insert(rel);
        SCOPED_TRACE(rel.string());
        ModelData a = loadOrFail(e.path());
        ASSERT_TRUE(fs::exists(fs::path(fresh) / rel)) << "the scripts no longer make it";
        ModelData b = loadOrFail(fs::path(fresh) / rel);
        EXPECT_EQ(a.mesh.vertices.size(), b.mesh.vertices.size());
        EXPECT_EQ(a.triangles(), b.triangles());
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(a.boundsMin[k], b.boundsMin[k], 1e-3f);
            EXPECT_NEAR(a.boundsMax[k], b.boundsMax[k], 1e-3f);
        }
        ASSERT_EQ(a.parts.size(), b.parts.size());
        for (size_t i = 0; i < a.parts.size(); ++i) {
            EXPECT_EQ(a.parts[i].material, b.parts[i].material);
            EXPECT_EQ(a.parts[i].indexCount, b.parts[i].indexCount);
        }
        ASSERT_EQ(a.nodes.size(), b.nodes.size());
        for (size_t i = 0; i < a.nodes.size(); ++i) EXPECT_EQ(a.nodes[i].name, b.nodes[i].name);
    }
    for (const auto& e : fs::recursive_directory_iterator(fresh)) {
        if (e.path().extension() != ".glb") continue;
        EXPECT_TRUE(seen.count(fs::relative(e.path(), fresh)))
            << fs::relative(e.path(), fresh) << " is made but not committed";
    }
}
