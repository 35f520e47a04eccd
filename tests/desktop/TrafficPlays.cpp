// The traffic manager's levels in the window: mode "traffic" of plays.txt.
// The player works each signal and junction when its trains call for it. The
// moments are the game's own clock since the scene loaded (it runs at twice
// the speed once the 2x button is on, and stands while the tutorial waits),
// never the wall clock, so a busy machine plays the same level.

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "Play.h"
#include "engine/core/Prefs.h"

namespace ih::desktop::test {
namespace {

const char* const kControls = "/Thirdscene/UI/Controls/Level";
const char* const kComplete = "/Thirdscene/UI/Overlay/Complete";
const char* const kFastForward = "/Thirdscene/UI/HUD/FastForward";
const char* const kTutorial = "/Thirdscene/UI/Tutorial";
constexpr int kLevels = 14;

// The buttons' own keys and pad buttons: S1..S5 and J1..J5.
const Control kSignalControls[] = {{SDLK_1, SDL_CONTROLLER_BUTTON_DPAD_UP},
                                   {SDLK_2, SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
                                   {SDLK_3, SDL_CONTROLLER_BUTTON_DPAD_DOWN},
                                   {SDLK_4, SDL_CONTROLLER_BUTTON_DPAD_LEFT},
                                   {SDLK_5, SDL_CONTROLLER_BUTTON_LEFTSTICK}};
const Control kJunctionControls[] = {{SDLK_q, SDL_CONTROLLER_BUTTON_A},
                                     {SDLK_w, SDL_CONTROLLER_BUTTON_B},
                                     {SDLK_e, SDL_CONTROLLER_BUTTON_X},
                                     {SDLK_r, SDL_CONTROLLER_BUTTON_Y},
                                     {SDLK_t, SDL_CONTROLLER_BUTTON_RIGHTSTICK}};
const Control kFastForwardControl{SDLK_SPACE, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};

// The rows of each level, bottom to top: J a junction to send a fast train
// past a slow one, S a crossing whose signal holds the cross train (its row
// has a junction button too, J<n> counting every J and S row), L a lone
// arrival with nothing to do.
const char* const kRows[kLevels] = {"J",   "S",    "SL",   "SJ",   "SS",    "SJS",   "SSJ",
                                    "SSS", "SJSS", "SSJS", "SSSS", "SSJSS", "SSSJS", "SSSSS"};

// The trains of row r start coming this long after the scene loads; the rows
// follow each other closer in the later levels.
double rowStart(int level, int r) {
    const double gap = level < 7 ? 14.0 : level < 11 ? 11.0 : 9.0;
    return 5.0 + gap * r;
}

struct Press {
    double at;  // game seconds after the scene loaded
    std::string button;
    Control control;
    std::string lamp;  // the row's lamp the press lights (a signal's red, a junction's branch)
    bool lit;          // whether the lamp is on after it
};

// A careful player's presses: a crossing's signal red a second into its row
// (before the cross train reaches it at +6.0) and green at +9.0 (the fast
// train is over at +7.6); a junction at +7.5 (the slow train is clear at
// +5.75, the fast one comes at +9.4).
std::vector<Press> presses(int level) {
    std::vector<Press> out;
    int s = 0, j = 0;
    const std::string buttons = kControls + std::to_string(level) + "/Buttons/";
    const std::string zones = "/Thirdscene/Levels/Level" + std::to_string(level) + "/Zones/";
    for (int r = 0; kRows[level][r]; ++r) {
        const double start = rowStart(level, r);
        switch (kRows[level][r]) {
            case 'J':
                out.push_back({start + 7.5, buttons + "J" + std::to_string(j + 1),
                               kJunctionControls[j],
                               zones + "Junction" + std::to_string(r) + "/Branch", true});
                ++j;
                break;
            case 'S':
                for (double at : {1.0, 9.0})
                    out.push_back({start + at, buttons + "S" + std::to_string(s + 1),
                                   kSignalControls[s],
                                   zones + "Signal" + std::to_string(r) + "/Red", at < 5.0});
                ++s;
                ++j;  // a crossing's row has points of its own, left as they are
                break;
            default: break;
        }
    }
    std::sort(out.begin(), out.end(), [](const Press& a, const Press& b) { return a.at < b.at; });
    return out;
}

void playLevel(PlayFixture& f, const PlayRow& row, const Hands& h) {
    if (row.level < 0 || row.level >= kLevels)
        throw std::runtime_error("no traffic level " + std::to_string(row.level));
    const int level = row.level;
    World& w = f.start(row.scene, level);
    w.prefs().setInt("UnlockTrafficlevels", level);
    Moves m{h, {}, {}};
    const Hands* hands = &h;
    auto loaded = std::make_shared<double>(0.0);
    m.add({act("the scene's clock", [loaded](World& w) { *loaded = w.time().time; })});
    auto fastForward = [&m, hands] {
        m.add(
            {until(
                 "shown: 2x", [](World& w) { return pressable(w, kFastForward); }, 2.0),
             act("press 2x",
                 [hands](World& w) { hands->pressControl(w, kFastForward, kFastForwardControl); }),
             until(
                 "running at twice the speed", [](World& w) { return w.time().timeScale == 2.f; },
                 1.0)});
    };
    if (level == 0) {
        // The tutorial stops play as the fast train comes up to the junction
        // and goes on once J1 has set it.
        m.add({until(
            "the tutorial",
            [](World& w) { return showing(w, kTutorial) && w.time().timeScale == 0.f; }, 20.0)});
        m.press("J1", "/Thirdscene/UI/Controls/Level0/Buttons/J1", kJunctionControls[0], 1.0);
        m.add({until(
            "play goes on, the points set for the branch",
            [](World& w) {
                return w.time().timeScale == 1.f &&
                       showing(w, "/Thirdscene/Levels/Level0/Zones/Junction0/Branch");
            },
            1.0)});
        fastForward();
    } else {
        fastForward();
        for (const Press& p : presses(level)) {
            const double at = p.at;
            m.add({until(
                       "game time " + std::to_string(at),
                       [loaded, at](World& w) { return w.time().time - *loaded >= at; }, 40.0),
                   until(
                       "shown: " + p.button, [b = p.button](World& w) { return pressable(w, b); },
                       0.5),
                   act("press " + p.button,
                       [hands, p](World& w) { hands->pressControl(w, p.button, p.control); }),
                   until(
                       p.button + (p.lit ? " lights " : " puts out ") + p.lamp,
                       [p](World& w) { return showing(w, p.lamp) == p.lit; }, 0.5)});
        }
    }
    m.add({until(
        "completion panel", [](World& w) { return showing(w, kComplete); }, 40.0)});
    f.play(std::move(m.steps));
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_TRUE(showing(w, kComplete));
    EXPECT_FALSE(showing(w, "/Thirdscene/UI/Overlay/Failed"));
    EXPECT_EQ(w.prefs().getInt("Cashscore"), 500);
    EXPECT_EQ(w.prefs().getInt("UnlockTrafficlevels"), std::min(level + 1, kLevels - 1));
    EXPECT_EQ(w.prefs().getInt("currentlevel"), level);
}

std::vector<int> levelNumbers() {
    std::vector<int> out;
    for (int n = 0; n < kLevels; ++n) out.push_back(n);
    return out;
}

[[maybe_unused]] const bool added = addMode("traffic", {levelNumbers(), playLevel});

}  // namespace
}  // namespace ih::desktop::test
