/*
 * Checks the asset catalogue and the text helpers that scene files rely on. Default assets are
 * looked up by name; then installSceneFiles() reads a catalog.json written to a temporary
 * directory, and its entries must be found beside the defaults. A broken catalogue must log where
 * it went wrong and leave the defaults usable. The remaining tests cover the filter for asset
 * names, the positions given in error messages and the limit on nesting.
 */
#include <gtest/gtest.h>

#include "engine/scene/AssetFiles.h"
#include "engine/scene/JsonText.h"
#include "engine/scene/SceneFiles.h"
#include "tests/engine/scene/SceneTestKit.h"
#include "tests/support/TestWorld.h"

using namespace ih;
using namespace ih::test;

namespace {

using AssetFiles = TestWorld;

TEST_F(AssetFiles, DefaultsNameEveryMeshShapeAndTheCommonClips) {
    AssetCatalog catalog;
    addDefaultAssets(catalog);
    for (const char* shape : {"box", "sphere", "cylinder", "capsule", "plane", "quad", "track"}) {
        auto mesh = catalog.find<Mesh>(shape);
        ASSERT_NE(mesh, nullptr) << shape;
        EXPECT_EQ(mesh->shape, shape);
    }
    for (const char* clip :
         {"click", "finish", "horn", "engine", "wheels", "brakes", "crash", "checkpoint"})
        EXPECT_GT(catalog.find<AudioClip>(clip)->lengthSeconds, 0.f) << clip;
    EXPECT_EQ(catalog.find<Material>("Water")->texture, "water");
    EXPECT_NE(catalog.find<Sprite>("button"), nullptr);
}

TEST_F(AssetFiles, CatalogFileAddsAndReplacesByName) {
    TempAssets assets;
    // "horn" is also a default clip, so its 3 seconds show a replacement; the other names are
    // additions. The "box" mesh checked at the end shows that adding "Rail" does not discard the
    // default meshes.
    assets.write("catalog.json", R"json({
        "clips": {"horn": {"seconds": 3}, "bell": {"seconds": 0.5, "channels": 2}},
        "sprites": {"flag": {"shape": "flag", "tint": [1, 0, 0, 1]}},
        "materials": {"Sea": {"color": [0, 0, 1, 1], "texture": "water", "offset": [0.5, 0], "offsets": {"_BumpMap": [0, 0.25]}}},
        "meshes": {"Rail": {"shape": "track"}}})json");
    installSceneFiles(world(), assets.dir());
    EXPECT_EQ(world().assets().find<AudioClip>("horn")->lengthSeconds, 3.f);
    EXPECT_EQ(world().assets().find<AudioClip>("bell")->channels, 2);
    EXPECT_EQ(world().assets().find<Sprite>("flag")->tint, Color(1, 0, 0, 1));
    auto sea = world().assets().find<Material>("Sea");
    EXPECT_EQ(sea->mainTextureOffset, Vec2(0.5f, 0));
    EXPECT_EQ(sea->textureOffset("_BumpMap"), Vec2(0, 0.25f));
    EXPECT_EQ(world().assets().find<Mesh>("Rail")->shape, "track");
    EXPECT_NE(world().assets().find<Mesh>("box"), nullptr);
}

TEST_F(AssetFiles, ABrokenCatalogIsNamedAndTheDefaultsStay) {
    // Errors of content are named by section, entry and field, errors of syntax by line and
    // column. In the last case the stray brace follows the ten characters `"clips": [` on the
    // second line, hence 2:11.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"meshes": {"Rail": {"shape": "teapot"}}})",
         "catalog.json: meshes.Rail: shape 'teapot' is not one of"},
        {R"({"clips": {"horn": {"seconds": "long"}}})",
         "catalog.json: clips.horn: seconds: expected float"},
        {R"({"clips": {"horn": {"seconds": 1e9}}})", "catalog.json: clips.horn: seconds 0..600"},
        {R"({"sounds": {}})", "catalog.json: top level: unknown key 'sounds'"},
        {"{\n\"clips\": [}", "catalog.json:2:11: "},
    };
    for (auto [text, expected] : cases) {
        TempAssets assets;
        assets.write("catalog.json", text);
        // The log is cleared and the world renewed for each case, so that neither a message nor a
        // "horn" from the case before can satisfy the checks.
        Log::clear();
        fresh();
        installSceneFiles(world(), assets.dir());
        std::string logged;
        for (auto& l : Log::take()) logged += l.text;
        EXPECT_NE(logged.find(expected), std::string::npos) << logged;
        EXPECT_NE(world().assets().find<AudioClip>("horn"), nullptr);
    }
}

TEST(JsonText, SafeNamesAreFileNamesAndNothingElse) {
    for (const char* ok : {"Signal", "Passenger coach", "Coach_2", "level-3", "v1.2"})
        EXPECT_TRUE(isSafeAssetName(ok)) << ok;
    for (const char* bad :
         {"", "..", "../x", "a/b", "a\\b", ".x", "a..b", "/abs", "C:x", "a\tb", "é"})
        EXPECT_FALSE(isSafeAssetName(bad)) << bad;
    // Length alone is enough to refuse a name: each character here is an allowed one.
    EXPECT_FALSE(isSafeAssetName(std::string(129, 'a')));
}

TEST(JsonText, LinesAndColumnsCountFromOne) {
    EXPECT_EQ(lineColumnAt("ab\ncd", 0), (std::pair<int, int>{1, 1}));
    EXPECT_EQ(lineColumnAt("ab\ncd", 4), (std::pair<int, int>{2, 2}));
    try {
        parseJsonText("{\"a\": 1,\n \"b\": ]}", "x.json", 10);
        FAIL();
    } catch (const SceneError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("x.json:2:7: ", 0), 0u) << e.what();
    }
    // Brackets inside strings do not count towards the depth.
    EXPECT_NO_THROW(parseJsonText("{\"a\": \"[[[[[[[[[[[[\"}", "x.json", 2));
    // Three levels are one more than the limit of 2, so well-formed text is refused for its depth
    // alone.
    EXPECT_THROW(parseJsonText("[[[1]]]", "x.json", 2), SceneError);
}

}  // namespace
