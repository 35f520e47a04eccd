// The menus in the window, from the program's first scene on a fresh store:
// mode "front" of plays.txt.

#include <stdexcept>

#include "Play.h"
#include "engine/core/Prefs.h"
#include "engine/services/ads/ConsentService.h"

namespace ih::desktop::test {
namespace {

SimulatedConsentService& form(World& w) {
    auto* c = w.findService<SimulatedConsentService>();
    if (!c) throw std::runtime_error("no consent service");
    return *c;
}

// Through the consent form, Play, Career, the garage's Use and the level grid
// to the career level of the row.
void walkToLevel(PlayFixture& f, const PlayRow& row, const Hands& h) {
    World& w = f.start(row.scene);
    const std::string level = std::to_string(row.level);
    std::vector<Step> steps{until(
        "the menu", [](World& w) { return w.scenes().current() == "MainMenu"; }, 15.0)};
    // A fresh store asks for consent first; the form takes every pointer and key
    // until answered.
    steps.push_back(until(
        "the consent form", [](World& w) { return form(w).formView().visible; }, 5.0));
    steps.push_back(act("decline personalised ads", [&h](World& w) { h.declineConsent(w); }));
    steps.push_back(until(
        "the form answered", [](World& w) { return !form(w).formView().visible; }, 1.0));
    const std::vector<std::string> path{"/Canvas/Title/Play", "/Canvas/ModeSelection/Career",
                                        "/Canvas/Garage/Owned/Use",
                                        "/Canvas/CareerLevels/Grid/Level" + level};
    for (const std::string& button : path) {
        steps.push_back(until(
            "shown: " + button, [button](World& w) { return pressable(w, button); }, 5.0));
        steps.push_back(act("press " + button, [button, &h](World& w) { h.press(w, button); }));
        steps.push_back(waitSeconds(0.1));
    }
    steps.push_back(until(
        "SampleScene with level " + level,
        [level](World& w) {
            return w.scenes().current() == "SampleScene" &&
                   showing(w, "/SampleScene/Levels/Level" + level);
        },
        10.0));
    f.play(std::move(steps));
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(w.scenes().current(), "SampleScene");
    EXPECT_EQ(w.prefs().getInt(SimulatedConsentService::kAnswerKey), 2);
    EXPECT_FALSE(showing(w, "/SampleScene/Levels/Level" + std::to_string(row.level + 1)));
}

// A fresh store has only the first career level open.
[[maybe_unused]] const bool added = addMode("front", {{1}, walkToLevel});

}  // namespace
}  // namespace ih::desktop::test
