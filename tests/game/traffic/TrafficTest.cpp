// Road vehicles: what the three rays see and in which order, the speed and
// waypoint rules of one physics step, the stop after contact with its 6 s
// restart, and the triggers that wake vehicles and remove artificial trains.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "game/traffic/AITrafficVehicle.h"
#include "game/traffic/AiSpwan.h"
#include "game/traffic/AiTrafficTrigger.h"
#include "game/traffic/Aicon.h"
#include "game/traffic/LevelCrossing.h"
#include "tests/support/TestWorld.h"

using namespace game;

namespace {

// Fixture with a physics world, because the sensors cast rays against colliders. Component methods
// are mostly called directly; frames() runs starts, timers and removals.
class Traffic : public ih::test::TestWorld {
protected:
    Traffic() : TestWorld({.physics = true}) {}

    // A car at the origin facing +z, rays from its own position.
    AITraffic& car() {
        auto& o = obj("Car");
        auto& c = o.addComponent<AITraffic>();
        // The ray table below depends on these two tags: blocks carrying them must brake the car,
        // while AiTraffic brakes it without being set here.
        c.PlayerTag = "Locomotive";
        c.AITrafficTag = "Car";
        return c;
    }
    ih::SceneObject& block(const std::string& tag, ih::Vec3 at, ih::Vec3 size) {
        auto& o = obj(tag);
        o.setTag(tag);
        o.setPosition(at);
        o.addComponent<ih::BoxCollider>().size = size;
        return o;
    }
    void waypoints(AITraffic& c, std::vector<ih::Vec3> points) {
        c.path.items() = std::move(points);
    }
    // Wants exactly one matching log line, so a missing message fails as well as one repeated
    // every step. Callers clear the log first to keep older lines out.
    static bool saysOnce(const std::string& what) {
        int n = 0;
        for (auto& l : ih::Log::take())
            if (l.text.find(what) != std::string::npos) ++n;
        return n == 1;
    }
};

TEST_F(Traffic, TheFirstRayThatHitsDecidesInTheOrderMiddleLeftRight) {
    // Rays start at y 1 (middle), y 0 z -1.7 (left), y 1 z +1.7 (right), 6 long along +z.
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, ih::Vec3>> blocks;  // tag, centre (0.5 cubes)
        bool brakingBefore;
        bool stop;
        bool brakingAfter;
    };
    // The middle ray covers z 0 to 6 at y 1, the left z -1.7 to 4.3 at y 0, the right z 1.7 to 7.7
    // at y 1. A cube at z 7 spans 6.75 to 7.25, so only the right ray meets it; the one at z 3
    // also lies on the right ray, but the middle ray decides first.
    const ih::Vec3 middleOnly{0, 1, 3}, leftOnly{0, 0, 2}, rightOnly{0, 1, 7};
    // Three outcomes are told apart: a train or car brakes, another obstacle leaves the flag as it
    // was, and three free rays release the brake unless stop is set. The flags in each row are
    // braking before, stop, and braking after.
    const Case cases[] = {
        {"nothing: drives on", {}, true, false, false},
        {"nothing while stopped after contact: stays", {}, true, true, true},
        {"a wall ahead: a driving car drives", {{"Wall", middleOnly}}, false, false, false},
        {"a wall ahead: a braking car brakes", {{"Wall", middleOnly}}, true, false, true},
        {"a wall hides the train from the left ray",
         {{"Wall", middleOnly}, {"Locomotive", leftOnly}},
         false,
         false,
         false},
        {"the train before the left ray", {{"Locomotive", leftOnly}}, false, false, true},
        {"the train before the right ray", {{"Locomotive", rightOnly}}, false, false, true},
        {"a car of the designer's tag", {{"Car", middleOnly}}, false, false, true},
        {"a car tagged AiTraffic", {{"AiTraffic", middleOnly}}, false, false, true},
        {"a wall before the right ray only", {{"Wall", rightOnly}}, true, false, true},
    };
    for (const Case& c : cases) {
        fresh();
        AITraffic& v = car();
        for (auto& [tag, at] : c.blocks) block(tag, at, {0.5f, 0.5f, 0.5f});
        frames(1, 0.02f);  // the colliders join the physics world
        // Set after the frame, so nothing that step did to the flags can change the row's starting
        // state.
        v.ApplyBrakes = c.brakingBefore;
        v.stop = c.stop;
        v.CheckSensors();
        EXPECT_EQ(v.ApplyBrakes, c.brakingAfter) << c.what;
    }
}

TEST_F(Traffic, TheCarsOwnBodyIsNotSomethingInFront) {
    AITraffic& v = car();
    // The box spans y -1 to 1 and z -2 to 2 about the origin, so all three rays start inside it or
    // on its surface.
    v.object().addComponent<ih::BoxCollider>().size = {2.f, 2.f, 4.f};
    frames(1, 0.02f);
    // Start braking, because an untagged hit would leave the flag set; only rays that ignore the
    // car's own box can clear it.
    v.ApplyBrakes = true;
    v.CheckSensors();
    EXPECT_FALSE(v.ApplyBrakes);
}

TEST_F(Traffic, OneStepAcceleratesBrakesAndAdvancesAlongThePath) {
    AITraffic& v = car();
    waypoints(v, {{0, 0, 10}});
    v.Move();
    EXPECT_NEAR(v.currentSpeed, 0.036f, 1e-5f);  // 12 per cent of 0.3
    // The distance equals the speed value itself: currentSpeed is metres per step, not per second.
    EXPECT_NEAR(v.object().position().z, 0.036f, 1e-5f);

    // Braking away from a waypoint: 12 per cent off, then 2.4 per cent of the rest.
    v.currentSpeed = 0.3f;
    v.ApplyBrakes = true;
    v.Move();
    // 0.3 * 0.88 = 0.264, and 0.264 * 0.976 = 0.2577: the second cut applies to what the first
    // left.
    EXPECT_NEAR(v.currentSpeed, 0.3f * 0.88f * 0.976f, 1e-5f);
}

TEST_F(Traffic, AfterTheLastWaypointTheCarGoesOnWithTheRestartingPoint) {
    AITraffic& v = car();
    waypoints(v, {{0, 0, 1}, {0, 0, 2}, {0, 0, 3}});
    v.RestartingPoint = 1;
    v.carSpeed = v.currentSpeed = 10.f;  // reaches each waypoint in one step
    std::vector<int> seen;
    for (int i = 0; i < 6; ++i) {
        v.Move();
        seen.push_back(v.currentPathObject);
    }
    // Reaching z 1 gives index 1, z 2 gives 2, and the last waypoint at z 3 leads back to 1 rather
    // than 0.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 1, 2, 1, 2}));
}

TEST_F(Traffic, AHighWaypointTiltsTheHeadingButDoesNotLiftTheCar) {
    AITraffic& v = car();
    waypoints(v, {{0, 5, 10}});
    v.damping = 50.f;  // turn all the way in one step
    v.currentSpeed = v.carSpeed;
    v.Move();
    EXPECT_FLOAT_EQ(v.object().position().y, 0.f);
    // Facing the waypoint fully gives y = 5 / sqrt(125), about 0.447, so 0.3 leaves room for an
    // unfinished turn.
    EXPECT_GT(v.object().forward().y, 0.3f);
}

TEST_F(Traffic, APathOrIndexThatLeadsNowhereIsLoggedOnceAndNeverReadPast) {
    {
        AITraffic& v = car();
        ih::Log::clear();
        for (int i = 0; i < 5; ++i) v.Move();
        EXPECT_EQ(v.object().position(), ih::Vec3(0.f));
        EXPECT_TRUE(saysOnce("has no waypoints; the vehicle stands still"));
    }
    fresh();
    {
        AITraffic& v = car();
        // The waypoints are too far to reach in three steps, so a changed index can only come from
        // the correction: 7 becomes 2, the last valid one.
        waypoints(v, {{0, 0, 50}, {0, 0, 60}, {0, 0, 70}});
        v.currentPathObject = 7;
        ih::Log::clear();
        for (int i = 0; i < 3; ++i) v.Move();
        EXPECT_EQ(v.currentPathObject, 2);
        EXPECT_TRUE(saysOnce("currentPathObject 7 is outside the path (3 waypoints)"));
    }
    fresh();
    {
        AITraffic& v = car();
        waypoints(v, {{0, 0, 1}, {0, 0, 2}});
        // The car already heads for the last waypoint, so reaching it asks for RestartingPoint at
        // once; 9 is refused and the index stays 1.
        v.currentPathObject = 1;
        v.RestartingPoint = 9;
        v.carSpeed = v.currentSpeed = 10.f;
        ih::Log::clear();
        v.Move();
        EXPECT_EQ(v.currentPathObject, 1);
        EXPECT_TRUE(saysOnce("RestartingPoint 9 is outside the path"));
    }
}

TEST_F(Traffic, TheStartCollectsEveryObjectBelowThePathRootDepthFirst) {
    auto& root = obj("Path");
    auto& a = obj("A", &root);
    a.setPosition({0, 0, 1});
    // setPosition takes world coordinates, and the path must hold them too: read as an offset from
    // A, this point would be (1, 0, 2).
    obj("A1", &a).setPosition({1, 0, 1});
    obj("B", &root).setPosition({2, 0, 2});
    AITraffic& v = car();
    v.PathGroup = &root;
    v.carSpeed = 0.f;
    frames(1, 0.02f);
    ASSERT_EQ(v.path.size(), 3);
    EXPECT_EQ(v.path[0], ih::Vec3(0, 0, 1));
    EXPECT_EQ(v.path[1], ih::Vec3(1, 0, 1));
    EXPECT_EQ(v.path[2], ih::Vec3(2, 0, 2));
}

TEST_F(Traffic, AContactStopsTheCarUntilSixSecondsAfterItEnded) {
    AITraffic& v = car();
    waypoints(v, {{0, 0, 500}});
    frames(1, 0.02f);
    auto& player = obj("Player");
    player.setTag("Player");
    ih::Collision hit;
    hit.object = &player;

    v.onCollisionEnter(hit);
    EXPECT_TRUE(v.ApplyBrakes && v.stop && v.Colliding);
    v.onCollisionExit(hit);
    frames(1, 0.02f);
    EXPECT_TRUE(v.ApplyBrakes) << "the sensors cannot release a stopped car";
    // Together with the frame above this reaches about 5 s, one second short of the restart.
    for (int i = 0; i < 50 * 5; ++i) frames(1, 0.02f);
    EXPECT_TRUE(v.stop);
    // A second contact just before the restart: at 6 s it is found going on.
    v.onCollisionEnter(hit);
    // The restart due at 6 s falls within these frames; it finds the contact still on and waits
    // another 6 s instead of releasing the brakes.
    for (int i = 0; i < 50 * 2; ++i) frames(1, 0.02f);
    EXPECT_TRUE(v.stop);
    v.onCollisionExit(hit);  // StartMoving is already pending: not scheduled twice
    for (int i = 0; i < 50 * 4; ++i) frames(1, 0.02f);  // 11 s: the second wait ends at 12
    EXPECT_TRUE(v.stop);
    // Ends at about 12.1 s. Had the exit at 7 s started a wait of its own in place of the pending
    // one, the car would stand until 13 s and fail the next check.
    for (int i = 0; i < 50 * 1 + 5; ++i) frames(1, 0.02f);
    EXPECT_FALSE(v.stop);
    EXPECT_FALSE(v.ApplyBrakes);
    EXPECT_GT(v.currentSpeed, 0.f);

    // Other contacts only log.
    auto& wall = obj("Wall");
    hit.object = &wall;
    ih::Log::clear();
    v.onCollisionEnter(hit);
    EXPECT_FALSE(v.stop);
    EXPECT_TRUE(saysOnce("collisioning"));
}

TEST_F(Traffic, TriggersSwitchOnTheirVehiclesForTheLocomotiveOnly) {
    auto& trigger = obj("Trigger");
    auto& four = trigger.addComponent<AiTraffic>();
    auto& spawn = trigger.addComponent<AiSpwan>();
    std::vector<ih::SceneObject*> cars;
    for (int i = 0; i < 5; ++i) cars.push_back(&obj("Car" + std::to_string(i), nullptr, false));
    four.car1 = cars[0];
    four.car2 = cars[1];
    four.car4 = cars[2];  // car3 left unset
    // The null entry and the unset car3 must be skipped without keeping the vehicles after them
    // asleep.
    spawn.AiObject.items() = {cars[3], nullptr, cars[4]};

    auto& player = obj("Player");
    player.setTag("Player");
    auto& playerBox = player.addComponent<ih::BoxCollider>();
    four.onTriggerEnter(playerBox);
    spawn.onTriggerEnter(playerBox);
    for (auto* c : cars) EXPECT_FALSE(c->activeSelf());

    auto& loco = obj("Loco");
    loco.setTag("Locomotive");
    auto& locoBox = loco.addComponent<ih::BoxCollider>();
    four.onTriggerEnter(locoBox);
    spawn.onTriggerEnter(locoBox);
    spawn.onTriggerEnter(locoBox);  // twice: nothing more
    for (auto* c : cars) EXPECT_TRUE(c->activeSelf()) << c->name();
}

TEST_F(Traffic, AiconRemovesOnlyTheTrainItWasGiven) {
    auto& level = obj("Level");
    auto& mine = obj("Train", &level);
    auto& other = obj("OtherTrain", &level);
    // Gives a train a tagged locomotive as its child. The trigger receives the child's collider
    // and has to relate it to the train object above it.
    auto tagged = [&](ih::SceneObject& train) -> ih::Collider& {
        auto& loco = obj("Loco", &train);
        loco.setTag("AiLocomotive");
        return loco.addComponent<ih::BoxCollider>();
    };
    auto& myLoco = tagged(mine);
    auto& otherLoco = tagged(other);
    auto& end = obj("End").addComponent<Aicon>();
    auto& unset = obj("End2").addComponent<Aicon>();
    end.train = &mine;
    ih::Log::clear();

    end.onTriggerEnter(otherLoco);
    end.onTriggerEnter(otherLoco);
    unset.onTriggerEnter(myLoco);
    // Gives a pending removal a frame to take effect, so that survival is proved and not just a
    // delay.
    frames(1, 0.02f);
    EXPECT_NE(world().findPath("/Level/OtherTrain"), nullptr);
    EXPECT_NE(world().findPath("/Level/Train"), nullptr);
    EXPECT_TRUE(saysOnce("/Level/OtherTrain/Loco is not the train it removes (/Level/Train)"));

    end.onTriggerEnter(myLoco);
    frames(1, 0.02f);
    EXPECT_EQ(world().findPath("/Level/Train"), nullptr);
    EXPECT_NE(world().findPath("/Level"), nullptr);
    EXPECT_NE(world().findPath("/Level/OtherTrain"), nullptr);
}

TEST_F(Traffic, ACrossingClosesForTheLocomotiveAndOpensAfterItHasLeft) {
    auto& o = obj("Crossing");
    auto& crossing = o.addComponent<LevelCrossing>();
    auto& gate = obj("Gate");
    crossing.barrier = &gate.addComponent<ih::Animator>();
    crossing.stopLines.items() = {&obj("StopWest"), nullptr};
    crossing.openDelay = 3.f;
    // The first frame runs the crossing's start, which sets it open: stop lines off and Barrierup
    // true.
    frames(1, 0.02f);
    EXPECT_FALSE(crossing.stopLines[0]->activeSelf()) << "open at the start";
    EXPECT_TRUE(crossing.barrier->getBool("Barrierup"));

    auto& car = obj("Car");
    car.setTag("AiTraffic");
    crossing.onTriggerEnter(car.addComponent<ih::BoxCollider>());
    EXPECT_FALSE(crossing.closed()) << "only the locomotive closes it";

    auto& loco = obj("Loco");
    loco.setTag("Locomotive");
    auto& box = loco.addComponent<ih::BoxCollider>();
    crossing.onTriggerEnter(box);
    EXPECT_TRUE(crossing.closed());
    EXPECT_TRUE(crossing.stopLines[0]->activeSelf());
    EXPECT_TRUE(crossing.barrier->getBool("Barrierdown"));
    crossing.onTriggerExit(box);
    frames(100, 0.02f);
    EXPECT_TRUE(crossing.closed()) << "the coaches are still on the road";
    crossing.onTriggerEnter(box);  // back again (reversing): the pending opening is off
    // 4 s would be long enough for the first exit's opening to fire, had the new entry not
    // cancelled it.
    frames(200, 0.02f);
    EXPECT_TRUE(crossing.closed());
    crossing.onTriggerExit(box);
    // 151 frames are 3.02 s, one step past openDelay.
    frames(151, 0.02f);
    EXPECT_FALSE(crossing.closed());
    EXPECT_FALSE(crossing.stopLines[0]->activeSelf());
}

// A scene loaded with the train already inside the approach: the physics step that
// sees it comes before the crossing's start, which must not open it again.
TEST_F(Traffic, ACrossingClosedBeforeItsStartStaysClosed) {
    auto& o = obj("Crossing");
    auto& crossing = o.addComponent<LevelCrossing>();
    auto& stop = obj("StopWest");
    crossing.stopLines.items() = {&stop};
    auto& loco = obj("Loco");
    loco.setTag("Locomotive");
    // No frame has run yet, so this entry arrives ahead of the start; barrier is left unset and
    // must be tolerated.
    crossing.onTriggerEnter(loco.addComponent<ih::BoxCollider>());
    frames(1, 0.02f);
    EXPECT_TRUE(crossing.closed());
    EXPECT_TRUE(stop.activeSelf());
}

}  // namespace
