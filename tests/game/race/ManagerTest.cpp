/*
 * Drives the race manager through a built scene and checks what a player would see: panels,
 * sounds, speeds, stored progress and the time scale. Stored values go into prefs first, because
 * start() switches the manager on and set-up reads them then; startRace() goes on past the start
 * prompt by moving the slider. Time moves by play(), which counts game seconds, or by run(), which
 * counts frames. The difference matters whenever the race freezes time, since game seconds then
 * stop passing. Tables that need a clean race for each row call rebuild(), which replaces the
 * world and clears the log.
 */
#include <cmath>

#include "engine/core/Scheduler.h"
#include "tests/game/race/RaceFixture.h"

namespace race_test {
namespace {

using ih::test::logHas;
using ih::test::noErrorLogged;

// --- set-up ------------------------------------------------------------------------------

TEST_F(RaceScene, SetUpShowsTheStageAndTrainAndPutsBothTrainsAtTheirStarts) {
    // Started beforehand so that the check after set-up proves the manager stopped it, not that it
    // had never run.
    busy->start();
    start(3, 2);
    EXPECT_FALSE(busy->spinning());
    EXPECT_EQ(gm->currentLevel.get(), &stage(3));
    for (int i = 0; i < kStages; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(stage(i).object().activeSelf(), i == 3);
        EXPECT_EQ(shown(gm->ControlPanels[i]), i == 3);
    }
    for (int i = 0; i < kTrains; ++i) EXPECT_EQ(trains[i].root->activeSelf(), i == 2);
    EXPECT_EQ(gm->train.get(), trains[2].data);
    EXPECT_EQ(gm->currentPlayerController.get(), trains[2].data);
    EXPECT_EQ(gm->aiController.get(), rival.data);
    // The label counts from one while stages are indexed from zero, so index 3 reads "4".
    EXPECT_EQ(gm->leveltext->text, "4");
    EXPECT_FALSE(gm->boastbtn->interactable);
    EXPECT_FALSE(shown(gm->Sliderhandle));
    EXPECT_TRUE(shown(gm->gameplaypanel[3]));
    EXPECT_TRUE(shown(gm->StartStageCount));

    // Every body and axle on the stage's tracks at the stage's positions.
    for (const Rig* rig : {&trains[2], &rival}) {
        ih::Spline* line = rig == &rival ? stage(3).RivalSpline.get() : stage(3).playerSpline.get();
        for (int c = 0; c < kCars; ++c) {
            SCOPED_TRACE(c);
            // Cars sit 8 m apart behind the lead at 20 m: car 0 is at 20 with axles at 22 and 18,
            // car 1 at 12 with axles at 14 and 10.
            const float body = kLead - 8.f * static_cast<float>(c);
            EXPECT_EQ(rig->bodies[c]->currentSpline(), line);
            EXPECT_FLOAT_EQ(rig->bodies[c]->position(), body);
            EXPECT_FLOAT_EQ(rig->front[c]->position(), body + 2.f);
            EXPECT_FLOAT_EQ(rig->back[c]->position(), body - 2.f);
        }
    }
    // The rival and the end of the loading panel come 2 s later.
    EXPECT_FALSE(rival.root->activeSelf());
    play(2.0);
    EXPECT_TRUE(rival.root->activeSelf());
    EXPECT_FALSE(shown(gm->gameplaypanel[3]));
    EXPECT_TRUE(noErrorLogged());
}

TEST_F(RaceScene, AStoredStageOrTrainOutsideTheSceneIsClamped) {
    struct Case {
        int level, trainIndex;
        int stage, trainShown;
        bool stageWarns;
    };
    // With 11 stages and 4 trains the valid indexes are 0 to 10 and 0 to 3. A value outside goes
    // to the nearer end, so 40 and 9 become 10 and 3. The last row has a valid stage and a bad
    // train, so the stage warning must stay out of the log.
    for (Case c : {Case{0, 0, 0, 0, false}, Case{10, 3, 10, 3, false}, Case{-2, 0, 0, 0, true},
                   Case{11, 0, 10, 0, true}, Case{40, 9, 10, 3, true}, Case{4, -1, 4, 0, false}}) {
        SCOPED_TRACE(::testing::Message() << c.level << " " << c.trainIndex);
        rebuild();
        start(c.level, c.trainIndex);
        EXPECT_EQ(gm->levelIndex(), c.stage);
        EXPECT_TRUE(stage(c.stage).object().activeSelf());
        EXPECT_EQ(gm->leveltext->text, std::to_string(c.stage + 1));
        // The clamped index is also written back, so the bad value does not survive in prefs.
        EXPECT_EQ(prefs().getInt("currentlevel"), c.stage);
        EXPECT_EQ(gm->currentTrain, c.trainShown);
        EXPECT_TRUE(trains[c.trainShown].root->activeSelf());
        EXPECT_EQ(logHas("is not one of this scene's stages"), c.stageWarns);
        EXPECT_TRUE(noErrorLogged());
    }
}

TEST_F(RaceScene, TheStoredLiveryPaintsEveryPartAndAnUnknownOneGivesLiveryZero) {
    struct Case {
        int stored, painted;
    };
    // Liveries run from 0 to 2. Unlike a stage, an unknown livery is not moved to the nearer end:
    // 3 gives 0, not 2.
    for (Case c : {Case{0, 0}, Case{2, 2}, Case{3, 0}, Case{-1, 0}}) {
        SCOPED_TRACE(c.stored);
        rebuild();
        // Must be stored before start(), which runs the set-up that paints the train. The row
        // starts train 1, so the parts looked at below are those at index 1 of each list.
        prefs().setInt("train1texture", c.stored);
        start(0, 1);
        for (auto* parts :
             {&gm->EngineMat, &gm->BuggieMat1, &gm->BuggieMat2, &gm->BuggieMat3, &gm->BuggieMat4}) {
            auto* paint = (*parts)[1]->getComponent<game::TrainModify>();
            EXPECT_EQ(paint->Mesh->sharedMaterial, paint->TrainMats[c.painted]);
        }
        // The searched text is also part of the stage warning, so the row uses stage 0, which is
        // valid and adds no warning of its own.
        EXPECT_EQ(logHas("is not one of"), c.stored != c.painted);
        EXPECT_TRUE(noErrorLogged());
    }
}

TEST_F(RaceScene, MusicFollowsTheStoredChoiceWithOrWithoutTheImageSwitch) {
    struct Case {
        int stored;
        bool imageSwitch, authoredMute, muted;
    };
    // A stored 1 mutes and a stored 0 unmutes, whatever the scene was authored with. Any other
    // value, here 2, leaves the authored mute alone, so those two rows expect what they set.
    for (Case c :
         {Case{1, false, false, true}, Case{1, true, false, true}, Case{0, false, true, false},
          Case{2, false, true, true}, Case{2, true, false, false}}) {
        SCOPED_TRACE(::testing::Message() << c.stored << " " << c.imageSwitch);
        rebuild();
        // The fixture leaves this reference unset, so the other rows cover the manager running
        // without it.
        if (c.imageSwitch) gm->leftrightimageonff = &obj("Switch");
        gm->Musicaudio->mute = c.authoredMute;
        prefs().setInt("Musiconoff", c.stored);
        start();
        EXPECT_EQ(gm->Musicaudio->mute, c.muted);
    }
}

// --- the start prompt and time --------------------------------------------------------------

TEST_F(RaceScene, TheStartPromptFreezesPlayUntilTheSliderMoves) {
    start();
    // 3.9 s and then 0.2 s more bracket the prompt's moment at 4 s. Once the prompt freezes time,
    // game time cannot reach the second target, and play() then ends at its frame limit.
    play(3.9);
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_FALSE(player().letsGo);
    play(0.2);
    EXPECT_EQ(gm->raceState(), State::StartPrompt);
    EXPECT_EQ(timeScale(), 0.f);
    EXPECT_TRUE(player().letsGo);
    EXPECT_TRUE(rival.data->letsGo);
    EXPECT_TRUE(shown(gm->Sliderhandle));
    EXPECT_TRUE(shown(gm->tutorialSlider));
    // Counts frames, not game time, so the scene keeps updating while time is frozen and any stray
    // restart would show.
    run(50);
    EXPECT_EQ(timeScale(), 0.f);
    slide(12.f);
    EXPECT_EQ(gm->raceState(), State::Racing);
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_FLOAT_EQ(player().targetspeed, 12.f);
}

TEST_F(RaceScene, TimeScaleFollowsTheRaceStateWhateverRestartsTime) {
    // Each row brings the race into a state, then something tries to restart
    // time; after the next frame the state's time scale holds.
    enum class Into { StartPrompt, Racing, Complete, PausedInRace };
    enum class Poke { AppResume, ResumeCommand, SliderMoved };
    struct Case {
        Into into;
        Poke poke;
        float scale;
    };
    // Only two rows expect time to run: a race that was not paused, and a paused race given its
    // own resume command. The same command must not lift the start prompt or the completion
    // freeze.
    const Case cases[] = {
        {Into::StartPrompt, Poke::AppResume, 0.f},
        {Into::StartPrompt, Poke::ResumeCommand, 0.f},
        {Into::Complete, Poke::AppResume, 0.f},
        {Into::Complete, Poke::SliderMoved, 0.f},
        {Into::Complete, Poke::ResumeCommand, 0.f},
        {Into::Racing, Poke::AppResume, 1.f},
        {Into::PausedInRace, Poke::AppResume, 0.f},
        {Into::PausedInRace, Poke::SliderMoved, 0.f},
        {Into::PausedInRace, Poke::ResumeCommand, 1.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(c.into) << " " << static_cast<int>(c.poke));
        rebuild();
        start();
        play(4.0);
        // Moving the slider is what ends the start prompt, so the other three states are all
        // reached through a running race.
        if (c.into != Into::StartPrompt) slide(30.f);
        if (c.into == Into::Complete) {
            gm->lvlcomp();
            // Completion follows the finish report by about a second; the assertion below stops
            // the test if the row is not yet in the state it is about.
            play(1.0);
            ASSERT_EQ(gm->raceState(), State::Complete);
        }
        if (c.into == Into::PausedInRace) gm->GameplayController("Paused");
        switch (c.poke) {
            case Poke::AppResume:
                world().applicationPause(true);
                world().applicationPause(false);
                // At once: not one frame of game time before the hold returns.
                EXPECT_EQ(timeScale(), c.scale);
                break;
            case Poke::ResumeCommand: gm->GameplayController("Resume"); break;
            case Poke::SliderMoved: slide(17.f); break;
        }
        run(1);
        EXPECT_EQ(timeScale(), c.scale);
    }
}

// --- speed, brake, boost ------------------------------------------------------------------

TEST_F(RaceScene, TheSliderSwitchesEngineAndWheelSoundsAtItsEnds) {
    struct Case {
        float value;
        bool engine, wheels;
    };
    // Before each row: engine idling, wheels silent.
    for (Case c : {Case{0.f, true, false}, Case{30.f, false, true}, Case{29.9f, true, false},
                   Case{10.f, true, false}}) {
        SCOPED_TRACE(c.value);
        rebuild();
        // Starts at 5, a value no row uses, so that each row really moves the slider.
        startRace(0, 5.f);
        gm->EngineAudio->play();
        gm->WheelAudio->stop();
        // The sounds change only at the ends of the slider's 0 to 30 range. 29.9 is just short of
        // the top, so engine and wheels stay as the two calls above left them.
        slide(c.value);
        EXPECT_EQ(gm->EngineAudio->isPlaying(), c.engine);
        EXPECT_EQ(gm->WheelAudio->isPlaying(), c.wheels);
    }
}

TEST_F(RaceScene, HoldingTheBrakeDecaysTheTargetAndTheSliderFollows) {
    startRace(0, 30.f);
    gm->BrakeBtn(true);
    run(60, 1.f / 60.f);
    // One factor of (1 - dt) for each frame: 30 × (59/60)^60 is about 10.94. The result depends on
    // the step, as 20 frames of 0.05 s would give about 10.75, outside the tolerance, so the step
    // here must match the one passed to run().
    const float expected = 30.f * std::pow(1.f - 1.f / 60.f, 60.f);  // about 11
    EXPECT_NEAR(player().targetspeed, expected, 0.05f);
    EXPECT_NEAR(gm->SliderControl->value, player().targetspeed, 1e-4f);
    gm->BrakeBtn(false);
    // Releasing the brake keeps the reduced target; it does not climb back to the earlier 30.
    const float held = player().targetspeed;
    run(20);
    EXPECT_FLOAT_EQ(player().targetspeed, held);
}

TEST_F(RaceScene, TheReadoutShowsFourTimesTheWholeSpeed) {
    startRace();
    // The fraction is dropped before multiplying: 30.9 becomes 30 and shows 120, not 123.
    for (auto [speed, text] : {std::pair{0.f, "0"}, {30.f, "120"}, {30.9f, "120"}, {45.f, "180"}}) {
        SCOPED_TRACE(speed);
        player().letsGo = false;  // hold the speed where the row puts it
        player().currentSpeed = speed;
        run(1);
        EXPECT_EQ(gm->textSliderValue->text, text);
    }
}

TEST_F(RaceScene, ABoostRunsAtFortyFiveForSixSecondsThenAtThirty) {
    // The slider starts at 10 so that the 30 set when the boost ends cannot be mistaken for the
    // slider's own value.
    startRace(0, 10.f);
    gm->boastbtnACtive();
    EXPECT_TRUE(shown(gm->BoasterImagefill));
    EXPECT_TRUE(gm->boastbtn->interactable);
    gm->TrainBoost();
    EXPECT_FLOAT_EQ(player().targetspeed, 45.f);
    EXPECT_TRUE(shown(gm->BoasterImagedrain));
    EXPECT_FALSE(shown(gm->BoasterImagefill));
    EXPECT_TRUE(shown(gm->SpeedEffectimg));
    EXPECT_FALSE(gm->boastbtn->interactable);
    // 5.9 s and then 0.2 s more bracket the boost's end at 6 s.
    play(5.9);
    EXPECT_FLOAT_EQ(player().targetspeed, 45.f);
    play(0.2);
    EXPECT_FLOAT_EQ(player().targetspeed, 30.f);  // whatever the slider shows
    EXPECT_FLOAT_EQ(gm->SliderControl->value, 10.f);
    EXPECT_FALSE(shown(gm->SpeedEffectimg));
    gm->boastbtnACtive();
    gm->boastbtnOff();
    EXPECT_FALSE(shown(gm->BoasterImagefill));
    EXPECT_FALSE(shown(gm->BoasterImagedrain));
    EXPECT_FALSE(gm->boastbtn->interactable);
}

// A boost schedules TrainGo, which sets the target to 30 when it ends. If that call outlived a
// stop or the end of the race, it would set a halted train moving again.
TEST_F(RaceScene, AStopOrTheRacesEndDropsThePendingReturnFromTheBoost) {
    enum class After { Stop, Crash, Lost, Finish };
    for (After a : {After::Stop, After::Crash, After::Lost, After::Finish}) {
        SCOPED_TRACE(static_cast<int>(a));
        rebuild();
        startRace(0, 20.f);
        gm->boastbtnACtive();
        gm->TrainBoost();
        play(1.0);
        switch (a) {
            case After::Stop: gm->TrainsStop(); break;
            case After::Crash: gm->levelFailed(); break;
            case After::Lost: gm->RaceLost(); break;
            case After::Finish: gm->lvlcomp(); break;
        }
        // Read after the stop or end has set its own target, so the later comparison shows that
        // nothing changed it afterwards.
        const float target = player().targetspeed;
        // 8 s on top of the 1 s already played goes well past the boost's 6 s. Completion freezes
        // game time after about a second, so waiting longer there would only use up play()'s frame
        // limit.
        play(a == After::Finish ? 1.0 : 8.0);
        EXPECT_FALSE(gm->isInvoking("TrainGo"));
        EXPECT_FLOAT_EQ(player().targetspeed, target);
        EXPECT_NE(player().targetspeed, 30.f);
    }
}

TEST_F(RaceScene, TrainSpeedHandOverDoesNotPileUpWhileTimeStandsStill) {
    start();
    play(4.0);
    ASSERT_EQ(timeScale(), 0.f);
    const size_t pending = world().scheduler().pendingCount();
    run(2000);  // a long start prompt: frames run, game time does not
    EXPECT_LE(world().scheduler().pendingCount(), pending);
    // The comparison above cannot see a pile-up that was there before the count was taken. The 4 s
    // lead-in is 80 frames of 0.05 s, so one leftover call per frame would exceed this bound.
    EXPECT_LT(world().scheduler().pendingCount(), 20u);
    slide(30.f);
    play(1.0);
    // From 4.5 s on the followers run at each frame's current speed.
    EXPECT_FLOAT_EQ(playerRig().bodies[0]->speed(), player().currentSpeed);
    EXPECT_FLOAT_EQ(playerRig().back[1]->speed(), player().currentSpeed);
}

// --- completion, failure and loss ---------------------------------------------------------

TEST_F(RaceScene, CompletionPaysOnceOpensTheNextStageAndFreezesPlay) {
    prefs().setInt("Cashscore", 1000);
    prefs().setInt("UnlockRacelevels", 4);
    startRace(4);
    gm->lvlcomp();
    gm->lvlcomp();  // several cars' colliders report the finish
    play(0.9);
    EXPECT_FALSE(shown(gm->Levelcompletepanel));
    // Together with the 0.9 s above this brackets the panel's delay of one second.
    play(0.2);
    EXPECT_EQ(gm->raceState(), State::Complete);
    // Calls the completion step directly, without the delay of lvlcomp(). The balance below must
    // still be 1000 + 500, paid once.
    gm->levelcomplete();  // a late second report
    EXPECT_TRUE(shown(gm->Levelcompletepanel));
    EXPECT_TRUE(shown(gm->Nextbtn));
    EXPECT_EQ(gm->levelno, 5);
    EXPECT_EQ(prefs().getInt("Cashscore"), 1500);
    EXPECT_EQ(prefs().getInt("UnlockRacelevels"), 5);
    EXPECT_EQ(prefs().getInt("Rateus"), 1);
    EXPECT_EQ(gm->scoretext->text, "500");
    EXPECT_EQ(gm->scoretext3->text, "1500");
    EXPECT_TRUE(logHas("LEVELUNLOCKno =5"));
    EXPECT_EQ(timeScale(), 0.f);
    // The listener's volume is shared beyond one scene, which is why the fixture's build() sets it
    // back to 1.
    EXPECT_EQ(ih::AudioListener::volume(), 0.f);
}

TEST_F(RaceScene, UnlockRatePromptAndNextButtonFollowTheStage) {
    struct Case {
        int stage, unlockBefore, unlockAfter;
        bool rate, next;
    };
    // Finishing a stage at or beyond the stored count raises it by one, up to 10. Replaying stage
    // 2 with 5 stored keeps 5, and stage 3 with 1 stored gives 2, not 4. The last stage has no
    // next button.
    for (Case c : {Case{0, 0, 1, false, true}, Case{2, 2, 3, true, true}, Case{2, 5, 5, true, true},
                   Case{6, 6, 7, true, true}, Case{9, 9, 10, true, true},
                   Case{10, 10, 10, false, false}, Case{3, 1, 2, false, true}}) {
        SCOPED_TRACE(c.stage);
        rebuild();
        prefs().setInt("UnlockRacelevels", c.unlockBefore);
        startRace(c.stage);
        gm->lvlcomp();
        play(1.0);
        EXPECT_EQ(prefs().getInt("UnlockRacelevels"), c.unlockAfter);
        // The completion panel comes up alone; the prompt follows in its turn.
        EXPECT_TRUE(shown(gm->Levelcompletepanel));
        EXPECT_EQ(gm->inTurn(gm->rateuspanel), c.rate);
        // Time is frozen by now, so this runs frames up to play()'s limit. The prompt has to take
        // its turn without help from game time.
        play(2.0);
        EXPECT_EQ(shown(gm->rateuspanel), c.rate);
        EXPECT_EQ(shown(gm->Nextbtn), c.next);
    }
}

TEST_F(RaceScene, TheFirstEndDecidesTheRace) {
    enum class End { Finish, Crash, Lost };
    struct Case {
        End first, second;
        bool complete, failedPanel;
    };
    for (Case c :
         {Case{End::Finish, End::Crash, true, false}, Case{End::Finish, End::Lost, true, false},
          Case{End::Crash, End::Finish, false, true}, Case{End::Lost, End::Finish, false, true},
          Case{End::Lost, End::Crash, false, true}, Case{End::Crash, End::Crash, false, true}}) {
        SCOPED_TRACE(::testing::Message()
                     << static_cast<int>(c.first) << " " << static_cast<int>(c.second));
        rebuild();
        prefs().setInt("Cashscore", 0);
        startRace();
        for (End e : {c.first, c.second}) {
            if (e == End::Finish) gm->lvlcomp();
            if (e == End::Crash) gm->levelFailed();
            if (e == End::Lost) gm->RaceLost();
            // Half a second is shorter than both the completion delay of 1 s and the crash delay
            // of 2 s, so the second end arrives while the first one's panel is still pending.
            play(0.5);
        }
        // Long enough for either delayed panel to appear, including one wrongly scheduled by the
        // second end.
        play(3.0);
        EXPECT_EQ(shown(gm->Levelcompletepanel), c.complete);
        EXPECT_EQ(prefs().getInt("Cashscore"), c.complete ? 500 : 0);
        EXPECT_EQ(shown(gm->gameplaypanel[1]), c.failedPanel);
    }
}

TEST_F(RaceScene, ACrashShowsTheFailedPanelTwoSecondsLaterAndALossAtOnce) {
    startRace();
    gm->levelFailed();
    EXPECT_EQ(player().targetspeed, 0.f);
    EXPECT_TRUE(gm->CrashAudio->isPlaying());
    play(1.9);
    EXPECT_FALSE(shown(gm->gameplaypanel[1]));
    play(0.2);
    EXPECT_TRUE(shown(gm->gameplaypanel[1]));
    EXPECT_EQ(gm->raceState(), State::Failed);

    // The first end decides a race, so the loss needs a new scene; in the old one the crash would
    // already have settled it.
    rebuild();
    startRace();
    gm->RaceLost();
    EXPECT_TRUE(shown(gm->gameplaypanel[1]));
    EXPECT_EQ(gm->raceState(), State::Lost);
    // A loss hides the player's finish in both places it is held, on the manager and on the
    // current stage, so the train still running cannot reach it.
    EXPECT_FALSE(shown(gm->Stagedetect));
    EXPECT_FALSE(stage(0).Stagedetect->activeSelf());
    EXPECT_EQ(timeScale(), 1.f);  // the player's train still runs behind the panel
    EXPECT_EQ(ih::AudioListener::volume(), 0.f);
}

TEST_F(RaceScene, ThePlayersWinHidesTheRivalsFinishOfTheManagerAndOfTheStage) {
    startRace(7);
    gm->PlayerWin();
    EXPECT_FALSE(shown(gm->Rivaldetect));
    EXPECT_FALSE(stage(7).Rivaldetect->activeSelf());
    // A neighbouring stage keeps its object, which shows that only the current stage was touched.
    EXPECT_TRUE(stage(6).Rivaldetect->activeSelf());
}

// --- commands and cameras ----------------------------------------------------------------

TEST_F(RaceScene, CommandsPauseResumeAndLoadScenes) {
    startRace(3);
    gm->GameplayController("Paused");
    EXPECT_EQ(timeScale(), 0.f);
    EXPECT_TRUE(gm->paused());
    EXPECT_TRUE(shown(gm->gameplaypanel[2]));
    EXPECT_EQ(prefs().getInt("pausecounter"), 1);
    gm->GameplayController("Resume");
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_FALSE(shown(gm->gameplaypanel[2]));
    gm->GameplayController("Pausedcar");
    EXPECT_TRUE(shown(gm->pausedpanel));
    // Pausedcar stops time like Paused but shows another panel and leaves the pause counter at 1.
    EXPECT_EQ(prefs().getInt("pausecounter"), 1);
    run(3);
    EXPECT_EQ(timeScale(), 0.f);
    gm->GameplayController("Resumecar");
    EXPECT_FALSE(shown(gm->pausedpanel));
    EXPECT_EQ(timeScale(), 1.f);
    // Unknown and empty commands are ignored: the list of loaded scenes must still be empty after
    // them.
    gm->GameplayController("Resumetut");  // not a race command
    gm->GameplayController("");
    EXPECT_TRUE(loaded.empty());

    struct Case {
        const char* command;
        const char* scene;
        int currentlevel;
    };
    // Next stores the following stage, 3 + 1 = 4, before loading the race scene again. Restart and
    // Home leave the stored stage at 3.
    for (Case c : {Case{"Restart", "TrainRacescene", 3}, Case{"Next", "TrainRacescene", 4},
                   Case{"Home", "MainMenu", 3}}) {
        SCOPED_TRACE(c.command);
        rebuild();
        startRace(3);
        gm->GameplayController(c.command);
        // Gives the requested load a frame to happen. The fixture's builder notes the scene's name
        // and then throws, so the manager is still there for the checks below.
        run(1);
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0], c.scene);
        EXPECT_EQ(prefs().getInt("currentlevel"), c.currentlevel);
        EXPECT_TRUE(shown(gm->gameplaypanel[3]));
    }
}

TEST_F(RaceScene, TheCameraCyclesOrbitCabAndChase) {
    startRace();
    auto& follow = *gm->cameraaon->getComponent<ih::SmoothFollowCamera>();
    auto& orbit = *gm->cameraaon->getComponent<game::Came>();
    TrainManagerRace& rig = events();
    struct Step {
        bool follow, orbit, touch, interior;
        float distance, height;
        int next;
    };
    // Rows follow the order of the cycle, and the last column is the value cameraswitch holds
    // after the call. A distance of -1 means the follow camera is off in that view, so its
    // distance and height are not compared.
    const Step steps[] = {{false, true, true, false, -1.f, -1.f, 2},
                          {true, false, false, true, 0.1f, 0.f, 0},
                          {true, false, false, false, 25.f, 8.f, 1}};
    for (const Step& s : steps) {
        gm->cameraswitchnew();
        SCOPED_TRACE(gm->cameraswitch);
        EXPECT_EQ(follow.enabled(), s.follow);
        EXPECT_EQ(orbit.enabled(), s.orbit);
        EXPECT_EQ(shown(gm->inputtouchcampanel), s.touch);
        EXPECT_EQ(rig.interioronff->activeSelf(), s.interior);
        if (s.distance >= 0.f) {
            EXPECT_FLOAT_EQ(follow.distance, s.distance);
            EXPECT_FLOAT_EQ(follow.height, s.height);
        }
        EXPECT_EQ(gm->cameraswitch, s.next);
    }
    EXPECT_TRUE(noErrorLogged());
}

}  // namespace
}  // namespace race_test
