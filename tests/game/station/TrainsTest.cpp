// The station trains as the level runs them: speeds, stop zones, junction zones
// and collisions, with the physics layer stepping and the followers moving in
// its steps.

#include "engine/spline/SplineJunction.h"
#include "engine/spline/SplineRoute.h"
#include "game/station/JunctionController.h"
#include "game/station/TrackController.h"
#include "tests/game/station/StationFixture.h"

namespace station_test {
namespace {

/// A scene whose level 0 holds only the trains a test adds.
class Trains : public StationScene {
protected:
    // The false flag leaves level 0 empty of trains. Tests that loop over cases pass the same flag
    // to fresh(), so every case starts from an equally empty level.
    void SetUp() override { setUpWorld(false); }

    /// One physics step per frame.
    void steps(int n) { frames(n, 0.02f); }

    // The reference is returned so that a test can flip the zone later through StopTrain(), while
    // the train is standing in it.
    game::TrackController& stopZone(float x, bool stop) {
        auto& z = zone("detect", {x, 0, 0}).addComponent<game::TrackController>();
        z.Stop = stop;
        return z;
    }
};

// --- speeds -------------------------------------------------------------------------------------

TEST_F(Trains, ChangingTheSpeedMovesEveryCarByTwentyFiveAndNeverBelowNought) {
    struct Case {
        float speed;
        bool increase;
        float after;
    };
    // 10 lowered by 25 is 0, not the magnitude 15: lowering never speeds a train up.
    for (Case c : {Case{20, true, 45}, Case{20, false, 0}, Case{10, false, 0}, Case{30, false, 5},
                   Case{0, false, 0}}) {
        // The trace names the case in a failure message, since the expectations below are shared
        // by all five.
        SCOPED_TRACE(testing::Message() << c.speed << (c.increase ? " raised" : " lowered"));
        fresh(false);
        auto& line = track("Line", {{0, 0, 0}, {300, 0, 0}});
        Rig rig = addTrain(0, line, 20, 3, c.speed);
        start(0);
        releaseAll();
        // No step runs between the change and the checks, so the new speed must reach the
        // followers within the call itself. Raising 20 gives 45, and lowering 30 gives 5.
        rig.controller->ChangeTrainSpeed(c.increase);
        for (ih::SplineFollower* f : rig.cars) EXPECT_FLOAT_EQ(f->speed(), c.after);
        // The train's own speed must stay as configured although the cars now run at another one.
        // A release from a stop zone goes back to this value.
        EXPECT_FLOAT_EQ(rig.controller->trainSpeed(), c.speed);
    }
}

TEST_F(Trains, AHeldTrainIgnoresSpeedChangesAndLeavesAtItsOwnSpeed) {
    auto& line = track("Line", {{0, 0, 0}, {300, 0, 0}});
    Rig rig = addTrain(0, line, 20, 2, 20);
    auto& signal = stopZone(40, true);
    start(0);
    releaseAll();
    rig.controller->ChangeTrainSpeed(true);  // 45 until it is held
    // The loop ends as soon as the train is held. The limit of 200 steps is 4 s, or 180 m at 45
    // m/s, far more than the 20 m to the zone, so a train that is not held fails the assertion
    // below instead of looping forever.
    for (int i = 0; i < 200 && !rig.controller->held(); ++i) steps(1);
    ASSERT_TRUE(rig.controller->held());
    // Applied to the cars, this change would set a standing train moving at 25 m/s inside a zone
    // that still says stop.
    rig.controller->ChangeTrainSpeed(true);
    for (ih::SplineFollower* f : rig.cars) EXPECT_EQ(f->speed(), 0.f);
    // StopTrain() flips the zone's flag, here from on to off. The next step must pick that up and
    // give the cars 20, not the 45 they arrived with, so both earlier changes are forgotten.
    signal.StopTrain();
    steps(1);
    EXPECT_FALSE(rig.controller->held());
    for (ih::SplineFollower* f : rig.cars) EXPECT_EQ(f->speed(), 20.f);
}

// --- stop zones ---------------------------------------------------------------------------------

TEST_F(Trains, AStopZoneHoldsReleasesAndHoldsAgainInTheNextStep) {
    auto& line = track("Line", {{0, 0, 0}, {300, 0, 0}});
    Rig rig = addTrain(0, line, 20, 2, 10);
    auto& signal = stopZone(40, true);
    start(0);
    releaseAll();
    // The zone lies 20 m ahead of the lead car, about 2 s at 10 m/s. The 300 steps allow 6 s.
    for (int i = 0; i < 300 && !rig.controller->held(); ++i) steps(1);
    ASSERT_TRUE(rig.controller->held());
    // Taken after the hold has begun. Ten more steps at 10 m/s would add 2 m, so an equal distance
    // shows that the car really stands still.
    const float heldAt = rig.cars[0]->distance();
    steps(10);
    EXPECT_FLOAT_EQ(rig.cars[0]->distance(), heldAt);

    signal.StopTrain();  // the player clears the signal
    // The first step has to lift the hold, and movement is only demanded after the second. The
    // test therefore does not depend on whether the cars already advance in the step that releases
    // them.
    steps(1);
    EXPECT_FALSE(rig.controller->held());
    steps(1);
    EXPECT_GT(rig.cars[0]->distance(), heldAt);

    // At 0.2 m a step the train has barely moved and is still inside the zone. Holding it again
    // requires the flag to be read while the train stays in the zone, not just at the moment it
    // enters.
    signal.StopTrain();  // and sets it again before the train has left the zone
    steps(1);
    EXPECT_TRUE(rig.controller->held());
    const float again = rig.cars[0]->distance();
    steps(5);
    EXPECT_FLOAT_EQ(rig.cars[0]->distance(), again);
}

TEST_F(Trains, AStopZoneHoldsATrainAtTheLongestFrameAndAtFastForward) {
    // 40 m/s: 0.8 m a physics step, 26 m in a frame of 1/3 s at time scale 2.
    struct Case {
        float frame, scale;
    };
    // The last case advances 0.67 s of game time in one frame. A hold applied once per frame could
    // come up to 26 m late, while one applied inside the physics steps is at most one step late.
    for (Case c : {Case{1.f / 60.f, 1.f}, Case{1.f / 3.f, 1.f}, Case{1.f / 3.f, 2.f}}) {
        SCOPED_TRACE(testing::Message() << c.frame << " s frames at " << c.scale);
        fresh(false);
        auto& line = track("Line", {{0, 0, 0}, {150, 0, 0}, {300, 0, 0}});
        Rig rig = addTrain(0, line, 30, 3, 40);
        stopZone(150, true);
        start(0);
        releaseAll();
        world->time().timeScale = c.scale;
        play(6.0, c.frame);
        EXPECT_TRUE(rig.controller->held());
        // distance() is measured at the car's centre, so half a car length is added to get its
        // nose.
        const float front = rig.cars[0]->distance() + kCarLength / 2;
        EXPECT_GE(front, 149.5f);
        // The nose may pass 149.5 by one step of travel, 40 * 0.02 = 0.8 m, so it has to stop
        // between 149.5 and 150.3. The extra millimetre absorbs float rounding.
        EXPECT_LE(front, 149.5f + 40.f * 0.02f + 1e-3f);
        // All cars must stop in the same step. If one ran a step longer than its neighbour, their
        // gap would be off by 0.8 m, well outside the tolerance.
        for (size_t i = 1; i < rig.cars.size(); ++i)
            EXPECT_NEAR(rig.cars[i - 1]->distance() - rig.cars[i]->distance(), kSpacing, 1e-3f);
    }
}

// --- junction zones -----------------------------------------------------------------------------

TEST_F(Trains, AJunctionZoneSendsTheWholeTrainOntoBranchesUntilAZoneWithTheFlagOff) {
    // A along x; B leaves A at x = 50 towards +z; C leaves B at z = 30 towards +x.
    // A zone on A with the flag on; on B, optionally, a zone with the flag off.
    struct Case {
        const char* name;
        bool zoneOnB;
        const char* endsOn;
        int offLines;
    };
    for (Case c : {Case{"branches at both connections", false, "C", 0},
                   Case{"a zone with the flag off before the second", true, "B", 3}}) {
        SCOPED_TRACE(c.name);
        fresh(false);
        auto& a = track("A", {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}});
        auto& b = track("B", {{50, 0, 0}, {50, 0, 30}, {50, 0, 80}});
        auto& cc = track("C", {{50, 0, 30}, {80, 0, 30}, {130, 0, 30}});
        // join() takes a spline and the index of one of its points. Point 1 of A and point 0 of B
        // are both at (50, 0, 0), and the second connection pairs B and C the same way at (50, 0,
        // 30).
        auto& j1 = obj("J1").addComponent<ih::SplineConnection>();
        j1.join(a, 1);
        j1.join(b, 0);
        auto& j2 = obj("J2").addComponent<ih::SplineConnection>();
        j2.join(b, 1);
        j2.join(cc, 0);
        zone("JunctionCollide", {30, 0, 0}).addComponent<game::JunctionController>().usejunction =
            true;
        // At z = 15 this zone lies between the two connections. The train has then already turned
        // onto B but has yet to reach C, so turning the flag off must keep it on B.
        if (c.zoneOnB) {
            auto& off = zone("JunctionCollide", {50, 0, 15});
            // B runs along z, so the zone is turned a quarter circle to lie across it.
            off.setRotation(ih::quatFromEuler({0, 90, 0}));
            off.addComponent<game::JunctionController>().usejunction = false;
        }
        Rig rig = addTrain(0, a, 16, 3, 10);
        start(0);
        releaseAll();
        // Cleared after the start so that the count below covers only lines written during the
        // run.
        ih::Log::clear();
        play(12.0, 0.05f);
        // The conversion to std::string makes this a comparison of text. Two const char pointers
        // would be compared by address.
        ih::Spline* expected = std::string(c.endsOn) == "C" ? &cc : &b;
        for (ih::SplineFollower* f : rig.cars)
            EXPECT_EQ(f->currentSpline(), expected) << f->object().path();
        // The controller keeps what the last zone told it: still branching after the zone on A
        // alone, no longer branching after the one on B.
        EXPECT_EQ(rig.controller->branching(), !c.zoneOnB);
        EXPECT_EQ(logCount("OOOFFFFFFFF"), c.offLines) << "one line per car";
    }
}

TEST_F(Trains, TheCarsOfATrainShareOneRoute) {
    auto& line = track("Line", {{0, 0, 0}, {300, 0, 0}});
    // Three starting states are covered: cars with different routes, a car with none between them,
    // and a whole train without any. The speed of 0 keeps both trains in place, as only the
    // sharing matters.
    Rig apart = addTrain(0, line, 40, 3, 0);
    auto& r1 = obj("R1").addComponent<ih::SplineRoute>();
    auto& r2 = obj("R2").addComponent<ih::SplineRoute>();
    apart.cars[0]->route = &r1;
    apart.cars[2]->route = &r2;
    Rig none = addTrain(0, line, 100, 2, 0);
    start(0);
    releaseAll();
    // The lead car's route wins. It replaces the third car's and fills in the second car's missing
    // one.
    for (ih::SplineFollower* f : apart.cars) EXPECT_EQ(f->route.get(), &r1);
    EXPECT_TRUE(logHas("the cars had different routes"));
    // With no route on any car, the controller adds one to its own object and hands that to all of
    // them.
    ih::SplineRoute* made = none.controller->getComponent<ih::SplineRoute>();
    ASSERT_NE(made, nullptr);
    for (ih::SplineFollower* f : none.cars) EXPECT_EQ(f->route.get(), made);
}

// --- zones without their components -------------------------------------------------------------

TEST_F(Trains, ZonesWithoutTheirComponentsAreLoggedOnceAndPassed) {
    auto& line = track("Line", {{0, 0, 0}, {300, 0, 0}});
    Rig rig = addTrain(0, line, 20, 2, 10);
    zone("detect", {40, 0, 0}, 6.f);
    zone("JunctionCollide", {60, 0, 0});
    // A zone whose component sits on the parent of its collider counts.
    auto& parent = obj("Signal");
    // The collider will be a child of this object, so the component can only be found by looking
    // upwards from the collider.
    parent.addComponent<game::TrackController>().Stop = true;
    zone("detect", {90, 0, 0}, 1.f, &parent);
    start(0);
    releaseAll();
    play(8.0, 0.05f);
    // Two cars pass through the zone over many steps, yet one line is expected, so the report is
    // tied to the zone and not to each contact.
    EXPECT_EQ(logCount("has no TrackController"), 1);
    EXPECT_EQ(logCount("has no JunctionController"), 1);
    EXPECT_TRUE(rig.controller->held()) << "held at the signal whose component is on the parent";
    // Beyond 80 m the train has passed both incomplete zones, at 40 and 60, and the hold can only
    // come from the signal at 90.
    EXPECT_GT(rig.cars[0]->distance(), 80.f);
}

// --- collisions ---------------------------------------------------------------------------------

TEST_F(Trains, ACollisionFailsTheLevelOnlyBetweenTwoTrains) {
    enum class Other {
        OwnCar,
        OwnCarColliderOnChild,
        OtherTrain,
        OtherTrainColliderOnChild,
        TaggedBody,
        UntaggedBody
    };
    struct Case {
        const char* name;
        Other other;
        bool fails;
    };
    for (Case c :
         {Case{"its own next car", Other::OwnCar, false},
          Case{"its own car with the collider on a child", Other::OwnCarColliderOnChild, false},
          Case{"a car of another train", Other::OtherTrain, true},
          Case{"another train's car with the collider on a child", Other::OtherTrainColliderOnChild,
               true},
          Case{"a tagged body that no follower moves", Other::TaggedBody, true},
          Case{"an untagged body", Other::UntaggedBody, false}}) {
        SCOPED_TRACE(c.name);
        fresh(false);
        auto& line = track("Line", {{0, 0, 0}, {300, 0, 0}});
        const bool onChild = c.other == Other::OwnCarColliderOnChild;
        // The trains have speed 0, so any contact comes from where the objects are placed and not
        // from driving.
        Rig rig = addTrain(0, line, 20, 2, 0, 0, onChild);
        Rig other;
        if (c.other == Other::OtherTrain || c.other == Other::OtherTrainColliderOnChild) {
            // This track runs half a metre beside the first and its train starts 1 m further on,
            // so the lead cars overlap.
            auto& side = track("Side", {{0, 0, 0.5f}, {300, 0, 0.5f}});
            other = addTrain(0, side, 21, 2, 0, 0, c.other == Other::OtherTrainColliderOnChild);
        }
        if (c.other == Other::TaggedBody || c.other == Other::UntaggedBody) {
            auto& block = obj("Block");
            block.setPosition({21, 0, 0});
            if (c.other == Other::TaggedBody) block.setTag("AiLocomotive");
            block.addComponent<ih::Rigidbody>().isKinematic = true;
            block.addComponent<ih::BoxCollider>().size = {1, 1, 1};
        }
        start(0);
        releaseAll();
        if (c.other == Other::OwnCar || onChild)
            rig.cars[1]->setPosition(20 - kCarLength + 1);  // 1 m overlap
        steps(5);
        // The explosion and the decided outcome are due within these five steps. The panel is
        // checked only after two more seconds, which leaves room for a delay before it appears.
        EXPECT_EQ(shown(rig.controller->Explode), c.fails);
        EXPECT_EQ(gm->outcomeDecided(), c.fails);
        play(2.0);
        EXPECT_EQ(shown(gm->gameplaypanel[1]), c.fails);
        // Cases without a second train leave this Rig empty, so its controller is null.
        if (other.controller) {
            EXPECT_EQ(shown(other.controller->Explode), c.fails) << "both trains report it";
        }
    }
}

TEST_F(Trains, TrainsThatMeetAtACrossingCollideAndFailTheLevel) {
    auto& ew = track("EastWest", {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}});
    auto& ns = track("NorthSouth", {{50, 0, -50}, {50, 0, 0}, {50, 0, 50}});
    // Both trains start 30 m along their tracks and the crossing is 50 m along each, so at equal
    // speed they reach it together after 2 s.
    Rig east = addTrain(0, ew, 30, 2, 10);
    Rig north = addTrain(0, ns, 30, 2, 10);
    start(0);
    releaseAll();
    world->time().timeScale = 2.f;
    // Each frame covers about 6.7 m per train. The contact has to be found in the physics steps,
    // since positions compared once a frame could skip past it.
    play(4.0, 1.f / 3.f);
    EXPECT_TRUE(gm->outcomeDecided());
    EXPECT_TRUE(shown(east.controller->Explode));
    EXPECT_TRUE(shown(north.controller->Explode));
    play(2.0);
    EXPECT_TRUE(shown(gm->gameplaypanel[1]));
    EXPECT_FALSE(shown(gm->gameplaypanel[0]));
}

// --- a whole level ------------------------------------------------------------------------------

TEST_F(Trains, ALevelIsWonBySignalOrJunctionAndLostByACarelessPlayer) {
    // The first train crosses the second's track at x = 90 just as the second
    // gets there. The player may hold the second at its signal until the first
    // is through, or send the first onto the branch at x = 60, away from the
    // crossing; doing neither makes them collide.
    enum class Play { Signal, Junction, Nothing };
    struct Case {
        const char* name;
        Play play;
        bool won;
    };
    for (Case c : {Case{"the second held at its signal", Play::Signal, true},
                   Case{"the first sent onto the branch", Play::Junction, true},
                   Case{"a careless player", Play::Nothing, false}}) {
        SCOPED_TRACE(c.name);
        fresh(false);
        auto& main = track("Main", {{0, 0, 0}, {60, 0, 0}, {120, 0, 0}});
        auto& branch = track("Branch", {{60, 0, 0}, {60, 0, -40}, {60, 0, -80}});
        auto& join = obj("Join").addComponent<ih::SplineConnection>();
        join.join(main, 1);
        join.join(branch, 0);
        auto& meta = join.object().addComponent<ih::SplineJunction>();
        auto& cross = track("Cross", {{90, 0, -90}, {90, 0, 0}, {90, 0, 60}});
        auto& junction =
            zone("JunctionCollide", {40, 0, 0}).addComponent<game::JunctionController>();
        junction.junction = &meta;
        auto& signalZone = zone("detect", {90, 0, -30});
        signalZone.setRotation(ih::quatFromEuler({0, 90, 0}));
        auto& signal = signalZone.addComponent<game::TrackController>();
        // Both trains have 74 m to the crossing and drive at 15 m/s, so without the player they
        // meet there after about 4.9 s.
        Rig first = addTrain(0, main, 16, 2, 15);
        Rig second = addTrain(0, cross, 16, 2, 15);
        start(0);
        releaseAll();
        // The player acts before the first step, well before either train reaches its zone: the
        // first needs about 1.6 s to the junction zone, the second about 3 s to the signal.
        if (c.play == Play::Junction) junction.Junction();
        if (c.play == Play::Signal) signal.StopTrain();
        // After 7 s the first train could have driven 105 m, which takes it past the crossing, so
        // releasing the second train now is harmless.
        play(7.0, 1.f / 30.f);
        EXPECT_EQ(meta.UseJunction, c.play == Play::Junction);
        EXPECT_EQ(second.controller->held(), c.play == Play::Signal);
        if (c.play == Play::Signal) signal.StopTrain();
        play(20.0, 1.f / 30.f);
        EXPECT_EQ(shown(gm->gameplaypanel[0]), c.won);
        EXPECT_EQ(shown(gm->gameplaypanel[1]), !c.won);
        // A win counts both trains. In the lost case neither has been counted.
        EXPECT_EQ(gm->counter, c.won ? 2 : 0);
        if (c.play == Play::Junction) {
            EXPECT_EQ(first.cars[1]->currentSpline(), &branch);
        }
    }
}

}  // namespace
}  // namespace station_test
