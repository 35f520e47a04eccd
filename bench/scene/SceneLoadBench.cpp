// Scene loading time: a synthetic level of about 5,000 objects (the game's scenes are
// smaller) and the largest real scene. Target: 50 ms or less per load of the synthetic
// level with every object written out in full, as tools/authoring writes repeated objects
// and track pieces. Beside it the same level whose repeated objects are copies of a prefab
// (their own transform and overrides only): the lighter file a level may choose.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/Boot.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/scene/SceneTestKit.h"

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

void BM_LoadLargestGameScene(benchmark::State& state) {
    std::string largest;
    std::uintmax_t size = 0;
    // IRONHORSE_BENCH_ASSETS points it at another assets folder (a build's installed copy).
    const char* other = std::getenv("IRONHORSE_BENCH_ASSETS");
    const std::filesystem::path assets = other && *other ? other : IH_ASSETS_DIR;
    const auto scenes = assets / "scenes";
    std::error_code walk;
    for (const auto& entry : std::filesystem::directory_iterator(scenes, walk)) {
        if (entry.path().extension() != ".json") continue;
        std::error_code ec;
        auto s = entry.file_size(ec);
        if (!ec && s >= size) {
            size = s;
            largest = entry.path().stem().string();
        }
    }
    if (largest.empty()) failLoudly("no scene files in " + scenes.string());
    // The game's own component types, which the real scenes use.
    registerAllTypes();
    World world;
    installSceneFiles(world, assets);
    // The first load speaks: its warnings and errors say why a scene would not load.
    Log::setEcho(true);
    Log::setEchoLevel(LogLevel::Warning);
    if (!world.loadSceneNow(largest))
        failLoudly("scene " + largest + " (" + std::to_string(size) + " bytes) did not load");
    Log::setEcho(false);
    for (auto _ : state) {
        if (!world.loadSceneNow(largest)) failLoudly("scene " + largest + " did not load again");
    }
    state.SetLabel(largest);
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_LoadLargestGameScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
