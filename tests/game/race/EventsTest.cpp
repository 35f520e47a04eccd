/*
 * Runs races along a track set with zones and blocks, and checks how they change the race manager,
 * the trains and the saved preferences. Race tests lay their zones before startRace() and then
 * drive until the locomotive is past a position or a condition holds, so most checks depend on
 * where the train is rather than on frame counts. The race leaves Racing for Finishing and then
 * Complete, or for Failing after a crash or a fail zone. The tests of small zones mostly put a
 * body of their own straight into the zone instead of driving there.
 */
#include <functional>

#include "game/race/RaceZones.h"
#include "game/race/TankertrainmanRace.h"
#include "game/station/JunctionController.h"
#include "tests/game/race/RaceFixture.h"

namespace race_test {
namespace {

using ih::test::logHas;
using ih::test::noErrorLogged;

class RaceEvents : public RaceScene {
protected:
    /// Frames of 0.02 s until `done` holds, for at most `seconds` of game time.
    bool driveUntil(const std::function<bool()>& done, double seconds = 20.0) {
        // The condition is checked before each frame and once more on return, so one that comes
        // true in the very last frame still counts. The default 20 s allows about 1000 frames.
        for (int i = 0; i < static_cast<int>(seconds / 0.02) && !done(); ++i) run(1, 0.02f);
        return done();
    }
    /// Drives until the player's locomotive is past `x`.
    bool drivePast(float x) {
        // Gives false when the train does not get there within 20 s, for example because it was
        // halted, which is why callers assert on it.
        return driveUntil([&] { return playerRig().loco->position().x > x; });
    }
    ih::SceneObject& junction(float x, bool use) {
        auto& z = zone("JunctionCollide", x);
        z.addComponent<game::JunctionController>().usejunction = use;
        return z;
    }
    /// Every follower of every player train has `h`.
    ::testing::AssertionResult allHandle(ih::ConnectionHandling h) {
        for (const Rig& rig : trains)
            for (const auto* list : {&rig.bodies, &rig.front, &rig.back})
                for (const ih::SplineFollower* f : *list)
                    if (f->handling != h)
                        return ::testing::AssertionFailure() << f->object().path() << " differs";
        return ::testing::AssertionSuccess();
    }
};

// --- a race along the zones ----------------------------------------------------------------

TEST_F(RaceEvents, ThePlayersTrainMeetsItsZonesAndWinsOnce) {
    // Starting from zero makes the 500 at the end the pay for exactly one win; a second finish
    // report that also paid would show as 1000.
    prefs().setInt("Cashscore", 0);
    zone("SignalStop", 40.f);
    zone("TrackChangeRight", 50.f);
    zone("TrackChangeLeft", 55.f);
    zone("BoasterON", 60.f);
    zone("TuTCollider", 65.f);
    zone("BoasterOff", 75.f);
    zone("Win", 90.f);
    zone("Win", 94.f);  // a second finish report
    startRace();
    ASSERT_TRUE(drivePast(42.f));
    EXPECT_TRUE(shown(gm->RedSignal));
    EXPECT_TRUE(shown(gm->busypanel));
    // 62 m lies beyond both track-change zones and BoasterON, but short of BoasterOff at 75, so
    // the boost button is still usable for the TrainBoost() call below.
    ASSERT_TRUE(drivePast(62.f));
    EXPECT_TRUE(shown(gm->rightanim));
    EXPECT_TRUE(shown(gm->leftanim));
    EXPECT_TRUE(gm->boastbtn->interactable);
    EXPECT_TRUE(shown(gm->BoasterImagefill));
    gm->TrainBoost();
    ASSERT_TRUE(drivePast(77.f));
    EXPECT_TRUE(shown(gm->tutorialBoost));
    EXPECT_FALSE(gm->boastbtn->interactable);
    // The loop ends on the frame that enters Finishing, so the effects, the hidden rival display
    // and the frozen locomotive are checked before the race becomes Complete 1.1 s later.
    ASSERT_TRUE(driveUntil([&] { return gm->raceState() == State::Finishing; }));
    EXPECT_TRUE(shown(gm->lvlcmpEffect1));
    EXPECT_TRUE(shown(gm->lvlcmpEffect2));
    EXPECT_FALSE(shown(gm->Rivaldetect));
    EXPECT_FALSE(stage(0).Rivaldetect->activeSelf());
    EXPECT_TRUE(playerRig().loco->getComponent<ih::Rigidbody>()->frozen(ih::Freeze::All));
    play(1.1);
    EXPECT_EQ(gm->raceState(), State::Complete);
    EXPECT_EQ(prefs().getInt("Cashscore"), 500);
    EXPECT_EQ(prefs().getInt("UnlockRacelevels"), 1);
    EXPECT_EQ(timeScale(), 0.f);
    EXPECT_TRUE(noErrorLogged());
}

TEST_F(RaceEvents, JunctionZonesSwitchEveryPlayerTrainOnlyWhenTheFlagDiffers) {
    using H = ih::ConnectionHandling;
    struct Case {
        std::vector<bool> flags;  // junction zones at 40, 60, 80 m
        H final;
        bool branching;
    };
    // Followers start on Stay, so a first zone with a false flag has nothing to switch. With true
    // then false, the zone at 40 m sets Branch and the one at 60 m takes it back.
    const Case cases[] = {
        {{true}, H::Branch, true},
        {{true, false}, H::Stay, false},
        {{false}, H::Stay, false},
        {{true, true}, H::Branch, true},
    };
    // The scene is rebuilt for each case, because the handling and the branching flag would
    // otherwise carry over from the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags.size());
        rebuild();
        for (size_t i = 0; i < c.flags.size(); ++i)
            junction(40.f + 20.f * static_cast<float>(i), c.flags[i]);
        startRace();
        ASSERT_TRUE(drivePast(42.f));
        // A train switched once is not switched again by a zone with the same flag.
        trains[3].back[1]->setStay();
        // 90 m is beyond the last junction of any case, so the zones have all been passed when the
        // results are read.
        ASSERT_TRUE(drivePast(90.f));
        EXPECT_EQ(events().branching(), c.branching);
        // The fourth train is left out of this loop and checked on its own, because one of its
        // followers was changed by hand.
        for (int t = 0; t < 3; ++t)
            for (ih::SplineFollower* f : trains[t].bodies) EXPECT_EQ(f->handling, c.final);
        // This follower is the marker. With true then true it must keep the Stay set by hand while
        // front[1] is on Branch; a second switch by the zone at 60 m would have put both on
        // Branch.
        EXPECT_EQ(trains[3].back[1]->handling, H::Stay);
        EXPECT_EQ(trains[3].front[1]->handling, c.final);
    }
}

TEST_F(RaceEvents, ArrowsAndButtonColoursResetEightSecondsAfterLeavingAZone) {
    zone("TrackChangeLeft", 40.f);
    startRace();
    // Coloured green by hand, so that going back to white is a change the test can see.
    gm->leftbtnmat->getComponent<ih::Image>()->color = {0.f, 1.f, 0.f, 1.f};
    ASSERT_TRUE(drivePast(46.f));  // out of the zone again
    // The two waits bracket the 8 s delay: the arrow is still up after 7.5 s and gone after 8.5 s.
    play(7.5);
    EXPECT_TRUE(shown(gm->Greenleft));
    play(1.0);
    EXPECT_FALSE(shown(gm->Greenleft));
    EXPECT_FALSE(shown(gm->Greenright));
    const ih::Color white{1.f, 1.f, 1.f, 1.f};
    EXPECT_TRUE(gm->leftbtnmat->getComponent<ih::Image>()->color == white);
    EXPECT_TRUE(gm->rightbtnmat->getComponent<ih::Image>()->color == white);
}

TEST_F(RaceEvents, ACrashHaltsTheTrainAtOnceAndABoostDoesNotStartItAgain) {
    block("Crash", 60.f);
    startRace();
    // The boost is started before the crash so that it runs out afterwards, when its end might set
    // the speed again.
    gm->boastbtnACtive();
    gm->TrainBoost();
    ASSERT_TRUE(driveUntil([&] { return gm->raceState() == State::Failing; }));
    EXPECT_TRUE(logHas("SOUNDCOLLISION"));
    // No frame runs between the switch to Failing and these checks, so the target speed, the
    // current speed and the follower's own speed must drop to zero together, without braking.
    EXPECT_FLOAT_EQ(player().targetspeed, 0.f);
    EXPECT_FLOAT_EQ(player().currentSpeed, 0.f);
    EXPECT_FLOAT_EQ(playerRig().bodies[0]->speed(), 0.f);
    EXPECT_TRUE(events().Explosion->activeSelf());
    const float stoppedAt = playerRig().loco->position().x;
    play(2.1);
    EXPECT_TRUE(shown(gm->gameplaypanel[1]));
    play(6.0);  // past the boost's 6 s
    EXPECT_FLOAT_EQ(player().targetspeed, 0.f);
    // 8.1 s after the crash the train must be where it stopped, which also rules out slow creeping
    // that the target speed would not show.
    EXPECT_NEAR(playerRig().loco->position().x, stoppedAt, 1e-3f);
}

TEST_F(RaceEvents, TouchingABoosterObjectShowsTheBoosterEffect) {
    block("BoosterOn", 50.f);
    startRace();
    ASSERT_TRUE(driveUntil([&] { return events().BoosterOn->activeSelf(); }));
    EXPECT_TRUE(logHas("Booster"));
    // Unlike the Crash block, touching this one must leave the race running.
    EXPECT_EQ(gm->raceState(), State::Racing);
}

// --- small zones ---------------------------------------------------------------------------

TEST_F(RaceEvents, AnAiTrainReachingItsEndZoneLeavesTheSceneButNotWhatHoldsIt) {
    struct Case {
        bool trainComponent;
        const char* removed;
    };
    // With TrainData on AiTrain the whole train goes, car included. Without it only the car that
    // entered the zone goes and AiTrain stays. StageRoot survives in both cases.
    for (Case c : {Case{true, "AiTrain"}, Case{false, "Car"}}) {
        SCOPED_TRACE(c.removed);
        rebuild();
        auto& stageRoot = obj("StageRoot");
        auto& trainRoot = obj("AiTrain", &stageRoot, false);
        if (c.trainComponent) trainRoot.addComponent<TrainData>();
        trainRoot.setActive(true);
        auto& car = obj("Car", &trainRoot);
        car.setTag("AiLocomotive");
        // The car is placed inside the zone and is kinematic, so it stays there and three frames
        // are enough.
        car.setPosition({0.f, 0.f, 80.f});
        car.addComponent<ih::Rigidbody>().isKinematic = true;
        car.addComponent<ih::BoxCollider>().size = {2.f, 2.f, 2.f};
        zone("End", 0.f, 80.f).addComponent<game::AiconRace>();
        run(3, 0.02f);
        // Objects are looked up by path from here on, because trainRoot and car may refer to
        // objects that have been removed.
        EXPECT_EQ(world().findPath("/StageRoot"), &stageRoot);
        EXPECT_EQ(world().findPath("/StageRoot/AiTrain") != nullptr, !c.trainComponent);
        EXPECT_EQ(world().findPath("/StageRoot/AiTrain/Car"), nullptr);
    }
}

TEST_F(RaceEvents, TheFailZoneFailsTheRaceThroughTheRaceManager) {
    struct Case {
        bool cabRig, raceWon;
        State state;
    };
    // The cases are a plain failure, a failure with a cab rig in the scene, and a fail zone
    // reached after the race is won. The last must stay in Finishing, with no effect shown and the
    // body not frozen.
    for (Case c : {Case{false, false, State::Failing}, Case{true, false, State::Failing},
                   Case{false, true, State::Finishing}}) {
        SCOPED_TRACE(::testing::Message() << c.cabRig << " " << c.raceWon);
        rebuild();
        game::TankertrainmanRace* cab = nullptr;
        if (c.cabRig) {
            auto& o = obj("Cab", nullptr, false);
            cab = &o.addComponent<game::TankertrainmanRace>();
            cab->Campos = &obj("Campos", &o);
            o.setActive(true);
        }
        startRace();
        // The win has to come before the locomotive is activated in the fail zone, so that the
        // failure arrives second.
        if (c.raceWon) gm->lvlcomp();
        auto& loco = obj("Loco", nullptr, false);
        loco.setTag("Locomotive");
        loco.setPosition({0.f, 0.f, 90.f});
        auto& body = loco.addComponent<ih::Rigidbody>();
        body.isKinematic = true;
        loco.addComponent<ih::BoxCollider>().size = {2.f, 2.f, 2.f};
        // The order of creation matters: Effects becomes child 0 of the locomotive, Smoke child 0
        // of Effects and Sparks child 1, the one checked below.
        auto& smoke = obj("Smoke", &obj("Effects", &loco), false);
        obj("Sparks", &loco.child(0), false);  // the second child of the first child
        (void)smoke;
        zone("Fail", 0.f, 90.f).addComponent<game::SencondfailRace>();
        loco.setActive(true);
        run(3, 0.02f);
        EXPECT_EQ(gm->raceState(), c.state);
        EXPECT_EQ(loco.child(0).child(1).activeSelf(), !c.raceWon);
        EXPECT_EQ(body.frozen(ih::Freeze::All), !c.raceWon);
        if (cab) {
            EXPECT_NE(cab->Campos->eulerAngles().y, 0.f);
        }
        // Covers the cases without a cab as well: failing with no camera rig to turn must not
        // raise a fault.
        EXPECT_TRUE(ih::test::takeFaults().empty());
    }
}

TEST_F(RaceEvents, TheBrakeHintZoneRemovesItselfWhenThePlayerPasses) {
    auto& hint = zone("Hint", 40.f);
    hint.addComponent<game::ScebrakeRace>();
    startRace();
    ASSERT_TRUE(drivePast(45.f));
    run(1);
    // Searched for by path, since hint no longer refers to a living object once the zone has
    // removed itself.
    EXPECT_EQ(world().findPath("/Hint"), nullptr);
}

TEST_F(RaceEvents, TheCabRigTurnsOnlyWhenTheDirectionChanges) {
    auto& o = obj("Cab", nullptr, false);
    auto& cab = o.addComponent<game::TankertrainmanRace>();
    auto& campos = obj("Campos", &o);
    cab.Campos = &campos;
    o.setActive(true);
    struct Step {
        bool forward;
        bool facingBack;
        ih::Vec3 local;
    };
    // The repeated rows tell setting a direction from toggling it: a toggle would face forward
    // again on the second row.
    const Step steps[] = {{false, true, {0.f, 2.21f, 1.59f}},
                          {false, true, {0.f, 2.21f, 1.59f}},  // a repeat does not turn it
                          {true, false, {0.f, 2.09f, -4.56f}},
                          {true, false, {0.f, 2.09f, -4.56f}}};
    for (const Step& s : steps) {
        cab.camerarotate(s.forward);
        EXPECT_EQ(cab.facingBack(), s.facingBack);
        // Comparing z is enough to tell the two poses apart, 1.59 facing back and -4.56 facing
        // forward.
        EXPECT_NEAR(campos.localPosition().z, s.local.z, 1e-5f);
    }
}

}  // namespace
}  // namespace race_test
