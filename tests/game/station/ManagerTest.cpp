/*
 * Plays a station level from set-up to its outcome: the manager picks the stored level, releases
 * trains at their delays, counts arrivals, and decides once between completion and failure.
 * Completion pays, unlocks and opens its panel, while named commands pause, resume or leave for
 * another scene. Cases that share a test call fresh first, then write the preferences that set-up
 * reads, and only then start a level. Results are read from the manager, the panels, the stored
 * preferences, the log and the list of loaded scenes, and timed steps are checked shortly before
 * and after they fall due.
 */
#include "engine/core/Fault.h"
#include "tests/game/station/StationFixture.h"

namespace station_test {
namespace {

/// Puts the train's first car at the end of its route and reports it, as the
/// follower's end event does.
void arrive(GamemanagerStation& gm, trainController& train) {
    ih::SplineFollower& lead = *train.Buggies[0];
    // The position has to come first, because CheckTrainCounter ignores a train whose car is short
    // of the end. The value is a length along the spline, so it suits a follower that measures its
    // position in distance.
    lead.setPosition(lead.currentSpline()->length());
    gm.CheckTrainCounter(&lead.object());
}

// --- set-up ------------------------------------------------------------------------------

TEST_F(StationScene, SetUpShowsTheChosenLevelOnly) {
    // Started beforehand so that set-up has a running spinner to stop; otherwise the check below
    // would prove nothing.
    busy->start();
    start(2);
    EXPECT_FALSE(busy->spinning());
    EXPECT_EQ(gm->currentLevel.get(), &level(2));
    for (int i = 0; i < kLevels; ++i) {
        SCOPED_TRACE(i);
        const bool chosen = i == 2;
        EXPECT_EQ(level(i).object().activeSelf(), chosen);
        EXPECT_EQ(shown(gm->ControlPanels[i]), chosen);
        EXPECT_EQ(shown(gm->GoPanel[i]), chosen);
        EXPECT_EQ(shown(gm->mapSpawn[i]), chosen);
    }
    // The level's trains wait for their release.
    for (const auto& train : level(2).Train) EXPECT_FALSE(train->activeSelf());
    // The text counts levels from 1, so index 2 reads 3.
    EXPECT_EQ(gm->leveltext->text, "3");
    EXPECT_TRUE(shown(gm->StartStageCount));
    EXPECT_EQ(gm->traincount, 2);
    EXPECT_EQ(gm->Traincounttxt->text, "2");
    EXPECT_EQ(gm->Traincountertxt->text, "0");
    EXPECT_TRUE(logHas("SetenvironmentLevelStart=2"));
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_EQ(errorCount(), 0);
}

TEST_F(StationScene, AStoredLevelOutsideTheSceneIsClampedLoggedAndStoredBack) {
    // The race scene writes "currentlevel" too, with its own range of levels.
    struct Case {
        int stored, played;
        bool warns;
    };
    // The scene has 14 levels, 0 to 13. Thus 13 passes without a warning, while 14 and 99 become
    // 13 and −3 becomes 0.
    for (Case c : {Case{0, 0, false}, Case{13, 13, false}, Case{-3, 0, true}, Case{14, 13, true},
                   Case{99, 13, true}}) {
        SCOPED_TRACE(c.stored);
        fresh();
        start(c.stored);
        EXPECT_EQ(gm->levelIndex(), c.played);
        EXPECT_TRUE(level(c.played).object().activeSelf());
        EXPECT_EQ(gm->leveltext->text, std::to_string(c.played + 1));
        // The corrected number is written back, but the start line in the log still carries the
        // stored one.
        EXPECT_EQ(prefs().getInt("currentlevel"), c.played);
        EXPECT_TRUE(logHas("SetenvironmentLevelStart=" + std::to_string(c.stored)));
        EXPECT_EQ(logHas("\"currentlevel\" " + std::to_string(c.stored) +
                         " is not one of this scene's levels"),
                  c.warns);
        // The rest of the level goes by the level played.
        gm->levelcomplete();
        EXPECT_EQ(shown(gm->Nextbtn), c.played != kLevels - 1);
        // One completion raises the unlock count by a single step from 0, so even level 13 leaves
        // it at 1.
        EXPECT_EQ(prefs().getInt("UnlockTrafficlevels"), 1);
    }
}

TEST_F(StationScene, MusicKeyMutesUnmutesOrLeavesAlone) {
    struct Case {
        int value;
        bool presetMute, expectMute;
    };
    // 0 unmutes, 1 mutes, and another value leaves the source as it was. The first two cases begin
    // with the opposite setting so that the change can be seen.
    for (Case c :
         {Case{0, true, false}, Case{1, false, true}, Case{7, true, true}, Case{7, false, false}}) {
        SCOPED_TRACE(c.value);
        fresh();
        prefs().setInt("Musiconoff", c.value);
        gm->Musicaudio->mute = c.presetMute;
        start();
        EXPECT_EQ(gm->Musicaudio->mute, c.expectMute);
    }
}

// --- release and counting ---------------------------------------------------------------------

TEST_F(StationScene, TrainsAreReleasedAtTheirDelaysInGameTime) {
    // The standard level: trains wait 1 s and 2 s, after the 4 s start count.
    for (float scale : {1.f, 2.f}) {
        SCOPED_TRACE(scale);
        fresh();
        start(0);
        world->time().timeScale = scale;
        levelscript& ls = level(0);
        // The first train is due at 4 + 1 = 5 s, and the second 2 s after it, at 7 s. The four
        // plays end at 4.8, 5.2, 6.8 and 7.2 s, around both moments.
        play(4.8);
        EXPECT_FALSE(ls.Train[0]->activeSelf());
        play(0.4);
        EXPECT_TRUE(ls.Train[0]->activeSelf());
        EXPECT_TRUE(ls.TrainIndicator[0]->activeSelf());
        EXPECT_FALSE(ls.Train[1]->activeSelf());
        play(1.6);
        EXPECT_FALSE(ls.Train[1]->activeSelf());
        play(0.4);
        EXPECT_TRUE(ls.Train[1]->activeSelf());
        EXPECT_TRUE(ls.TrainIndicator[1]->activeSelf());
        // The same 7.2 s of game time take 7.2 s of real time at normal speed and 3.6 s at
        // fast-forward, so the delays follow the scaled clock.
        EXPECT_NEAR(world->time().unscaledTime, 7.2 / scale, 0.11);
    }
}

TEST_F(StationScene, EachTrainCountsOnceAndOnlyAtTheEndOfItsRoute) {
    enum class Report { LeadOnce, LeadTwice, EveryCar, RearOnly };
    struct Case {
        const char* name;
        float position;  // relative, of every car
        Report report;
        int counted;
    };
    // The limit of 0.98 itself counts. The repeated reports must leave the counter at 1, and a
    // report from the rear car has to lead back to the train it belongs to.
    for (Case c : {Case{"short of the end", 0.97f, Report::LeadOnce, 0},
                   Case{"at 0.98", 0.98f, Report::LeadOnce, 1},
                   Case{"the end event twice", 1.f, Report::LeadTwice, 1},
                   Case{"every car bound to the manager", 1.f, Report::EveryCar, 1},
                   Case{"a car without the train's component", 1.f, Report::RearOnly, 1}}) {
        SCOPED_TRACE(c.name);
        fresh();
        start(0);
        releaseAll();
        trainController& train = *level(0).TrainEngines[0];
        for (const auto& car : train.Buggies) {
            // Relative positions run from 0 to 1, so 0.97 means the same share of the route
            // whatever its length.
            car->positionUnit = ih::PositionUnit::Relative;
            car->setPosition(c.position);
        }
        auto report = [&](int car) { gm->CheckTrainCounter(&train.Buggies[car]->object()); };
        switch (c.report) {
            case Report::LeadOnce: report(0); break;
            case Report::LeadTwice:
                report(0);
                report(0);
                break;
            case Report::EveryCar:
                report(0);
                report(1);
                report(0);
                break;
            case Report::RearOnly: report(1); break;
        }
        EXPECT_EQ(gm->counter, c.counted);
        EXPECT_EQ(gm->Traincountertxt->text, std::to_string(c.counted));
        // A counted train loses both its cars, whichever of them was reported.
        EXPECT_EQ(train.Buggies[0]->object().activeSelf(), c.counted == 0);
        EXPECT_EQ(train.Buggies[1]->object().activeSelf(), c.counted == 0);
        EXPECT_EQ(shown(level(0).Trainplusone[0]), c.counted == 1);
        EXPECT_FALSE(shown(gm->lvlcmpEffect1)) << "one of two trains is no completion";
    }
}

TEST_F(StationScene, ACarOfNoTrainIsLoggedAndNotCounted) {
    start(0);
    auto& line = track("Stray", {{0, 0, 0}, {10, 0, 0}});
    auto& stray = car(obj("Stray train"), line, 10.f, 0.f);
    // At the end of its line, so its position is no reason to turn it away; what it lacks is a
    // train. The second object has no follower at all, and each report logs one error.
    stray.setPosition(10.f);
    gm->CheckTrainCounter(&stray.object());
    gm->CheckTrainCounter(&obj("No follower"));
    EXPECT_EQ(gm->counter, 0);
    EXPECT_EQ(errorCount(), 2);
}

TEST_F(StationScene, TheCompletionPanelOpensFourSecondsAfterTheLastTrainArrives) {
    // The trains run to the end of their tracks and report through the
    // followers' end events; 2 s of real time at fast-forward.
    for (float scale : {1.f, 2.f}) {
        SCOPED_TRACE(scale);
        fresh();
        // Starting at 250 keeps the two texts apart: the reward reads 500 and the new total 750.
        prefs().setInt("Cashscore", 250);
        start(0);
        world->time().timeScale = scale;
        const float step = 0.02f / scale;  // one physics step a frame
        for (int i = 0; i < 100000 && gm->counter < 2; ++i) world->frame(step);
        ASSERT_EQ(gm->counter, 2);
        // Both clocks are noted at the last arrival, so that the wait can be measured in game time
        // and in real time.
        const double arrived = world->time().time, arrivedReal = world->time().unscaledTime;
        EXPECT_TRUE(shown(gm->lvlcmpEffect1));
        EXPECT_TRUE(shown(gm->lvlcmpEffect2));
        // The frame limit only keeps a panel that does not open from hanging the test; the time
        // checks below would then fail.
        for (int i = 0; i < 100000 && !shown(gm->gameplaypanel[0]); ++i) world->frame(step);
        EXPECT_NEAR(world->time().time - arrived, 4.0, 0.05);
        EXPECT_NEAR(world->time().unscaledTime - arrivedReal, 4.0 / scale, 0.05);

        EXPECT_EQ(prefs().getInt("Cashscore"), 750);
        EXPECT_EQ(gm->scoretext->text, "500");
        EXPECT_EQ(gm->scoretext1->text, "750");
        EXPECT_EQ(prefs().getInt("Rateus"), 1);
        EXPECT_EQ(gm->levelno, 1);
        EXPECT_EQ(ih::AudioListener::volume(), 0.f);
        EXPECT_EQ(timeScale(), 1.f) << "play goes on behind the panel";
    }
}

// --- completion ----------------------------------------------------------------------------------

TEST_F(StationScene, UnlockRaisesTheNextLevelOnlyAndStopsAtThirteen) {
    // A completion adds one when the level's index is at least the stored count, up to 13. Level 1
    // with 1 open gives 2, level 0 with 1 open changes nothing, and level 13 with 12 open gives
    // 13.
    struct Case {
        int index, before, after;
        bool raceNotice;
    };
    for (Case c : {Case{0, 0, 1, false}, Case{0, 1, 1, false}, Case{1, 1, 2, false},
                   Case{4, 4, 5, true}, Case{2, 5, 5, true}, Case{5, 5, 6, false},
                   Case{12, 12, 13, false}, Case{13, 12, 13, false}, Case{13, 13, 13, false}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.index << " with " << c.before << " open");
        fresh();
        prefs().setInt("UnlockTrafficlevels", c.before);
        start(c.index);
        gm->levelcomplete();
        EXPECT_EQ(prefs().getInt("UnlockTrafficlevels"), c.after);
        // The notice waits its turn behind the completion panel.
        EXPECT_FALSE(shown(gm->RaceModeNoticePlay));
        // The notice goes by the count after completion and not by the level: level 2 with 5
        // already open queues it, while level 5, which raises the count to 6, does not.
        EXPECT_EQ(gm->inTurn(gm->RaceModeNoticePlay), c.raceNotice);
        EXPECT_EQ(gm->levelno, c.index + 1);
        EXPECT_TRUE(logHas("LEVELUNLOCKTM FIrst =" + std::to_string(c.before)));
        // The second log line appears only when the count has really changed.
        EXPECT_EQ(logHas("LEVELUNLOCKcompleteAfter =" + std::to_string(c.after)),
                  c.after != c.before);
        EXPECT_TRUE(shown(gm->gameplaypanel[0]));
    }
}

TEST_F(StationScene, TheLastLevelHidesTheNextButtonAndStillPays) {
    for (int index : {12, 13}) {
        SCOPED_TRACE(index);
        fresh();
        start(index);
        gm->levelcomplete();
        // Index 12 still has a level after it; index 13 is the last.
        EXPECT_EQ(shown(gm->Nextbtn), index != 13);
        EXPECT_EQ(prefs().getInt("Cashscore"), 500);
    }
}

TEST_F(StationScene, TheRatePromptFollowsTheFifthTenthAndTwelfthLevelsEveryTime) {
    for (int index = 0; index < kLevels; ++index) {
        SCOPED_TRACE(index);
        fresh();
        prefs().setInt("oncetimeshow", 1);  // an earlier "yes" does not keep it away
        start(index);
        gm->levelcomplete();
        // Indices count from 0, so 4, 9 and 11 are the fifth, tenth and twelfth levels.
        const bool expected = index == 4 || index == 9 || index == 11;
        EXPECT_FALSE(shown(gm->rateuspanel));
        EXPECT_EQ(gm->inTurn(gm->rateuspanel), expected);
        // The prompt is queued behind the completion panel and needs some frames before its turn
        // comes. The unlock count only goes from 0 to 1 here, so the race notice does not queue as
        // well.
        frames(20);
        EXPECT_EQ(shown(gm->rateuspanel), expected);
    }
}

// --- one outcome ---------------------------------------------------------------------------------

TEST_F(StationScene, TheOutcomeIsDecidedOnce) {
    // The ways an outcome can be reached. In each case the first one to decide must win, and
    // whatever follows may neither open the other panel nor pay again.
    enum class Step { ArriveAll, ArriveFirst, Crash, Lvlcomp, Levelcomplete };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool won, lost;
    };
    const Case cases[] = {
        {"a collision after the last arrival", {Step::ArriveAll, Step::Crash}, true, false},
        {"an arrival after a collision",
         {Step::ArriveFirst, Step::Crash, Step::ArriveAll},
         false,
         true},
        {"both trains report the collision", {Step::Crash, Step::Crash}, false, true},
        {"completion asked for twice",
         {Step::Lvlcomp, Step::Lvlcomp, Step::Levelcomplete, Step::Levelcomplete},
         true,
         false},
        {"the arrivals and a level-up zone", {Step::ArriveAll, Step::Lvlcomp}, true, false},
        {"a completion after a collision",
         {Step::Crash, Step::Lvlcomp, Step::Levelcomplete},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        start(0);
        releaseAll();
        // Set-up may have logged as well, so the log is emptied to count only the messages of the
        // steps.
        ih::Log::clear();
        for (Step s : c.steps) {
            switch (s) {
                case Step::ArriveAll:
                    // After ArriveFirst this reports the first train a second time, along with the
                    // other one.
                    for (const auto& t : level(0).TrainEngines) arrive(*gm, *t);
                    break;
                case Step::ArriveFirst: arrive(*gm, *level(0).TrainEngines[0]); break;
                case Step::Crash: gm->levelFailed(); break;
                case Step::Lvlcomp: gm->lvlcomp(); break;
                case Step::Levelcomplete: gm->levelcomplete(); break;
            }
        }
        // Longer than both the 4 s before the completion panel and the roughly 1.5 s before the
        // failure panel, so a second outcome left waiting would show up too.
        play(6.0);
        EXPECT_EQ(shown(gm->gameplaypanel[0]), c.won);
        EXPECT_EQ(shown(gm->gameplaypanel[1]), c.lost);
        EXPECT_EQ(prefs().getInt("Cashscore"), c.won ? 500 : 0);
        EXPECT_EQ(prefs().getInt("UnlockTrafficlevels"), c.won ? 1 : 0);
        EXPECT_EQ(prefs().getInt("Rateus"), c.won ? 1 : 0);
        // Each outcome's panel comes with its two banners once (no ad manager
        // here, so each banner call logs its error).
        EXPECT_EQ(logCount("Exception:"), 2);
    }
}

TEST_F(StationScene, FailureHaltsEveryTrainAndThenRemovesThem) {
    start(0);
    world->time().timeScale = 2.f;
    // At 5.4 s the first train has been out since 5 s, and the second is due at 7 s.
    play(5.4);  // the first train runs, the second waits
    levelscript& ls = level(0);
    trainController& first = *ls.TrainEngines[0];
    ASSERT_TRUE(ls.Train[0]->activeSelf());
    ASSERT_FALSE(ls.Train[1]->activeSelf());
    // Kept to show that the train stands still between the collision and its removal; a speed of 0
    // at the moment of failure would not prove that.
    const float at = first.Buggies[0]->distance();
    gm->levelFailed();
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_EQ(ih::AudioListener::volume(), 0.f);
    for (const auto& car : first.Buggies) EXPECT_EQ(car->speed(), 0.f);
    // The two plays end 1.4 s and 1.6 s after the collision, around the moment when the panel
    // opens and the trains go.
    play(1.4);
    EXPECT_FALSE(shown(gm->gameplaypanel[1]));
    EXPECT_FLOAT_EQ(first.Buggies[0]->distance(), at);
    play(0.2);
    EXPECT_TRUE(shown(gm->gameplaypanel[1]));
    EXPECT_FALSE(ls.Train[0]->activeSelf());
    // The second train would have come out 1.6 s after the collision. At 4.6 s its release must
    // have been dropped, not merely put off.
    play(3.0);
    EXPECT_FALSE(ls.Train[1]->activeSelf()) << "no train is released after the collision";
}

TEST_F(StationScene, ACollisionAfterSomeArrivalsStillFailsAndTheCountedStayRemoved) {
    start(0);
    releaseAll();
    arrive(*gm, *level(0).TrainEngines[0]);
    gm->levelFailed();
    play(2.0);
    EXPECT_TRUE(shown(gm->gameplaypanel[1]));
    EXPECT_FALSE(level(0).Train[0]->activeSelf());
    EXPECT_FALSE(level(0).TrainEngines[0]->Buggies[0]->object().activeSelf());
    // The failure leaves the arrival count as it was.
    EXPECT_EQ(gm->counter, 1);
}

// --- data the level needs ------------------------------------------------------------------------

TEST_F(StationScene, ALevelWithoutTrainsCompletesOnceItsStartCountHasRun) {
    fresh(false);
    start(0);
    EXPECT_TRUE(logHas("Train is empty"));
    // With nothing to count, completion comes after the 4 s start count plus the usual 4 s wait
    // for the panel. The checks lie at 7.9 s and 8.1 s.
    play(7.9);
    EXPECT_FALSE(shown(gm->gameplaypanel[0]));
    play(0.2);
    EXPECT_TRUE(shown(gm->gameplaypanel[0]));
}

TEST_F(StationScene, SlipsInALevelsArraysAreLoggedAndTheLevelStillCompletes) {
    levelscript& ls = level(0);
    // Shortened before start, because set-up compares the lengths and logs each list that is too
    // short.
    ls.spawningTime.resize(1);
    ls.TrainIndicator.resize(1);
    ls.Trainplusone.resize(1);
    start(0);
    EXPECT_TRUE(logHas("spawningTime has 1 entries, fewer than Train (2)"));
    EXPECT_TRUE(logHas("TrainIndicator has 1 entries, fewer than Train (2)"));
    EXPECT_TRUE(logHas("Trainplusone has 1 entries, fewer than TrainEngines (2)"));
    releaseAll();
    EXPECT_TRUE(ls.Train[1]->activeSelf()) << "a missing delay counts as none";
    // The second arrival finds no entry to show, which is logged, but the train still counts and
    // the level completes.
    for (const auto& t : ls.TrainEngines) arrive(*gm, *t);
    EXPECT_TRUE(logHas("Trainplusone[1] is missing"));
    play(4.1);
    EXPECT_TRUE(shown(gm->gameplaypanel[0]));
}

TEST_F(StationScene, AMissingPanelRefusesTheLoadWithAFaultNamingIt) {
    // A scene whose panel list is short is a designer slip the validator names;
    // at run time the command stops at the panel, before it writes or loads anything.
    start(3);
    // Leaves the entries 0 and 1, so the loading panel at index 3 is gone.
    gm->gameplaypanel.resize(2);
    // Caught by hand because the text of the fault matters too: it has to name the list.
    try {
        gm->GameplayController("Next");
        ADD_FAILURE() << "Next went on without its loading panel";
    } catch (const ih::Fault& f) {
        EXPECT_NE(std::string(f.what()).find("gameplaypanel"), std::string::npos) << f.what();
    }
    // Next would have stored 4. The number staying at 3 shows that the command stopped before
    // writing.
    EXPECT_EQ(prefs().getInt("currentlevel"), 3);
    // A scene load takes effect one frame after the command, so a frame must pass before the empty
    // list means anything.
    frames(1);
    EXPECT_TRUE(loaded.empty());
}

// --- commands ------------------------------------------------------------------------------------

TEST_F(StationScene, PausedCountsAndShowsBannersButPausedcarDoesNeither) {
    // bannerCalls is read from the log: with no ad manager in the scene, each banner call leaves
    // one exception line.
    struct Case {
        const char* command;
        int counter, bannerCalls;
        bool mainPanel;
    };
    for (Case c : {Case{"Paused", 1, 2, true}, Case{"Pausedcar", 0, 0, false}}) {
        SCOPED_TRACE(c.command);
        fresh();
        start();
        ih::Log::clear();
        gm->GameplayController(c.command);
        EXPECT_EQ(timeScale(), 0.f);
        EXPECT_EQ(ih::AudioListener::volume(), 0.f);
        EXPECT_TRUE(gm->paused());
        EXPECT_EQ(prefs().getInt("pausecounter"), c.counter);
        EXPECT_EQ(logCount("Exception:"), c.bannerCalls);
        EXPECT_EQ(shown(gm->gameplaypanel[2]), c.mainPanel);
        EXPECT_EQ(shown(gm->pausedpanel), !c.mainPanel);
        // The guard holds time at 0 whatever else sets it.
        world->time().timeScale = 1.f;
        // The guard acts once a frame, so the scale set above is back at 0 only after this frame.
        frames(1);
        EXPECT_EQ(timeScale(), 0.f);
    }
}

TEST_F(StationScene, ResumingRestoresFastForward) {
    struct Case {
        const char *pause, *resume;
        bool fastForward;
        float scale;
    };
    for (Case c :
         {Case{"Paused", "Resume", false, 1.f}, Case{"Paused", "Resume", true, 2.f},
          Case{"Pausedcar", "Resumecar", false, 1.f}, Case{"Pausedcar", "Resumecar", true, 2.f}}) {
        SCOPED_TRACE(testing::Message() << c.resume << (c.fastForward ? " at fast-forward" : ""));
        fresh();
        start();
        // Fast-forward is a flag of its own beside the time scale. Pausing sets the scale to 0 but
        // keeps the flag, and resuming reads it to choose between 1 and 2.
        if (c.fastForward) gm->increaseSpeed();
        gm->GameplayController(c.pause);
        frames(2);
        gm->GameplayController(c.resume);
        frames(2);
        EXPECT_EQ(timeScale(), c.scale);
        EXPECT_FALSE(gm->paused());
        EXPECT_EQ(ih::AudioListener::volume(), 1.f);
        EXPECT_FALSE(shown(gm->gameplaypanel[2]));
        EXPECT_FALSE(shown(gm->pausedpanel));
    }
}

TEST_F(StationScene, FastForwardTogglesAndHidesTheSliderTutorial) {
    start();
    gm->increaseSpeed();
    EXPECT_TRUE(gm->increase);
    EXPECT_EQ(timeScale(), 2.f);
    EXPECT_FALSE(shown(gm->tutorialslidertrigger));
    world->time().timeScale = 0.f;  // the tutorial froze play
    gm->GameplayController("Resumetut");
    // Coming out of the tutorial also goes by the flag, so time returns to 2 and not to 1.
    EXPECT_EQ(timeScale(), 2.f);
    gm->increaseSpeed();
    EXPECT_FALSE(gm->increase);
    EXPECT_EQ(timeScale(), 1.f);
}

TEST_F(StationScene, ApplicationPauseAndReturn) {
    struct Case {
        const char* name;
        bool fastForward, pausedByPlayer, goingAway;
        float scale;
    };
    // Returning from the background gives scale 1 even when fast-forward was on, yet the flag
    // stays set. A pause made by the player holds time at 0 through the return.
    for (Case c : {Case{"to the background", false, false, true, 0.f},
                   Case{"back while paused", false, true, false, 0.f},
                   Case{"back while playing", false, false, false, 1.f},
                   Case{"back at fast-forward", true, false, false, 1.f}}) {
        SCOPED_TRACE(c.name);
        fresh();
        start();
        if (c.fastForward) gm->increaseSpeed();
        if (c.pausedByPlayer) gm->GameplayController("Paused");
        // true means leaving for the background, false coming back.
        world->applicationPause(c.goingAway);
        EXPECT_EQ(timeScale(), c.scale);
        EXPECT_EQ(gm->increase, c.fastForward);
    }
    // The flag outlives the return: the next pause and resume bring 2 back.
    gm->GameplayController("Paused");
    gm->GameplayController("Resume");
    EXPECT_EQ(timeScale(), 2.f);
}

TEST_F(StationScene, ExitsShowTheLoadingPanelAndLoadTheirScene) {
    struct Case {
        const char* command;
        const char* scene;
        bool busyStarted;
        int isNext;  // -1: untouched
        int levelAfter;
    };
    for (Case c :
         {Case{"Restart", "Thirdscene", true, -1, 3}, Case{"Next", "Thirdscene", false, -1, 4},
          Case{"Home", "MainMenu", true, 0, 3}}) {
        SCOPED_TRACE(c.command);
        fresh();
        start(3);
        // Paused first, so that each exit has to lift the pause before loading; otherwise the time
        // scale would stay at 0.
        gm->GameplayController("Paused");
        gm->GameplayController(c.command);
        EXPECT_TRUE(shown(gm->gameplaypanel[3]));
        EXPECT_EQ(timeScale(), 1.f);
        EXPECT_EQ(busy->spinning(), c.busyStarted);
        // A key that does not exist reads as −1, which tells apart not written from written as 0.
        // Home is the only one of the three that writes it.
        EXPECT_EQ(prefs().hasKey("IsNext") ? prefs().getInt("IsNext") : -1, c.isNext);
        // Next stores the following level before the scene loads again, while Restart and Home
        // keep 3.
        EXPECT_EQ(prefs().getInt("currentlevel"), c.levelAfter);
        EXPECT_EQ(std::string(c.command) == "Next", logHas("OnNExt Levelstart3"));
        frames(1);
        // The whole list is compared, so a second load of any scene would fail as well.
        EXPECT_EQ(loaded, std::vector<std::string>{c.scene});
        EXPECT_EQ(timeScale(), 1.f) << "the pause no longer holds time";
    }
}

TEST_F(StationScene, TheRacePromptPlaysTheChosenRaceLevelOrCloses) {
    start(4);
    gm->RaceModeNoticePlay->setActive(true);
    // This way out only closes the prompt. It is opened again below for the choice of a race
    // level.
    gm->TMplaybackbtn();
    EXPECT_FALSE(shown(gm->RaceModeNoticePlay));
    gm->RaceModeNoticePlay->setActive(true);
    // Silenced first, so that the volume of 1 checked below must come from RMfunc.
    ih::AudioListener::setVolume(0.f);
    gm->RMfunc(2);
    EXPECT_FALSE(shown(gm->RaceModeNoticePlay));
    EXPECT_TRUE(shown(gm->gameplaypanel[3]));
    EXPECT_EQ(game::MenuStatics::LevelnumbersRace, 2);
    // The race level goes into the same key the station reads, which is why set-up has to clamp
    // what it finds there.
    EXPECT_EQ(prefs().getInt("currentlevel"), 2);
    EXPECT_EQ(ih::AudioListener::volume(), 1.f);
    frames(1);
    EXPECT_EQ(loaded, std::vector<std::string>{"TrainRacescene"});
}

TEST_F(StationScene, TheRatePromptClosesWithEitherAnswer) {
    for (const char* answer : {"Rateus", "Laternow"}) {
        SCOPED_TRACE(answer);
        fresh();
        start(4);
        gm->levelcomplete();
        // The prompt waits behind the completion panel, and the answers can be tried only once it
        // is showing.
        frames(20);
        ASSERT_TRUE(shown(gm->rateuspanel));
        gm->GameplayController(answer);
        EXPECT_FALSE(shown(gm->rateuspanel));
        // Both answers close the prompt, but only Rateus leaves its mark in the preferences.
        EXPECT_EQ(prefs().hasKey("oncetimeshow"), std::string(answer) == "Rateus");
    }
}

TEST_F(StationScene, OtherCommandsDoNothing) {
    start();
    // Commands must match exactly: a lower-case first letter or a trailing space makes a different
    // word, and an empty one is ignored too.
    for (const char* command : {"Carpanels", "", "paused", "Resume "}) {
        SCOPED_TRACE(command);
        gm->GameplayController(command);
        EXPECT_EQ(timeScale(), 1.f);
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(shown(gm->gameplaypanel[i]));
        EXPECT_FALSE(shown(gm->pausedpanel));
    }
    // Gives a load that had been asked for its frame to happen, so the empty list is a real
    // answer.
    frames(1);
    EXPECT_TRUE(loaded.empty());
}

}  // namespace
}  // namespace station_test
