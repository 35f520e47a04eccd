// The passenger career, level by level, as a player plays it in the window:
// mode "passenger" of plays.txt.

#include <map>
#include <stdexcept>

#include "Play.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"

namespace ih::desktop::test {
namespace {

const char* const kHud = "/SampleScene/UI/HUD";
const char* const kComplete = "/SampleScene/UI/Overlay/Complete";
const char* const kCamera = "/SampleScene/UI/HUD/CameraButton";
const char* const kMarkerGreen = "/SampleScene/StopMarker/Inside";
const Panel kPanel{"/SampleScene/UI/HUD/SpeedSlider", "/SampleScene/UI/HUD/Brake",
                   "/SampleScene/UI/HUD/Speed2x", "/SampleScene/Trains/Train0/Locomotive"};

// The HUD buttons' own keys and pad buttons.
const Control kCameraControl{SDLK_c, SDL_CONTROLLER_BUTTON_Y};
const Control kLeftControl{SDLK_LEFT, SDL_CONTROLLER_BUTTON_LEFTSHOULDER};
const Control kRightControl{SDLK_RIGHT, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};

// Every level opens on its instructions, over everything else.
void readInstructions(Moves& m) {
    m.press("instructions OK", kInstructionsOk, {}, 2.0);
    m.add({until(
        "instructions closed", [](World& w) { return !showing(w, kInstructionsOk); }, 1.0)});
}

void skipBoarding(Moves& m) {
    m.press("skip", kSkip);
    m.add({until(
        "the panel up", [](World& w) { return pressable(w, kPanel.brake); }, 2.0)});
}

void waitForBoarding(Moves& m) {
    m.add({until(
        "boarding done, the panel up",
        [](World& w) { return showing(w, kHud) && pressable(w, kPanel.brake); }, 40.0)});
}

void completes(Moves& m, double within = 8.0) {
    m.add({until(
        "completion panel", [](World& w) { return showing(w, kComplete); }, within)});
}

struct CareerLevel {
    int coins;  // the balance after it, from an empty purse
    std::function<void(Moves&)> play;
    std::vector<std::string> expectedErrors = {};
};

// Each level as a player plays it, reacting to what the screen shows: the
// notices and lamps of the signals, the platform coming up, the walking goals.
const std::map<int, CareerLevel>& careerLevels() {
    static const std::map<int, CareerLevel> levels = {
        {1,
         {500,
          [](Moves& m) {
              readInstructions(m);
              waitForBoarding(m);
              m.driveOff();
              m.stopOnGreenMarker(kMarkerGreen, 60.f);
          }}},
        {2,
         {600,
          [](Moves& m) {
              readInstructions(m);
              skipBoarding(m);
              m.driveOff();
              m.obeySignal("/SampleScene/UI/Overlay/LineBusy",
                           "/SampleScene/Levels/Level2/Signal/Green", 45.0);
              m.stopAtPlatform(592.f, 40.f);
          }}},
        {4,
         {1100,
          [](Moves& m) {
              readInstructions(m);
              skipBoarding(m);
              m.press("left at the points", "/SampleScene/UI/HUD/JunctionButtons/LeftButton",
                      kLeftControl);
              m.driveOff();
              completes(m, 70.0);  // through the finish barrier at speed
          }}},
        {7,
         {900,
          [](Moves& m) {
              readInstructions(m);
              // The driver fetches the ticket and walks back to the cab while they board.
              m.walk(
                  "/SampleScene/Levels/Level7/Walk/WalkPad/Forward", "back in the cab",
                  [](World& w) { return !showing(w, "/SampleScene/Levels/Level7/Walk"); }, 30.0);
              waitForBoarding(m);
              m.driveOff();
              m.stopOnGreenMarker(kMarkerGreen, 60.f);
          }}},
        {9,
         {1000,
          [](Moves& m) {
              readInstructions(m);
              skipBoarding(m);
              m.driveOff();
              // Past the camera hint: through the orbit, cab and chase views.
              m.add({until(
                  "camera hint armed", [](World& w) { return w.prefs().getInt("Tut3") == 1; },
                  15.0)});
              for (int i = 0; i < 3; ++i) m.press("camera", kCamera, kCameraControl);
              m.obeySignal("/SampleScene/UI/Overlay/RedNotice",
                           "/SampleScene/UI/Overlay/GreenNotice", 30.0);
              m.stopAtPlatform(552.f, 40.f);
          }}},
        {11,
         {1200,
          [](Moves& m) {
              readInstructions(m);
              skipBoarding(m);
              m.press("right at the points", "/SampleScene/UI/HUD/JunctionButtons/RightButton",
                      kRightControl);
              m.driveOff();
              m.stopAtPlatform(521.f, 60.f);
          }}},
        {13,
         {1500,
          [](Moves& m) {
              readInstructions(m);
              skipBoarding(m);
              m.driveOff();
              m.obeySignal("/SampleScene/UI/Overlay/LineBusy",
                           "/SampleScene/Levels/Level13/Signal/Green", 40.0);
              m.stopAtPlatform(458.f, 40.f);
              m.press("get out", "/SampleScene/UI/HUD/GetOut", {}, 3.0);
              m.walk(
                  "/SampleScene/Levels/Level13/Exit/WalkPad/Forward", "completion panel",
                  [](World& w) { return showing(w, kComplete); }, 15.0);
          },
          // The bridge signal announces itself on the error log by design.
          {"PullSignal Script"}}},
    };
    return levels;
}

std::vector<int> levelNumbers() {
    std::vector<int> out;
    for (const auto& [n, level] : careerLevels()) out.push_back(n);
    return out;
}

// A level from its start to the completion panel, with the level's coins
// added and the next level opened.
void playLevel(PlayFixture& f, const PlayRow& row, const Hands& h) {
    auto it = careerLevels().find(row.level);
    if (it == careerLevels().end())
        throw std::runtime_error("no passenger level " + std::to_string(row.level));
    const CareerLevel& level = it->second;
    World& w = f.start(row.scene, row.level);
    w.prefs().setInt("Unlocklevels",
                     row.level);  // as the menu leaves it when the level is the newest open
    Moves m{h, kPanel, {}};
    level.play(m);
    completes(m);
    f.play(std::move(m.steps), level.expectedErrors);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(showing(w, kComplete));
    EXPECT_FALSE(showing(w, "/SampleScene/UI/Overlay/Failed"));
    EXPECT_EQ(w.prefs().getInt("Cashscore"), level.coins);
    EXPECT_EQ(w.prefs().getInt("Unlocklevels"), row.level + 1);
    EXPECT_FALSE(need(w, kPanel.brake).getComponent<Button>()->held);
}

// Levels 1 and 7 teach the stop: each is played with every input method, braking
// when the marker turns green as a first-time player does.
[[maybe_unused]] const bool added = addMode("passenger", {levelNumbers(), playLevel});
[[maybe_unused]] const bool addedHands = addEveryHand("passenger", {1, 7});

}  // namespace
}  // namespace ih::desktop::test
