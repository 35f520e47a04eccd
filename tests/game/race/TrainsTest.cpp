/*
 * Checks how race trains get their speed, their places and their orders to stop. TrainData eases
 * its current speed toward a target and, from 4.5 s on, hands it to the followers that move the
 * cars; zones along the track change the target, while RivalBrake and RaceTrainControls hold a
 * train at a stop zone until it is released. LevelRace shows hidden trains one after another.
 * Where a component picks up its authored values when it wakes, the test builds the object
 * inactive, fills in the fields and only then activates it.
 */
#include "game/race/LevelRace.h"
#include "game/race/RaceTrainControls.h"
#include "game/station/TrackController.h"
#include "tests/game/race/RaceFixture.h"

namespace race_test {
namespace {

using ih::test::logHas;
using ih::test::noErrorLogged;
using ih::test::takeErrors;
using ih::test::takeFaults;

// --- speed ---------------------------------------------------------------------------------

TEST_F(RaceScene, TheCurrentSpeedEasesTowardTheTargetAndNeverPassesIt) {
    // One frame moves the speed by (target − current) × factor × dt, and not at all while letsGo
    // is false.
    struct Case {
        float target, current, factor, dt;
        bool letsGo;
        float expected;
    };
    // From 30 toward 0 at 0.1 s the step is 3, giving 27; from 10 toward 30 at 0.3 s it is 6,
    // giving 16. A factor of 100 at 1/60 s would multiply the gap by 1.67 and land on 50, so the
    // share is capped and the speed stops at 30.
    for (Case c :
         {Case{30.f, 0.f, 1.f, 1.f / 60.f, true, 0.5f}, Case{0.f, 30.f, 1.f, 0.1f, true, 27.f},
          Case{30.f, 0.f, 100.f, 1.f / 60.f, true, 30.f},  // factor × frame time past 1
          Case{30.f, 10.f, 1.f, 0.3f, true, 16.f}, Case{30.f, 0.f, 1.f, 0.1f, false, 0.f}}) {
        SCOPED_TRACE(::testing::Message() << c.target << " " << c.factor << " " << c.dt);
        rebuild();
        auto& t = obj("Train").addComponent<TrainData>();
        t.targetspeed = c.target;
        t.currentSpeed = c.current;
        t.speedfactor = c.factor;
        t.letsGo = c.letsGo;
        run(1, c.dt);
        EXPECT_NEAR(t.currentSpeed, c.expected, 1e-4f);
    }
}

TEST_F(RaceScene, ANewTrainStartsAtItsTrainSpeedAndIdlesUntilLetGo) {
    // Created inactive so that TrainSpeed is already 12 when the train wakes and takes it as its
    // current speed.
    auto& o = obj("Train", nullptr, false);
    auto& t = o.addComponent<TrainData>();
    t.TrainSpeed = 12.f;
    t.targetspeed = 30.f;
    o.setActive(true);
    EXPECT_FLOAT_EQ(t.currentSpeed, 12.f);
    run(20);
    EXPECT_FLOAT_EQ(t.currentSpeed, 12.f);
}

TEST_F(RaceScene, FollowersGetTheSpeedFromFourAndAHalfSecondsOnAndStopTrainLastsOneFrame) {
    auto& line = track("Line", 0.f, nullptr);
    auto& o = obj("Train");
    auto& car = follower(o, "Car");
    car.spline = &line;
    car.setSpeed(7.f);  // as authored
    auto& t = o.addComponent<TrainData>();
    // The three lists run in parallel, one entry per car. The empty axle entries must be passed
    // over without an error.
    t.trainpart.push_back({&car});
    t.axilfront.push_back({});
    t.axilback.push_back({});
    t.TrainSpeed = 20.f;
    t.currentSpeed = 20.f;
    // The two plays end at 4.4 s and 4.6 s, on either side of the first hand-over.
    play(4.4);
    EXPECT_FLOAT_EQ(car.speed(), 7.f);
    play(0.2);
    EXPECT_FLOAT_EQ(car.speed(), 20.f);
    // StopTrain zeroes the followers but leaves currentSpeed at 20, so the next frame's hand-over
    // overwrites the zero.
    t.StopTrain();
    EXPECT_FLOAT_EQ(car.speed(), 0.f);
    run(1);
    EXPECT_FLOAT_EQ(car.speed(), 20.f);
    // Frames at time scale 0 hand nothing over and queue nothing.
    world().time().timeScale = 0.f;
    t.currentSpeed = 5.f;
    run(500);
    EXPECT_FLOAT_EQ(car.speed(), 20.f);
    // Hand-overs queued during the freeze would all fall due once time runs again, so none may be
    // waiting after 500 frames.
    EXPECT_FALSE(t.isInvoking());
    world().time().timeScale = 1.f;
    run(1);
    EXPECT_FLOAT_EQ(car.speed(), 5.f);
    EXPECT_TRUE(noErrorLogged());  // the missing axles are skipped
}

// --- placing ------------------------------------------------------------------------------

TEST_F(RaceScene, EveryFollowerOfATrainSharesOneRoute) {
    start();
    // Compared by pointer: bodies and axles must hold the very same route object, since equal
    // copies would not do. The rival's route must be a different one.
    ih::SplineRoute* route = playerRig().bodies[0]->route.get();
    ASSERT_NE(route, nullptr);
    for (const auto* list : {&playerRig().bodies, &playerRig().front, &playerRig().back})
        for (ih::SplineFollower* f : *list) EXPECT_EQ(f->route.get(), route);
    EXPECT_NE(rival.bodies[0]->route.get(), route);
}

TEST_F(RaceScene, AStageWithTooFewStartPositionsIsReportedNotFaulted) {
    stage(0).trainPositions.resize(1);
    stage(0).Rivaltrainaxilback.resize(0);
    start();
    const auto errors = takeErrors();
    EXPECT_EQ(errors.size(), 3u);  // car 1's body; the rival's two back axles
    for (const std::string& e : errors) EXPECT_EQ(e.find(" failed: "), std::string::npos) << e;
    // What has a start position is still placed. The second car's front axle sits 8 m behind the
    // lead and 2 m forward again, although that car's body had no entry.
    EXPECT_FLOAT_EQ(playerRig().bodies[0]->position(), kLead);
    EXPECT_FLOAT_EQ(playerRig().front[1]->position(), kLead - 8.f + 2.f);
}

// --- the rival's zones -----------------------------------------------------------------------

TEST_F(RaceScene, TheRivalsZonesSetItsTargetAndALaterZoneDropsTheReturnToTwentyEight) {
    struct Case {
        std::vector<const char*> zones;  // at 40, 80, 120 m along the rival's track
        float after5s, after16s;
        bool lost;
        bool stopCalled = false;  // rivalTrainSpeedStop once the zones are passed
    };
    // RivalSpeed raises the target to 30 and lets it fall back to 28 later. A slow zone, a stop
    // zone or a stop call in between must cancel that return, or the target would be 28 again at
    // 16 s instead of 15 or 0.
    const Case cases[] = {
        {{"RivalSpeed"}, 30.f, 28.f, false},
        {{"RivalSlow"}, 15.f, 15.f, false},
        {{"RivalSpeed", "RivalSlow"}, 15.f, 15.f, false},
        {{"RivalSpeed", "detect"}, 0.f, 0.f, false},
        {{"RivalSpeed"}, 0.f, 0.f, false, true},
        {{"Lose"}, 0.f, 0.f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.zones.back() << " " << c.stopCalled);
        rebuild();
        // Zones are laid in the case's order, the first at 40 m and the next 20 m further on.
        std::vector<ih::SceneObject*> laid;
        for (size_t i = 0; i < c.zones.size(); ++i)
            laid.push_back(&zone(c.zones[i], 40.f + 20.f * static_cast<float>(i), kRivalZ));
        startRace();
        rtc->RivalGo();
        // The rival is shown 2 s after set-up and moves from 4.5 s later on, at
        // about 25 m/s: it passes every zone within 5 s of the start.
        play(5.0);
        // Called while the return to 28 is still waiting, so the later check at 16 s shows whether
        // the stop cancelled it.
        if (c.stopCalled) rtc->rivalTrainSpeedStop();
        EXPECT_FLOAT_EQ(rival.data->targetspeed, c.after5s);
        play(11.0);
        EXPECT_FLOAT_EQ(rival.data->targetspeed, c.after16s);
        EXPECT_EQ(gm->raceState() == State::Lost, c.lost);
        // A zone hides itself once the rival has passed it, except the losing one.
        for (size_t i = 0; i < laid.size(); ++i) {
            const bool staysUp = std::string(c.zones[i]) == "Lose";
            EXPECT_EQ(laid[i]->activeSelf(), staysUp) << c.zones[i];
        }
        if (c.lost) {
            EXPECT_TRUE(logHas("Lose"));
            EXPECT_FALSE(stage(0).Stagedetect->activeSelf());
        }
    }
}

TEST_F(RaceScene, ARivalHeldByAStopZoneGetsItsSpeedAtOnceWhenReleased) {
    // A train of its own on a track of its own, without a rival controller.
    auto& line = track("Line", 50.f, nullptr);
    Rig ai = buildTrain("Ai", 50.f, "AiLocomotive");
    for (auto* list : {&ai.bodies, &ai.front, &ai.back})
        for (ih::SplineFollower* f : *list) {
            // The authored speed of 1 differs from the train's 9, so reading a follower's speed
            // tells whether anything has been handed over.
            f->spline = &line;
            f->setSpeed(1.f);
        }
    ai.bodies[0]->setPosition(10.f);
    auto& brake = ai.loco->addComponent<game::RivalBrake>();
    auto& stopZone = zone("detect", 12.f, 50.f, 20.f);
    auto& track = stopZone.addComponent<game::TrackController>();
    track.Stop = true;
    ai.data->currentSpeed = 9.f;
    play(1.0);  // before the first hand-over
    EXPECT_TRUE(brake.held());
    EXPECT_FLOAT_EQ(ai.bodies[0]->speed(), 1.f);  // holding changes no speed
    // The release comes about 1.1 s into play, well before the 4.5 s hand-over, so the 9 can only
    // come from the release itself. It must reach the axles as well as the bodies.
    track.Stop = false;
    play(0.1);
    EXPECT_FALSE(brake.held());
    EXPECT_FLOAT_EQ(ai.bodies[0]->speed(), 9.f);
    EXPECT_FLOAT_EQ(ai.back[1]->speed(), 9.f);
}

// --- trains that obey stop zones, and their release list -----------------------------------

TEST_F(RaceScene, RaceTrainControlsHoldsReleasesAndNeverTurnsASpeedNegative) {
    auto& line = track("Line", 50.f, nullptr);
    // Inactive until the list and the speed are in place, because the controls take their running
    // speed of 10 when they wake.
    auto& o = obj("Ai", nullptr, false);
    o.setTag("AiLocomotive");
    o.addComponent<ih::Rigidbody>().isKinematic = true;
    o.addComponent<ih::BoxCollider>().size = {4.f, 2.f, 2.f};
    auto& car = o.addComponent<ih::SplineFollower>();
    car.positionUnit = ih::PositionUnit::Distance;
    car.spline = &line;
    car.startPosition = 5.f;
    car.setSpeed(10.f);
    auto& controls = o.addComponent<game::RaceTrainControls>();
    controls.Buggies.push_back(&car);
    o.setActive(true);
    EXPECT_FLOAT_EQ(controls.runningSpeed(), 10.f);

    // Each call changes the speed by 25. Slowing down from 10 would give −15 and is held at 0; two
    // increases then give 25 and 50.
    struct Step {
        bool increase;
        float expected;
    };
    for (Step s : {Step{false, 0.f}, Step{true, 25.f}, Step{true, 50.f}}) {
        controls.ChangeTrainSpeed(s.increase);
        EXPECT_FLOAT_EQ(car.speed(), s.expected);
    }
    car.setSpeed(10.f);
    auto& stopZone = zone("detect", 20.f, 50.f, 4.f);
    auto& track = stopZone.addComponent<game::TrackController>();
    track.Stop = true;
    // The car starts at 5 m with its front 2 m ahead, and the zone begins at 18 m. At 10 m/s they
    // meet after about 1.1 s, inside these two seconds.
    play(2.0);
    EXPECT_TRUE(controls.held());
    EXPECT_FLOAT_EQ(car.speed(), 0.f);
    controls.ChangeTrainSpeed(true);  // ignored while held
    EXPECT_FLOAT_EQ(car.speed(), 0.f);
    car.setSpeed(3.f);  // anything: the release restores the running speed
    track.Stop = false;
    play(0.1);
    EXPECT_FALSE(controls.held());
    EXPECT_FLOAT_EQ(car.speed(), 10.f);
}

TEST_F(RaceScene, LevelRaceHidesItsTrainsAndReleasesThemAtTheirDelays) {
    auto& o = obj("Release", nullptr, false);
    auto& list = o.addComponent<game::LevelRace>();
    ih::SceneObject* t[2] = {&obj("A"), &obj("B")};
    for (int i = 0; i < 2; ++i) {
        // The three lists are parallel and are filled before activation, which is when the trains
        // are hidden.
        list.Train.push_back(t[i]);
        list.TrainIndicator.push_back(&obj("Indicator", nullptr, false));
        list.spawningTime.push_back(1.f);
    }
    o.setActive(true);
    EXPECT_FALSE(t[0]->activeSelf());
    EXPECT_FALSE(t[1]->activeSelf());
    list.spawnTrain();
    // Both delays are 1 s, yet the second train is still hidden here. The delays add up, so it
    // appears after 2 s.
    play(1.1);
    EXPECT_TRUE(t[0]->activeSelf());
    EXPECT_FALSE(t[1]->activeSelf());
    play(1.0);
    EXPECT_TRUE(t[1]->activeSelf());
    EXPECT_TRUE(list.TrainIndicator[1]->activeSelf());
    list.DeactivateAllTrain();
    EXPECT_FALSE(t[0]->activeSelf());
}

}  // namespace
}  // namespace race_test
