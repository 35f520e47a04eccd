// The cargo career in the window, as a player plays it: the train levels, the
// vehicle levels (two lorries parked, then the run) and the crane levels (the
// container loaded, then the run). Mode "cargo" of plays.txt.

#include <cmath>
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
const Panel kPanel{"/Secondscene/UI/HUD/TrainButtons/SpeedSlider",
                   "/Secondscene/UI/HUD/TrainButtons/Brake", "/Secondscene/UI/HUD/Speed2x",
                   "/Secondscene/Trains/CargoTrain/Locomotive"};
// The cargo line's cruising speed: the level designs count on it.
constexpr float kCruise = 60.f;

const Control kReverseControl{SDLK_r, SDL_CONTROLLER_BUTTON_BACK};

// The lorries' gas pedal and the crane's six hold buttons, with the keys and pad
// buttons the scene binds to them.
const char* const kGas = "/Secondscene/UI/CarHUD/Gas";
const Control kGasControl{SDLK_w, SDL_CONTROLLER_BUTTON_DPAD_UP};
const char* const kCrane = "/Secondscene/UI/CraneButtons";
struct CraneButton {
    const char* name;
    Control control;
};
const CraneButton kGantryOut{"Forward", {SDLK_a, SDL_CONTROLLER_BUTTON_LEFTSHOULDER}};
const CraneButton kGantryBack{"Backward", {SDLK_d, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER}};
const CraneButton kTrolleyIn{"Left", {SDLK_w, SDL_CONTROLLER_BUTTON_DPAD_UP}};
const CraneButton kTrolleyOut{"Right", {SDLK_s, SDL_CONTROLLER_BUTTON_DPAD_DOWN}};
const CraneButton kHookUp{"Up", {SDLK_e, SDL_CONTROLLER_BUTTON_Y}};
const CraneButton kHookDown{"Down", {SDLK_q, SDL_CONTROLLER_BUTTON_X}};

void panelUp(Moves& m) {
    m.add({until(
        "the panel up", [](World& w) { return showing(w, kHud) && pressable(w, kPanel.brake); },
        5.0)});
}

void cruise(Moves& m) { m.add(m.h.speedTo(kPanel, kCruise)); }

/// Holds a button down until `done`, then lets go.
void holdUntil(Moves& m, std::string path, const Control& c, std::string what,
               std::function<bool(World&)> done, double within) {
    const Hands* hands = &m.h;
    m.add({until(
               "shown: " + path, [path](World& w) { return pressable(w, path); }, 5.0),
           act("hold " + path, [hands, path, c](World& w) { hands->hold(w, path, c, true); }),
           until(std::move(what), std::move(done), within),
           act("let go " + path, [hands, path, c](World& w) { hands->hold(w, path, c, false); }),
           waitSeconds(0.1)});
}

/// Both lorries into their bays: each drives straight up its lane on the gas
/// pedal; the second takes the controls once the fade after the first is gone.
void parkLorries(Moves& m, int level) {
    const std::string yard = "/Secondscene/Yards/Yard" + std::to_string(level);
    for (const char* bay : {"/Bay1", "/Bay2"}) {
        const std::string marker = yard + bay;
        m.add({until(
            "the fade gone",
            [](World& w) { return !showing(w, "/Secondscene/UI/Overlay/FadeCargo"); }, 4.0)});
        holdUntil(
            m, kGas, kGasControl, std::string("parked in ") + bay,
            [marker](World& w) { return !showing(w, marker); }, 15.0);
    }
    // Two seconds after the second bay the train has the screen.
    panelUp(m);
}

/// The crane's part: run the gantry and the trolley out to their end stops over
/// the yellow container, lower the hook onto it, pick it up, lift, run back and
/// in over the wagon, lower it onto the slot (lowering stops there) and set it
/// down.
void loadContainer(Moves& m, int level) {
    const std::string gantry = "/Secondscene/Levels/Level" + std::to_string(level) + "/Gantry";
    const std::string trolley = gantry + "/Trolley";
    const std::string hook = trolley + "/Hook";
    using Done = std::function<bool(World&)>;
    auto gantryAt = [gantry](float x) {
        return Done{
            [gantry, x](World& w) { return std::abs(need(w, gantry).position().x - x) < 0.1f; }};
    };
    auto localZAt = [](std::string part, float z) {
        return Done{
            [part, z](World& w) { return std::abs(need(w, part).localPosition().z - z) < 0.1f; }};
    };
    auto buttonUp = [](const char* path) {
        return Done{[path](World& w) { return showing(w, path); }};
    };
    const char* const pickUp = "/Secondscene/UI/CraneButtons/PickUp";
    const char* const setDown = "/Secondscene/UI/CraneButtons/SetDown";
    struct Hold {
        const CraneButton& button;
        const char* what;
        Done done;
        const char* thenPress;  // the button to tap once it is done, or nullptr
    };
    const Hold holds[] = {
        {kGantryOut, "the gantry over the stack", gantryAt(-2754.f), nullptr},
        {kTrolleyOut, "the trolley over the container", localZAt(trolley, -48.f), nullptr},
        {kHookDown, "PICK UP", buttonUp(pickUp), pickUp},
        {kHookUp, "lifted", localZAt(hook, -5.f), nullptr},
        {kGantryBack, "the gantry back over the track", gantryAt(-2725.f), nullptr},
        {kTrolleyIn, "the container over the wagon", localZAt(trolley, -2.f), nullptr},
        {kHookDown, "SET DOWN", buttonUp(setDown), setDown},
    };
    for (const Hold& h : holds) {
        holdUntil(m, std::string(kCrane) + "/" + h.button.name, h.button.control, h.what, h.done,
                  8.0);
        if (h.thenPress) m.press(h.what, h.thenPress);
    }
    panelUp(m);
}

/// Brakes once the brake hint comes up, to a stop.
void stopAtHint(Moves& m, double within) {
    m.add({until(
        "brake now", [](World& w) { return showing(w, kBrakeHint); }, within)});
    m.stopNow();
}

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
        {6,
         {1100, false,
          [](Moves& m) {
              parkLorries(m, 6);
              cruise(m);
              // Round the curve to the goods dock.
              stopAtHint(m, 45.0);
          }}},
        {8,
         {1300, false,
          [](Moves& m) {
              parkLorries(m, 8);
              cruise(m);
              // The closed gate: stop in its zone, open it, drive through.
              m.add({until(
                  "the gate button",
                  [](World& w) { return showing(w, "/Secondscene/UI/HUD/GateButton"); }, 30.0)});
              m.stopNow();
              m.press("OPEN GATE", "/Secondscene/UI/HUD/GateButton");
              cruise(m);
          }}},
        {10,
         {1400, false,
          [](Moves& m) {
              loadContainer(m, 10);
              cruise(m);
          }}},
        {12,
         {1500, false,
          [](Moves& m) {
              loadContainer(m, 12);
              cruise(m);
              // Through the points, held at the loop signal while a freight train crosses.
              m.obeySignal("/Secondscene/UI/Overlay/LineBusy",
                           "/Secondscene/Levels/Level12/Signal/Green", 45.0);
              stopAtHint(m, 20.0);
          }}},
        {14,
         {2200, false,
          [](Moves& m) {
              loadContainer(m, 14);
              cruise(m);
              stopAtHint(m, 20.0);
              // Back over the coins to the dock behind the crane.
              m.press("REV", "/Secondscene/UI/HUD/TrainButtons/Reverse", kReverseControl);
              cruise(m);
              const std::string loco = kPanel.locomotive;
              m.add({until(
                  "the dock in reach",
                  [loco](World& w) { return need(w, loco).position().x <= -2790.f; }, 30.0)});
              m.stopNow();
          }}},
        {15,
         {2200, false,
          [](Moves& m) {
              loadContainer(m, 15);
              cruise(m);
              m.obeySignal("/Secondscene/UI/Overlay/LineBusy",
                           "/Secondscene/Levels/Level15/Signal/Green", 60.0);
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
        "completion panel", [](World& w) { return showing(w, kComplete); }, 90.0)});
    // The traffic-manager notice comes in its turn, after the completion panel.
    if (level.offersTraffic)
        m.add({until(
            "the traffic notice", [](World& w) { return showing(w, kTrafficNotice); }, 5.0)});
    f.play(std::move(m.steps));
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(showing(w, kComplete));
    EXPECT_FALSE(showing(w, "/Secondscene/UI/Overlay/Failed"));
    EXPECT_EQ(showing(w, kTrafficNotice), level.offersTraffic);
    EXPECT_EQ(w.prefs().getInt("Cashscore"), level.coins);
    // The last level opens nothing further and has no next-level button.
    const bool last = row.level == 15;
    EXPECT_EQ(w.prefs().getInt("Unlocklevels"), last ? 15 : row.level + 1);
    EXPECT_EQ(showing(w, "/Secondscene/UI/Overlay/Complete/Next"), !last);
    EXPECT_FALSE(need(w, kPanel.brake).getComponent<Button>()->held);
}

[[maybe_unused]] const bool added = addMode("cargo", {levelNumbers(), playLevel});

}  // namespace
}  // namespace ih::desktop::test
