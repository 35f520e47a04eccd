/*
 * Plays levels of the passenger scene through its manager and checks the panels shown, the stored
 * progress, the time scale and the sound. A test seeds the preferences, calls start to run the
 * set-up for a level, then reports a finish, a crash or a button command and lets frames or play
 * time pass until the delayed panels are due. Preferences must be set before start, which reads
 * them. Tests that play more than one level call fresh before each further start, which brings a
 * new scene with empty preferences. A completion or failure freezes time, so tests that wait
 * beyond one set the scale back to 1.
 */
#include <algorithm>

#include "tests/game/passenger/PassengerFixture.h"

namespace passenger_test {
namespace {

TEST_F(PassengerScene, SetUpShowsTheLevelPlacesAndPaintsTheTrain) {
    prefs().setInt("Cashscore", 250);
    prefs().setInt("train0texture", 2);
    // The spinner is running before the set-up, so finding it stopped shows that the set-up
    // stopped it.
    busy->start();
    start(2);
    EXPECT_EQ(GameManager::instance.get(), gm);
    EXPECT_FALSE(busy->spinning());
    EXPECT_TRUE(train->activeSelf());
    EXPECT_TRUE(gm->levels->child(1).activeSelf());
    EXPECT_FALSE(gm->levels->child(0).activeSelf());
    // Level 2 has its own starting place, and the train must have been moved there.
    EXPECT_FLOAT_EQ(train->position().z, 200.f);
    // The counter was absent, and the set-up writes 1 so that the first level is open.
    EXPECT_EQ(prefs().getInt("Unlocklevels"), 1);
    EXPECT_EQ(gm->scoretext->text, "250");
    EXPECT_EQ(MenuStatics::Levelnumbersunlock, 2);
    EXPECT_EQ(gm->leveltext->text, "2");
    // The stored texture number 2 picks "livery2", and the engine and both kinds of buggy must
    // carry it.
    for (auto* parts : {&gm->EngineMat, &gm->BuggieMat1, &gm->BuggieMat4})
        EXPECT_EQ((*parts)[0]->Mesh->sharedMaterial->name, "livery2");
}

TEST_F(PassengerScene, MusicKeyMutesUnmutesOrLeavesAlone) {
    struct Case {
        int value;
        bool presetMute, expectMute;
    };
    // 0 unmutes and 1 mutes, each starting from the opposite state. 7 is neither, so it is tried
    // with both presets and must keep each of them.
    for (Case c :
         {Case{0, true, false}, Case{1, false, true}, Case{7, true, true}, Case{7, false, false}}) {
        SCOPED_TRACE(c.value);
        fresh();
        prefs().setInt("Musiconoff", c.value);
        // Set before start, because it is the set-up that reads the key and may override these
        // flags.
        gm->Musicaudio->mute = c.presetMute;
        gm->Trainannouncementaudio->mute = c.presetMute;
        start();
        EXPECT_EQ(gm->Musicaudio->mute, c.expectMute);
        EXPECT_EQ(gm->Trainannouncementaudio->mute, c.expectMute);
    }
}

// Completing a level: the unlock rule compares the shown level number with the
// counter, and the passenger scene stops at entries - 1 (here 3).
TEST_F(PassengerScene, UnlockOnlyForTheHighestOpenLevelAndBelowTheCap) {
    struct Case {
        int level, counterBefore, counterAfter;
    };
    // The counter rises only when the level equals it and it is below 3. Level 1 at counter 1
    // gives 2; level 1 at 2 is a replay and changes nothing; level 3 at 3 matches but is at the
    // cap; level 2 at 3 is again a replay.
    for (Case c : {Case{1, 1, 2}, Case{1, 2, 2}, Case{2, 2, 3}, Case{3, 3, 3}, Case{2, 3, 3}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " counter " << c.counterBefore);
        fresh();
        prefs().setInt("Unlocklevels", c.counterBefore);
        start(c.level);
        gm->levelcomplete();
        EXPECT_EQ(prefs().getInt("Unlocklevels"), c.counterAfter);
        // The tick is stored under the level's own number, and is set for replays too.
        EXPECT_EQ(prefs().getInt("Tick" + std::to_string(c.level)), 1);
        EXPECT_TRUE(shown(gm->gameplaypanel[0]));
        EXPECT_EQ(timeScale(), 0.f);
        EXPECT_EQ(ih::AudioListener::volume(), 0.f);
    }
}

// The count is over all modes: each row is one completion after n - 1 others.
TEST_F(PassengerScene, RatePromptOnTheSecondSixthNinthTwelfthAndFifteenth) {
    // Runs to 16, one past the last prompt, to show that the prompts end there while the count
    // goes on.
    for (int n = 1; n <= 16; ++n) {
        SCOPED_TRACE(testing::Message() << "completion " << n);
        fresh();
        prefs().setInt("Rateus", n - 1);
        start();
        gm->levelcomplete();
        const bool expected = n == 2 || n == 6 || n == 9 || n == 12 || n == 15;
        // The prompt waits its turn behind the completion panel.
        EXPECT_FALSE(shown(gm->rateuspanel));
        // The prompt is already queued at the moment of completion, though it is not yet visible.
        EXPECT_EQ(gm->inTurn(gm->rateuspanel), expected);
        // Twenty frames of 0.1 s make the 2 s after which the prompt appears. The completion has
        // set the time scale to 0, so this wait must not depend on scaled time.
        frames(20, 0.1f);
        EXPECT_EQ(shown(gm->rateuspanel), expected);
        EXPECT_EQ(prefs().getInt("Rateus"), n);
    }
}

// After a completion the player sees one panel at a time: the completion
// panel, then the rate prompt over it, then the traffic manager's notice; a
// prompt stays until it is answered, and the next one comes only then.
TEST_F(PassengerScene, CompletionPanelsComeOneAtATimeInOrder) {
    prefs().setInt("Rateus", 1);        // this completion is the second: the prompt is due
    prefs().setInt("Unlocklevels", 2);  // the traffic notice is due
    start(2);
    gm->levelcomplete();
    // The front-most panel shown: the prompts lie over the completion panel.
    auto front = [&]() -> std::string {
        // Several panels can be active at once, so they are tested from the top down and the first
        // hit is the one the player sees.
        if (shown(gm->TrafficManagerPlayNotification)) return "TrafficNotice";
        if (shown(gm->rateuspanel)) return "RateUs";
        if (shown(gm->gameplaypanel[0])) return "Complete";
        return "none";
    };
    EXPECT_EQ(front(), "Complete");
    // One second in, half the wait, nothing may cover the completion panel yet.
    frames(10, 0.1f);
    EXPECT_EQ(front(), "Complete");
    frames(10, 0.1f);
    EXPECT_EQ(front(), "RateUs");
    // Five more seconds without an answer: the passing of time alone must not bring the next
    // panel.
    frames(50, 0.1f);
    EXPECT_EQ(front(), "RateUs");  // the notice waits for the answer
    gm->GameplayController("Laternow");
    // Once the prompt is answered, a single frame is enough for the notice to take its turn.
    frames(1, 0.1f);
    EXPECT_EQ(front(), "TrafficNotice");
    EXPECT_FALSE(shown(gm->rateuspanel));
    gm->TMplaybackbtn();
    frames(50, 0.1f);
    // The completion panel was never closed, so it is in front again when the prompts are gone.
    EXPECT_EQ(front(), "Complete");
}

// A replay of the highest open level in a new scene opens nothing more.
TEST_F(PassengerScene, CompletingTheSameLevelTwiceUnlocksOnce) {
    start(1);
    gm->levelcomplete();
    const int open = prefs().getInt("Unlocklevels");
    EXPECT_EQ(open, 2);
    fresh();
    // The new scene starts with empty preferences, so the counter is carried over by hand. Level 1
    // no longer equals the counter 2, and the second completion leaves it there.
    prefs().setInt("Unlocklevels", open);
    start(1);
    gm->levelcomplete();
    EXPECT_EQ(prefs().getInt("Unlocklevels"), 2);
}

TEST_F(PassengerScene, RatePromptClosesWithEitherAnswer) {
    start();
    for (const char* answer : {"Rateus", "Laternow"}) {
        // Opened directly, without a completion, since just the closing is tested here.
        gm->rateuspanel->setActive(true);
        gm->GameplayController(answer);
        EXPECT_FALSE(shown(gm->rateuspanel)) << answer;
    }
    EXPECT_EQ(prefs().getInt("oncetimeshow"), 1);
}

TEST_F(PassengerScene, CompletionPaysTheLevelsRewardAndShowsTrafficNoticeAtTwo) {
    prefs().setInt("Cashscore", 40);
    prefs().setInt("Unlocklevels", 2);
    start(2);
    // Reports the finish as a finish zone does: the effect shows at once, and the completion
    // itself follows about 2 s later.
    gm->lvlcomp();
    EXPECT_TRUE(shown(gm->lvlcmpEffect1));
    EXPECT_FALSE(shown(gm->gameplaypanel[0]));
    // Just past the 2 s delay.
    play(2.05);
    EXPECT_TRUE(shown(gm->gameplaypanel[0]));
    EXPECT_TRUE(gm->inTurn(gm->TrafficManagerPlayNotification));
    // Level 2 pays 600, added to the 40 already there; level 1 pays 500 in the tests further down.
    EXPECT_EQ(prefs().getInt("Cashscore"), 40 + 600);
    EXPECT_EQ(gm->totalscore->text, "640");
}

TEST_F(PassengerScene, CoinPickupAddsAHundredAndRefreshesTheHud) {
    start();
    gm->scorecollect();
    gm->scorecollect();
    // Two pickups of 100 each, written to the store and to the label alike.
    EXPECT_EQ(prefs().getInt("Cashscore"), 200);
    EXPECT_EQ(gm->scoretext->text, "200");
}

// Pause, resume and the speed buttons, from a given slider value.
TEST_F(PassengerScene, TimeScalesOfPauseResumeAndFastForward) {
    // A slider value, the steps taken from normal speed, and the time scale and speed buttons
    // expected at the end.
    struct Case {
        const char* name;
        float slider;
        std::vector<std::string>
            steps;  // "+" increase, "-" decrease, "s" slider notice, else a command
        float scale;
        bool speed1x, speed2x;
    };
    // The slider decides between the speeds: above 0 the game may run at 2, and at 0 it stays at
    // 1, both for the fast button and for resuming. The slider notice returns to 1 at value 0;
    // otherwise it keeps the scale and shows the second button beside the first. Command names
    // match exactly, so "paused" and an empty one change nothing.
    const Case cases[] = {
        {"pause", 0.5f, {"Paused"}, 0.f, false, true},
        {"resume with the slider up", 0.5f, {"Paused", "Resume"}, 2.f, true, false},
        {"resume with the slider at 0", 0.f, {"Paused", "Resume"}, 1.f, false, true},
        {"fast-forward", 0.5f, {"+"}, 2.f, true, false},
        {"fast-forward refused at 0", 0.f, {"+"}, 1.f, false, true},
        {"back to normal", 0.5f, {"+", "-"}, 1.f, false, true},
        {"slider back to 0", 0.5f, {"+", "0", "s"}, 1.f, false, true},
        {"slider moved, not 0", 0.5f, {"+", "s"}, 2.f, true, true},
        {"unknown command", 0.5f, {"+", "paused", ""}, 2.f, true, false},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All rows share one scene, so each begins by undoing the last. Resuming may leave the
        // scale at 2 when the slider is up, so the decrease has to come second to end at 1. The
        // row's own slider value is set after that.
        gm->GameplayController("Resume");
        gm->decreaseSpeedfunc();
        slider->value = c.slider;
        for (const std::string& s : c.steps) {
            if (s == "+") gm->increaseSpeedfunc();
            else if (s == "-") gm->decreaseSpeedfunc();
            else if (s == "s") gm->SliderSpeedbtnfunc();
            else if (s == "0") slider->value = 0.f;
            else gm->GameplayController(s);
        }
        EXPECT_EQ(timeScale(), c.scale);
        EXPECT_EQ(shown(gm->speed1xbtn), c.speed1x);
        EXPECT_EQ(shown(gm->speed2xbtn), c.speed2x);
    }
}

TEST_F(PassengerScene, PauseHoldsTimeAtZeroAfterEveryFrameAndCountsPauses) {
    start();
    gm->GameplayController("Paused");
    EXPECT_TRUE(shown(gm->gameplaypanel[2]));
    EXPECT_EQ(ih::AudioListener::volume(), 0.f);
    world().time().timeScale = 1.f;  // someone else restarts time
    // One frame is enough for the manager to bring the scale back to 0 while the pause lasts.
    frames(1);
    EXPECT_EQ(timeScale(), 0.f);
    // Pausing while already paused still counts, hence 2 below, yet a single resume ends it.
    gm->GameplayController("Paused");
    EXPECT_EQ(prefs().getInt("pausecounter"), 2);
    gm->GameplayController("Resume");
    EXPECT_FALSE(shown(gm->gameplaypanel[2]));
    EXPECT_EQ(ih::AudioListener::volume(), 1.f);
}

TEST_F(PassengerScene, ApplicationPauseAndResume) {
    start();
    struct Case {
        bool pausePanel, paused;
        float scale;
    };
    // The rows run in one scene and in this order, because the last one opens the pause panel and
    // leaves it open. With that panel up, returning to the application must keep time at 0 and not
    // restart the game behind it.
    for (Case c : {Case{false, true, 0.f}, Case{false, false, 1.f}, Case{true, false, 0.f}}) {
        if (c.pausePanel) gm->GameplayController("Paused");
        // 2 is none of the expected results, so each row shows that the call itself set the scale.
        world().time().timeScale = 2.f;
        world().applicationPause(c.paused);
        EXPECT_EQ(timeScale(), c.scale) << c.pausePanel << c.paused;
    }
}

TEST_F(PassengerScene, CameraCycleOfThreeStepsEndsInTheChaseView) {
    start();
    // A distance of its own, so the first step can show that switching to the orbit camera leaves
    // the follow camera's settings alone.
    follow->distance = 9.f;
    struct Step {
        bool followOn, orbitOn, touch;
        float distance, height;
    };
    // The first press goes to the orbit camera with the touch panel. The second returns to the
    // follow camera at distance 0.1 and height 0, the third sets 15 and 5, and the fourth is the
    // orbit camera again, now with 15 kept from the step before.
    const Step steps[] = {{false, true, true, 9.f, 5.f},
                          {true, false, false, 0.1f, 0.f},
                          {true, false, false, 15.f, 5.f},
                          {false, true, true, 15.f, 5.f}};
    int n = 0;
    for (const Step& s : steps) {
        gm->cameraswitchnew();
        SCOPED_TRACE(++n);
        EXPECT_EQ(follow->enabled(), s.followOn);
        EXPECT_EQ(orbit->enabled(), s.orbitOn);
        EXPECT_EQ(shown(gm->inputtouchcampanel), s.touch);
        EXPECT_FLOAT_EQ(follow->distance, s.distance);
        EXPECT_FLOAT_EQ(follow->height, s.height);
    }
    EXPECT_TRUE(logHas("CAMERACHANGE"));
}

// "Tut3" absent, 1 and 0: the first-time hint and the orbit-switch hint.
TEST_F(PassengerScene, CameraHintFollowsTut3) {
    struct Case {
        const char* name;
        int tut3;  // -1: absent
        bool hintByIndicator, hintBySwitch;
        int afterIndicator, afterSwitch;
    };
    // With the key absent, the indicator shows the hint and stores 1, then the camera switch shows
    // it again and stores 0. With 1 stored, only the switch shows it. With 0 stored, neither does,
    // so the hint is over for good.
    for (Case c : {Case{"absent", -1, true, true, 1, 0}, Case{"armed", 1, false, true, 1, 0},
                   Case{"spent", 0, false, false, 0, 0}}) {
        SCOPED_TRACE(c.name);
        fresh();
        // The absent case must leave the key unwritten, since a missing key and a stored 0 behave
        // differently.
        if (c.tut3 >= 0) prefs().setInt("Tut3", c.tut3);
        start();
        gm->indictorcamera();
        EXPECT_EQ(shown(gm->Tutpanel4), c.hintByIndicator);
        EXPECT_EQ(prefs().getInt("Tut3"), c.afterIndicator);
        // Lets the first hint time out, so that a hint seen after the switch is a new one.
        play(2.05);
        EXPECT_FALSE(shown(gm->Tutpanel4));
        gm->cameraswitchnew();
        EXPECT_EQ(shown(gm->Tutpanel4), c.hintBySwitch);
        EXPECT_EQ(prefs().getInt("Tut3"), c.afterSwitch);
        play(2.05);
        EXPECT_FALSE(shown(gm->Tutpanel4));
    }
}

TEST_F(PassengerScene, FailureShowsItsPanelTwoAndAHalfSecondsLater) {
    start();
    gm->levelFailed();
    EXPECT_EQ(ih::AudioListener::volume(), 0.f);
    // 2.4 s is still short of the 2.5 s delay, and the further 0.15 s makes 2.55 s, just past it.
    // The sound is cut at once, without waiting for the panel.
    play(2.4);
    EXPECT_FALSE(shown(gm->gameplaypanel[1]));
    play(0.15);
    EXPECT_TRUE(shown(gm->gameplaypanel[1]));
    EXPECT_EQ(timeScale(), 0.f);
}

// The walking driver's finish against a crash: whichever reaches the manager
// first decides.
TEST_F(PassengerScene, FinishAndCrashRace) {
    struct Case {
        const char* name;
        bool crashFirst;
        bool completion, failure;
    };
    for (Case c :
         {Case{"finish first", false, true, false}, Case{"crash first", true, false, true}}) {
        SCOPED_TRACE(c.name);
        fresh();
        start();
        if (c.crashFirst) gm->levelFailed();
        // The fade is shown in both orders, even after a crash; what differs is whether a
        // completion follows it.
        gm->fadeinnfadeininn(nullptr);
        EXPECT_TRUE(shown(gm->fadeinfadeout));
        play(2.05);
        EXPECT_FALSE(shown(gm->fadeinfadeout));
        if (!c.crashFirst) gm->levelFailed();
        // A completion has frozen time by now. With the scale back at 1, the 3 s below are long
        // enough for a failure panel to appear, had the late crash queued one.
        world().time().timeScale = 1.f;
        play(3.0);
        EXPECT_EQ(shown(gm->gameplaypanel[0]), c.completion);
        EXPECT_EQ(shown(gm->gameplaypanel[1]), c.failure);
        // Silent either way, since the completion and the crash both turn the listener down.
        EXPECT_EQ(ih::AudioListener::volume(), 0.f);
    }
}

TEST_F(PassengerScene, SkipEndsBoardingAndShowsTheSpeedHintOnlyOnLevelOne) {
    for (int level : {1, 2}) {
        SCOPED_TRACE(level);
        fresh();
        auto& walker = obj("Passenger");
        // The tag is what marks an object as a passenger to be cleared away by the skip.
        walker.setTag("Civi");
        start(level);
        gm->skip(0);
        // Gives the removal a frame to take effect before the search by tag.
        frames(1);
        EXPECT_TRUE(world().findAllWithTag("Civi").empty());
        EXPECT_FALSE(shown(gm->Skipsbtn));
        EXPECT_TRUE(shown(gm->Canvasnew));
        EXPECT_TRUE(gm->Trainannouncementaudio->mute);
        EXPECT_EQ(shown(gm->Tutpanel1), level == 1);
    }
}

TEST_F(PassengerScene, SpeedHintHidesOnceTheSliderPassesOne) {
    start();
    gm->indictorspeed(true);
    // Raised first, so that both values below lie within the slider's range.
    slider->maxValue = 10.f;
    // Exactly 1 keeps the hint, and only a value above it, such as 1.5, hides it.
    slider->value = 1.f;
    frames(1);
    EXPECT_TRUE(shown(gm->Tutpanel1));
    slider->value = 1.5f;
    frames(1);
    EXPECT_FALSE(shown(gm->Tutpanel1));
}

TEST_F(PassengerScene, NextHandsTheLevelOnAndLoadsItsScene) {
    start(2);
    gm->GameplayController("Next");
    // The level just played was 2, so the next scene is handed 2 + 1 = 3.
    EXPECT_EQ(MenuStatics::Levelnumberspass, 3);
    EXPECT_EQ(prefs().getInt("IsNext"), 1);
    EXPECT_TRUE(shown(gm->gameplaypanel[3]));
    EXPECT_TRUE(busy->spinning());
    EXPECT_TRUE(logHas("Exception:"));
}

// The exits: each shows the loading panel, restores time and sound as listed and
// asks for its scene.
TEST_F(PassengerScene, ExitsShowTheLoadingPanelAndRestoreTime) {
    struct Case {
        const char* command;
        int isNext;  // -1: untouched
    };
    for (Case c : {Case{"Restart", -1}, Case{"Home", 0}, Case{"Next", 1}}) {
        SCOPED_TRACE(c.command);
        fresh();
        start(1);
        // Paused first, so that time stands at 0 and the exit has something to restore.
        gm->GameplayController("Paused");
        gm->GameplayController(c.command);
        EXPECT_TRUE(shown(gm->gameplaypanel[3]));
        EXPECT_EQ(timeScale(), 1.f);
        EXPECT_TRUE(busy->spinning());
        // A missing key is reported as -1, which keeps "not written" apart from the 0 that "Home"
        // stores.
        EXPECT_EQ(prefs().hasKey("IsNext") ? prefs().getInt("IsNext") : -1, c.isNext);
        frames(1);  // the pause no longer holds time
        EXPECT_EQ(timeScale(), 1.f);
    }
}

TEST_F(PassengerScene, TrafficNoticeOpensTheChosenLevelOrCloses) {
    start();
    gm->TrafficManagerPlayNotification->setActive(true);
    gm->TMplaybackbtn();
    EXPECT_FALSE(shown(gm->TrafficManagerPlayNotification));
    gm->TrafficManagerPlayNotification->setActive(true);
    // Muted beforehand, so the last check shows that opening the traffic level turns the music
    // back on.
    gm->Musicaudio->mute = true;
    gm->TMfunc(3);
    EXPECT_FALSE(shown(gm->TrafficManagerPlayNotification));
    EXPECT_TRUE(shown(gm->gameplaypanel[3]));
    // The chosen level goes both to the static and to the stored key.
    EXPECT_EQ(MenuStatics::Levelnumberstraffic, 3);
    EXPECT_EQ(prefs().getInt("currentlevel"), 3);
    EXPECT_FALSE(gm->Musicaudio->mute);
}

TEST_F(PassengerScene, DisablingCancelsThePendingFailureButNotTheCompletion) {
    for (bool crash : {true, false}) {
        SCOPED_TRACE(crash ? "crash" : "finish");
        fresh();
        start();
        if (crash) gm->levelFailed();
        else gm->lvlcomp();
        // Disabled while the delayed panel is still pending. The failure is dropped with it, but a
        // reported finish still reaches its completion panel.
        gm->setEnabled(false);
        play(3.0);
        EXPECT_FALSE(shown(gm->gameplaypanel[1]));
        EXPECT_EQ(shown(gm->gameplaypanel[0]), !crash);
    }
}

// The first end of a level decides it; whatever follows runs once. The zones
// report once each, but a level can hold two finish zones, and a crash can come
// on the heels of a finish.
TEST_F(PassengerScene, TheFirstEndOfALevelDecidesAndPaysOnce) {
    // The reports in the order they arrive, the panel that must result, and the coins and
    // completions that must have been counted.
    struct Case {
        const char* name;
        std::vector<std::string> reports;  // "finish" (lvlcomp) or "crash" (levelFailed)
        bool completion, failure;
        int coins, completions;
    };
    const Case cases[] = {
        {"two finish zones", {"finish", "finish"}, true, false, 500, 1},
        {"finish, then a crash", {"finish", "crash"}, true, false, 500, 1},
        {"crash, then a finish", {"crash", "finish"}, false, true, 0, 0},
        {"two crashes", {"crash", "crash"}, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        start(1);
        for (const std::string& r : c.reports) {
            if (r == "finish") gm->lvlcomp();
            else gm->levelFailed();
            // Half a second is well inside both the 2 s completion delay and the 2.5 s failure
            // delay, so the second report arrives while the first is still pending.
            play(0.5);
        }
        // Any crash silences the scene, even after the finish.
        const bool crashed =
            std::find(c.reports.begin(), c.reports.end(), "crash") != c.reports.end();
        // Without a crash the sound is still on, because at most 1 s has passed and the
        // completion, which would silence it, is not yet due.
        EXPECT_EQ(ih::AudioListener::volume(), crashed ? 0.f : 1.f);
        EXPECT_EQ(shown(gm->lvlcmpEffect1), c.completion);
        world().time().timeScale = 1.f;
        play(3.0);
        EXPECT_EQ(shown(gm->gameplaypanel[0]), c.completion);
        EXPECT_EQ(shown(gm->gameplaypanel[1]), c.failure);
        // Closed by hand, and time is started again, so a second completion or failure still
        // waiting would show its panel once more.
        gm->gameplaypanel[0]->setActive(false);
        gm->gameplaypanel[1]->setActive(false);
        world().time().timeScale = 1.f;
        play(3.0);  // nothing is shown a second time
        EXPECT_FALSE(shown(gm->gameplaypanel[0]));
        EXPECT_FALSE(shown(gm->gameplaypanel[1]));
        // Starting from nothing, one completion of level 1 pays 500 and moves the unlock counter
        // from 1 to 2; a failure pays nothing and leaves it at 1.
        EXPECT_EQ(prefs().getInt("Cashscore"), c.coins);
        EXPECT_EQ(prefs().getInt("Rateus"), c.completions);
        EXPECT_EQ(prefs().getInt("Unlocklevels"), c.completion ? 2 : 1);
    }
}

// A direct call of levelcomplete (the walking driver's finish, the console)
// runs the completion once and never after a failure.
TEST_F(PassengerScene, LevelcompleteRunsOnceAndNotAfterAFailure) {
    start(1);
    gm->levelcomplete();
    gm->levelcomplete();
    EXPECT_EQ(prefs().getInt("Rateus"), 1);
    EXPECT_EQ(prefs().getInt("Cashscore"), 500);
    // Also empties the preferences, so the missing "Rateus" key below shows that the refused
    // completion was not even counted.
    fresh();
    start(1);
    gm->levelFailed();
    gm->levelcomplete();
    EXPECT_FALSE(shown(gm->gameplaypanel[0]));
    EXPECT_FALSE(prefs().hasKey("Rateus"));
}

TEST_F(PassengerScene, AMissingLevelEntryIsAFaultNotACrash) {
    start(1);
    MenuStatics::Levelnumberspass = 1;
    // Cuts the list to the one entry for level 1, so the step to level 2 finds none. The command
    // must then throw a fault that the caller can catch, and not read past the end of the list.
    gm->Levels.resize(1);
    EXPECT_THROW(gm->GameplayController("Next"), ih::Fault);
}

}  // namespace
}  // namespace passenger_test
