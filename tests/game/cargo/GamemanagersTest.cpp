/*
 * Checks the cargo manager from set-up through level end, pause, speed, cameras and hints, by
 * calling its methods and reading the resulting panels, prefs, time scale and log. A test first
 * writes prefs and adds objects, then calls start(), then acts and lets time pass. Tests with a
 * table of cases call fresh() before each one, so that no case inherits the score or counters of
 * the one before. Once a completion or pause has stopped time, frames() is the way to move on,
 * since play() waits for game time that no longer passes.
 */
#include <cmath>

#include "tests/game/cargo/CargoFixture.h"

namespace cargo_test {
namespace {

TEST_F(CargoScene, SetUpShowsTheLevelPlacesTheTrainAndCouplesWhereTheWagonIsBehind) {
    // Prefs have to be in place before start(), because the set-up reads the score and the train
    // choice once, while the manager is being activated.
    prefs().setInt("Cashscore", 250);
    prefs().setInt("Trainnum", 2);
    busy->start();
    start(3);
    EXPECT_FALSE(busy->spinning());
    // No value was stored beforehand, so this 1 was written by the set-up.
    EXPECT_EQ(prefs().getInt("Unlocklevels"), 1);
    EXPECT_TRUE(shown(gm->trainmodels[2]));
    EXPECT_FALSE(shown(gm->trainmodels[0]));
    // Level 3 sits at index 2; checking index 0 as well shows that the other levels stay hidden.
    EXPECT_TRUE(shown(gm->levels[2]));
    EXPECT_FALSE(shown(gm->levels[0]));
    EXPECT_FLOAT_EQ(loco->position().z, 300.f);
    EXPECT_FLOAT_EQ(wagonObj->position().z, 285.f);
    EXPECT_TRUE(wagonObj->activeSelf());
    EXPECT_TRUE(shown(gm->Cargo1[2]));
    EXPECT_EQ(gm->scoretext->text, "250");
    EXPECT_EQ(MenuStatics::Levelnumbersunlock, 3);
    EXPECT_EQ(gm->leveltext->text, "3");
    EXPECT_TRUE(shown(gm->Tutpanel1));
    EXPECT_TRUE(shown(gm->traincanvas));
    EXPECT_TRUE(shown(gm->traincontainerbtn));
    // A train that starts coupled is framed as one: 21 m back, not 15.
    EXPECT_FLOAT_EQ(follow->distance, 21.f);
    EXPECT_FLOAT_EQ(orbit->distance, 15.f);
    EXPECT_TRUE(wagonCoupled());
    EXPECT_TRUE(gm->coupled());
}

TEST_F(CargoScene, TheCouplingLevelStartsWithTheWagonApart) {
    start(5);
    EXPECT_FALSE(wagonCoupled());
    EXPECT_FALSE(gm->coupled());
    // The wagon still stands 15 behind the locomotive's 500; only the coupling is missing. The
    // cameras therefore keep the closer framing, 15 and 8 instead of 21 and 15.
    EXPECT_FLOAT_EQ(wagonObj->position().z, 485.f);
    EXPECT_FLOAT_EQ(follow->distance, 15.f);
    EXPECT_FLOAT_EQ(follow->height, 5.f);
    EXPECT_FLOAT_EQ(orbit->distance, 8.f);
}

// A level number or train choice the arrays do not hold is logged and clamped.
TEST_F(CargoScene, LevelAndTrainOutsideTheirArraysAreClamped) {
    struct Case {
        int level, train, expectLevel, expectTrain;
    };
    // Each case has one value out of range, so the logged line can only come from that one. Levels
    // clamp to 1 to 15, so -4 gives 1 and 16 gives 15; trains clamp to 0 to 3, so 9 gives 3 and -1
    // gives 0.
    for (Case c : {Case{0, 0, 1, 0}, Case{-4, 1, 1, 1}, Case{16, 3, 15, 3}, Case{3, 9, 3, 3},
                   Case{3, -1, 3, 0}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " train " << c.train);
        fresh();
        prefs().setInt("Trainnum", c.train);
        start(c.level);
        EXPECT_EQ(gm->levelNumber(), c.expectLevel);
        EXPECT_TRUE(shown(gm->levels[c.expectLevel - 1]));
        EXPECT_TRUE(shown(gm->trainmodels[c.expectTrain]));
        EXPECT_EQ(logHas("outside"), c.level != c.expectLevel || c.train != c.expectTrain);
    }
}

// The unlock rule, the last level's hidden "Next", and the traffic-manager
// notice only on the completion that opens the mode (counter 3 -> 4).
TEST_F(CargoScene, CompletionUnlocksOnlyTheHighestOpenLevelAndOffersTheModeOnce) {
    struct Case {
        int level, counterBefore, counterAfter;
        bool notice, nextShown;
    };
    // The counter rises only when the finished level equals it: level 3 at counter 3 gives 4,
    // while level 1 at counter 3 is a replay and changes nothing. Level 15 has nothing left to
    // open, so the counter stays at 15 and "Next" is hidden. The last case repeats level 3 with
    // the counter already at 4, so the notice does not come back.
    for (Case c :
         {Case{3, 3, 4, true, true}, Case{1, 3, 3, false, true}, Case{2, 3, 3, false, true},
          Case{5, 5, 6, false, true}, Case{14, 14, 15, false, true}, Case{15, 15, 15, false, false},
          Case{3, 4, 4, false, true}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " counter " << c.counterBefore);
        fresh();
        prefs().setInt("Unlocklevels", c.counterBefore);
        start(c.level);
        // Called directly, without the one-second wait that lvlcomp() puts before the panel, so
        // the results can be checked at once.
        gm->levelcomplete();
        EXPECT_EQ(prefs().getInt("Unlocklevels"), c.counterAfter);
        // The notice waits its turn behind the completion panel.
        EXPECT_FALSE(shown(gm->TrafficManagerPlayNotification));
        EXPECT_EQ(gm->inTurn(gm->TrafficManagerPlayNotification), c.notice);
        EXPECT_EQ(shown(gm->Nextbtn), c.nextShown);
        EXPECT_TRUE(shown(gm->gameplaypanel[0]));
        // The fresh world starts without a score, so the total equals this level's award: level 14
        // gives 2300.
        EXPECT_EQ(prefs().getInt("Cashscore"), 1000 + 100 * (c.level - 1));
        EXPECT_EQ(gm->scoretext->text, "0");  // the label is not refreshed here
        EXPECT_EQ(timeScale(), 0.f);
        EXPECT_EQ(ih::AudioListener::volume(), 0.f);
        EXPECT_FALSE(prefs().hasKey("Tick" + std::to_string(c.level)));
    }
}

TEST_F(CargoScene, RatePromptOnItsCompletionCountsAndNeverAfterTheTwentieth) {
    // Running to 22 covers two completions past the last prompt, which shows that the series
    // really ends at 20.
    for (int n = 1; n <= 22; ++n) {
        SCOPED_TRACE(testing::Message() << "completion " << n);
        fresh();
        // The completion adds one itself, so storing n - 1 makes this the nth.
        prefs().setInt("Rateus", n - 1);
        start();
        gm->levelcomplete();
        const bool expected =
            n == 2 || n == 6 || n == 9 || n == 12 || n == 15 || n == 18 || n == 20;
        EXPECT_FALSE(shown(gm->rateuspanel));
        // Right after the completion the prompt is only queued, like the traffic-manager notice.
        EXPECT_EQ(gm->inTurn(gm->rateuspanel), expected);
        // Time is stopped behind the completion panel, so the wait is counted in frames. The
        // prompt has to appear within these 20 frames although game time stands still.
        frames(20, 0.1f);
        EXPECT_EQ(shown(gm->rateuspanel), expected);
        EXPECT_TRUE(logHas("RateUS =" + std::to_string(n)));
    }
}

// A crash inside the completion's second, a finish after a crash, and repeats
// of either: the first end decides, and what follows it runs once.
TEST_F(CargoScene, TheFirstEndDecidesAndWhatFollowsRunsOnce) {
    // One event, a finish or a crash, followed by the game time to let pass before the next.
    struct Step {
        bool finish;
        double after;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool completed;
    };
    // The waits outlast both delays, one second for a completion and 2.5 for a failure. With two
    // crashes, a second failure counted from the second crash would fall due at 3.5 s, well inside
    // the 5 s played, and would show up as a second log line.
    for (const Case& c : {Case{"crash in the completion's second", {{true, 0.5}, {false, 4}}, true},
                          Case{"finish after a crash", {{false, 0.5}, {true, 4}}, false},
                          Case{"two finishes", {{true, 0.3}, {true, 3}}, true},
                          Case{"two crashes", {{false, 1}, {false, 4}}, false}}) {
        SCOPED_TRACE(c.name);
        fresh();
        prefs().setInt("Unlocklevels", 3);
        start(3);
        for (const Step& s : c.steps) {
            s.finish ? gm->lvlcomp() : gm->levelFailed();
            // Once the completion panel has stopped time, the rest of this wait cannot elapse and
            // play() ends at its frame limit.
            play(s.after);
        }
        EXPECT_EQ(shown(gm->gameplaypanel[0]), c.completed);
        EXPECT_EQ(shown(gm->gameplaypanel[1]), !c.completed);
        // 1200 is the award of level 3 paid once; a second completion would make it 2400 and push
        // the prompt counter to 2.
        EXPECT_EQ(prefs().getInt("Cashscore"), c.completed ? 1200 : 0);
        EXPECT_EQ(prefs().getInt("Rateus"), c.completed ? 1 : 0);
        EXPECT_EQ(prefs().getInt("Unlocklevels"), c.completed ? 4 : 3);
        // The whole line must match, in exactly this spelling, so that other messages are not
        // counted.
        int failedLines = 0;
        for (const ih::LogLine& line : ih::Log::peek()) failedLines += line.text == "Levelsfaild";
        EXPECT_EQ(failedLines, c.completed ? 0 : 1);
        if (!c.completed) {
            EXPECT_EQ(timeScale(), 1.f);  // a failure does not stop time
        }
    }
}

TEST_F(CargoScene, FailurePanelComesTwoAndAHalfSecondsAfterTheCrash) {
    start();
    gm->levelFailed();
    // The sound goes off at the moment of the crash, not when the panel appears.
    EXPECT_EQ(ih::AudioListener::volume(), 0.f);
    // The checks at 2.4 and 2.6 seconds enclose the 2.5-second delay one frame to either side.
    play(2.4);
    EXPECT_FALSE(shown(gm->gameplaypanel[1]));
    play(0.2);
    EXPECT_TRUE(shown(gm->gameplaypanel[1]));
}

TEST_F(CargoScene, CompletionPanelComesOneSecondAfterTheFinish) {
    start();
    gm->lvlcomp();
    // As with the failure panel, 0.9 and 1.1 seconds enclose the delay by one frame each way.
    play(0.9);
    EXPECT_FALSE(shown(gm->gameplaypanel[0]));
    play(0.2);
    EXPECT_TRUE(shown(gm->gameplaypanel[0]));
}

// Coming back from the background restarts time; behind the completion panel
// the level stays frozen, behind the failure panel time runs as before.
TEST_F(CargoScene, ComingBackToTheCompletionPanelKeepsTheLevelFrozen) {
    start();
    gm->levelcomplete();
    world->applicationPause(true);
    world->applicationPause(false);
    // The freeze has to outlast a whole frame after the return, not just the call itself.
    frames(1);
    EXPECT_EQ(timeScale(), 0.f);
    EXPECT_TRUE(shown(gm->gameplaypanel[0]));
}

TEST_F(CargoScene, ComingBackDuringAPauseKeepsTimeStopped) {
    start();
    gm->GameplayController("Paused");
    EXPECT_EQ(prefs().getInt("pausecounter"), 1);
    // Only the return is sent. It must not undo a pause the player chose; that is left to
    // "Resume".
    world->applicationPause(false);
    frames(1);
    EXPECT_EQ(timeScale(), 0.f);
    gm->GameplayController("Resume");
    EXPECT_EQ(timeScale(), 1.f);
}

TEST_F(CargoScene, VehiclePauseUsesItsOwnPanelAndIsNotCounted) {
    start();
    gm->GameplayController("Pausedcar");
    EXPECT_TRUE(shown(gm->pausedpanel));
    EXPECT_FALSE(shown(gm->gameplaypanel[2]));
    // "Paused" raises this counter, "Pausedcar" leaves it alone.
    EXPECT_EQ(prefs().getInt("pausecounter"), 0);
    EXPECT_TRUE(gm->paused());
    frames(1);
    EXPECT_EQ(timeScale(), 0.f);
    // Moved while paused, so the resume has to read the slider's present value instead of
    // restoring the earlier speed of 1.
    slider->setValue(40.f);
    gm->GameplayController("Resumecar");
    EXPECT_FALSE(shown(gm->pausedpanel));
    EXPECT_EQ(timeScale(), 2.f);  // the slider is up: back to fast-forward
    EXPECT_FALSE(gm->paused());
    gm->GameplayController("Carpanels");
    EXPECT_FALSE(shown(gm->carpanel));
    EXPECT_TRUE(shown(gm->carbutton));
}

TEST_F(CargoScene, FastForwardFollowsTheSpeedSlider) {
    struct Case {
        float slider;
        const char* action;
        float scale;
    };
    // Fast-forward needs the slider above zero: "up" at 0 stays at 1, at 30 it gives 2. The
    // "slider" case gets to 2 first and then pulls the slider back to 0, which must end
    // fast-forward without the button being pressed.
    for (Case c : {Case{0.f, "up", 1.f}, Case{30.f, "up", 2.f}, Case{30.f, "down", 1.f},
                   Case{0.f, "slider", 1.f}}) {
        SCOPED_TRACE(testing::Message() << c.slider << " " << c.action);
        fresh();
        start();
        slider->setValue(c.slider);
        std::string a = c.action;
        if (a == "up") gm->increaseSpeedfunc();
        if (a == "down") {
            gm->increaseSpeedfunc();
            gm->decreaseSpeedfunc();
        }
        if (a == "slider") {
            slider->setValue(50.f);
            gm->increaseSpeedfunc();
            slider->setValue(0.f);
            gm->SliderSpeedbtnfunc();
        }
        EXPECT_EQ(timeScale(), c.scale);
        // The button on show is the one for the other speed, so at double speed it is the 1x
        // button.
        EXPECT_EQ(shown(gm->speed1xbtn), c.scale == 2.f);
        EXPECT_EQ(shown(gm->speed2xbtn), c.scale != 2.f);
    }
}

TEST_F(CargoScene, CameraCycleOrbitCabFarOrbit) {
    start();
    // The follow camera is active after set-up, so the first switch goes to orbit.
    gm->cameraswitchnew();
    EXPECT_TRUE(orbit->enabled());
    EXPECT_FALSE(follow->enabled());
    EXPECT_TRUE(shown(gm->inputtouchcampanel));
    gm->cameraswitchnew();
    EXPECT_TRUE(follow->enabled());
    EXPECT_FALSE(orbit->enabled());
    // The cab view reuses the follow camera at almost no distance, with campos moved to the front
    // position and the interior switched on.
    EXPECT_FLOAT_EQ(follow->distance, 0.1f);
    EXPECT_FLOAT_EQ(follow->height, 0.f);
    EXPECT_TRUE(interior->activeSelf());
    // Compared with frontPose instead of a fixed number, so the check holds wherever the level
    // places the locomotive.
    EXPECT_FLOAT_EQ(campos->position().z, frontPose->position().z);
    gm->cameraswitchnew();
    EXPECT_FLOAT_EQ(follow->distance, 25.f);
    EXPECT_FLOAT_EQ(follow->height, 8.f);
    // Leaving the cab must hide the interior again, or it would stay visible in the far view.
    EXPECT_FALSE(interior->activeSelf());
    gm->cameraswitchnew();
    EXPECT_TRUE(orbit->enabled());
}

TEST_F(CargoScene, NextFollowsTheCareerIntoTheOtherScene) {
    start(3);
    gm->levelcomplete();
    // Level 3's entry in Levels names 4 as the following level, and 3 is the only entry with
    // "SampleScene", so this step changes the scene too.
    gm->GameplayController("Next");
    frames(1);  // the completion's time hold lets go once the scene is left
    EXPECT_EQ(MenuStatics::Levelnumberspass, 4);
    EXPECT_EQ(prefs().getInt("IsNext"), 1);
    EXPECT_TRUE(shown(gm->gameplaypanel[3]));
    EXPECT_EQ(timeScale(), 1.f);
}

TEST_F(CargoScene, TrafficManagerNoticeOpensTheModeAtTheGivenLevel) {
    start(3);
    gm->TMfunc(0);
    EXPECT_EQ(MenuStatics::Levelnumberstraffic, 0);
    // Asks whether the key exists, since reading back a 0 would not prove that anything was
    // written for level 0.
    EXPECT_TRUE(prefs().hasKey("currentlevel"));
    EXPECT_TRUE(shown(gm->gameplaypanel[3]));
    EXPECT_EQ(ih::AudioListener::volume(), 1.f);
}

TEST_F(CargoScene, HintsShowAndHide) {
    start();
    gm->indictorcamerasec();
    EXPECT_TRUE(shown(gm->Tutpanel3));
    // The hint hides itself after about two seconds of game time.
    play(2.1);
    EXPECT_FALSE(shown(gm->Tutpanel3));
    gm->speedinicatorReverseON();
    EXPECT_TRUE(shown(gm->Tutpanel6));
    EXPECT_FALSE(shown(gm->Forwardbtn));
    gm->speedinicatorReverseOFF();
    EXPECT_FALSE(shown(gm->Tutpanel6));
    gm->indictorbrakenew(true);
    panel->Breakup(true);  // the driving panel's brake hides the brake hint
    EXPECT_FALSE(shown(gm->Tutpanel2));
    gm->Revernew(true);
    // Set-up already shows the speed hint on this level, so it is hidden first; otherwise the
    // check after Backword() would prove nothing.
    gm->indictorspeednew(false);
    panel->Backword();  // reverse at a standstill: hint gone, speed hint shown
    EXPECT_FALSE(shown(gm->Tutpanel4));
    EXPECT_TRUE(shown(gm->Tutpanel1));
    // The manager's own slider is moved, and the hint goes in its next frame without a further
    // call.
    slider->setValue(5.f);
    frames(1);
    EXPECT_FALSE(shown(gm->Tutpanel1));
}

// The first frame looks the vehicles up again; where they are gone by then,
// the references found at set-up stay, and the hand-over still works.
TEST_F(CargoScene, FirstFrameRelookupKeepsTheVehiclesFound) {
    // Both vehicles must exist before start(), because the set-up finds them by tag.
    auto& car1 = obj("Car1");
    car1.setTag("Cargocarone");
    car1.addComponent<ih::DrivableVehicle>();
    auto& car2 = obj("Car2");
    car2.setTag("Cargocartwo");
    auto& second = car2.addComponent<ih::DrivableVehicle>();
    // Starts disabled so that the later check shows the hand-over switched it on.
    second.setEnabled(false);
    start(6);
    EXPECT_EQ(gm->cargocar2.get(), &car2);
    // Without the tag the lookup in the first frame finds nothing, and an empty result must not
    // overwrite the reference from set-up.
    car2.setTag("Untagged");
    frames(1);
    EXPECT_EQ(gm->cargocar2.get(), &car2);
    gm->fadeloadpanel();
    EXPECT_TRUE(shown(gm->fadeinfadeoutpanelcargo));
    // The hand-over happens behind the fade panel, which is gone again by this time.
    play(2.1);
    EXPECT_EQ(gm->carcamera->targetVehicle(), &second);
    EXPECT_TRUE(second.enabled());
    EXPECT_FALSE(shown(gm->fadeinfadeoutpanelcargo));
}

TEST_F(CargoScene, SecondVehicleMissingIsLoggedNotFollowed) {
    // No vehicles are added here, so both lookups come back empty; the fade must still run through
    // and leave the camera without a target.
    start(6);
    gm->fadeloadpanel();
    play(2.1);
    EXPECT_TRUE(logHas("no second vehicle"));
    EXPECT_EQ(gm->carcamera->targetVehicle(), nullptr);
}

}  // namespace
}  // namespace cargo_test
