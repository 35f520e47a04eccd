// The program's command line and start-up wiring.

#include <gtest/gtest.h>

#include <array>
#include <fstream>

#include "app/desktop/Ui/SavingNotice.h"
#include "engine/core/FilePrefs.h"
#include "game/Game.h"
#include "tests/app/console/ConsoleTestScene.h"

namespace ih::test {
namespace {

// Takes the arguments by value so that a test can pass a braced list. The refusal message lands in
// the caller's string, which the tests print when a parse goes the wrong way.
std::optional<StartOptions> parse(std::vector<std::string> args, std::string& error) {
    return parseStartOptions(args, error);
}

TEST(StartOptions, ParsesEveryOption) {
    std::string error;
    // Mixes both spellings of a value, "--script=s.txt" in one argument and "--assets" "/a" in
    // two, and sets flags without a value between options that take one. A flag that swallowed its
    // neighbour would shift the rest of the line and fail here.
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
    // ASSERT rather than EXPECT: the lines below dereference the optional, which is undefined
    // behaviour when it is empty.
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
    // Exact comparison works because 2.5 has an exact binary form; a value such as 0.1 would
    // depend on the type that holds it.
    EXPECT_EQ(o->seconds, 2.5);
    EXPECT_TRUE(o->stats);
    EXPECT_TRUE(o->fullscreen);
    EXPECT_EQ(o->screenshot, std::filesystem::path("shot.png"));
}

TEST(StartOptions, ValidateTakesTheSceneNamesAfterIt) {
    std::string error;
    // The scene list carries no count. It ends at the next option, so "--assets" closes it after
    // two names and "x" becomes the assets folder, not a third scene.
    auto o = parse({"--validate", "MainMenu", "SampleScene", "--assets", "x"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->validate);
    EXPECT_EQ(o->validateScenes, (std::vector<std::string>{"MainMenu", "SampleScene"}));
    EXPECT_EQ(o->assetsDir, std::filesystem::path("x"));
}

TEST(StartOptions, RefusesBadCommandLines) {
    // One refused command line and a fragment its message must contain. The rows cover unknown
    // words, a missing value, values that are not numbers or are out of range, and a value given
    // to a flag that takes none.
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
        // Declared inside the loop, so a message left by one row cannot satisfy the next.
        std::string error;
        // Printing args[0] needs every row to hold at least one argument.
        EXPECT_FALSE(parse(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST(Boot, StartsInSceneZeroOfTheGamesBuildOrder) {
    ConsoleSession s("");
    EXPECT_EQ(s.world().scenes().buildOrder(), game::sceneBuildOrder());
    // at(0) throws on an empty build order, which fails the test, where [0] would be undefined
    // behaviour.
    EXPECT_EQ(s.world().scenes().current(), game::sceneBuildOrder().at(0));
    for (const auto& name : game::sceneBuildOrder())
        EXPECT_TRUE(s.world().scenes().exists(name)) << name;
    // Checked apart from the loop: the console tests need this scene whether or not the build
    // order lists it.
    EXPECT_TRUE(s.world().scenes().exists("ConsoleTest"));
}

TEST(Boot, EveryBuildOrderSceneHasItsFile) {
    // Built from the source folder fixed at compile time, so the result does not depend on the
    // folder the tests run in. No app is started; the files are looked up directly.
    const auto scenes = std::filesystem::path(IH_SOURCE_DIR) / "assets" / "scenes";
    for (const auto& name : game::sceneBuildOrder())
        EXPECT_TRUE(std::filesystem::is_regular_file(scenes / (name + ".json"))) << name;
}

TEST(Boot, ABuildOrderSceneWithoutItsFileRefusesToStart) {
    // Every scene but the last one copied: the run names the one that is missing.
    const TempDir dir("app-missing");
    const auto& order = game::sceneBuildOrder();
    std::filesystem::create_directories(dir / "assets" / "scenes");
    // Written as i + 1 < size() because size() is unsigned: size() - 1 would wrap to a huge number
    // for an empty list. With four scenes it copies 0, 1 and 2 and leaves out 3.
    for (size_t i = 0; i + 1 < order.size(); ++i)
        std::filesystem::copy_file(
            std::filesystem::path(IH_SOURCE_DIR) / "assets" / "scenes" / (order[i] + ".json"),
            dir / "assets" / "scenes" / (order[i] + ".json"));
    StartOptions o;
    o.headless = true;
    o.prefsFile = dir / "prefs.json";
    o.assetsDir = dir / "assets";
    // Asks for a scene other than the missing one, so the refusal has to come from a check of the
    // whole build order and not from loading the requested scene.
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
    // assetsDir stays unset, so the start has to locate the assets itself. The exact match on the
    // message below shows that it got past that step and stopped at the name.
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
    // Rows that start use check and answer; rows that are refused use only error. The refused
    // levels sit one step outside each range, such as 16 for 1..15 and 14 for 0..13, to pin the
    // limits exactly.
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
        // Tests the first character, so the pointer itself must never be null; a row that starts
        // needs an empty string here.
        if (*c.error) {
            EXPECT_FALSE(started);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        } else {
            // Everything below needs a started world. A failure here leaves the whole test, so the
            // rows after it do not run.
            ASSERT_TRUE(started) << error;
            EXPECT_EQ(app.world().scenes().current(), c.scene);
            console::Console console(app.world());
            // dump() turns the JSON value back into text, so the number 4 matches "4", while a
            // JSON string would come out with its quotes and fail. at() throws if the reply holds
            // an error instead of a value.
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
    // Compares the whole reply object, so an additional key would fail as well as a wrong number.
    EXPECT_EQ(*c.answer("get /ConsoleTest ConsoleProbe._memoryMB"),
              console::Json({{"value", 768}}));
    EXPECT_EQ(*c.answer("get /ConsoleTest ConsoleProbe._screenWidth"),
              console::Json({{"value", 640}}));
    // The option is a yes or no, but the probe reports a word: android = true reads back as
    // "android".
    EXPECT_EQ(*c.answer("get /ConsoleTest ConsoleProbe._platform"),
              console::Json({{"value", "android"}}));
    EXPECT_EQ(*c.answer("get /ConsoleTest ConsoleProbe._network"),
              console::Json({{"value", false}}));
}

// The program finds its assets beside it (a build inside the source tree), in
// the installed layout, in the source tree its build recorded (a build folder
// anywhere), or upward from the working folder; without them it names every
// place it looked.
TEST(Boot, FindsTheAssetsWhereverTheProgramWasBuiltOrInstalled) {
    namespace fs = std::filesystem;
    const TempDir root("app-assets");
    // Creates folders only, no scene files and no executables. The search therefore has to accept
    // an assets folder by the "scenes" folder inside it, which noscenes/assets lacks.
    for (const char* d : {"repo/assets/scenes", "repo/build/app", "out/build/app", "usr/bin",
                          "usr/share/ironhorse/assets/scenes", "elsewhere/deep",
                          "other/assets/scenes", "noscenes/assets"})
        fs::create_directories(root / d);
    // The rows also fix which place wins. The program in repo/build/app finds repo/assets although
    // its working folder has assets too, and the one in usr/bin takes the installed folder over
    // both the recorded one and the working folder's.
    struct Case {
        const char* exe;
        const char* cwd;
        const char* recorded;
        const char* found;  // empty: none
    } cases[] = {
        {"repo/build/app/ironhorse", "other", "", "repo/assets"},
        {"repo/build/app/ironhorse", "other", "other/assets", "repo/assets"},
        {"out/build/app/ironhorse", "elsewhere", "repo/assets", "repo/assets"},
        {"usr/bin/ironhorse", "other", "repo/assets", "usr/share/ironhorse/assets"},
        {"elsewhere/deep/ironhorse", "other", "", "other/assets"},
        {"elsewhere/deep/ironhorse", "other", "noscenes/assets", "other/assets"},
        {"elsewhere/deep/ironhorse", "elsewhere", "gone/assets", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exe) + " in " + c.cwd + ", recorded " + c.recorded);
        // Joining an empty name to root would give the root folder itself, so a row without a
        // recorded folder passes an empty path explicitly.
        const AssetsSearch s =
            findAssets(root / c.exe, root / c.cwd, *c.recorded ? root / c.recorded : fs::path());
        EXPECT_EQ(s.found, *c.found ? root / c.found : fs::path());
        // The places listed below belong to the one row that finds nothing; another such row would
        // need a list of its own.
        if (*c.found) continue;
        const std::string failure = s.failure();
        // In order: beside the program, the recorded folder, the installed layout seen from the
        // program's folder, and the working folder.
        for (const fs::path& place :
             {root / "elsewhere/deep/assets", root / "gone/assets",
              root / "elsewhere/share/ironhorse/assets", root / "elsewhere/assets"})
            EXPECT_NE(failure.find(place.string()), std::string::npos) << failure;
        EXPECT_NE(failure.find("--assets DIR"), std::string::npos) << failure;
    }
    EXPECT_FALSE(recordedAssetsDir().empty()) << "the build records its source tree's assets";
}

TEST(Boot, AnAssetsFolderWithoutTheScenesStopsTheStartNamingIt) {
    const TempDir dir("app-noscenes");
    // The folder exists but is empty, so the start cannot stop merely because the given path is
    // missing.
    std::filesystem::create_directories(dir / "assets");
    StartOptions o;
    o.headless = true;
    o.prefsFile = dir / "prefs.json";
    o.assetsDir = dir / "assets";
    App app(o, {});
    std::string error;
    EXPECT_FALSE(app.start(error));
    const std::string first = game::sceneBuildOrder().at(0);
    // Expects the full path of the first scene's file, which tells the user which folder was
    // tried.
    EXPECT_NE(error.find((dir / "assets" / "scenes" / (first + ".json")).string()),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("--assets"), std::string::npos) << error;
}

TEST(Boot, HeadlessRunReadsItsScript) {
    const TempDir dir("app-boot");
    {
        // The inner block closes the stream, which flushes the script to disk before the app opens
        // it.
        std::ofstream script(dir / "s.txt");
        script << "# a script\nframes 2\nassert time == {\"frame\": 2}\nbogus\ntime\n";
    }
    // The script's unknown command is the same in both runs; only strict turns it into exit status
    // 2.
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
        // rfind with position 0 tests for a prefix. The comment line prints nothing, so the two ok
        // lines answer "frames" and "assert", and the reply to the final "time" is left unchecked.
        EXPECT_EQ(out.str().rfind(
                      "{\"ok\":true}\n{\"ok\":true}\n{\"error\":\"unknown command 'bogus'\"}\n", 0),
                  0u)
            << out.str();
    }
    // strict is not set here, yet status 2 is expected: a script that cannot be read fails a
    // lenient run too.
    StartOptions missing;
    missing.headless = true;
    missing.prefsFile = dir / "prefs.json";
    missing.script = dir / "none.txt";
    App app(missing, {});
    std::istringstream in;
    std::ostringstream out, err;
    EXPECT_EQ(runHeadless(app, in, out, err), 2);
    EXPECT_NE(err.str().find("cannot read script"), std::string::npos);

    // Opening a folder for reading can succeed on Linux, so a folder needs its own check and
    // message instead of passing for an empty script.
    StartOptions folder = missing;
    folder.script = dir.path();
    App folderApp(folder, {});
    std::ostringstream folderErr;
    EXPECT_EQ(runHeadless(folderApp, in, out, folderErr), 2);
    EXPECT_NE(folderErr.str().find("is a folder"), std::string::npos) << folderErr.str();
}

// Progress that could not be saved is said at the end of a headless run, and
// under --strict the run fails.
TEST(Boot, AHeadlessRunSaysWhenProgressWasNotSaved) {
    const TempDir dir("app-unsaved");
    {
        // A path below a regular file cannot be created by any user, root included, so the save
        // fails more dependably than it would with folder permissions.
        std::ofstream blocker(dir / "blocker");  // a file where the store's folder should be
        std::ofstream script(dir / "s.txt");
        // Changes a stored value, so the run has progress to save.
        script << "pref Cashscore 25\nframes 2\n";
    }
    struct Run {
        bool strict;
        bool saved;
        int status;
    } runs[] = {{true, false, 2}, {false, false, 0}, {true, true, 0}};
    for (const Run& r : runs) {
        SCOPED_TRACE(std::string(r.strict ? "strict" : "lenient") + (r.saved ? ", saved" : ""));
        StartOptions o;
        o.headless = true;
        o.strict = r.strict;
        // Nothing here creates the "ok" folder, so the saving run also shows that the store makes
        // its own parent folder.
        o.prefsFile = r.saved ? dir / "ok" / "prefs.json" : dir / "blocker" / "prefs.json";
        o.scene = "ConsoleTest";
        o.script = dir / "s.txt";
        App app(o, {});
        std::istringstream in;
        std::ostringstream out, err;
        EXPECT_EQ(runHeadless(app, in, out, err), r.status) << err.str();
        // Compares two booleans, so the notice must be present when saving failed and absent when
        // it worked.
        EXPECT_EQ(err.str().find("progress was not saved") != std::string::npos, !r.saved)
            << err.str();
        if (!r.saved) {
            EXPECT_NE(err.str().find((dir / "blocker").string()), std::string::npos) << err.str();
        }
    }
}

// The window's notice while progress is not being saved.
TEST(Boot, TheWindowNoticeSaysWhyProgressIsNotSaved) {
    // Offers the two drawing calls the painter makes, with plain arrays as points, and records
    // them, so the notice can be checked without a window.
    struct DrawList {
        int rects = 0;
        std::string text;
        void AddRectFilled(const std::array<float, 2>&, const std::array<float, 2>&, unsigned) {
            ++rects;
        }
        void AddText(const void*, float, const std::array<float, 2>&, unsigned, const char* b,
                     const char* e, float) {
            // The text arrives as a begin and end pointer, not as a terminated string. assign
            // replaces the earlier text, so only the last piece drawn is kept.
            text.assign(b, e);
        }
    };
    MemoryPrefs saved;
    DrawList none;
    desktop::paintSavingNotice(none, saved, 320, 180);
    EXPECT_EQ(none.rects, 0);

    const TempDir dir("app-notice");
    // A folder stands where the prefs file should be, so the store cannot read it. Nothing is
    // written afterwards: the failed load alone must bring up the notice.
    std::filesystem::create_directories(dir / "prefs.json");
    FilePrefs unreadable(dir / "prefs.json");
    DrawList shown;
    desktop::paintSavingNotice(shown, unreadable, 320, 180);
    EXPECT_EQ(shown.rects, 1);
    EXPECT_EQ(shown.text.rfind("Progress is not being saved: ", 0), 0u) << shown.text;
    EXPECT_NE(shown.text.find((dir / "prefs.json").string()), std::string::npos) << shown.text;
}

}  // namespace
}  // namespace ih::test
