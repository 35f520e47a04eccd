// The cargo career's train levels in the window, as a player plays them:
// mode "cargo" of plays.txt.

#include <map>
#include <stdexcept>

#include "Play.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"

namespace ih::desktop::test {
namespace {

const char* const kHud = "/Secondscene/UI/HUD";
const char* const kComplete = "/Secondscene/UI/Overlay/Complete";
const char* const kTrafficNotice = "/Secondscene/UI/Overlay/TrafficNotice";
const char* const kBrakeHint = "/Secondscene/UI/HUD/BrakeHint";
const Panel kPanel{"/Secondscene/UI/HUD/SpeedSlider", "/Secondscene/UI/HUD/TrainButtons/Brake",
                   "/Secondscene/UI/HUD/Speed2x", "/Secondscene/Trains/CargoTrain/Locomotive"};
// The cargo line's cruising speed: the level designs count on it.
constexpr float kCruise = 60.f;

const Control kReverseControl{SDLK_r, SDL_CONTROLLER_BUTTON_BACK};

void panelUp(Moves& m) {
    m.add({until(
        "the panel up", [](World& w) { return showing(w, kHud) && pressable(w, kPanel.brake); },
        5.0)});
}

void cruise(Moves& m) { m.add(m.h.speedTo(kPanel, kCruise)); }

struct CargoLevel {
    int coins;  // the balance after it, from an empty purse
    bool offersTraffic;
    std::function<void(Moves&)> play;
};

const std::map<int, CargoLevel>& cargoLevels() {
    static const std::map<int, CargoLevel> levels = {
        {3,
         {900, true,
          [](Moves& m) {
              panelUp(m);
              cruise(m);
              // Past the yard's coins to the loop signal, red while a freight train crosses.
              m.add({until(
                  "line busy, the signal red",
                  [](World& w) {
                      return showing(w, "/Secondscene/UI/Overlay/LineBusy") &&
                             showing(w, "/Secondscene/Levels/Level3/Signal/Red");
                  },
                  40.0)});
              m.stopNow();
              m.add({until(
                  "the signal green",
                  [](World& w) { return showing(w, "/Secondscene/Levels/Level3/Signal/Green"); },
                  20.0)});
              cruise(m);
              m.add({until(
                  "brake now", [](World& w) { return showing(w, kBrakeHint); }, 20.0)});
              // The hint comes early: the dock's stopping zone starts 25 m on
              // (z 585 to 655), so the brake goes on as the cab passes its start.
              m.stopAtPlatform(600.f, 10.0);
          }}},
        {5,
         {1000, false,
          [](Moves& m) {
              m.press("the briefing's OK", "/Secondscene/Levels/Level5/Briefing/Tut/Ok", {}, 3.0);
              m.add({until(
                  "briefing closed",
                  [](World& w) { return !showing(w, "/Secondscene/Levels/Level5/Briefing/Tut"); },
                  1.0)});
              m.press("REV", "/Secondscene/UI/HUD/TrainButtons/Reverse", kReverseControl);
              m.add({until(
                  "set to reverse",
                  [](World& w) { return showing(w, "/Secondscene/UI/HUD/TrainButtons/Forward"); },
                  1.0)});
              // At a crawl back onto the wagon: the guide marker shows where it stands.
              m.add(m.h.speedTo(kPanel, 15.f));
              m.add({until(
                  "the guide marker",
                  [](World& w) { return showing(w, "/Secondscene/Levels/Level5/Guide"); }, 15.0)});
              // The fade covers the coupling; GO comes up once the wagon is on.
              m.add({until(
                  "coupled, the fade gone",
                  [](World& w) {
                      return showing(w, "/Secondscene/UI/HUD/Play") &&
                             !showing(w, "/Secondscene/UI/Overlay/Fade");
                  },
                  12.0)});
              m.press("GO", "/Secondscene/UI/HUD/Play", {}, 2.0);
              m.add({until(
                  "the run armed",
                  [](World& w) { return showing(w, "/Secondscene/Levels/Level5/Run"); }, 1.0)});
              cruise(m);
              // Up the grade, over the coin and through the finish barrier.
          }}},
    };
    return levels;
}

std::vector<int> levelNumbers() {
    std::vector<int> out;
    for (const auto& [n, level] : cargoLevels()) out.push_back(n);
    return out;
}

void playLevel(PlayFixture& f, const PlayRow& row, const Hands& h) {
    auto it = cargoLevels().find(row.level);
    if (it == cargoLevels().end())
        throw std::runtime_error("no cargo level " + std::to_string(row.level));
    const CargoLevel& level = it->second;
    World& w = f.start(row.scene, row.level);
    w.prefs().setInt("Unlocklevels", row.level);  // the newest open level, as the menu leaves it
    Moves m{h, kPanel, {}};
    level.play(m);
    m.add({until(
        "completion panel", [](World& w) { return showing(w, kComplete); }, 70.0)});
    f.play(std::move(m.steps));
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(showing(w, kComplete));
    EXPECT_FALSE(showing(w, "/Secondscene/UI/Overlay/Failed"));
    EXPECT_EQ(showing(w, kTrafficNotice), level.offersTraffic);
    EXPECT_EQ(w.prefs().getInt("Cashscore"), level.coins);
    EXPECT_EQ(w.prefs().getInt("Unlocklevels"), row.level + 1);
    EXPECT_FALSE(need(w, kPanel.brake).getComponent<Button>()->held);
}

[[maybe_unused]] const bool added = addMode("cargo", {levelNumbers(), playLevel});

}  // namespace
}  // namespace ih::desktop::test
