// F9 and the screenshot numbers: the first free number in the working
// directory, files of earlier runs left alone.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Input.h"
#include "game/props/TakeScreenshot.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestWorld.h"

namespace game::test {
namespace {

namespace fs = std::filesystem;

// Writes an empty file where the real one would write a PNG.
class FakeCapture : public ih::ScreenCapture {
public:
    std::vector<std::string> paths;
    bool capture(const std::string& path) override {
        paths.push_back(path);
        std::ofstream(path) << "png";
        return true;
    }
};

// F9 goes down, stays down a frame, and comes up.
void pressF9(ih::World& world, ih::Input& input) {
    input.setKey("f9", true);
    world.frame(1.f / 60.f);
    world.frame(1.f / 60.f);  // still held: no second picture
    input.setKey("f9", false);
    world.frame(1.f / 60.f);
}

// Runs each test in an empty working directory of its own.
class TakeScreenshotTest : public ih::test::TestWorld {
protected:
    TakeScreenshotTest() : TestWorld({.input = true}) {}
    void SetUp() override { fs::current_path(dir); }
    void TearDown() override { fs::current_path(home); }
    fs::path home = fs::current_path();
    ih::test::TempDir temp{"shots"};
    const fs::path dir = temp.path();
};

TEST_F(TakeScreenshotTest, EachPressTakesTheNextFreeNumber) {
    struct Case {
        std::vector<std::string> existing;
        std::vector<std::string> taken;
        int count;
    };
    for (const Case& c :
         {Case{{}, {"screenshot1.png", "screenshot2.png"}, 2},
          Case{{"screenshot1.png", "screenshot2.png"}, {"screenshot3.png", "screenshot4.png"}, 4},
          Case{
              {"screenshot1.png", "screenshot3.png"}, {"screenshot2.png", "screenshot4.png"}, 4}}) {
        SCOPED_TRACE(c.existing.size() + c.count);
        for (const fs::path& p : fs::directory_iterator(dir)) fs::remove(p);
        for (const std::string& name : c.existing) std::ofstream(name) << "old";
        fresh();
        auto capture = std::make_shared<FakeCapture>();
        world().setService<ih::ScreenCapture>(capture);
        auto& shots = world().createObject("Shots").addComponent<TakeScreenshot>();
        pressF9(world(), *input);
        pressF9(world(), *input);
        EXPECT_EQ(capture->paths, c.taken);
        EXPECT_EQ(shots.screenshotCount, c.count);
        for (const std::string& name : c.existing) {
            std::ifstream f(name);
            std::string text;
            f >> text;
            EXPECT_EQ(text, "old") << name;
        }
    }
}

TEST_F(TakeScreenshotTest, WithoutAScreenItWarnsOnceAndWritesNothing) {
    auto& shots = world().createObject("Shots").addComponent<TakeScreenshot>();
    pressF9(world(), *input);
    pressF9(world(), *input);
    int warnings = 0;
    for (const ih::LogLine& line : ih::Log::take())
        if (line.level == ih::LogLevel::Warning) ++warnings;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(shots.screenshotCount, 0);
}

}  // namespace
}  // namespace game::test
