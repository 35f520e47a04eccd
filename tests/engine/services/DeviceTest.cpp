/*
 * Tests two kinds of device: a headless one whose values the test sets by hand, and a desktop one
 * that asks the machine and starts a real program to open addresses. Several tests walk a table of
 * cases and build a fresh device for each, so no setting or counter carries over. What a device
 * refuses or corrects is read back through the shared log, which is emptied as it is read. The
 * desktop opener test also changes PATH for the whole process and restores it right after the
 * call.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

#include "engine/core/World.h"
#include "engine/services/BusyIndicator.h"
#include "engine/services/DesktopDevice.h"
#include "engine/services/Device.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

using namespace ih;

namespace {

class Devices : public test::TestWorld {
protected:
    // Takes the whole log and returns the text of its warnings; lines of other levels are dropped
    // with it. Since the log is emptied, a loop that calls this once per case sees just that
    // case's warnings.
    std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (auto& l : Log::take())
            if (l.level == LogLevel::Warning) out.push_back(l.text);
        return out;
    }
};

TEST_F(Devices, HeadlessValuesAreWhatTheTestSets) {
    struct Case {
        const char* what;
        std::function<void(HeadlessDevice&)> set;
        std::function<bool(const Device&)> reads;
    };
    // Two entries read back something other than what was asked. Frame rate 0 reads back as -1. A
    // resolution of 0 by 900 is refused as a whole: the serial stays 0 and the screen keeps its
    // initial width of 1920.
    const Case cases[] = {
        {"memory", [](HeadlessDevice& d) { d.setMemoryMB(2600); },
         [](const Device& d) { return d.memoryMB() == 2600; }},
        {"no memory", [](HeadlessDevice& d) { d.setMemoryMB(0); },
         [](const Device& d) { return d.memoryMB() == 0; }},
        {"screen", [](HeadlessDevice& d) { d.setScreen(2560, 1440); },
         [](const Device& d) { return d.screenWidth() == 2560 && d.screenHeight() == 1440; }},
        {"network off", [](HeadlessDevice& d) { d.setNetwork(false); },
         [](const Device& d) { return !d.networkReachable(); }},
        {"android", [](HeadlessDevice& d) { d.setPlatform(Platform::Android); },
         [](const Device& d) {
             return d.platform() == Platform::Android &&
                    std::string(platformName(d.platform())) == "android";
         }},
        {"frame rate", [](HeadlessDevice& d) { d.setTargetFrameRate(30); },
         [](const Device& d) { return d.targetFrameRate() == 30; }},
        {"platform default frame rate", [](HeadlessDevice& d) { d.setTargetFrameRate(0); },
         [](const Device& d) { return d.targetFrameRate() == -1; }},
        {"resolution", [](HeadlessDevice& d) { d.setResolution(1600, 900, true); },
         [](const Device& d) {
             // The first accepted request gets serial 1. The headless device also applies it at
             // once, so the screen size changes without a front end.
             const auto& r = d.resolutionRequest();
             return r.width == 1600 && r.height == 900 && r.fullScreen && r.serial == 1 &&
                    d.screenWidth() == 1600 && d.screenHeight() == 900 && d.fullScreen();
         }},
        {"refused resolution", [](HeadlessDevice& d) { d.setResolution(0, 900, true); },
         [](const Device& d) {
             return d.resolutionRequest().serial == 0 && d.screenWidth() == 1920;
         }},
    };
    for (const Case& c : cases) {
        // The serial checks count requests from zero, so they need a new device in each pass.
        HeadlessDevice d;
        EXPECT_EQ(d.platform(), Platform::Desktop);
        EXPECT_STREQ(platformName(d.platform()), "desktop");
        c.set(d);
        EXPECT_TRUE(c.reads(d)) << c.what;
    }
}

TEST_F(Devices, QualityIsClampedToItsLevels) {
    struct Case {
        int asked, got;
        bool warned;
    };
    // The levels run from 0 to 5, and both ends pass without a warning. Outside them the nearest
    // end is taken: -1 becomes 0, while 6 and 1000 become 5, with one warning each.
    for (Case c : {Case{0, 0, false}, Case{5, 5, false}, Case{3, 3, false}, Case{-1, 0, true},
                   Case{6, 5, true}, Case{1000, 5, true}}) {
        HeadlessDevice d;
        d.setQualityLevel(c.asked);
        EXPECT_EQ(d.qualityLevel(), c.got) << c.asked;
        const auto w = warnings();
        EXPECT_EQ(w.size(), c.warned ? 1u : 0u) << c.asked;
        if (c.warned) {
            // The warning has to name the value that was asked for, for example 1000, and not just
            // the 5 it became.
            EXPECT_NE(w[0].find(std::to_string(c.asked)), std::string::npos) << w[0];
        }
    }
}

TEST_F(Devices, TheWorldHandsOutTheDevice) {
    auto device = std::make_shared<HeadlessDevice>();
    // Registered under the Device interface, while the test keeps its own pointer to reach the
    // headless setters. Both must lead to the same object.
    world().setService<Device>(device);
    world().setService<BusyIndicator>(std::make_shared<BusyIndicator>());
    device->setMemoryMB(3000);
    EXPECT_EQ(world().service<Device>().memoryMB(), 3000);
    // The device does not know the world; this handler is what turns a quit on the device into a
    // quit of the world.
    device->setQuitHandler([&] { world().quit(); });
    world().service<Device>().quit();
    EXPECT_TRUE(device->quitRequested());
    EXPECT_TRUE(world().quitRequested());

    BusyIndicator& busy = world().service<BusyIndicator>();
    EXPECT_FALSE(busy.spinning());
    // Starts do not nest. The second one is not counted, and a single stop ends the spinning.
    busy.start();
    busy.start();
    EXPECT_TRUE(busy.spinning());
    busy.stop();
    EXPECT_FALSE(busy.spinning());
    busy.stop();
    EXPECT_FALSE(busy.spinning());
    EXPECT_EQ(busy.starts(), 1);
}

TEST_F(Devices, OnlyWebAddressesAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://x.example/?a=1;rm -rf ~", true},
        {"http://x.example/app?id=7", true},
        {"HTTPS://X.EXAMPLE/", true},
        {"market://details?id=x.example", false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"https://", false},
        {"https:///path", false},
        {"javascript:alert(1)", false},
        {"https://x.example/\nsecond line", false},
        {"", false},
    };
    for (const Case& c : cases) {
        HeadlessDevice d;
        d.openUrl(c.url);
        // The last address is recorded even when it was refused; only the counter tells whether it
        // was opened.
        EXPECT_EQ(d.lastUrl(), c.url);
        EXPECT_EQ(d.urlsOpened(), c.opened ? 1 : 0) << c.url;
        const auto w = warnings();
        EXPECT_EQ(w.size(), c.opened ? 0u : 1u) << c.url;
        // The refused address with a line break in it must not split its own log message in two.
        for (auto& line : w)
            EXPECT_EQ(line.find('\n'), std::string::npos) << "one log line per refusal";
    }
}

TEST_F(Devices, TheUrlOpenerGetsTheAddressAsOneArgument) {
    const std::string hostile = "https://x.example/?a=1;rm -rf ~ $(touch /tmp/x) `id` | cat & \"'";
    EXPECT_EQ(DesktopDevice::urlOpenerArgs(hostile),
              (std::vector<std::string>{"xdg-open", hostile}));
}

// End to end with a stand-in opener on PATH: it records the arguments it got.
// Were the address ever handed to a shell, the "touch" in it would run.
TEST_F(Devices, TheDesktopOpenerRunsWithoutAShell) {
    namespace fs = std::filesystem;
    const test::TempDir temp("opener");
    const fs::path dir = temp.path();
    const fs::path record = dir / "args.txt", pwned = dir / "pwned";
    {
        // The inner block closes the script before it is run: the text must be on disk, and Linux
        // will not execute a file that is still open for writing.
        std::ofstream script(dir / "xdg-open");
        // Writes the argument count and the first argument to a temporary name and then renames
        // it. The loop below waits for the final name, so it cannot read a half-written record.
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << (dir / "args.tmp").string()
               << "\"\n"
               << "mv \"" << (dir / "args.tmp").string() << "\" \"" << record.string() << "\"\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const char* path0 = std::getenv("PATH");
    // Copied, because setenv may invalidate the pointer that getenv returned.
    const std::string savedPath = path0 ? path0 : "";

    struct Case {
        const char* why;
        std::string pathVar;
        bool started;
    };
    // The system folders stay on the path in the first case because the script needs mv. The
    // second case names a folder that was never created, so the lookup finds nothing.
    const Case cases[] = {{"opener found", dir.string() + ":/usr/bin:/bin", true},
                          {"no opener on PATH", (dir / "empty").string(), false}};
    const std::string hostile =
        "https://x.example/?a=1;touch " + pwned.string() + " $(touch " + pwned.string() + ")";
    for (const Case& c : cases) {
        Log::clear();
        ::setenv("PATH", c.pathVar.c_str(), 1);
        DesktopDevice d;
        d.openUrl(hostile);
        ::setenv("PATH", savedPath.c_str(), 1);
        if (c.started) {
            // The opener runs as a separate process, so its record may appear later. This waits up
            // to 200 times 10 ms, about two seconds.
            for (int i = 0; i < 200 && !fs::exists(record); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream in(record);
            std::stringstream got;
            got << in.rdbuf();
            // A count of 1 followed by the unchanged text shows that the address was neither split
            // at its spaces nor expanded.
            EXPECT_EQ(got.str(), "1\n" + hostile + "\n") << c.why;
            EXPECT_TRUE(Log::peek().empty()) << c.why;
        } else {
            const auto lines = Log::take();
            ASSERT_EQ(lines.size(), 1u) << c.why;
            EXPECT_EQ(lines[0].level, LogLevel::Error);
            EXPECT_NE(lines[0].text.find("cannot start xdg-open"), std::string::npos)
                << lines[0].text;
        }
        EXPECT_FALSE(fs::exists(pwned)) << c.why;
    }
}

TEST_F(Devices, DesktopReadsTheMachine) {
    DesktopDevice d;
    EXPECT_GT(d.memoryMB(), 0);
    EXPECT_EQ(d.platform(), Platform::Desktop);
    d.setScreen(1280, 720);
    // Unlike the headless device, the desktop one just stores the request: the width stays 1280
    // while the request holds 1024.
    d.setResolution(1024, 576, true);
    EXPECT_EQ(d.screenWidth(), 1280) << "the front end applies the request";
    EXPECT_EQ(d.resolutionRequest().width, 1024);
    (void)d.networkReachable();  // depends on the machine; must only not fail
}

}  // namespace
