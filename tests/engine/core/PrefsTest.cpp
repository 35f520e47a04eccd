/*
 * Checks a store of named integers that lives in a JSON file, mostly by what it leaves on disk.
 * Each test works in a temporary folder, writes a store or raw text there, and opens another
 * FilePrefs on the same path to see what was really saved. A change marks the store dirty, and
 * flush or the destructor writes it through a temp file and a rename. Damaged files are set aside
 * under a "corrupt" name, while unreadable ones are left where they are. Problems are checked
 * through the log, which tests clear between cases.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>
#include <sstream>

#include "engine/core/FilePrefs.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"
#include "tests/support/TempDir.h"

using namespace ih;
namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& p) {
    // Binary mode keeps the bytes exact for comparison. A file that cannot be opened reads as an
    // empty text.
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeText(const fs::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> namesIn(const fs::path& dir, const std::string& prefix) {
    std::vector<std::string> out;
    for (auto& e : fs::directory_iterator(dir)) {
        const std::string n = e.path().filename().string();
        // Matches at position 0 alone, so this asks whether the name starts with the prefix. The
        // prefix "prefs.json" therefore covers the store, its temp files and its kept copies.
        if (n.rfind(prefix, 0) == 0) out.push_back(n);
    }
    // A directory is listed in no particular order, so the names are sorted to make results
    // comparable.
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<LogLine> linesAt(LogLevel level) {
    std::vector<LogLine> out;
    // Peeking leaves the lines in the log, so several checks can look at the same ones.
    for (auto& l : Log::peek())
        if (l.level == level) out.push_back(l);
    return out;
}

bool logged(LogLevel level, std::initializer_list<std::string> parts) {
    for (auto& l : linesAt(level)) {
        // All parts have to be in the same line; parts spread over several lines do not count.
        bool all = true;
        for (auto& p : parts) all = all && l.text.find(p) != std::string::npos;
        if (all) return true;
    }
    return false;
}

/// A store in a folder of its own. The store is what these tests look at: a
/// world appears only where it drives the store.
class PrefsFile : public ::testing::Test {
protected:
    // Comes first because dir and file are initialised from it, and members are built in the order
    // they are declared.
    test::TempDir temp{"prefs"};
    const fs::path dir = temp.path();
    const fs::path file = dir / "prefs.json";
};

TEST_F(PrefsFile, ValuesSurviveARestart) {
    const fs::path nested = dir / "a" / "b" / "prefs.json";  // parents are made on save
    {
        FilePrefs prefs(nested);
        EXPECT_TRUE(prefs.all().empty());
        prefs.setInt("Cashscore", 1200);
        prefs.setInt("Unlocklevels", 0);
        prefs.setInt("Negative", -7);
        prefs.flush();
        EXPECT_FALSE(prefs.dirty());
        prefs.setInt("Cashscore", 1500);  // saved by the destructor
    }
    FilePrefs again(nested);
    EXPECT_EQ(again.getInt("Cashscore"), 1500);
    EXPECT_EQ(again.getInt("Negative"), -7);
    // getInt gives 0 both for a stored 0 and for a missing key; hasKey is what tells them apart.
    EXPECT_TRUE(again.hasKey("Unlocklevels"));
    EXPECT_EQ(again.getInt("Unlocklevels"), 0);
    EXPECT_FALSE(again.hasKey("Trainnum"));
    EXPECT_EQ(again.getInt("Trainnum"), 0);
    const auto j = nlohmann::json::parse(readText(nested));
    // The file is one flat object of names and integers with nothing added, so extra data in it
    // would fail here.
    EXPECT_EQ(j, nlohmann::json({{"Cashscore", 1500}, {"Negative", -7}, {"Unlocklevels", 0}}));
    EXPECT_TRUE(Log::peek().empty()) << "a fresh install and clean saves log nothing";
}

TEST_F(PrefsFile, FlushWritesOnlyAfterAChange) {
    FilePrefs prefs(file);
    prefs.flush();
    EXPECT_FALSE(fs::exists(file)) << "nothing written, nothing saved";
    prefs.setInt("Rateus", 2);
    prefs.flush();
    ASSERT_TRUE(fs::exists(file));
    // With the file gone, a needless write would show itself by bringing it back.
    fs::remove(file);
    prefs.flush();
    prefs.setInt("Rateus", 2);  // the same value again is no change
    prefs.flush();
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(PrefsFile, AWriteIsOnDiskByTheEndOfItsFrame) {
    struct Writer : Component {
        void onUpdate() override {
            // The frame count still reads 0 in the first update, so the first frame stores 1 and
            // the second stores 2.
            world().prefs().setInt("Levek", static_cast<int>(world().time().frameCount) + 1);
        }
    };
    Registry::add<Writer>("PrefsWriter");
    World world;
    world.setPrefs(std::make_shared<FilePrefs>(file));
    world.createObject("W").addComponent<Writer>();
    world.frame(1.f / 60);
    // The world's store is still open, so the value can have come just from a save within the
    // frame and not from a destructor.
    EXPECT_EQ(FilePrefs(file).getInt("Levek"), 1);
    world.frame(1.f / 60);
    EXPECT_EQ(FilePrefs(file).getInt("Levek"), 2);
}

TEST_F(PrefsFile, DefaultLocationFollowsTheDataHome) {
    struct Case {
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        fs::path expected;
    };
    // An unset, an empty and a relative XDG_DATA_HOME all fall back to .local/share under HOME; an
    // absolute one is used as it is.
    const Case cases[] = {
        {"/data/xdg", "/home/p", "/data/xdg/ironhorse/prefs.json"},
        {std::nullopt, "/home/p", "/home/p/.local/share/ironhorse/prefs.json"},
        {"", "/home/p", "/home/p/.local/share/ironhorse/prefs.json"},
        {"relative/dir", "/home/p",
         "/home/p/.local/share/ironhorse/prefs.json"},  // ignored, as XDG says
    };
    // Copies the value, because the pointer from getenv may no longer hold once the variable is
    // changed.
    auto saved = [](const char* n) -> std::optional<std::string> {
        const char* v = std::getenv(n);
        return v ? std::optional<std::string>(v) : std::nullopt;
    };
    auto put = [](const char* n, const std::optional<std::string>& v) {
        if (v) ::setenv(n, v->c_str(), 1);
        else ::unsetenv(n);
    };
    const auto xdg0 = saved("XDG_DATA_HOME"), home0 = saved("HOME");
    for (const Case& c : cases) {
        put("XDG_DATA_HOME", c.xdg);
        put("HOME", c.home);
        EXPECT_EQ(FilePrefs::defaultPath(), c.expected)
            << "XDG_DATA_HOME=" << c.xdg.value_or("(unset)");
    }
    // The environment belongs to the whole process, so later tests would otherwise see the last
    // case's values.
    put("XDG_DATA_HOME", xdg0);
    put("HOME", home0);
}

// The store file is only ever replaced by a rename, so at any instant it holds
// either the old or the new contents.
TEST_F(PrefsFile, SaveReplacesTheFileAtomically) {
    {
        FilePrefs prefs(file);
        prefs.setInt("Cashscore", 100);
    }
    const std::string before = readText(file);
    FilePrefs prefs(file);
    prefs.setInt("Cashscore", 999);
    bool hookRan = false;
    // The hook runs when the temp file is written but not yet renamed, the one moment at which
    // both old and new contents can be read.
    prefs.setBeforeRename([&](const fs::path& temp) {
        hookRan = true;
        EXPECT_EQ(temp.parent_path(), file.parent_path())
            << "same directory, so the rename is atomic";
        EXPECT_EQ(readText(file), before) << "the store is untouched until the rename";
        EXPECT_EQ(nlohmann::json::parse(readText(temp))["Cashscore"], 999)
            << "the temp is complete";
    });
    prefs.flush();
    // Without this the checks inside the hook would pass by not running.
    EXPECT_TRUE(hookRan);
    EXPECT_EQ(FilePrefs(file).getInt("Cashscore"), 999);
    EXPECT_TRUE(namesIn(dir, "prefs.json.tmp-").empty());
}

TEST_F(PrefsFile, ACrashBeforeTheRenameKeepsTheOldStore) {
    {
        FilePrefs prefs(file);
        prefs.setInt("Cashscore", 100);
    }
    // The child process dies right after writing the temp file, as in a power cut.
    EXPECT_EXIT(
        {
            FilePrefs prefs(file);
            prefs.setInt("Cashscore", 999);
            prefs.setBeforeRename([](const fs::path&) { ::_exit(7); });
            prefs.flush();
        },
        ::testing::ExitedWithCode(7), "");
    // _exit runs no destructors, so the child neither tidied up its temp file nor got another
    // chance to save.
    ASSERT_EQ(namesIn(dir, "prefs.json.tmp-").size(), 1u) << "the crash left its temp file";
    FilePrefs after(file);
    EXPECT_EQ(after.getInt("Cashscore"), 100) << "the old store, not the half-done save";
    EXPECT_TRUE(namesIn(dir, "prefs.json.tmp-").empty()) << "the leftover temp is cleared on start";
    EXPECT_TRUE(Log::peek().empty());
}

TEST_F(PrefsFile, ABadFileIsKeptAsideAndTheGameStartsEmpty) {
    const std::string cases[] = {
        R"({"Cashscore": 5)",  // cut short
        "",
        "[1, 2]",
        "\"Cashscore\"",
        "null",
        "\xff\xfe{}",
    };
    for (const std::string& bad : cases) {
        Log::clear();
        std::error_code ec;
        // Clears the store and the copies kept by the previous case, so that the counts below
        // belong to this case.
        for (auto& n : namesIn(dir, "prefs.json")) fs::remove(dir / n, ec);
        // An earlier kept copy with this second's name must survive.
        writeText(file, bad);
        // Opening the store moves the bad file aside. A second bad file is then opened within
        // moments, when a name made from the time alone would be the same and overwrite the first
        // copy.
        std::optional<FilePrefs> first(std::in_place, file);
        // The extra space makes the two kept copies distinguishable while leaving the text just as
        // bad.
        writeText(file, bad + " ");
        FilePrefs prefs(file);
        first.reset();
        EXPECT_TRUE(prefs.all().empty()) << bad;
        const auto kept = namesIn(dir, "prefs.json.corrupt-");
        ASSERT_EQ(kept.size(), 2u) << bad;
        std::vector<std::string> contents{readText(dir / kept[0]), readText(dir / kept[1])};
        // The order of the names need not be the order of saving, so the contents are sorted
        // before they are compared.
        std::sort(contents.begin(), contents.end());
        EXPECT_EQ(contents, (std::vector<std::string>{bad, bad + " "})) << bad;
        ASSERT_EQ(linesAt(LogLevel::Warning).size(), 2u) << bad;
        for (auto& k : kept) EXPECT_TRUE(logged(LogLevel::Warning, {file.string(), k})) << bad;
        // After the bad file is out of the way, the store saves under its usual name again.
        prefs.setInt("Cashscore", 10);
        prefs.flush();
        EXPECT_EQ(FilePrefs(file).getInt("Cashscore"), 10) << bad;
    }
}

TEST_F(PrefsFile, BadEntriesAreDroppedAndTheRestKept) {
    const std::string k256(256, 'k'), k257(257, 'k');
    std::string e256, e257;  // 'é' is two bytes: length counts characters
    // Makes 256 characters in 512 bytes, which must be accepted; a limit counted in bytes would
    // refuse it. One more character is over the limit.
    for (int i = 0; i < 256; ++i) e256 += "\xc3\xa9";
    e257 = e256 + "\xc3\xa9";
    nlohmann::json j = nlohmann::json::object();
    j["ok"] = 1;
    j[k256] = 2;
    // The two ends of the int range are kept, and the entries one step beyond them, "big" and
    // "small", are dropped.
    j["min"] = -2147483648LL;
    j["max"] = 2147483647LL;
    j[e256] = 3;
    j[""] = 4;
    j[k257] = 5;
    j[e257] = 6;
    j["float"] = 1.5;
    j["big"] = 2147483648LL;
    j["small"] = -2147483649LL;
    // Fits just an unsigned 64-bit number. Converted to a signed one it would turn into -1 and
    // wrongly seem to be in range.
    j["huge"] = 18446744073709551615ULL;
    j["text"] = "7";
    j["flag"] = true;
    j["list"] = nlohmann::json::array({1});
    j["none"] = nullptr;
    writeText(file, j.dump());
    FilePrefs prefs(file);
    EXPECT_EQ(prefs.all(),
              (std::map<std::string, int, std::less<>>{
                  {"ok", 1}, {k256, 2}, {"min", INT32_MIN}, {"max", INT32_MAX}, {e256, 3}}));
    for (const char* key : {"float", "big", "small", "huge", "text", "flag", "list", "none"})
        EXPECT_TRUE(logged(LogLevel::Warning, {file.string(), "\"" + std::string(key) + "\""}))
            << key;
    EXPECT_TRUE(logged(LogLevel::Warning, {"\"\"", "empty"}));
    EXPECT_TRUE(logged(LogLevel::Warning, {k257, "257"}));
    EXPECT_TRUE(namesIn(dir, "prefs.json.corrupt-").empty()) << "a readable store is not set aside";

    Log::clear();
    struct Write {
        std::string key;
        bool accepted;
    };
    // The short keys with escapes are not valid UTF-8. nlohmann's default dump throws on such
    // text, so a key like that must be refused before it can reach a save.
    for (const Write& w : {Write{"", false}, Write{k257, false}, Write{e257, false},
                           Write{"\xff", false}, Write{"\xc3", false}, Write{"\xed\xa0\x80", false},
                           Write{k256, true}, Write{"Trainnum", true}}) {
        prefs.setInt(w.key, 42);
        // A refused write leaves no trace: the key stays absent and reads as 0.
        EXPECT_EQ(prefs.hasKey(w.key), w.accepted) << w.key;
        EXPECT_EQ(prefs.getInt(w.key), w.accepted ? 42 : 0) << w.key;
    }
    // One warning for each of the six refused keys.
    EXPECT_EQ(linesAt(LogLevel::Warning).size(), 6u);
    EXPECT_TRUE(logged(LogLevel::Warning, {"\"" + k257 + "\"", "refused"}));
    prefs.flush();
    EXPECT_FALSE(prefs.failing());
    FilePrefs again(file);
    EXPECT_EQ(again.getInt("Trainnum"), 42);
    EXPECT_EQ(again.getInt("ok"), 1);
    // Five entries survived the load and Trainnum is new. The 256-letter key was there already, so
    // writing it changed its value and not the count.
    EXPECT_EQ(again.all().size(), 6u);
}

// A save that fails keeps the values, says so once, and succeeds at the first
// flush after the cause is gone.
TEST_F(PrefsFile, AFailedSaveIsRetried) {
    struct Case {
        const char* name;
        fs::path target;
        std::function<void()> block, unblock;
        const char* cause;
    };
    // The parent folder of this path is about to become a plain file, so the folder cannot be
    // made. In the second case the temp file is written, but it cannot be renamed over a folder.
    const fs::path underFile = dir / "blocker" / "prefs.json";
    const Case cases[] = {
        {"directory cannot be made", underFile, [&] { writeText(dir / "blocker", "x"); },
         [&] { fs::remove(dir / "blocker"); }, "directory"},
        {"a directory sits at the store's name", file,
         [&] { fs::create_directories(file / "inside"); }, [&] { fs::remove_all(file); },
         "cannot move"},
    };
    for (const Case& c : cases) {
        Log::clear();
        FilePrefs prefs(c.target);
        EXPECT_EQ(prefs.savingProblem(), "") << c.name;
        c.block();  // after the start: what was there could be read
        Log::clear();
        prefs.setInt("Cashscore", 300);
        // Each flush tries again because the store stays dirty, which gives the three failed
        // attempts named in the later message.
        for (int i = 0; i < 3; ++i) prefs.flush();
        EXPECT_TRUE(prefs.failing()) << c.name;
        EXPECT_NE(prefs.savingProblem().find(c.cause), std::string::npos)
            << c.name << ": " << prefs.savingProblem();
        EXPECT_TRUE(prefs.dirty()) << c.name;
        EXPECT_EQ(prefs.getInt("Cashscore"), 300) << c.name;
        ASSERT_EQ(linesAt(LogLevel::Error).size(), 1u) << c.name << ": once, not every frame";
        EXPECT_TRUE(logged(LogLevel::Error, {c.target.string(), c.cause})) << c.name;
        // Searches subfolders as well, since a failed attempt must remove its temp file wherever
        // it put it.
        for (auto& e : fs::recursive_directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos)
                << c.name << ": temp file left behind: " << e.path();

        c.unblock();
        // No new change is needed: the value from before the failures is still waiting to be
        // written.
        prefs.flush();
        EXPECT_FALSE(prefs.failing()) << c.name;
        EXPECT_EQ(prefs.savingProblem(), "") << c.name;
        EXPECT_FALSE(prefs.dirty()) << c.name;
        EXPECT_TRUE(logged(LogLevel::Warning, {"saved after 3 failed attempts"})) << c.name;
        // Read while the first store is still open, so it is the flush that saved the value.
        EXPECT_EQ(FilePrefs(c.target).getInt("Cashscore"), 300) << c.name;
    }
}

// Nothing in a store file may stop the game from starting: a file nesting
// values deep enough to overflow a recursive parser or printer is damage, kept
// aside like any other.
TEST_F(PrefsFile, ADeeplyNestedFileIsKeptAsideWithoutCrashing) {
    constexpr int kDeep = 100000;
    const std::string arrays = std::string(kDeep, '[') + std::string(kDeep, ']');
    std::string objects;
    // Opens one object inside another 100000 times; the same number of closing braces follows the
    // innermost 1, so the text is well formed and merely deep.
    for (int i = 0; i < kDeep; ++i) objects += "{\"a\":";
    objects += "1" + std::string(kDeep, '}');
    // The nesting is tried as the whole file and as one value beside a good entry. In the latter
    // case too the whole file is set aside, and Cashscore is not rescued from it.
    const std::string cases[] = {
        arrays, R"({"Cashscore": 5, "Coins": )" + arrays + "}",
        R"({"Cashscore": 5, "Coins": )" + objects + "}",
        // Brackets inside a text do not nest.
    };
    for (const std::string& bad : cases) {
        Log::clear();
        std::error_code ec;
        for (auto& n : namesIn(dir, "prefs.json")) fs::remove(dir / n, ec);
        writeText(file, bad);
        FilePrefs prefs(file);
        // The texts run to 200000 characters and more, so just the beginning is printed on
        // failure.
        EXPECT_TRUE(prefs.all().empty()) << bad.substr(0, 40);
        const auto kept = namesIn(dir, "prefs.json.corrupt-");
        ASSERT_EQ(kept.size(), 1u) << bad.substr(0, 40);
        EXPECT_EQ(readText(dir / kept[0]), bad);
        EXPECT_TRUE(logged(LogLevel::Warning, {file.string(), "deep", kept[0]}));
        EXPECT_FALSE(prefs.failing()) << "a damaged file kept aside does not stop saving";
    }
    Log::clear();
    // The first key is a long run of brackets and the second holds an escaped quote before a
    // bracket. Counting depth by brackets alone, or ending the text at the escaped quote, would go
    // wrong here.
    writeText(file, R"({"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[": 3,)"
                    R"( "\"[": 4})");
    FilePrefs texts(file);
    EXPECT_EQ(texts.all().size(), 2u);
    EXPECT_TRUE(linesAt(LogLevel::Warning).empty());
}

// A value the store cannot hold is dropped, but the file it came from is the
// player's: before the first save that would write the store without it, the
// original is kept aside, once.
TEST_F(PrefsFile, AnEntryDroppedAtStartIsKeptAsideBeforeTheSaveThatLosesIt) {
    // Includes near misses: 500.0 is whole but written as a float, "500" is a text, and two
    // numbers lie one step outside the int range. None of them is converted.
    const std::string values[] = {
        "500.0", "\"500\"", "1e300",       "2147483648", "-2147483649",
        "true",  "null",    R"({"a": 1})", "[500]",
    };
    for (const std::string& value : values) {
        SCOPED_TRACE(value);
        Log::clear();
        std::error_code ec;
        for (auto& n : namesIn(dir, "prefs.json")) fs::remove(dir / n, ec);
        const std::string original = R"({"Cashscore": 120, "Coins": )" + value + "}";
        writeText(file, original);
        {
            FilePrefs prefs(file);
            EXPECT_EQ(prefs.all(), (std::map<std::string, int, std::less<>>{{"Cashscore", 120}}));
            EXPECT_TRUE(logged(LogLevel::Warning, {file.string(), "\"Coins\"", "dropped"}));
            // Opening changes nothing on disk, so the dropped entry is still in the store file and
            // no copy is needed yet.
            EXPECT_TRUE(namesIn(dir, "prefs.json.corrupt-").empty()) << "nothing lost yet";
            prefs.setInt("Cashscore", 130);
            prefs.flush();
            // A second change and save, to show that the copy is made before the first save alone.
            prefs.setInt("Cashscore", 140);
            prefs.flush();
            EXPECT_FALSE(prefs.failing());
        }
        const auto kept = namesIn(dir, "prefs.json.corrupt-");
        ASSERT_EQ(kept.size(), 1u) << "kept once, before the first save";
        // The copy holds the original text byte for byte, with the entry that the store dropped.
        EXPECT_EQ(readText(dir / kept[0]), original);
        EXPECT_TRUE(logged(LogLevel::Warning, {"dropped", kept[0]}));
        EXPECT_EQ(FilePrefs(file).all(),
                  (std::map<std::string, int, std::less<>>{{"Cashscore", 140}}));
    }
    // A clean store is never copied.
    for (auto& n : namesIn(dir, "prefs.json")) fs::remove(dir / n);
    writeText(file, R"({"Cashscore": 1})");
    {
        FilePrefs prefs(file);
        prefs.setInt("Cashscore", 2);
    }
    EXPECT_TRUE(namesIn(dir, "prefs.json.corrupt-").empty());
}

// What cannot be opened or read is not damage: the game plays on an empty
// store in memory, says why progress is not saved, and leaves the file as it
// found it. Only regular files are read, and opening one never waits.
TEST_F(PrefsFile, AStoreThatCannotBeReadIsLeftAloneAndNotSavedOver) {
    struct Case {
        const char* name;
        std::function<bool()> make;  // false: not possible here (skipped)
        const char* cause;
    };
    const Case cases[] = {
        {"a FIFO", [&] { return ::mkfifo(file.c_str(), 0600) == 0; }, "not a regular file"},
        {"a folder", [&] { return fs::create_directory(file); }, "not a regular file"},
        {"a symbolic link to itself", [&] { return ::symlink(file.c_str(), file.c_str()) == 0; },
         "cannot open"},
        {"no permission to read",
         [&] {
             writeText(file, R"({"Cashscore": 900})");
             fs::permissions(file, fs::perms::none);
             return ::access(file.c_str(), R_OK) != 0;  // the superuser reads it anyway
         },
         "cannot open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ec;
        // One case puts a folder at the store's name, so a plain remove might not do. The error
        // code keeps a missing file from throwing.
        fs::remove_all(file, ec);
        for (auto& n : namesIn(dir, "prefs.json")) fs::remove_all(dir / n, ec);
        Log::clear();
        if (!c.make()) continue;
        struct stat before {};
        // lstat looks at the entry itself; stat would follow the link to itself and fail.
        ASSERT_EQ(::lstat(file.c_str(), &before), 0);

        // Opening a FIFO for reading normally waits for a writer, so the store is opened on
        // another thread and given ten seconds.
        auto opened =
            std::async(std::launch::async, [&] { return std::make_unique<FilePrefs>(file); });
        // The future of std::async waits for its thread when destroyed, so leaving the test with
        // the reader still stuck would not return. Opening the write end releases it.
        if (opened.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            // Let the blocked reader go before failing, or the test would hang.
            const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            FAIL() << "opening the store blocked";
        }
        std::unique_ptr<FilePrefs> prefs = opened.get();
        EXPECT_TRUE(prefs->all().empty());
        // Unlike a damaged file, an unreadable one counts as a saving problem from the start,
        // before a save has been tried.
        EXPECT_TRUE(prefs->failing());
        EXPECT_NE(prefs->savingProblem().find(file.string()), std::string::npos)
            << prefs->savingProblem();
        EXPECT_NE(prefs->savingProblem().find(c.cause), std::string::npos)
            << prefs->savingProblem();
        EXPECT_TRUE(logged(LogLevel::Error, {file.string(), c.cause}));

        // Drops the error from opening, so the single error counted below is the one about saving.
        Log::clear();
        prefs->setInt("Cashscore", 50);
        for (int i = 0; i < 3; ++i) prefs->flush();
        EXPECT_EQ(prefs->getInt("Cashscore"), 50) << "play goes on";
        EXPECT_EQ(linesAt(LogLevel::Error).size(), 1u) << "said once, not every frame";
        // The destructor is the last chance to save over the file, so it has to run before the
        // file is inspected.
        prefs.reset();

        struct stat after {};
        ASSERT_EQ(::lstat(file.c_str(), &after), 0) << "the file is still there";
        // A save by rename or a file made anew would normally show up as a different inode number.
        EXPECT_EQ(after.st_ino, before.st_ino) << "and it is the same file";
        EXPECT_TRUE(namesIn(dir, "prefs.json.corrupt-").empty()) << "nothing moved aside";
        for (auto& n : namesIn(dir, "prefs.json"))
            EXPECT_EQ(n.find(".tmp-"), std::string::npos) << n;
    }
    std::error_code ec;
    // The last case took all permissions from the file; they are given back before the folder is
    // cleaned up, and a failure to do so is ignored.
    fs::permissions(file, fs::perms::owner_all, ec);
}

}  // namespace
