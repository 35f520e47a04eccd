#pragma once
// The busiest stretches of play, as the steady-frame benchmarks start them: a scene at a
// level, the console lines of its opening (what the player does before the stretch), and
// a console query whose answer shows the stretch is really under way (a driving speed or
// a running clock above 0), so a broken scene cannot pass for an allocation-free one.

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/Boot.h"
#include "app/console/Console.h"

namespace ih::bench {

struct SteadyScene {
    const char* name;
    const char* scene;
    int level;
    std::array<const char*, 6> opening;  // unused entries are null
    const char* check;                   // answers {"value": x} or {"timeScale": x}
    int stretch;  // frames a stretch lasts: three of them end before the play does
};

inline constexpr std::array<SteadyScene, 4> kSteadyScenes{{
    {"passenger",
     "SampleScene",
     1,
     {"frames 5", "seconds 25", "slide /SampleScene/UI/HUD/SpeedSlider 50", "frames 2"},
     "get /SampleScene/Trains/Train0/Locomotive TrainController_v3._speed_KPH",
     600},
    {"cargo",
     "Secondscene",
     3,
     {"frames 5", "slide /Secondscene/UI/HUD/TrainButtons/SpeedSlider 60", "seconds 3"},
     "get /Secondscene/Trains/CargoTrain/Locomotive TrainController_v3._speed_KPH",
     600},
    {"race",
     "TrainRacescene",
     0,
     {"frames 1", "seconds 4.1", "slide /TrainRacescene/UI/HUD/SpeedSlider 30", "frames 2"},
     "time",
     200},  // the sprint is won some 20 s after the start
    {"traffic", "Thirdscene", 0, {"frames 1", "seconds 3"}, "time", 180},  // paused at 14.5 s
}};

inline const SteadyScene* steadyScene(std::string_view name) {
    for (const SteadyScene& s : kSteadyScenes)
        if (name == s.name) return &s;
    return nullptr;
}

/// The options both steady-frame programs take; --warm and --size are the window's.
struct SteadyOptions {
    const SteadyScene* play = steadyScene("passenger");
    int level = -1;  // the play's own when not given
    int frames = 0, sites = 0, depth = 8;
    int warm = 120, width = 1280, height = 720;
};

/// Reads the command line into `out`, keeping its values for options not given; false
/// with `error` naming an unknown option or play.
inline bool parseSteadyOptions(int argc, char** argv, bool window, SteadyOptions& out,
                               std::string& error) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view a = argv[i];
        const char* v = argv[i + 1];
        if (a == "--frames") out.frames = std::atoi(v);
        else if (a == "--level") out.level = std::atoi(v);
        else if (a == "--sites") out.sites = std::atoi(v);
        else if (a == "--depth") out.depth = std::atoi(v);
        else if (a == "--play") out.play = steadyScene(v);
        else if (window && a == "--warm") out.warm = std::atoi(v);
        else if (window && a == "--size") std::sscanf(v, "%dx%d", &out.width, &out.height);
        else {
            error = "unknown option " + std::string(a);
            return false;
        }
        if (!out.play) {
            error = "--play is passenger, cargo, race or traffic";
            return false;
        }
    }
    if (out.level < 0) out.level = out.play->level;
    return true;
}

/// A play started for counting: the game on a fresh store in its own temporary folder,
/// the play's opening already answered through the console.
struct SteadyStart {
    std::filesystem::path work;  // removed by the caller when done
    std::unique_ptr<App> app;
    std::unique_ptr<console::Console> console;
};

/// Starts `play` at `level`, headless or for a window; false with `error` saying which
/// step failed (the start, or an opening line and its answer).
inline bool startSteadyPlay(const SteadyScene& play, int level, bool headless, const char* argv0,
                            SteadyStart& out, std::string& error) {
    out.work =
        std::filesystem::temp_directory_path() / ((headless ? "ih-steady-" : "ih-steady-window-") +
                                                  std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(out.work);
    StartOptions options;
    options.headless = headless;
    options.assetsDir = std::filesystem::path(IH_SOURCE_DIR) / "assets";
    options.prefsFile = out.work / "prefs.json";
    options.scene = play.scene;
    options.level = level;
    StartOptions::setCurrent(options);
    registerAllTypes();
    out.app = std::make_unique<App>(options, argv0);
    if (!out.app->start(error)) {
        error = "start: " + error;
        return false;
    }
    out.console = std::make_unique<console::Console>(out.app->world());
    for (const char* line : play.opening) {
        if (!line) break;
        auto reply = out.console->answer(line);
        if (reply && reply->is_object() && reply->contains("error")) {
            error = std::string(line) + ": " + reply->dump();
            return false;
        }
    }
    return true;
}

}  // namespace ih::bench
