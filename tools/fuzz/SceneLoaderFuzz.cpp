// libFuzzer target for the scene loader: any bytes as a scene file, in the game's
// mode and the validator's. Files may instantiate the corpus's own prefabs
// (tests/engine/scene/corpus/assets/prefabs/).
//
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DIRONHORSE_FUZZ=ON
//   ninja -C build-fuzz fuzz_scene_loader
//   build-fuzz/tools/fuzz/fuzz_scene_loader new-inputs/ tests/engine/scene/corpus/

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/scene/AssetFiles.h"
#include "engine/scene/SceneBuild.h"
#include "engine/scene/SceneLoader.h"
#include "engine/scene/Validator.h"
#include "tests/engine/scene/SceneTestKit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        ih::test::registerTestTypes();
        ih::Log::setEcho(false);
        return true;
    }();
    (void)ready;
    // Smaller bounds than the game's keep each run quick; the checks are the same.
    ih::SceneLimits limits;
    limits.maxObjects = 5000;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool collect : {false, true}) {
        ih::World world;
        ih::addDefaultAssets(world.assets());
        ih::SceneBuild build(world);
        ih::SceneLoader loader(world, IH_FUZZ_ASSETS_DIR, limits);
        loader.collectErrors(collect);
        try {
            loader.loadText(text, "scenes/Fuzz.json");
            if (collect) (void)ih::validateObjects(loader.roots(), "scenes/Fuzz.json");
        } catch (const ih::SceneError&) {
        }
        ih::Log::clear();
    }
    return 0;
}
