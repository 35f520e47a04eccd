// The race stages in the window, as a player races them: mode "race" of
// plays.txt. The player slides the speed up at the start prompt, sets the
// points of every junction whose branch is the short way, taps BOOST whenever
// a booster has armed it, and must be first over the line.

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "Play.h"
#include "engine/core/Prefs.h"

namespace ih::desktop::test {
namespace {

const char* const kHud = "/TrainRacescene/UI/HUD";
const char* const kComplete = "/TrainRacescene/UI/Overlay/Complete";
const char* const kFailed = "/TrainRacescene/UI/Overlay/Failed";
const char* const kBoost = "/TrainRacescene/UI/HUD/Boost";
const Panel kPanel{"/TrainRacescene/UI/HUD/SpeedSlider", "/TrainRacescene/UI/HUD/Brake", "",
                   "/TrainRacescene/Trains/Player0/Car0"};
constexpr int kStages = 11;
constexpr float kFlatOut = 30.f;  // the slider's top

// The points buttons' own keys and pad buttons, by junction: 1..4.
const Control kPointsControls[] = {{SDLK_1, SDL_CONTROLLER_BUTTON_LEFTSHOULDER},
                                   {SDLK_2, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER},
                                   {SDLK_3, SDL_CONTROLLER_BUTTON_X},
                                   {SDLK_4, SDL_CONTROLLER_BUTTON_LEFTSTICK}};
const Control kBoostControl{SDLK_b, SDL_CONTROLLER_BUTTON_RIGHTSTICK};

// Each stage's junctions in order (tools/authoring/race_scene.py lays them out):
// S where the branch is the short way and the points must be set, L where the
// branch is a loop and the points stay as they are; and its boosters.
struct Stage {
    const char* junctions;
    int boosters;
};
const Stage kStageList[kStages] = {{"S", 1},   {"S", 1},   {"LS", 1},  {"SL", 2},
                                   {"LS", 2},  {"SL", 2},  {"SLS", 2}, {"LSS", 2},
                                   {"SLS", 3}, {"SSL", 3}, {"SLSS", 3}};

void playStage(PlayFixture& f, const PlayRow& row, const Hands& h) {
    if (row.level < 0 || row.level >= kStages)
        throw std::runtime_error("no race stage " + std::to_string(row.level));
    const int n = row.level;
    const Stage& stage = kStageList[n];
    World& w = f.start(row.scene, n);
    w.prefs().setInt("UnlockRacelevels", n);  // the newest open stage, as the menu leaves it
    Moves m{h, kPanel, {}};
    const Hands* hands = &h;
    const std::string hud = kHud;
    m.add({until(
        "the start prompt",
        [hud](World& w) {
            return showing(w, hud + "/StartWords/SliderHint") && w.time().timeScale == 0.f;
        },
        8.0)});
    m.add(h.speedTo(kPanel, kFlatOut));
    m.add({until(
        "the race on", [](World& w) { return w.time().timeScale == 1.f; }, 1.0)});
    const std::string controls = "/TrainRacescene/UI/Controls/Stage" + std::to_string(n) + "/J";
    const std::string zones =
        "/TrainRacescene/Stages/Stage" + std::to_string(n) + "/Zones/Junction";
    for (int k = 0; stage.junctions[k]; ++k) {
        if (stage.junctions[k] != 'S') continue;
        const std::string button = controls + std::to_string(k + 1);
        const std::string lamp = zones + std::to_string(k) + "/Switched";
        const Control c = kPointsControls[k];
        m.add({until(
                   "shown: " + button, [button](World& w) { return pressable(w, button); }, 2.0),
               act("press " + button,
                   [hands, button, c](World& w) { hands->pressControl(w, button, c); }),
               until(
                   button + " sets the points for the short way",
                   [lamp](World& w) { return showing(w, lamp); }, 1.0)});
    }
    for (int b = 0; b < stage.boosters; ++b) {
        const std::string what = "booster " + std::to_string(b + 1);
        m.add({until(
                   what + " arms BOOST", [](World& w) { return pressable(w, kBoost); }, 40.0),
               act("press BOOST",
                   [hands](World& w) { hands->pressControl(w, kBoost, kBoostControl); }),
               until(
                   "boosting", [hud](World& w) { return showing(w, hud + "/SpeedEffect"); }, 1.0)});
    }
    m.add({until(
        "first over the line: the completion panel",
        [](World& w) { return showing(w, kComplete) || showing(w, kFailed); }, 60.0)});
    f.play(std::move(m.steps));
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(showing(w, kComplete));
    EXPECT_FALSE(showing(w, kFailed));
    EXPECT_EQ(w.prefs().getInt("Cashscore"), 500);
    EXPECT_EQ(w.prefs().getInt("UnlockRacelevels"), std::min(n + 1, kStages - 1));
    EXPECT_EQ(w.prefs().getInt("currentlevel"), n);
}

std::vector<int> stageNumbers() {
    std::vector<int> out;
    for (int n = 0; n < kStages; ++n) out.push_back(n);
    return out;
}

[[maybe_unused]] const bool added = addMode("race", {stageNumbers(), playStage});

}  // namespace
}  // namespace ih::desktop::test
