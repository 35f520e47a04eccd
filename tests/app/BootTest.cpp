// The program's command line and start-up wiring.

#include <gtest/gtest.h>

#include <fstream>

#include "game/Game.h"
#include "tests/app/console/ConsoleTestScene.h"

namespace ih::test {
namespace {

std::optional<StartOptions> parse(std::vector<std::string> args, std::string& error) {
    return parseStartOptions(args, error);
}

TEST(StartOptions, ParsesEveryOption) {
    std::string error;
    auto o = parse({"--headless",
                    "--strict",
                    "--prefs",
                    "/tmp/p.json",
                    "--scene",
                    "MainMenu",
                    "--script=s.txt",
                    "--assets",
                    "/a",
                    "--memory",
                    "1024",
                    "--screen",
                    "1280x720",
                    "--platform",
                    "android",
                    "--network",
                    "off",
                    "--level",
                    "7",
                    "--frames",
                    "10",
                    "--seconds",
                    "2.5",
                    "--stats",
                    "--fullscreen",
                    "--screenshot",
                    "shot.png"},
                   error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->headless);
    EXPECT_TRUE(o->strict);
    EXPECT_EQ(o->prefsFile, std::filesystem::path("/tmp/p.json"));
    EXPECT_EQ(o->scene, "MainMenu");
    EXPECT_EQ(o->script, std::filesystem::path("s.txt"));
    EXPECT_EQ(o->assetsDir, std::filesystem::path("/a"));
    EXPECT_EQ(o->memoryMB, 1024);
    EXPECT_EQ(o->screen, std::make_pair(1280, 720));
    EXPECT_EQ(o->android, true);
    EXPECT_EQ(o->network, false);
    EXPECT_EQ(o->level, 7);
    EXPECT_EQ(o->frames, 10);
    EXPECT_EQ(o->seconds, 2.5);
    EXPECT_TRUE(o->stats);
    EXPECT_TRUE(o->fullscreen);
    EXPECT_EQ(o->screenshot, std::filesystem::path("shot.png"));
}

TEST(StartOptions, ValidateTakesTheSceneNamesAfterIt) {
    std::string error;
    auto o = parse({"--validate", "MainMenu", "SampleScene", "--assets", "x"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->validate);
    EXPECT_EQ(o->validateScenes, (std::vector<std::string>{"MainMenu", "SampleScene"}));
    EXPECT_EQ(o->assetsDir, std::filesystem::path("x"));
}

TEST(StartOptions, RefusesBadCommandLines) {
    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"stray"}, "unknown option 'stray'"},
        {{"--prefs"}, "--prefs needs a path"},
        {{"--memory", "0"}, "--memory needs a size in MB"},
        {{"--memory", "lots"}, "--memory needs a size in MB"},
        {{"--screen", "1280"}, "--screen needs WxH"},
        {{"--screen", "0x720"}, "--screen needs WxH"},
        {{"--platform", "ios"}, "--platform needs desktop or android"},
        {{"--network", "maybe"}, "--network needs on or off"},
        {{"--level", "-1"}, "--level needs a level number"},
        {{"--seconds", "soon"}, "--seconds needs a number of seconds"},
        {{"--headless=yes"}, "--headless takes no value"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parse(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(Boot, StartsInSceneZeroOfTheGamesBuildOrder) {
    ConsoleSession s("");
    EXPECT_EQ(s.world().scenes().buildOrder(), game::sceneBuildOrder());
    EXPECT_EQ(s.world().scenes().current(), game::sceneBuildOrder().at(0));
    for (const auto& name : game::sceneBuildOrder())
        EXPECT_TRUE(s.world().scenes().exists(name)) << name;
    EXPECT_TRUE(s.world().scenes().exists("ConsoleTest"));
}

TEST(Boot, EveryBuildOrderSceneHasItsFile) {
    const auto scenes = std::filesystem::path(IH_SOURCE_DIR) / "assets" / "scenes";
    for (const auto& name : game::sceneBuildOrder())
        EXPECT_TRUE(std::filesystem::is_regular_file(scenes / (name + ".json"))) << name;
}

TEST(Boot, ABuildOrderSceneWithoutItsFileRefusesToStart) {
    // Every scene but the last one copied: the run names the one that is missing.
    const TempDir dir("app-missing");
    const auto& order = game::sceneBuildOrder();
    std::filesystem::create_directories(dir / "assets" / "scenes");
    for (size_t i = 0; i + 1 < order.size(); ++i)
        std::filesystem::copy_file(
            std::filesystem::path(IH_SOURCE_DIR) / "assets" / "scenes" / (order[i] + ".json"),
            dir / "assets" / "scenes" / (order[i] + ".json"));
    StartOptions o;
    o.headless = true;
    o.prefsFile = dir / "prefs.json";
    o.assetsDir = dir / "assets";
    o.scene = "ConsoleTest";
    App app(o, {});
    std::string error;
    EXPECT_FALSE(app.start(error));
    EXPECT_NE(error.find("scene '" + order.back() + "' of the build order has no file"),
              std::string::npos)
        << error;
}

TEST(Boot, UnknownSceneRefusesToStart) {
    const TempDir dir("app-boot");
    StartOptions o;
    o.headless = true;
    o.prefsFile = dir / "prefs.json";
    o.scene = "Nowhere";
    App app(o, {});
    std::string error;
    EXPECT_FALSE(app.start(error));
    EXPECT_EQ(error, "unknown scene 'Nowhere'");
}

// --level N prepares the scene's level as the menu would have before the scene
// loads: the career's selection statics, or the stored level of the traffic and
// race modes; a level the scene does not have stops the start.
TEST(Boot, LevelStartsTheSceneAtThatLevelOrRefuses) {
    struct Case {
        const char* scene;
        int level;
        const char* error;  // empty: starts
        const char* check;  // a console line and what it answers
        const char* answer;
    } cases[] = {
        {"SampleScene", 4, "", "static Menu.Levelnumberspass", "4"},
        {"SampleScene", 4, "", "static Menu.Levelnumbersunlock", "4"},
        {"Secondscene", 15, "", "static Menu.Levelnumberspass", "15"},
        {"Thirdscene", 13, "", "pref currentlevel", "13"},
        {"TrainRacescene", 0, "", "pref currentlevel", "0"},
        {"SampleScene", 0, "--level 0 is outside SampleScene's levels 1..15", "", ""},
        {"Secondscene", 16, "--level 16 is outside Secondscene's levels 1..15", "", ""},
        {"Thirdscene", 14, "--level 14 is outside Thirdscene's levels 0..13", "", ""},
        {"TrainRacescene", 11, "--level 11 is outside TrainRacescene's levels 0..10", "", ""},
        {"MainMenu", 1, "--level: scene 'MainMenu' has no levels", "", ""},
        {"ConsoleTest", 1, "--level: scene 'ConsoleTest' has no levels", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.level));
        const TempDir dir("app-level");
        StartOptions o;
        o.headless = true;
        o.prefsFile = dir / "prefs.json";
        o.scene = c.scene;
        o.level = c.level;
        App app(o, {});
        std::string error;
        const bool started = app.start(error);
        if (*c.error) {
            EXPECT_FALSE(started);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            ASSERT_TRUE(started) << error;
            EXPECT_EQ(app.world().scenes().current(), c.scene);
            console::Console console(app.world());
            EXPECT_EQ(console.answer(c.check)->at("value").dump(), c.answer);
        }
    }
}

TEST(Boot, DeviceOptionsHoldBeforeTheFirstScene) {
    const TempDir dir("app-boot");
    StartOptions o;
    o.headless = true;
    o.prefsFile = dir / "prefs.json";
    o.scene = "ConsoleTest";
    o.memoryMB = 768;
    o.screen = std::make_pair(640, 480);
    o.android = true;
    o.network = false;
    App app(o, {});
    std::string error;
    ASSERT_TRUE(app.start(error)) << error;
    console::Console c(app.world());
    c.answer("frames 1");  // the probe reads the device every frame
    EXPECT_EQ(*c.answer("get /ConsoleTest ConsoleProbe._memoryMB"),
              console::Json({{"value", 768}}));
    EXPECT_EQ(*c.answer("get /ConsoleTest ConsoleProbe._screenWidth"),
              console::Json({{"value", 640}}));
    EXPECT_EQ(*c.answer("get /ConsoleTest ConsoleProbe._platform"),
              console::Json({{"value", "android"}}));
    EXPECT_EQ(*c.answer("get /ConsoleTest ConsoleProbe._network"),
              console::Json({{"value", false}}));
}

TEST(Boot, FindsTheAssetsFolderUpwardFromTheProgramThenTheWorkingFolder) {
    const TempDir root("app-assets");
    std::filesystem::create_directories(root / "repo/assets/scenes");
    std::filesystem::create_directories(root / "repo/build/app");
    std::filesystem::create_directories(root / "elsewhere/deep");
    std::filesystem::create_directories(root / "other/assets/scenes");
    auto found = [&](const char* exe, const char* cwd) {
        return findAssetsDir(root / exe, root / cwd);
    };
    EXPECT_EQ(found("repo/build/app/ironhorse", "other"), root / "repo/assets");
    EXPECT_EQ(found("elsewhere/deep/ironhorse", "other"), root / "other/assets");
    EXPECT_EQ(found("elsewhere/deep/ironhorse", "elsewhere"), std::filesystem::path());
}

TEST(Boot, HeadlessRunReadsItsScript) {
    const TempDir dir("app-boot");
    {
        std::ofstream script(dir / "s.txt");
        script << "# a script\nframes 2\nassert time == {\"frame\": 2}\nbogus\ntime\n";
    }
    struct Run {
        bool strict;
        int status;
    } runs[] = {{true, 2}, {false, 0}};
    for (const auto& r : runs) {
        StartOptions o;
        o.headless = true;
        o.strict = r.strict;
        o.prefsFile = dir / "prefs.json";
        o.scene = "ConsoleTest";
        o.script = dir / "s.txt";
        App app(o, {});
        std::istringstream in("time\n");  // not read: the script is
        std::ostringstream out, err;
        EXPECT_EQ(runHeadless(app, in, out, err), r.status) << err.str();
        EXPECT_EQ(out.str().rfind(
                      "{\"ok\":true}\n{\"ok\":true}\n{\"error\":\"unknown command 'bogus'\"}\n", 0),
                  0u)
            << out.str();
    }
    StartOptions missing;
    missing.headless = true;
    missing.prefsFile = dir / "prefs.json";
    missing.script = dir / "none.txt";
    App app(missing, {});
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(runHeadless(app, in, out, err), 2);
    EXPECT_NE(err.str().find("cannot read script"), std::string::npos);
}

}  // namespace
}  // namespace ih::test
