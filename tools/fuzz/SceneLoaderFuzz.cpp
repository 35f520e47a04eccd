// libFuzzer target for the scene loader: any bytes as a scene file, in the game's
// mode and the validator's, with every component type of the game registered,
// so the fields of the real components are read from fuzzed files. Files may
// instantiate the corpus's prefabs (tests/engine/scene/corpus/assets/prefabs/)
// and, in a third load, the game's own (assets/prefabs/).
//
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DIRONHORSE_FUZZ=ON
//         -DIRONHORSE_DESKTOP=OFF -DIRONHORSE_BENCH=OFF
//   ninja -C build-fuzz fuzz_scene_loader
//   build-fuzz/tools/fuzz/fuzz_scene_loader -max_total_time=600 new-inputs/
//       tests/engine/scene/corpus/ assets/scenes/ assets/prefabs/
// (each command on one line)

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/Boot.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/scene/AssetFiles.h"
#include "engine/scene/SceneBuild.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Validator.h"
#include "tests/engine/scene/SceneTestKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        ih::registerAllTypes();
        ih::test::registerTestTypes();
        ih::Log::setEcho(false);
        return true;
    }();
    (void)ready;
    // Smaller bounds than the game's keep each run quick; the checks are the same.
    ih::SceneLimits limits;
    limits.maxObjects = 5000;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    struct Load {
        const char* assets;
        bool collect;
    } loads[] = {
        {IH_FUZZ_ASSETS_DIR, false}, {IH_FUZZ_ASSETS_DIR, true}, {IH_GAME_ASSETS_DIR, false}};
    for (const Load& l : loads) {
        ih::World world;
        ih::addDefaultAssets(world.assets());
        ih::SceneBuild build(world);
        ih::SceneLoader loader(world, l.assets, limits);
        loader.collectErrors(l.collect);
        try {
            loader.loadText(text, "scenes/Fuzz.json");
            if (l.collect) (void)ih::validateObjects(loader.roots(), "scenes/Fuzz.json");
        } catch (const ih::SceneError&) {
        }
        ih::Log::clear();
    }
    return 0;
}
