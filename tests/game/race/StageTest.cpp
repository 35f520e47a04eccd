/*
 * Steps the race's start signal, a bridge stage, the finish triggers and a trackside signal
 * through simulated time, and compares lamps, barriers, panels and the rival's target speed at
 * chosen moments. For the start signal the expected picture is a plain function of the seconds
 * since SignalControl, which one helper computes and another holds against the scene. The timed
 * tests prepare the stage's data, start the race, enter the signal and then play just short of or
 * just past each threshold, so a step that comes too early or too late shows up.
 */
#include "game/race/TrainSignalRace.h"
#include "tests/game/race/RaceFixture.h"

namespace race_test {
namespace {

using ih::test::logHas;
using ih::test::noErrorLogged;
using ih::test::takeErrors;

/// What the start signal shows `t` seconds after SignalControl (t < 0: before it).
struct Signal {
    // red stands for both lamps and their barriers. proceed stays on once the signal has opened,
    // while greenSignal goes out again after four seconds.
    bool red, busy, proceed, greenSignal;
    float rivalTarget;
};

// With a delay of 3, red lasts until 3 s, the busy panel until 5 s, and the green signal from 3 s
// to 7 s. With a delay of 8 the busy panel closes at 5 s while the lamps are still red, because it
// counts from the entry and not from the opening.
Signal expectedAt(double t, float delay) {
    if (t < 0) return {false, false, false, false, 0.f};
    const bool open = t >= delay;
    return {!open, t < 5.0, open, open && t < delay + 4.0, open ? 28.f : 0.f};
}

void expectSignal(levelData& s, GamemanagerRace& gm, const TrainData& rival, const Signal& e) {
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.greenlight[i]->activeSelf(), !e.red);
        EXPECT_EQ(s.redlight[i]->activeSelf(), e.red);
        // The barrier animator of lamp i: up while green, down while red.
        EXPECT_EQ(s.Singnalanim[i]->getBool("Barrierup"), !e.red);
        EXPECT_EQ(s.Singnalanim[i]->getBool("Barrierdown"), e.red);
    }
    EXPECT_EQ(gm.busypanel->activeSelf(), e.busy);
    EXPECT_EQ(gm.proceedpanel->activeSelf(), e.proceed);
    EXPECT_EQ(gm.GreenSignal->activeSelf(), e.greenSignal);
    EXPECT_FLOAT_EQ(rival.targetspeed, e.rivalTarget);
}

TEST_F(RaceScene, TheStartSignalGoesRedThenGreenAndReleasesTheRival) {
    for (float delay : {3.f, 8.f}) {
        SCOPED_TRACE(delay);
        rebuild();
        stage(0).Delaytime = delay;
        startRace();
        expectSignal(stage(0), *gm, *rival.data, expectedAt(-1, delay));
        // A created record opens its barriers (up true for the red index).
        stage(0).SignalControl();
        EXPECT_TRUE(shown(gm->RedSignal));
        // Holds the time already played, so that each step plays only the difference: 0.1 s, then
        // 2.8 s, then 0.2 s.
        double at = 0;
        // The times lie 0.1 s on either side of 3, 5, 7, 8 and 12 s, the thresholds of the two
        // delays together.
        for (double t : {0.1, 2.9, 3.1, 4.9, 5.1, 6.9, 7.1, 7.9, 8.1, 11.9, 12.1}) {
            SCOPED_TRACE(t);
            play(t - at);
            at = t;
            expectSignal(stage(0), *gm, *rival.data, expectedAt(t, delay));
            EXPECT_EQ(shown(gm->RedSignal), t < delay);
        }
    }
    EXPECT_TRUE(noErrorLogged());
}

TEST_F(RaceScene, EnteringTheSignalAgainStartsItOverWithoutTheEarlierSteps) {
    startRace();  // Delaytime 3
    stage(0).SignalControl();
    play(2.0);
    stage(0).SignalControl();
    // The first entry alone would have opened the signal at 3 s. Still being red here shows that
    // the second entry dropped that step.
    play(2.0);  // 4 s after the first entry, 2 s after the second
    EXPECT_TRUE(stage(0).redlight[0]->activeSelf());
    EXPECT_FLOAT_EQ(rival.data->targetspeed, 0.f);
    play(1.1);
    EXPECT_FALSE(stage(0).redlight[0]->activeSelf());
    EXPECT_FLOAT_EQ(rival.data->targetspeed, 28.f);
    play(1.0);  // 6.1 s after the first entry: the busy panel counts from the second
    EXPECT_TRUE(shown(gm->busypanel));
    // Now 5.1 s after the second entry, just past the busy panel's five seconds.
    play(1.0);
    EXPECT_FALSE(shown(gm->busypanel));
}

TEST_F(RaceScene, ABarrierListShorterThanTheLampsIsReportedAndNeverReadPastItsEnd) {
    stage(0).Singnalanim.resize(1);
    startRace();
    // Taking the errors empties the list, so the check at the end of the test covers only what the
    // signal itself logs.
    const auto errors = takeErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Singnalanim has 1 entries for 2 lamps"), std::string::npos);
    stage(0).SignalControl();
    play(3.1);
    // The second lamp turns green although it has no barrier animator; only the animation is left
    // out.
    EXPECT_TRUE(stage(0).greenlight[1]->activeSelf());
    EXPECT_TRUE(stage(0).Singnalanim[0]->getBool("Barrierup"));
    EXPECT_FLOAT_EQ(rival.data->targetspeed, 28.f);
    EXPECT_TRUE(takeErrors().empty());
}

TEST_F(RaceScene, TheBridgeStageSitsInTheStagesAndLiftsItsBridgeWithTheSignal) {
    startRace(kBridgeStage);
    // Placed from the bridge record like any stage.
    EXPECT_EQ(playerRig().bodies[0]->currentSpline(), stage(kBridgeStage).playerSpline.get());
    EXPECT_EQ(rival.bodies[1]->currentSpline(), stage(kBridgeStage).RivalSpline.get());
    ih::Animator& ship = *bridge().shipanim;
    // Checked before the signal, on entering it and again after it opens, so the ship's animator
    // keeps its closed state throughout.
    auto expectShipHeld = [&] {
        EXPECT_FALSE(ship.getBool("Shippullopen"));
        EXPECT_TRUE(ship.getBool("Shippullclose"));
    };
    expectShipHeld();

    stage(kBridgeStage).SignalControl();
    // The paths are hidden while the signal is red and come back when it opens at 3 s.
    EXPECT_FALSE(bridge().path1->activeSelf());
    EXPECT_FALSE(bridge().path2->activeSelf());
    EXPECT_TRUE(stage(kBridgeStage).redlight[1]->activeSelf());
    EXPECT_TRUE(shown(gm->busypanel));
    EXPECT_FALSE(shown(gm->RedSignal));  // the bridge leaves the on-screen signal alone
    expectShipHeld();
    play(3.1);
    EXPECT_TRUE(logHas("Rival GOOOOOOO"));
    EXPECT_FLOAT_EQ(rival.data->targetspeed, 28.f);
    EXPECT_TRUE(bridge().path1->activeSelf());
    EXPECT_TRUE(bridge().path2->activeSelf());
    EXPECT_TRUE(stage(kBridgeStage).greenlight[0]->activeSelf());
    EXPECT_TRUE(shown(gm->proceedpanel));
    EXPECT_FALSE(shown(gm->GreenSignal));
    // A hidden panel could still have a step waiting to change it later, so the queue is checked
    // as well.
    EXPECT_FALSE(stage(kBridgeStage).isInvoking("GreenSignal"));
    expectShipHeld();
    play(2.0);
    EXPECT_FALSE(shown(gm->busypanel));
    EXPECT_TRUE(noErrorLogged());
}

TEST_F(RaceScene, TheFinishTriggersOfAStageHideEachOther) {
    start(2);
    stage(2).RivalWin();
    // Each win hides only the other side's trigger, so the rival's own one is still up until
    // PlayerWin is called.
    EXPECT_FALSE(stage(2).Stagedetect->activeSelf());
    EXPECT_TRUE(stage(2).Rivaldetect->activeSelf());
    EXPECT_TRUE(logHas("RivaLtrigger"));
    stage(2).PlayerWin();
    EXPECT_FALSE(stage(2).Rivaldetect->activeSelf());
    EXPECT_TRUE(logHas("Playertrigger"));
}

TEST_F(RaceScene, ATracksideSignalTurnsRedForItsDelayWhenThePlayerPasses) {
    auto& o = zone("Signal", 40.f);
    auto& signal = o.addComponent<game::TrainSignalRace>();
    signal.greenlight = &obj("Green", &o);
    signal.redlight = &obj("Red", &o, false);
    signal.busypanel = &obj("Busy", &o, false);
    signal.Delaytime = 2.f;
    startRace();
    // The train moves from 4.5 s on at about 25 m/s; its front reaches 40 m within a second.
    for (int i = 0; i < 400 && !signal.redlight->activeSelf(); ++i) run(1, 0.02f);
    // The loop allows at most 400 frames of 0.02 s, which is 8 s. If the lamp had not turned by
    // then, the timed checks below would have no entry to count from.
    ASSERT_TRUE(signal.redlight->activeSelf());
    EXPECT_TRUE(logHas("Trainplayer"));
    EXPECT_FALSE(signal.greenlight->activeSelf());
    EXPECT_TRUE(signal.busypanel->activeSelf());
    // The loop ended on the frame that turned the lamp red, so this is just past the 2 s delay.
    // The busy panel outlasts the lamp and is gone 5.05 s after the entry.
    play(2.05);
    EXPECT_FALSE(signal.redlight->activeSelf());
    EXPECT_TRUE(signal.greenlight->activeSelf());
    EXPECT_TRUE(signal.busypanel->activeSelf());
    play(3.0);
    EXPECT_FALSE(signal.busypanel->activeSelf());
}

}  // namespace
}  // namespace race_test
