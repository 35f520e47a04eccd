// The level flow every scene manager shares, on a probe manager with no mode
// of its own: the commands, the pause hold, the outcome decided once, coins and
// the rate prompt.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/services/BusyIndicator.h"
#include "engine/services/Device.h"
#include "engine/ui/Label.h"
#include "game/common/MenuStatics.h"
#include "game/common/SceneManager.h"
#include "game/common/StorePages.h"
#include "tests/support/TestWorld.h"

namespace game {
namespace {

/// A manager with the shared flow only. It counts what follows each outcome,
/// takes "Pausedcar"/"Resumecar" with a second panel as the cargo, station and
/// race scenes do, and resumes to `resumeScale`.
class FlowProbe : public SceneManager {
public:
    /// The rules the next probe is made with (components are made by the registry).
    inline static FlowRules nextRules;

    FlowProbe() : SceneManager(nextRules) {}

    ih::Ref<ih::SceneObject> pausedpanel;
    levelsData entry{"NextScene", 7, 0};
    bool careerNext = true;
    float resumeScale = 1.f;
    int completions = 0, failures = 0, afterFrames = 0;

    void levelcomplete() {
        if (settle(Outcome::Completed)) ++completions;
    }
    void levelfaileddelay() {
        if (settle(Outcome::Failed)) ++failures;
    }

    using SceneManager::addCoins;
    using SceneManager::applyMusicSetting;
    using SceneManager::countCompletion;
    using SceneManager::decide;
    using SceneManager::endLevel;
    using SceneManager::settle;

    static void reflect(ih::TypeBuilder<FlowProbe>& t) {
        reflectSceneManager(t);
        t.method("levelcomplete", &FlowProbe::levelcomplete);
        t.method("levelfaileddelay", &FlowProbe::levelfaileddelay);
    }

protected:
    bool modeCommand(const std::string& command) override {
        if (command == "Pausedcar") {
            pause(pausedpanel, {.banners = false, .counted = false});
            return true;
        }
        if (command == "Resumecar") {
            resume(pausedpanel, false);
            return true;
        }
        return false;
    }
    void resumeTime() override { setTimeScale(resumeScale); }
    void nextLevel() override {
        if (careerNext) nextCareerLevel(entry);
        else nextLevelIndex();
    }
    void afterFrame() override { ++afterFrames; }
};

class Flow : public ih::test::TestWorld {
protected:
    Flow() : TestWorld({.busy = true, .device = true}) {}
    void SetUp() override { make(FlowRules{}); }

    /// A new world holding one probe made with `rules`, in the scene "ThisScene"
    /// (build index 2 of the order Boot, MainMenu, ThisScene, NextScene).
    void make(FlowRules rules) {
        ih::Log::clear();
        ih::Registry::add<FlowProbe>("FlowProbe");
        fresh();
        world().scenes().setBuildOrder({"Boot", "MainMenu", "ThisScene", "NextScene"});
        for (const char* name : {"MainMenu", "ThisScene", "NextScene"})
            world().scenes().addBuilder(name, [name](ih::World& w) { w.createObject(name); });
        world().scenes().setCurrent("ThisScene");
        ih::AudioListener::setVolume(1.f);

        rules.sceneBuildIndex = 2;
        FlowProbe::nextRules = rules;
        auto& holder = world().createObject("Manager");
        holder.setActive(false);
        probe = &holder.addComponent<FlowProbe>();
        for (int i = 0; i < 4; ++i)
            probe->gameplaypanel.push_back(&panel("Panel" + std::to_string(i)));
        probe->rateuspanel = &panel("RatePrompt");
        probe->pausedpanel = &panel("CarPause");
        holder.setActive(true);
        world().frame(0.f);
        ih::Log::clear();
    }

    ih::SceneObject& panel(const std::string& name) {
        auto& o = world().createObject(name);
        o.setActive(false);
        return o;
    }
    void play(double seconds) {
        const double until = world().time().time + seconds;
        for (int i = 0; i < 1000 && world().time().time + 1e-6 < until; ++i) world().frame(0.1f);
    }
    /// Guarded ad calls made since the last look (no ad manager: each logs once).
    static int adCalls() {
        int n = 0;
        for (const ih::LogLine& line : ih::Log::take())
            n += line.text.find("Exception:") != std::string::npos;
        return n;
    }
    bool shown(int index) const { return probe->gameplaypanel[index]->activeSelf(); }
    float timeScale() const { return world().time().timeScale; }
    ih::Prefs& prefs() { return world().prefs(); }

    FlowProbe* probe = nullptr;
};

// --- [SECTION] commands ------------------------------------------------------------------

// Each row runs its commands from a fresh scene at time scale 1, then checks
// time, sound, panels, keys, ads and the scene asked for.
TEST_F(Flow, CommandsOfGameplayController) {
    struct Case {
        std::vector<std::string> commands;
        float scale, volume;
        bool paused;
        std::vector<int> panelsShown;  // of gameplaypanel
        bool carPanel;
        int pauses;  // "pausecounter"
        int isNext;  // -1: absent
        bool busySpinning;
        int ads;            // guarded ad calls of the last command
        const char* scene;  // after the frame
    };
    const Case cases[] = {
        {{"Paused"}, 0.f, 0.f, true, {2}, false, 1, -1, false, 2, "ThisScene"},
        {{"Paused", "Paused"}, 0.f, 0.f, true, {2}, false, 2, -1, false, 2, "ThisScene"},
        {{"Paused", "Resume"}, 1.f, 1.f, false, {}, false, 1, -1, false, 2, "ThisScene"},
        {{"Pausedcar"}, 0.f, 0.f, true, {}, true, 0, -1, false, 0, "ThisScene"},
        {{"Pausedcar", "Resumecar"}, 1.f, 1.f, false, {}, false, 0, -1, false, 0, "ThisScene"},
        {{"Paused", "Restart"}, 1.f, 1.f, false, {2, 3}, false, 1, -1, true, 2, "ThisScene"},
        {{"Paused", "Home"}, 1.f, 0.f, false, {2, 3}, false, 1, 0, true, 3, "MainMenu"},
        {{"Paused", "Next"}, 1.f, 0.f, false, {2, 3}, false, 1, 1, true, 3, "NextScene"},
        {{"paused"}, 1.f, 1.f, false, {}, false, 0, -1, false, 0, "ThisScene"},
        {{""}, 1.f, 1.f, false, {}, false, 0, -1, false, 0, "ThisScene"},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const std::string& s : c.commands) name += "[" + s + "]";
        SCOPED_TRACE(name);
        make(FlowRules{});
        for (const std::string& s : c.commands) {
            adCalls();
            probe->GameplayController(s);
        }
        EXPECT_EQ(adCalls(), c.ads);
        EXPECT_EQ(timeScale(), c.scale);
        EXPECT_EQ(ih::AudioListener::volume(), c.volume);
        EXPECT_EQ(probe->paused(), c.paused);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(shown(i), std::count(c.panelsShown.begin(), c.panelsShown.end(), i) == 1)
                << "panel " << i;
        EXPECT_EQ(probe->pausedpanel->activeSelf(), c.carPanel);
        EXPECT_EQ(prefs().getInt("pausecounter"), c.pauses);
        EXPECT_EQ(prefs().hasKey("IsNext") ? prefs().getInt("IsNext") : -1, c.isNext);
        EXPECT_EQ(busy->spinning(), c.busySpinning);
        world().frame(1.f / 60);
        EXPECT_EQ(world().scenes().current(), c.scene);
    }
}

TEST_F(Flow, CareerNextHandsTheLevelOnAndIndexNextCountsUp) {
    MenuStatics::Levelnumberspass = 3;
    probe->GameplayController("Next");
    EXPECT_EQ(MenuStatics::Levelnumberspass, 7);
    world().frame(1.f / 60);
    EXPECT_EQ(world().scenes().current(), "NextScene");

    make(FlowRules{});
    probe->careerNext = false;
    prefs().setInt("currentlevel", 4);
    ih::AudioListener::setVolume(0.f);  // the completion panel silenced the scene
    probe->GameplayController("Next");
    EXPECT_EQ(prefs().getInt("currentlevel"), 5);
    EXPECT_EQ(ih::AudioListener::volume(), 1.f);
    EXPECT_TRUE(shown(3));
    EXPECT_FALSE(busy->spinning());
    EXPECT_FALSE(prefs().hasKey("IsNext"));
    const ih::Ref<FlowProbe> before = probe;
    world().frame(1.f / 60);
    EXPECT_EQ(world().scenes().current(), "ThisScene");  // this scene again, at its index
    EXPECT_FALSE(before) << "the scene was loaded again";
}

TEST_F(Flow, RatePromptAnswersCloseItAndOnlyRateusOpensTheStorePage) {
    for (const char* answer : {"Laternow", "Rateus"}) {
        SCOPED_TRACE(answer);
        probe->rateuspanel->setActive(true);
        probe->GameplayController(answer);
        EXPECT_FALSE(probe->rateuspanel->activeSelf());
    }
    EXPECT_EQ(prefs().getInt("oncetimeshow"), 1);
    EXPECT_EQ(device->urlsOpened(), 1);
    EXPECT_EQ(device->lastUrl(), store::kGamePage);
}

// --- [SECTION] time while paused ---------------------------------------------------------

TEST_F(Flow, AnOpenPausePanelHoldsTimeAtZeroAfterEveryFrame) {
    for (const char* pauseCommand : {"Paused", "Pausedcar"}) {
        SCOPED_TRACE(pauseCommand);
        make(FlowRules{});
        probe->GameplayController(pauseCommand);
        const int before = probe->afterFrames;
        world().time().timeScale = 2.f;  // anything else restarting time
        world().frame(1.f / 60);
        EXPECT_EQ(timeScale(), 0.f);
        EXPECT_EQ(probe->afterFrames, before + 1);  // the mode's own after-frame work still runs
        probe->GameplayController(std::string(pauseCommand) == "Paused" ? "Resume" : "Resumecar");
        world().time().timeScale = 2.f;
        world().frame(1.f / 60);
        EXPECT_EQ(timeScale(), 2.f);
    }
}

TEST_F(Flow, ResumeReturnsToTheModesScale) {
    probe->resumeScale = 2.f;
    probe->GameplayController("Paused");
    probe->GameplayController("Resume");
    EXPECT_EQ(timeScale(), 2.f);
}

TEST_F(Flow, ApplicationPauseAndReturn) {
    struct Case {
        bool pausePanel, goingAway;
        float scale;
    };
    for (Case c : {Case{false, true, 0.f}, Case{false, false, 1.f}, Case{true, true, 0.f},
                   Case{true, false, 0.f}}) {
        SCOPED_TRACE(testing::Message() << "panel " << c.pausePanel << " away " << c.goingAway);
        make(FlowRules{});
        probe->resumeScale = 2.f;  // fast-forward is not what the return restores
        if (c.pausePanel) probe->GameplayController("Paused");
        world().time().timeScale = 2.f;
        world().applicationPause(c.goingAway);
        EXPECT_EQ(timeScale(), c.scale);
    }
}

// --- [SECTION] the outcome ---------------------------------------------------------------

// Both orders, and a repeat of each: the first report wins, its delayed call
// comes after the mode's delay, and what follows runs once.
TEST_F(Flow, TheFirstEndReportDecidesAndWhatFollowsRunsOnce) {
    struct Case {
        const char* name;
        std::vector<Outcome> reports;
        Outcome decided;
        int completions, failures;
    };
    const Case cases[] = {
        {"completed, then failed", {Outcome::Completed, Outcome::Failed}, Outcome::Completed, 1, 0},
        {"failed, then completed", {Outcome::Failed, Outcome::Completed}, Outcome::Failed, 0, 1},
        {"completed twice", {Outcome::Completed, Outcome::Completed}, Outcome::Completed, 1, 0},
        {"failed twice", {Outcome::Failed, Outcome::Failed}, Outcome::Failed, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowRules rules;
        rules.completionDelay = 1.f;
        rules.failureDelay = 2.5f;
        make(rules);
        EXPECT_EQ(probe->outcome(), Outcome::Open);
        std::vector<bool> decided;
        decided.push_back(probe->endLevel(c.reports[0]));
        play(0.3);
        decided.push_back(probe->endLevel(c.reports[1]));
        EXPECT_EQ(decided, (std::vector<bool>{true, false}));
        EXPECT_EQ(probe->outcome(), c.decided);
        // Nothing before the mode's delay, counted from the first report.
        const float delay = c.decided == Outcome::Completed ? 1.f : 2.5f;
        play(delay - 0.45);
        EXPECT_EQ(probe->completions + probe->failures, 0);
        play(5.0);
        EXPECT_EQ(probe->completions, c.completions);
        EXPECT_EQ(probe->failures, c.failures);
        // A direct call afterwards (a button, the console) changes nothing.
        probe->levelcomplete();
        probe->levelfaileddelay();
        EXPECT_EQ(probe->completions, c.completions);
        EXPECT_EQ(probe->failures, c.failures);
    }
}

// settle() alone: what follows an outcome on an open level decides it.
TEST_F(Flow, SettleDecidesAnOpenLevelAndRefusesTheOtherOutcome) {
    struct Case {
        Outcome before;  // decided first, or Open
        Outcome settled;
        bool runs;
    };
    const Case cases[] = {
        {Outcome::Open, Outcome::Completed, true},
        {Outcome::Open, Outcome::Failed, true},
        {Outcome::Completed, Outcome::Completed, true},
        {Outcome::Completed, Outcome::Failed, false},
        {Outcome::Failed, Outcome::Failed, true},
        {Outcome::Failed, Outcome::Completed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.before) << " then " << int(c.settled));
        make(FlowRules{});
        if (c.before != Outcome::Open) probe->decide(c.before);
        EXPECT_EQ(probe->settle(c.settled), c.runs);
        EXPECT_FALSE(probe->settle(c.settled)) << "a second time";
        EXPECT_EQ(probe->outcome(), c.before == Outcome::Open ? c.settled : c.before);
    }
    EXPECT_FALSE(probe->decide(Outcome::Open));
}

// --- [SECTION] completion steps ----------------------------------------------------------

// A level started directly, not through the menu, draws at the stored quality;
// with none stored the device keeps its own.
TEST_F(Flow, TheStoredQualityReachesTheDeviceAtTheStart) {
    for (const int stored : {-1, 0, 5}) {
        SCOPED_TRACE(stored);
        make(FlowRules{});
        device->setQualityLevel(3);
        if (stored >= 0) prefs().setInt("QualitySetting", stored);
        world().createObject("Level").addComponent<FlowProbe>();
        world().frame(0.f);
        EXPECT_EQ(device->qualityLevel(), stored >= 0 ? stored : 3);
    }
}

TEST_F(Flow, CoinsAreReadAddedWrittenAndShown) {
    auto& label = world().createObject("Balance").addComponent<ih::Label>();
    struct Case {
        int before, amount, after;
        bool withLabel;
    };
    for (Case c : {Case{-1, 100, 100, true}, Case{250, 500, 750, true}, Case{750, -700, 50, true},
                   Case{40, 600, 640, false}}) {
        SCOPED_TRACE(testing::Message() << c.before << " + " << c.amount);
        if (c.before >= 0) prefs().setInt("Cashscore", c.before);
        label.setText("old");
        EXPECT_EQ(probe->addCoins(c.amount, c.withLabel ? &label : nullptr), c.after);
        EXPECT_EQ(prefs().getInt("Cashscore"), c.after);
        EXPECT_EQ(label.text, c.withLabel ? std::to_string(c.after) : "old");
    }
}

// The four modes' rules: two count completions over all modes, two look at
// the level index.
TEST_F(Flow, RatePromptFollowsTheModesRule) {
    using Counting = progress::RatePromptRule::Counting;
    struct Case {
        const char* mode;
        progress::RatePromptRule rule;
        std::vector<int> promptedAt;  // completion count or level index, 0..21
    };
    const Case cases[] = {
        {"passenger", {Counting::Completions, {2, 6, 9, 12, 15}}, {2, 6, 9, 12, 15}},
        {"cargo", {Counting::Completions, {2, 6, 9, 12, 15, 18, 20}}, {2, 6, 9, 12, 15, 18, 20}},
        {"station", {Counting::LevelIndex, {4, 9, 11}}, {4, 9, 11}},
        {"race", {Counting::LevelIndex, {2, 6, 9}}, {2, 6, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        FlowRules rules;
        rules.ratePrompt = c.rule;
        make(rules);
        const bool byCount = c.rule.counting == Counting::Completions;
        for (int v = 0; v <= 21; ++v) {
            // A count is "Rateus" after this completion; an index comes with a
            // count that is never in the list, and the reverse.
            prefs().setInt("Rateus", byCount ? v - 1 : 100);
            probe->rateuspanel->setActive(false);
            const bool expected = std::count(c.promptedAt.begin(), c.promptedAt.end(), v) == 1;
            EXPECT_EQ(probe->countCompletion(byCount ? 100 : v), expected) << v;
            EXPECT_EQ(probe->rateuspanel->activeSelf(), expected) << v;
            EXPECT_EQ(prefs().getInt("Rateus"), byCount ? v : 101);
        }
    }
}

TEST_F(Flow, MusicSettingMutesUnmutesOrLeavesAlone) {
    ih::Ref<ih::AudioSource> a, b;
    struct Case {
        int value;  // -1: absent
        bool preset, expected;
    };
    for (Case c : {Case{0, true, false}, Case{1, false, true}, Case{-1, true, false},
                   Case{7, true, true}, Case{7, false, false}}) {
        SCOPED_TRACE(c.value);
        make(FlowRules{});
        a = &world().createObject("Audio").addComponent<ih::AudioSource>();
        b = &world().createObject("Audio2").addComponent<ih::AudioSource>();
        if (c.value >= 0) prefs().setInt("Musiconoff", c.value);
        a->mute = b->mute = c.preset;
        probe->applyMusicSetting({&a, &b});
        EXPECT_EQ(a->mute, c.expected);
        EXPECT_EQ(b->mute, c.expected);
    }
}

}  // namespace
}  // namespace game
