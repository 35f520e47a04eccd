// A steady frame of real play allocates nothing: the busiest stretches of each mode,
// started as `ironhorse --headless --scene S --level L` starts them and opened the way
// the player opens them, run frame by frame after a warm-up with every operator new
// counted (the program links tests/support's counter).

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>

#include "app/Boot.h"
#include "app/console/Console.h"
#include "engine/core/World.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TempDir.h"

namespace ih::test {
namespace {

struct SteadyPlay {
    const char* name;
    const char* scene;
    int level;
    std::array<const char*, 4> opening;  // console lines; unused ones null
    const char* check;                   // a reading above 0 once under way
    const char* field;
    int warmUp;  // frames: past the stretch's opening events (cars joining their track)
};

void PrintTo(const SteadyPlay& p, std::ostream* os) { *os << p.name; }

const SteadyPlay kPlays[] = {
    {"passenger",
     "SampleScene",
     1,
     {"frames 5", "seconds 25", "slide /SampleScene/UI/HUD/SpeedSlider 50", "frames 2"},
     "get /SampleScene/Trains/Train0/Locomotive TrainController_v3._speed_KPH",
     "value",
     120},
    {"cargo",
     "Secondscene",
     3,
     {"frames 5", "slide /Secondscene/UI/HUD/TrainButtons/SpeedSlider 60", "seconds 3"},
     "get /Secondscene/Trains/CargoTrain/Locomotive TrainController_v3._speed_KPH",
     "value",
     120},
    {"race",
     "TrainRacescene",
     0,
     {"frames 1", "seconds 4.1", "slide /TrainRacescene/UI/HUD/SpeedSlider 30", "frames 2"},
     "time",
     "timeScale",
     120},
    // The level's trains take their places in its first seconds; it pauses at 14.5 s.
    {"traffic", "Thirdscene", 0, {"frames 1", "seconds 3"}, "time", "timeScale", 180},
};

class SteadyFrame : public ::testing::TestWithParam<SteadyPlay> {};

TEST_P(SteadyFrame, AfterWarmUpNoFrameAllocates) {
    const SteadyPlay& play = GetParam();
    registerAllTypes();  // the console's own types
    TempDir dir("steady");
    StartOptions options;
    options.headless = true;
    options.assetsDir = std::filesystem::path(IH_SOURCE_DIR) / "assets";
    options.prefsFile = dir / "prefs.json";
    options.scene = play.scene;
    options.level = play.level;
    App app(options, std::filesystem::path(IH_SOURCE_DIR) / "ironhorse");
    std::string error;
    ASSERT_TRUE(app.start(error)) << error;
    World& world = app.world();
    console::Console console(world);
    for (const char* line : play.opening) {
        if (!line) break;
        auto reply = console.answer(line);
        ASSERT_FALSE(reply && reply->is_object() && reply->contains("error"))
            << line << ": " << reply->dump();
    }
    for (int f = 0; f < play.warmUp; ++f) world.frame(1.f / 60.f);  // storage grows here

    // Five seconds of play, each frame counted on its own, so the message says which.
    long worst = 0, total = 0;
    int worstFrame = -1;
    for (int f = 0; f < 300; ++f) {
        const long before = allocations();
        world.frame(1.f / 60.f);
        const long made = allocations() - before;
        total += made;
        if (made > worst) {
            worst = made;
            worstFrame = f;
        }
    }
    EXPECT_EQ(total, 0) << "frame " << worstFrame << " after the warm-up allocated " << worst
                        << " times, " << total << " in all";
    // The stretch was play under way, not a level that had stopped.
    auto after = console.answer(play.check);
    ASSERT_TRUE(after && after->is_object() && after->contains(play.field)) << play.check;
    EXPECT_GT((*after)[play.field].get<double>(), 0.0) << after->dump();
}

INSTANTIATE_TEST_SUITE_P(Plays, SteadyFrame, ::testing::ValuesIn(kPlays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ih::test
