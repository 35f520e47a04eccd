// Scene loading time: a synthetic level of about 5,000 objects (the game's scenes are
// smaller) and the largest real scene. Target: 50 ms or less per load.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "engine/scene/SceneFiles.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/scene/SceneTestKit.h"

using namespace ih;

namespace {

// Twenty level roots of 250 objects each: track pieces from a track block, zones
// with references forwards and backwards, prefab coaches with overrides.
nlohmann::json syntheticScene() {
    using nlohmann::json;
    json roots = json::array();
    for (int l = 0; l < 20; ++l) {
        json children = json::array();
        children.push_back({{"type", "track"},
                            {"name", "Line"},
                            {"points", json::array()},
                            {"piece", {{"name", "Rail{i}"},
                                       {"components", {{{"type", "TKinds"}, {"fields", {{"mesh", "track"}, {"material", "Rail"}}}}}}}}});
        for (int p = 0; p <= 100; ++p) children[0]["points"].push_back({0, 0, p * 10.0 + (p % 2)});
        children.push_back({{"type", "repeat"},
                            {"count", 100},
                            {"offset", {0, 0, 10}},
                            {"template",
                             {{"name", "Zone{i}"},
                              {"tag", "detect"},
                              {"components",
                               {{{"type", "TKinds"},
                                 {"fields",
                                  {{"count", 3},
                                   {"speed", 12.5},
                                   {"text", "zone"},
                                   {"target", "../Line/Rail50"},
                                   {"objects", {"/Level" + std::to_string(l) + "/Coaches", "../Line"}},
                                   {"Levels", {{{"Scenename", "SampleScene"}, {"levelno", 1}}}},
                                   {"clip", "horn"}}}},
                                {{"type", "TLamp"}, {"fields", {{"range", 4}, {"peer", ".."}}}}}}}}});
        json coaches = json::array();
        for (int c = 0; c < 16; ++c)
            coaches.push_back({{"prefab", "Coach"},
                               {"name", "Coach" + std::to_string(c)},
                               {"position", {0, 0, -12.0 * c}},
                               {"overrides", {{"Door", {{"TLamp.range", c}}}}}});
        children.push_back({{"name", "Coaches"}, {"children", coaches}});
        roots.push_back({{"name", "Level" + std::to_string(l)}, {"active", l == 0}, {"children", children}});
    }
    return {{"roots", roots}};
}

class Fixture {
public:
    Fixture() {
        test::registerTestTypes();
        Log::setEcho(false);
        assets_.prefab("Coach", R"({"name": "Coach", "components": [{"type": "TKinds", "fields": {"target": "./Door"}}],
            "children": [{"name": "Door", "components": [{"type": "TLamp", "fields": {"peer": "/Coach"}}]},
                         {"name": "Seats"}]})");
        assets_.scene("Big", syntheticScene().dump());
        installSceneFiles(world_, assets_.dir());
    }
    World& world() { return world_; }

private:
    test::TempAssets assets_;
    World world_;
};

void BM_LoadSynthetic5000(benchmark::State& state) {
    Fixture f;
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
BENCHMARK(BM_LoadSynthetic5000)->Unit(benchmark::kMillisecond);

void BM_LoadLargestGameScene(benchmark::State& state) {
    std::string largest;
    std::uintmax_t size = 0;
    for (const std::string& name : Scenes::defaultBuildOrder()) {
        std::error_code ec;
        auto s = std::filesystem::file_size(std::filesystem::path(IH_ASSETS_DIR) / "scenes" / (name + ".json"), ec);
        if (!ec && s >= size) {
            size = s;
            largest = name;
        }
    }
    World world;
    Log::setEcho(false);
    installSceneFiles(world, IH_ASSETS_DIR);
    for (auto _ : state) {
        if (!world.loadSceneNow(largest)) {
            state.SkipWithError(("scene " + largest + " did not load").c_str());
            break;
        }
    }
    state.SetLabel(largest);
}
BENCHMARK(BM_LoadLargestGameScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
