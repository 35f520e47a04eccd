// Every console command's answer on the built-in "ConsoleTest" scene.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "app/console/ConsoleProbe.h"
#include "engine/core/FilePrefs.h"
#include "tests/app/console/ConsoleTestScene.h"

namespace ih::test {
namespace {

using console::Json;

// Drives a console over a real headless App and compares its answers with expected JSON. Most
// commands are covered by one table: each row prepares a new session with its before lines, asks
// one more line, and has console::matches judge that answer. The separate tests cover what one
// answer cannot show, such as whole runs through streams, strict mode, writes reaching the disk,
// speed on a big store, and the command table agreeing with the help and docs. Each ConsoleSession
// owns its own store folder, so no row sees another's prefs.
struct Case {
    const char* name;
    std::vector<const char*>
        before;  // lines run first; each must not fail unless it starts with '!'
    // The only line whose answer is compared; answers to the before lines are checked for errors
    // and then dropped.
    const char* line;
    const char* expected;  // console::matches semantics: objects by subset, "error" by substring
};

// GoogleTest finds this overload through the namespace of Case and prints the row's name with a
// failure. Without it the struct would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Holds no state on purpose to the test: the session is a local of the test body, built anew for
// each row.
class ConsoleCommands : public ::testing::TestWithParam<Case> {};

TEST_P(ConsoleCommands, Answers) {
    const Case& c = GetParam();
    ConsoleSession s;
    // Taken by value as std::string, since the table holds plain char pointers and the '!' has to
    // be looked at and cut off.
    for (std::string line : c.before) {
        // LogFault is the row that needs this: its Boom call has to fail so that the following
        // "log" has an error entry to show. The '!' is a mark of the table only and is removed
        // before the console sees the line.
        bool mayFail = line[0] == '!';
        Json a = s.ask(mayFail ? line.substr(1) : line);
        if (!mayFail) {
            // An ASSERT leaves the test body at once, so the row's own line is never judged
            // against a world that was only half prepared. The message names the line that failed,
            // not the row's final one.
            ASSERT_FALSE(a.is_object() && a.contains("error")) << line << " -> " << a.dump();
        }
    }
    Json answer = s.ask(c.line);
    // Malformed JSON in a row throws here, and GoogleTest reports that as a failure of that row
    // alone.
    Json expected = Json::parse(c.expected);
    // The answer comes first and the expectation second, and the two are not interchangeable. For
    // PrefAbsent every key is listed, but FrameTime lists only unscaledTime and time, so frame and
    // scene may hold anything. An expected "error" need only be part of the answered text, which
    // is how GetUnknownField can stop in the middle of the list of fields.
    EXPECT_TRUE(console::matches(answer, expected))
        << c.line << "\n  answered " << answer.dump() << "\n  expected " << expected.dump();
}

// clang-format off
const Case kCases[] = {
    // objects
    {"GetObject", {}, "get /ConsoleTest",
     R"j({"path":"/ConsoleTest","name":"ConsoleTest","tag":"Probe","activeSelf":true,"activeInHierarchy":true,
         "position":[0,0,0],"rotation":[0,0,0],"components":["ConsoleProbe"]})j"},
    {"GetChildPosition", {}, "get /ConsoleTest/Target", R"j({"position":[1,2,3],"components":[]})j"},
    {"GetHidden", {}, "get /Canvas/Hidden/Secret", R"j({"activeSelf":true,"activeInHierarchy":false})j"},
    {"GetQuotedPath", {}, "get \"/ConsoleTest/Target\"", R"j({"name":"Target"})j"},
    {"GetUnknownPath", {}, "get /Nope", R"j({"error":"unknown path /Nope"})j"},
    {"GetRelativePath", {}, "get ConsoleTest", R"j({"error":"object paths start with '/'"})j"},
    {"MoveSetsWorldPosition", {"move /ConsoleTest 4 5 6"}, "get /ConsoleTest/Target", R"j({"position":[5,7,9]})j"},
    {"MoveBadNumber", {}, "move /ConsoleTest 1 two 3", R"j({"error":"y must be a number"})j"},
    // fields
    {"GetField", {}, "get /ConsoleTest ConsoleProbe.numbers", R"j({"value":[1,2,3]})j"},
    {"GetReference", {}, "get /ConsoleTest ConsoleProbe.target", R"j({"value":"/ConsoleTest/Target"})j"},
    {"GetRecord", {}, "get /ConsoleTest ConsoleProbe.levels[1]", R"j({"value":{"Scenename":"NearScene","levelno":1}})j"},
    {"GetRecordMember", {}, "get /ConsoleTest ConsoleProbe.levels[2].levelno", R"j({"value":2})j"},
    {"GetIndexOutside", {}, "get /ConsoleTest ConsoleProbe.levels[5]", R"j({"error":"index 5 outside ConsoleProbe.levels (3 elements)"})j"},
    {"GetState", {"frames 3"}, "get /ConsoleTest ConsoleProbe._ticks", R"j({"value":3})j"},
    {"GetUnknownComponent", {}, "get /ConsoleTest Nope.x", R"j({"error":"unknown component Nope"})j"},
    {"GetMissingComponent", {}, "get /Canvas ConsoleProbe.count", R"j({"error":"/Canvas has no component ConsoleProbe"})j"},
    {"GetUnknownField", {}, "get /ConsoleTest ConsoleProbe.nope", R"j({"error":"ConsoleProbe has no field nope (fields: count"})j"},
    {"SetInt", {"set /ConsoleTest ConsoleProbe.count 7"}, "get /ConsoleTest ConsoleProbe.count", R"j({"value":7})j"},
    {"SetArray", {"set /ConsoleTest ConsoleProbe.numbers [4, 5]"}, "get /ConsoleTest ConsoleProbe.numbers", R"j({"value":[4,5]})j"},
    {"SetReference", {"set /ConsoleTest ConsoleProbe.target \"/Canvas\""}, "get /ConsoleTest ConsoleProbe.target", R"j({"value":"/Canvas"})j"},
    {"SetNullReference", {"set /ConsoleTest ConsoleProbe.target null"}, "get /ConsoleTest ConsoleProbe.target", R"j({"value":null})j"},
    {"SetState", {"set /ConsoleTest ConsoleProbe._fired 4"}, "get /ConsoleTest ConsoleProbe._fired", R"j({"value":4})j"},
    {"SetWrongType", {}, "set /ConsoleTest ConsoleProbe.count \"seven\"", R"j({"error":"bad value for ConsoleProbe.count (int): expected int, got text"})j"},
    {"SetNotJson", {}, "set /ConsoleTest ConsoleProbe.count seven", R"j({"error":"not JSON: seven"})j"},
    {"SetDanglingReference", {}, "set /ConsoleTest ConsoleProbe.target \"/Nope\"", R"j({"error":"resolves to nothing"})j"},
    // methods
    {"CallNoArgument", {"call /ConsoleTest ConsoleProbe Bump"}, "get /ConsoleTest ConsoleProbe.count", R"j({"value":1})j"},
    {"CallInt", {"call /ConsoleTest ConsoleProbe Add -5"}, "get /ConsoleTest ConsoleProbe.count", R"j({"value":-5})j"},
    {"CallFloat", {"call /ConsoleTest ConsoleProbe SetLevel 0.25"}, "get /ConsoleTest ConsoleProbe.level", R"j({"value":0.25})j"},
    {"CallFloatFromInt", {"call /ConsoleTest ConsoleProbe SetLevel 2"}, "get /ConsoleTest ConsoleProbe.level", R"j({"value":2})j"},
    {"CallBool", {"call /ConsoleTest ConsoleProbe SetFlag true"}, "get /ConsoleTest ConsoleProbe.flag", R"j({"value":true})j"},
    {"CallQuotedString", {"call /ConsoleTest ConsoleProbe Say \"a # b\""}, "get /ConsoleTest ConsoleProbe.message", R"j({"value":"a # b"})j"},
    {"CallBareString", {"call /ConsoleTest ConsoleProbe Say hello there"}, "get /ConsoleTest ConsoleProbe.message", R"j({"value":"hello there"})j"},
    {"CallObject", {"call /ConsoleTest ConsoleProbe Point /Canvas/Title"}, "get /ConsoleTest ConsoleProbe.target", R"j({"value":"/Canvas/Title"})j"},
    {"CallNullObject", {"call /ConsoleTest ConsoleProbe Point null"}, "get /ConsoleTest ConsoleProbe.target", R"j({"value":null})j"},
    {"CallBadInt", {}, "call /ConsoleTest ConsoleProbe Add 1.5", R"j({"error":"ConsoleProbe.Add argument must be an integer, got '1.5'"})j"},
    {"CallBadBool", {}, "call /ConsoleTest ConsoleProbe SetFlag yes", R"j({"error":"must be true or false"})j"},
    {"CallMissingArgument", {}, "call /ConsoleTest ConsoleProbe Add", R"j({"error":"ConsoleProbe.Add needs an argument of type int"})j"},
    {"CallExtraArgument", {}, "call /ConsoleTest ConsoleProbe Bump 3", R"j({"error":"ConsoleProbe.Bump takes no argument"})j"},
    {"CallUnknownObjectArgument", {}, "call /ConsoleTest ConsoleProbe Point /Nope", R"j({"error":"unknown path /Nope"})j"},
    {"CallUnknownMethod", {}, "call /ConsoleTest ConsoleProbe Nope", R"j({"error":"ConsoleProbe has no method Nope (methods: Bump"})j"},
    {"CallFault", {}, "call /ConsoleTest ConsoleProbe Boom", R"j({"error":"ConsoleProbe.Boom on /ConsoleTest failed: boom on purpose"})j"},
    // look-ups
    {"FindComponent", {}, "find ConsoleProbe", R"j({"paths":["/ConsoleTest"]})j"},
    {"FindIncludesHidden", {}, "find Button", R"j({"paths":["/Canvas/Go","/Canvas/Locked","/Canvas/Hidden/Secret"]})j"},
    {"FindUnknown", {}, "find Nope", R"j({"error":"unknown component Nope"})j"},
    {"FindTag", {}, "findtag Probe", R"j({"paths":["/ConsoleTest","/Canvas/Hidden"]})j"},
    {"FindTagNone", {}, "findtag Nothing", R"j({"paths":[]})j"},
    // store and statics
    {"PrefAbsent", {}, "pref Cashscore", R"j({"value":0,"present":false})j"},
    {"PrefWritten", {"pref Cashscore 250"}, "pref Cashscore", R"j({"value":250,"present":true})j"},
    {"PrefZeroIsPresent", {"pref Cashscore 0"}, "pref Cashscore", R"j({"value":0,"present":true})j"},
    {"PrefOutOfRange", {}, "pref Cashscore 2147483648", R"j({"error":"outside 32-bit range"})j"},
    {"Prefs", {"pref b 2", "pref a 1"}, "prefs", R"j({"prefs":{"a":1,"b":2}})j"},
    {"StaticSet", {"static ConsoleProbe.runs 40"}, "static ConsoleProbe.runs", R"j({"value":40})j"},
    {"StaticUnknownClass", {}, "static Nope.runs", R"j({"error":"unknown class Nope"})j"},
    {"StaticUnknownField", {}, "static ConsoleProbe.nope", R"j({"error":"ConsoleProbe has no static field nope (statics: runs)"})j"},
    // time
    {"TimeAtStart", {}, "time", R"j({"timeScale":1,"time":0,"unscaledTime":0,"frame":0,"scene":"ConsoleTest","buildIndex":null})j"},
    {"Frames", {"frames 2"}, "time", R"j({"frame":2})j"},
    {"FrameTime", {"dt 0.25", "frames 2"}, "time", R"j({"unscaledTime":0.5,"time":0.5})j"},
    {"FrameTimeIsCapped", {"dt 1", "frames 1"}, "time", R"j({"unscaledTime":0.33333})j"},
    {"Seconds", {"dt 0.1", "seconds 0.5"}, "time", R"j({"frame":5})j"},
    {"DelayedCallFires", {"seconds 1.1"}, "get /ConsoleTest ConsoleProbe._fired", R"j({"value":1})j"},
    {"DelayedCallPending", {"seconds 0.9"}, "get /ConsoleTest ConsoleProbe._fired", R"j({"value":0})j"},
    {"BadDt", {}, "dt 0", R"j({"error":"frame time must be above 0"})j"},
    {"BadFrames", {}, "frames -1", R"j({"error":"frame count must be 0.."})j"},
    // log
    {"Log", {"log", "call /ConsoleTest ConsoleProbe Say hi"}, "log", R"j([{"level":"debug","text":"ConsoleProbe says hi"}])j"},
    {"LogFault", {"log", "!call /ConsoleTest ConsoleProbe Boom"}, "log",
     R"j([{"level":"error","text":"ConsoleProbe.Boom on /ConsoleTest failed: boom on purpose"}])j"},
    // application
    {"AppPause", {"app pause"}, "get /ConsoleTest ConsoleProbe._paused", R"j({"value":true})j"},
    {"AppResume", {"app pause", "app resume"}, "get /ConsoleTest ConsoleProbe._paused", R"j({"value":false})j"},
    {"AppBad", {}, "app sleep", R"j({"error":"app must be pause or resume"})j"},
    // scenes
    {"SceneByName", {"scene MainMenu"}, "time", R"j({"scene":"MainMenu","buildIndex":1})j"},
    {"SceneByIndex", {"scene #5"}, "time", R"j({"scene":"TrainRacescene","buildIndex":5})j"},
    {"SceneRunsItsFrame", {"scene #0"}, "time", R"j({"frame":1})j"},
    {"SceneUnknown", {}, "scene Nowhere", R"j({"error":"unknown scene 'Nowhere'"})j"},
    {"SceneIndexOutside", {}, "scene #9", R"j({"error":"no scene at build index 9 (the build has 6)"})j"},
    // widgets
    {"Label", {}, "get /Canvas/Title Label.text", R"j({"value":"Console test"})j"},
    {"Image", {}, "get /Canvas/Swatch Image.color", R"j({"value":[1,0,0,1]})j"},
    {"Click", {"click /Canvas/Go"}, "get /ConsoleTest ConsoleProbe.count", R"j({"value":1})j"},
    {"PressRelease", {"press /Canvas/Go"}, "release /Canvas/Go", R"j({"ok":true})j"},
    {"ReleaseNotHeld", {}, "release /Canvas/Go", R"j({"error":"release refused: /Canvas/Go is not held"})j"},
    {"ReleaseAfterHidden", {"press /Canvas/Go", "set /Canvas/Go Button.interactable false"}, "release /Canvas/Go", R"j({"ok":true})j"},
    {"SlideNotice", {"slide /Canvas/Volume 0.25"}, "get /ConsoleTest ConsoleProbe.level", R"j({"value":0.25})j"},
    {"ClickNotInteractable", {}, "click /Canvas/Locked", R"j({"error":"click refused: /Canvas/Locked is not interactable"})j"},
    {"PressInactive", {}, "press /Canvas/Hidden/Secret", R"j({"error":"press refused: /Canvas/Hidden/Secret is inactive in hierarchy"})j"},
    {"ClickNoButton", {}, "click /ConsoleTest", R"j({"error":"/ConsoleTest has no component Button"})j"},
    {"Slide", {"slide /Canvas/Volume 0.75"}, "get /Canvas/Volume Slider.value", R"j({"value":0.75})j"},
    {"SlideInactive", {}, "slide /Canvas/Hidden 0.5", R"j({"error":"slide refused: /Canvas/Hidden is inactive in hierarchy"})j"},
    {"Axis", {"axis Horizontal 0.5", "frames 1"}, "get /ConsoleTest ConsoleProbe._horizontal", R"j({"value":0.5})j"},
    {"KeyDown", {"key Jump down", "frames 1"}, "get /ConsoleTest ConsoleProbe._jump", R"j({"value":true})j"},
    {"KeyUp", {"key Jump down", "key Jump up", "frames 1"}, "get /ConsoleTest ConsoleProbe._jump", R"j({"value":false})j"},
    {"KeyBad", {}, "key Jump sideways", R"j({"error":"key must be down or up"})j"},
    // device
    {"DeviceMemory", {"device memory 512", "frames 1"}, "get /ConsoleTest ConsoleProbe._memoryMB", R"j({"value":512})j"},
    {"DeviceScreen", {"device screen 800 600", "frames 1"}, "get /ConsoleTest ConsoleProbe._screenWidth", R"j({"value":800})j"},
    {"DevicePlatform", {"device platform android", "frames 1"}, "get /ConsoleTest ConsoleProbe._platform", R"j({"value":"android"})j"},
    {"DeviceNetwork", {"device network off", "frames 1"}, "get /ConsoleTest ConsoleProbe._network", R"j({"value":false})j"},
    {"DeviceBadMemory", {}, "device memory -1", R"j({"error":"memory must be a positive number of MB"})j"},
    {"DeviceUnknown", {}, "device battery 5", R"j({"error":"unknown device setting 'battery'"})j"},
    // the console itself
    {"Quit", {}, "quit", R"j({"ok":true})j"},
    {"UnknownCommand", {}, "bogus 1 2", R"j({"error":"unknown command 'bogus'"})j"},
    {"TrailingWords", {}, "time please", R"j({"error":"unexpected 'please' after time"})j"},
    {"AssertValue", {"call /ConsoleTest ConsoleProbe Add 2"}, "assert get /ConsoleTest ConsoleProbe.count == 2", R"j({"ok":true})j"},
    {"AssertSubset", {}, "assert pref Nope == {\"present\": false}", R"j({"ok":true})j"},
    {"AssertFails", {}, "assert get /ConsoleTest ConsoleProbe.count == 3",
     R"j({"error":"assert failed: get /ConsoleTest ConsoleProbe.count answered {\"value\":0}, expected 3"})j"},
    {"AssertExpectedError", {}, "assert get /Nope == {\"error\": \"unknown path\"}", R"j({"ok":true})j"},
    {"AssertTextWithEquals", {"call /ConsoleTest ConsoleProbe Say \"a == b\""}, "assert get /ConsoleTest ConsoleProbe.message == \"a == b\"", R"j({"ok":true})j"},
    {"AssertWithoutEquals", {}, "assert time", R"j({"error":"assert needs COMMAND... == JSON"})j"},
    {"AssertBadJson", {}, "assert time == {frame", R"j({"error":"assert: not JSON after =="})j"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Console, ConsoleCommands, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // The row's name becomes the last part of the test's name, as in
                             // Console/ConsoleCommands.Answers/GetObject. GoogleTest accepts only
                             // letters, digits and underscores there and needs each name to be
                             // unique, so a new row must follow both rules.
                             return std::string(info.param.name);
                         });

TEST(Console, BlankAndCommentLinesHaveNoAnswer) {
    ConsoleSession s;
    // nullopt is different from a Json null: the console has nothing to print for such a line.
    // ConsoleSession::ask folds the two together, so this test calls answer() directly.
    EXPECT_EQ(s.console->answer(""), std::nullopt);
    EXPECT_EQ(s.console->answer("   "), std::nullopt);
    EXPECT_EQ(s.console->answer("# frames 100"), std::nullopt);
    // Had the commented line run, the count would now be 100.
    EXPECT_EQ(s.world().time().frameCount, 0);
}

TEST(Console, QuitEndsTheRunAndMakesTheStoreDurable) {
    ConsoleSession s;
    // The line after quit is there to show that reading stops: it would change the stored 3 to 4
    // if it were still carried out.
    std::istringstream in("pref Trainnum 3\nquit\npref Trainnum 4\n");
    std::ostringstream out;
    // Strict mode is on, and a run that ends by quit without an error still returns 0.
    EXPECT_EQ(s.console->run(in, out, true), 0);
    // Two answers for three lines: one for the first pref, one for quit, none for what follows.
    EXPECT_EQ(out.str(), "{\"ok\":true}\n{\"ok\":true}\n");
    EXPECT_TRUE(s.world().quitRequested());
    // Read back by a second store on the same file: the write reached the disk.
    StartOptions o;
    o.headless = true;
    // The same file as the first session's, whose App is still alive at this point. The value read
    // below therefore cannot come from the save made when that session is torn down.
    o.prefsFile = s.dir / "prefs.json";
    App second(o, {});
    std::string error;
    ASSERT_TRUE(second.start(error)) << error;
    // 3 proves two things at once: the first write was saved, and the 4 after quit was never set.
    EXPECT_EQ(second.world().prefs().getInt("Trainnum"), 3);
}

TEST(Console, APrefWrittenBetweenFramesIsOnDiskAtOnce) {
    ConsoleSession s;
    // Compared with == and not with matches, so the answer must be exactly this object with no
    // further keys. The ASSERT also keeps a refused write from looking like a storage fault below.
    ASSERT_EQ(s.ask("pref Cashscore 90"), Json({{"ok", true}}));
    // A separate store object that loads from the file, opened while the session is still running
    // and before any frame has been asked for. It can only find 90 if the pref command itself
    // caused the write.
    FilePrefs reader(s.dir / "prefs.json");
    EXPECT_EQ(reader.getInt("Cashscore"), 90);
}

// "prefs" on a big store answers in time linear in its keys: 100,000 keys took
// seconds per answer when each key was looked up in the answer being built.
TEST(Console, PrefsAnswersABigStoreQuickly) {
    ConsoleSession s;
    constexpr int kKeys = 100000;
    // "k%06d" gives seven characters and the terminator for each number used here, so 16 bytes
    // leave room.
    char key[16];
    for (int i = 0; i < kKeys; ++i) {
        // The padding with zeros makes the order of the text the same as the order of the numbers:
        // k000002 sorts before k000010, where k2 would come after k10. That is what lets the
        // checks below name k000000 as the first key.
        std::snprintf(key, sizeof key, "k%06d", i);
        // Written straight to the store and not through 100,000 pref lines, so building the data
        // neither goes through the console nor counts in the measured time.
        s.world().prefs().setInt(key, i);
    }
    // steady_clock cannot be set back or forward while the test runs, as the wall clock can.
    const auto start = std::chrono::steady_clock::now();
    const Json answer = s.ask("prefs");
    // Taken before the checks, so that their own look-ups in the big answer are not measured.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Must hold before the next lines: begin().key() on an empty object would not be valid.
    ASSERT_EQ(answer.at("prefs").size(), static_cast<size_t>(kKeys));
    EXPECT_EQ(answer.at("prefs").begin().key(), "k000000") << "sorted by key";
    EXPECT_EQ(answer.at("prefs").at("k099999"), 99999);
    // A wide limit: it lies well under the 17 s of the quadratic answer, yet leaves a slow machine
    // plenty of room for the linear one.
    EXPECT_LT(took.count(), 8.0) << "the quadratic answer took 17 s";
}

TEST(Console, StrictStopsAtTheFirstErrorWithStatusTwo) {
    struct Run {
        bool strict;
        // The lenient run returns 0 although one of its commands failed, so only strict mode
        // reports an error through the status.
        int status;
        // Counts answers, not input lines. The input has six lines, of which the comment and the
        // blank one stay silent. The lenient run answers the other four; the strict one answers
        // "time", then the error, and stops.
        int lines;
    } runs[] = {{true, 2, 2}, {false, 0, 4}};
    for (const auto& r : runs) {
        ConsoleSession s;
        std::istringstream in("time\nget /Nope\n# comment\n\nframes 1\ntime\n");
        std::ostringstream out;
        EXPECT_EQ(s.console->run(in, out, r.strict), r.status);
        std::string text = out.str();
        // Each answer ends in one newline, so counting newlines counts answers.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), r.lines) << text;
        // Checked in both modes: a strict run still prints the error it stops at.
        EXPECT_NE(text.find("{\"error\":\"unknown path /Nope\"}\n"), std::string::npos) << text;
    }
}

TEST(Console, EveryAnswerIsOneLine) {
    ConsoleSession s;
    // Inside the quotes the doubled backslash reaches the console as a backslash and an n, whereas
    // each plain newline ends a command. The input is thus five commands, not six.
    std::istringstream in(
        "get /ConsoleTest\ncall /ConsoleTest ConsoleProbe Say \"two\\nlines\"\nlog\nprefs\ntime\n");
    std::ostringstream out;
    // Not strict, so that one failing command cannot shorten the output; the count at the end
    // would catch it if it did.
    s.console->run(in, out, false);
    std::istringstream lines(out.str());
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        // With exceptions turned off, parse returns a discarded value for bad text. An answer
        // broken over two lines would leave halves that are not JSON by themselves, and the loop
        // goes on to show each of them.
        EXPECT_FALSE(Json::parse(line, nullptr, false).is_discarded()) << line;
    }
    // Also guards against an empty output, for which the loop would check nothing and pass.
    EXPECT_EQ(n, 5);
}

// --- the command table ------------------------------------------------------------------

TEST(ConsoleTable, NamesEveryCommandOnceAndDispatchesToIt) {
    // Holds views, not copies, of the names in the command table.
    std::set<std::string_view> seen;
    for (const console::Console::Command& c : console::Console::commands()) {
        // insert gives false in second when the name is already in the set, so a repeated name
        // fails here.
        EXPECT_TRUE(seen.insert(c.name).second) << "twice: " << c.name;
        EXPECT_FALSE(c.does.empty()) << c.name;
        EXPECT_NE(c.run, nullptr) << c.name;
        // Every name reaches a handler: whatever the handler makes of no
        // arguments, it is not the unknown-command answer.
        ConsoleSession s;
        // The session is new for each command because some of them, such as quit and scene, change
        // the world for whatever would come next. Commands that need arguments are expected to
        // answer with an error here, and that is fine.
        Json a = s.ask(std::string(c.name));
        // rfind with position 0 can only match at the very start, so this asks whether the text
        // begins with the phrase. The checks before it keep the look-up of "error" from running on
        // an answer without one.
        EXPECT_FALSE(a.is_object() && a.contains("error") &&
                     a["error"].get<std::string>().rfind("unknown command", 0) == 0)
            << c.name << " -> " << a.dump();
    }
}

TEST(ConsoleTable, HelpAndTheProgramsHelpListEveryCommand) {
    ConsoleSession s;
    Json help = s.ask("help");
    ASSERT_TRUE(help.contains("commands")) << help.dump();
    const auto commands = console::Console::commands();
    // The loop below reads both lists by the same index, so their sizes must agree before it
    // starts. It also means that help must keep the table's order.
    ASSERT_EQ(help["commands"].size(), commands.size());
    const std::string text = usage();
    for (size_t i = 0; i < commands.size(); ++i) {
        const std::string name(commands[i].name);
        const std::string written = help["commands"][i]["command"].get<std::string>();
        // The written form is the name, possibly followed by its arguments. With no space in it
        // find gives npos, and substr then returns the whole text, so a command without arguments
        // passes too.
        EXPECT_EQ(written.substr(0, written.find(' ')), name);
        // The newline and two spaces before it and the two spaces after it tie the match to a
        // whole entry in the usage text. Without the trailing spaces a written form could be found
        // as the mere beginning of a longer one.
        EXPECT_NE(text.find("\n  " + written + "  "), std::string::npos) << written;
    }
}

// docs/console.md's summary is the table's, word for word: a command added,
// renamed or redescribed in Console.cpp fails here until the page says the same.
TEST(ConsoleTable, DocsSummaryMatchesTheTable) {
    // Built from the source folder's path, so the test does not depend on the directory it is
    // started in.
    std::ifstream file(std::filesystem::path(IH_SOURCE_DIR) / "docs" / "console.md");
    ASSERT_TRUE(file) << "docs/console.md";
    std::stringstream page;
    page << file.rdbuf();
    const std::string text = page.str();
    // The first marker includes its newline and the second has none before it. The text cut out
    // therefore starts with the first line of the summary and keeps its last newline, which
    // commandSummaryMarkdown() has to produce as well.
    const std::string begin = "<!-- commands: begin -->\n", end = "<!-- commands: end -->";
    const size_t a = text.find(begin), b = text.find(end);
    // Both markers must be found before the cut: npos in the length below would wrap around to a
    // meaningless size.
    ASSERT_NE(a, std::string::npos) << "docs/console.md has no " << begin;
    ASSERT_NE(b, std::string::npos) << "docs/console.md has no " << end;
    // The first marker is 25 characters long with its newline. If it stood at 100 and the end
    // marker at 400, the summary would start at 125 and be 400 - 100 - 25 = 275 characters long.
    EXPECT_EQ(text.substr(a + begin.size(), b - a - begin.size()),
              console::commandSummaryMarkdown())
        << "docs/console.md's summary differs from Console::commands(); the table is:\n"
        << console::commandSummaryMarkdown();
}

}  // namespace
}  // namespace ih::test
