/*
 * Tests the crash reporter that writes fatal errors to files and keeps non-fatal ones in memory.
 * Fatal reports go to a folder made for this process, and the tests then look at the files
 * themselves: names, permissions and text. One test really ends a process, in a child started by
 * the test framework, and parent and child agree on the folder through an environment variable.
 * Another changes the variables that the default folder is taken from.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/services/ads/CrashReporter.h"

namespace ih {
namespace {

namespace fs = std::filesystem;

// "crash-YYYYMMDD-HHMMSS-<n>.txt"
bool timeStampedName(const std::string& name) {
    const std::string digits = "0123456789";
    // True when at least count digits start at from. If the rest of the name is all digits the
    // search returns npos, which is larger than any position and so also passes.
    auto digitsAt = [&](size_t from, size_t count) {
        return name.size() >= from + count && name.find_first_not_of(digits, from) >= from + count;
    };
    const size_t tail = name.find(".txt");
    // The date takes positions 6 to 13, the time 15 to 20, and the number starts at 22. A tail
    // beyond 22 means that the number has at least one digit. The length checks come before the
    // single characters are read.
    return name.rfind("crash-", 0) == 0 && digitsAt(6, 8) && name[14] == '-' && digitsAt(15, 6) &&
           name[21] == '-' && tail != std::string::npos && tail > 22 && digitsAt(22, tail - 22) &&
           tail + 4 == name.size();
}

class Crashes : public ::testing::Test {
protected:
    void SetUp() override {
        // A death test's child runs the test again in a new process: it finds
        // the parent's folder through the environment.
        if (const char* inherited = std::getenv("IH_CRASH_TEST_DIR")) {
            // Returns before the cleanup below: the folder belongs to the parent, which reads the
            // report from it afterwards.
            dir = inherited;
            return;
        }
        dir = fs::temp_directory_path() / ("ih-crash-test-" + std::to_string(::getpid()));
        ::setenv("IH_CRASH_TEST_DIR", dir.c_str(), 1);
        fs::remove_all(dir);
    }
    void TearDown() override {
        // Does not run in the child of a death test, which ends inside the tested block, so the
        // report is still there for the parent.
        fs::remove_all(dir);
        ::unsetenv("IH_CRASH_TEST_DIR");
    }
    fs::path dir;
};

TEST_F(Crashes, DependencyCheckAnswersWithTheConfiguredStatus) {
    for (DependencyStatus st : {DependencyStatus::Available, DependencyStatus::Unavailable}) {
        FileCrashReporterConfig cfg;
        cfg.dependencies = st;
        cfg.delaySeconds = 0;
        FileCrashReporter reporter(cfg);
        std::optional<DependencyStatus> got;
        reporter.checkAndFixDependencies([&](DependencyStatus s) { got = s; });
        reporter.waitIdle();
        EXPECT_EQ(got, st);
    }
    EXPECT_STREQ(dependencyStatusName(DependencyStatus::Unavailable), "Unavailable");
}

TEST_F(Crashes, FatalReportsAreFilesNamedByTimeOnlyReadableByTheUser) {
    FileCrashReporterConfig cfg;
    cfg.directory = dir;
    FileCrashReporter reporter(cfg);
    // While the switch is off the error is turned down and no file is written, which is why just
    // two files are expected below.
    EXPECT_FALSE(reporter.reportUncaught(
        std::make_exception_ptr(std::runtime_error("early"))));  // switch off
    reporter.setReportUncaughtExceptionsAsFatal(true);
    ASSERT_TRUE(reporter.reportUncaught(
        std::make_exception_ptr(std::runtime_error("../../etc/passwd broke"))));
    reporter.reportFatal("second");
    auto files = reporter.fatalReportFiles();
    ASSERT_EQ(files.size(), 2u);
    // Both reports are likely to fall in the same second, so the number at the end must keep their
    // names apart.
    EXPECT_NE(files[0], files[1]);
    for (auto& f : files) {
        // The path inside the error text must not affect where the file goes; it belongs in the
        // body only.
        EXPECT_EQ(f.parent_path(), dir);
        EXPECT_TRUE(timeStampedName(f.filename().string())) << f;
        struct stat st {};
        ASSERT_EQ(::stat(f.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    std::stringstream body;
    body << std::ifstream(files[0]).rdbuf();
    EXPECT_NE(body.str().find("error: ../../etc/passwd broke"), std::string::npos);
    reporter.setReportUncaughtExceptionsAsFatal(false);
    EXPECT_FALSE(reporter.fatalReportsOn());
}

TEST_F(Crashes, AnErrorNobodyCatchesEndsTheProcessWithAFatalReport) {
    // This style starts the test program afresh for the child instead of carrying on in a fork, so
    // SetUp runs there again.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    FileCrashReporterConfig cfg;
    cfg.directory = dir;
    // An exception that leaves a thread's function calls std::terminate, so the process ends
    // before join returns. The empty pattern accepts any output.
    EXPECT_DEATH(
        {
            FileCrashReporter reporter(cfg);
            reporter.setReportUncaughtExceptionsAsFatal(true);
            std::thread([] { throw std::runtime_error("boiler pressure lost"); }).join();
        },
        "");
    std::vector<fs::path> files;
    for (auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path());
    ASSERT_EQ(files.size(), 1u);
    std::stringstream body;
    body << std::ifstream(files[0]).rdbuf();
    EXPECT_NE(body.str().find("error: boiler pressure lost"), std::string::npos);
}

TEST_F(Crashes, NonFatalReportsAreKeptInOrder) {
    FileCrashReporter reporter;
    reporter.recordNonFatal("first");
    reporter.recordNonFatal("second");
    EXPECT_EQ(reporter.nonFatalReports(), (std::vector<std::string>{"first", "second"}));
}

TEST_F(Crashes, DefaultDirectoryFollowsTheUsersDataHome) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // Copied before the loop, since setenv may overwrite what the pointers refer to. The pointer
    // itself is later used just to tell unset from empty.
    const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
    // An absolute XDG_DATA_HOME is used as it is. If it is unset or relative, the folder falls
    // back to .local/share under HOME.
    for (Case c : {Case{"/data", "/home/p", "/data/ironhorse/crashes"},
                   Case{nullptr, "/home/p", "/home/p/.local/share/ironhorse/crashes"},
                   Case{"relative/dir", "/home/p", "/home/p/.local/share/ironhorse/crashes"}}) {
        if (c.xdg) {
            ::setenv("XDG_DATA_HOME", c.xdg, 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        ::setenv("HOME", c.home, 1);
        EXPECT_EQ(FileCrashReporter::defaultDirectory(), fs::path(c.expected));
    }
    if (oldXdg) {
        ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    ::setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
}  // namespace ih
