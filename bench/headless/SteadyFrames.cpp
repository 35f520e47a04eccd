// Heap allocations per 1000 steady frames while a passenger level is driven, headless:
// the game starts as `ironhorse --headless` does, the first level boards and the player
// sets the speed slider, then frames run at 60 Hz with a counter around them.
//
//   bench_steady [--frames N] [--level L]   (N = 600 by default: 30 s in all, before the brake)
//
// Prints one line per stretch of N frames (three stretches: boarding done, driving,
// driving on) and exits 1 when the level does not reach driving, so a broken scene
// cannot pass for an allocation-free one.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "app/Boot.h"
#include "app/console/Console.h"
#include "bench/common/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace {

int fail(const std::string& why) {
    std::fprintf(stderr, "bench_steady: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace ih;
    int frames = 600;
    int level = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view a = argv[i];
        if (a == "--frames") frames = std::atoi(argv[i + 1]);
        if (a == "--level") level = std::atoi(argv[i + 1]);
    }
    if (frames <= 0) return fail("--frames must be positive");

    const auto work = std::filesystem::temp_directory_path() /
                      ("ih-steady-" + std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(work);
    StartOptions options;
    options.headless = true;
    options.assetsDir = std::filesystem::path(IH_SOURCE_DIR) / "assets";
    options.prefsFile = work / "prefs.json";
    options.scene = "SampleScene";
    options.level = level;
    StartOptions::setCurrent(options);
    registerAllTypes();
    Log::setEcho(false);
    App app(options, argv[0]);
    std::string error;
    if (!app.start(error)) return fail("start: " + error);
    World& world = app.world();
    console::Console console(world);
    // Boarding, then the player's speed: the first level's opening as its script plays it.
    for (const char* line :
         {"frames 5", "seconds 25", "slide /SampleScene/UI/HUD/SpeedSlider 50", "frames 2"}) {
        auto reply = console.answer(line);
        if (reply && reply->is_object() && reply->contains("error"))
            return fail(std::string(line) + ": " + reply->dump());
    }
    auto speed =
        console.answer("get /SampleScene/Trains/Train0/Locomotive TrainController_v3._speed_KPH");
    std::printf("steady frames, passenger level %d, headless (%s)\n", level,
                speed ? speed->dump().c_str() : "no speed");

    long worst = 0;
    for (const char* stretch : {"boarded, moving off", "driving", "driving on"}) {
        const long before = ih::bench::allocations();
        const auto t0 = std::chrono::steady_clock::now();
        for (int f = 0; f < frames; ++f) world.frame(1.f / 60.f);
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const long made = ih::bench::allocations() - before;
        worst = std::max(worst, made);
        std::printf("  %-20s %6.1f allocations per 1000 frames, %6.1f us per frame\n", stretch,
                    static_cast<double>(made) * 1000.0 / frames, wall * 1e6 / frames);
    }
    auto moved =
        console.answer("get /SampleScene/Trains/Train0/Locomotive TrainController_v3._speed_KPH");
    if (!moved || !moved->is_object() || !moved->contains("value") ||
        !(*moved)["value"].is_number() || (*moved)["value"].get<double>() <= 0.0)
        return fail("the train is not driving: " + (moved ? moved->dump() : std::string("?")));
    std::printf("  speed after: %s km/h\n", (*moved)["value"].dump().c_str());
    std::error_code ec;
    std::filesystem::remove_all(work, ec);
    return 0;
}
