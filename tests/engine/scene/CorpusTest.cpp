#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/scene/SceneBuild.h"
#include "engine/scene/SceneFiles.h"
#include "engine/scene/SceneLoader.h"
#include "tests/engine/scene/SceneTestKit.h"
#include "tests/support/TestWorld.h"

using namespace ih;

namespace {

// Every file of the corpus is broken on purpose (tests/engine/scene/corpus/README.md):
// each must be refused with a message, in the game's mode and the validator's, and
// never crash. Files may instantiate the prefabs of corpus/assets/prefabs/.
using Corpus = test::TestWorld;

TEST_F(Corpus, EveryBrokenFileIsRefusedWithAMessage) {
    test::registerTestTypes();
    // The fuzz target's bounds: a file that would make more objects stops sooner and
    // the test stays quick under the sanitizers. SceneLimitsTest covers the bounds.
    SceneLimits limits;
    limits.maxObjects = 5000;
    int files = 0;
    for (auto& entry : std::filesystem::directory_iterator(IH_CORPUS_DIR)) {
        if (entry.path().extension() != ".json") continue;
        ++files;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string label = "corpus/" + entry.path().filename().string();
        SCOPED_TRACE(label);
        for (bool collect : {false, true}) {
            fresh();
            installSceneFiles(world(), IH_CORPUS_DIR "/assets");
            SceneBuild build(world());
            SceneLoader loader(world(), IH_CORPUS_DIR "/assets", limits);
            loader.collectErrors(collect);
            std::string error;
            try {
                loader.loadText(text.str(), label);
            } catch (const SceneError& e) {
                error = e.what();
            }
            if (collect && error.empty() && !loader.errors().empty())
                error = loader.errors().front();
            // Named by the file at fault: the scene itself or a prefab it uses.
            const bool named = error.rfind(label, 0) == 0 || error.rfind("prefabs/", 0) == 0;
            EXPECT_TRUE(named) << "not refused, or not named: '" << error << "'";
        }
    }
    EXPECT_GE(files, 20);
}

}  // namespace
