#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/ReflectionCodec.h"
#include "engine/physics/BrakingPrediction.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RailCar.h"
#include "engine/physics/RailCollider.h"
#include "engine/physics/TrackPiece.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace ih::test {
namespace {

using Log = std::vector<std::string>;

// What the locomotive and wagon controllers do to their bodies each step:
// steer the velocity along the car's forward direction at up to 5 m/s², park
// as kinematic when slow with no throttle, brake through the angular drag.
class Driver : public Component {
public:
    float throttle = 0.f;  // -1 .. 1
    float brake = 0.f;
    float maxKph = 0.f;
    float parkBelow = 1.f;  // m/s
    float current = 0.f;

protected:
    void onFixedUpdate() override {
        Rigidbody& b = *getComponent<Rigidbody>();
        const float dt = world().time().deltaTime;
        const float speed = b.speed();
        const bool park = speed < parkBelow && throttle == 0.f;
        if (park != b.isKinematic) b.isKinematic = park;
        float target = maxKph * std::clamp(throttle, -1.f, 1.f);
        b.angularDrag = brake > 0.f ? 5.f : 0.1f;
        if (brake > 0.f) target = 0.f;
        current =
            std::abs(current) < std::abs(target) ? moveTowards(current, target, 5.f * dt) : target;
        if (speed * 3.6f < maxKph) {
            const Vec3 goal = current == 0.f ? Vec3(0.f) : b.velocity + b.forward() * current;
            const Vec3 d = goal - b.velocity;
            const float l = glm::length(d);
            b.velocity = l <= 5.f * dt ? goal : b.velocity + d / l * (5.f * dt);
        }
        // The wheels' down-force, as the wheel controller applies it.
        if (Rigidbody* w = object().find("wheel")->getComponent<Rigidbody>()) {
            w->addForceAtPosition(-w->up() * (w->speed() * 8.f), w->position());
        }
    }
};

class RailTest : public PhysicsTest {
protected:
    RailTest() {
        static bool reg = (Registry::add<Driver>("TestDriver"), true);
        (void)reg;
    }

    TrackPiece& piece(const char* name, std::vector<Vec3> points) {
        SceneObject& o = world().createObject(name);
        o.setTag("Rails");
        auto& t = o.addComponent<TrackPiece>();
        t.points = Array<Vec3>(std::move(points));
        o.addComponent<RailCollider>();
        return t;
    }

    // The layout: a straight, a 60 m curve to the right, a straight to a switch;
    // the main line then climbs at 5 %, the branch bends away.
    void layout() {
        piece("approach", {{0, 0, 0}, {0, 0, 200}});
        std::vector<Vec3> curve;
        for (int i = 0; i <= 9; ++i) {
            const float a = static_cast<float>(i) * 10.f * 3.14159265f / 180.f;
            curve.push_back(Vec3(60.f - 60.f * std::cos(a), 0.f, 200.f + 60.f * std::sin(a)));
        }
        piece("curve", curve);
        piece("toSwitch", {{60, 0, 260}, {160, 0, 260}});
        main = &piece("main", {{160, 0, 260}, {300, 0, 260}, {600, 15, 260}});
        branch = &piece("branch", {{160, 0, 260}, {220, 0, 263}, {280, 0, 272}, {400, 0, 300}});
    }

    SceneObject& car(const char* name, float z, SceneObject* leader, float parkBelow) {
        SceneObject& o = world().createObject(name);
        o.setPosition({0, 0, z});
        auto& b = o.addComponent<Rigidbody>();
        b.mass = 20000.f;
        b.angularDrag = 0.1f;
        auto& shell = o.addComponent<BoxCollider>();
        shell.center = {0, 2, 0};
        shell.size = {3, 3, 12};
        o.addComponent<RailCar>();
        auto& d = o.addComponent<Driver>();
        d.parkBelow = parkBelow;
        SceneObject& coupling = world().createObject("back", &o);
        coupling.setLocalPosition({0, 1, -7});
        coupling.addComponent<Rigidbody>().isKinematic = true;
        SceneObject& wheel = world().createObject("wheel", &o);
        wheel.setLocalPosition({0, 0.5f, 4});
        wheel.addComponent<Rigidbody>().maxAngularVelocity = 50.f;
        wheel.addComponent<SphereCollider>().radius = 0.5f;
        if (leader) {
            o.addComponent<Joint>().connectedBody = leader->find("back")->getComponent<Rigidbody>();
        }
        return o;
    }

    // A locomotive and four wagons, 15 m apart, facing +z on the approach.
    // It reaches 120 km/h about 110 m on, before the curve at z = 200.
    void train() {
        cars.push_back(&car("loco", 60, nullptr, 1.f));
        for (int i = 0; i < 4; ++i) {
            const std::string name = "wagon" + std::to_string(i);
            cars.push_back(
                &car(name.c_str(), 45.f - 15.f * static_cast<float>(i), cars.back(), 0.1f));
        }
    }

    void drive(float throttle, float brake, float maxKph) {
        for (SceneObject* c : cars) {
            auto* d = c->getComponent<Driver>();
            d->throttle = throttle;
            d->brake = brake;
            d->maxKph = maxKph;
        }
    }

    /// Each car's origin is on its piece's centre line and its rail sensor sees "Rails".
    void expectOnRails(int stepIndex) {
        for (SceneObject* c : cars) {
            auto* r = c->getComponent<RailCar>();
            ASSERT_TRUE(r->onTrack()) << c->name() << " at step " << stepIndex;
            float gap = 0.f;
            r->track()->nearestDistance(c->position(), &gap);
            ASSERT_LT(gap, 0.02f) << c->name() << " off the rails at step " << stepIndex;
            RaycastHit hit;
            ASSERT_TRUE(physics->raycast(c->position() + c->up() * 0.3f, -c->up(), 0.5f, hit))
                << c->name() << " sensor sees nothing at step " << stepIndex;
            ASSERT_EQ(hit.tag(), "Rails") << c->name() << " at step " << stepIndex;
        }
    }

    void expectSpacing(int stepIndex) {
        for (size_t i = 1; i < cars.size(); ++i) {
            const float d = glm::length(cars[i]->position() - cars[i - 1]->position());
            ASSERT_GT(d, 14.8f) << cars[i]->name() << " at step " << stepIndex;
            ASSERT_LT(d, 15.01f) << cars[i]->name() << " at step " << stepIndex;
        }
    }

    TrackPiece* main = nullptr;
    TrackPiece* branch = nullptr;
    std::vector<SceneObject*> cars;
};

struct SwitchCase {
    const char* name;
    bool mainInService;
    const char* expectedPiece;
};

class ThroughTheSwitch : public RailTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(ThroughTheSwitch, TrainAt120StaysOnTheRailsKeepsSpacingAndParksOnTheGrade) {
    layout();
    main->object().setActive(GetParam().mainInService);
    branch->object().setActive(!GetParam().mainInService);
    train();
    drive(1.f, 0.f, 120.f);
    float slowestInCurve = 100.f;
    for (int i = 0; i < 900; ++i) {
        step();
        expectOnRails(i);
        expectSpacing(i);
        if (HasFatalFailure()) return;
        for (SceneObject* c : cars) {
            if (c->getComponent<RailCar>()->track()->object().name() != "curve") continue;
            slowestInCurve = std::min(slowestInCurve, c->getComponent<Rigidbody>()->speed());
            // The wheels report the speed of the car that carries them.
            EXPECT_EQ(c->find("wheel")->getComponent<Rigidbody>()->speed(),
                      c->getComponent<Rigidbody>()->speed());
        }
    }
    EXPECT_GT(slowestInCurve, 33.f);
    for (SceneObject* c : cars)
        EXPECT_EQ(c->getComponent<RailCar>()->track()->object().name(), GetParam().expectedPiece);

    // Brake to a stand; the train parks and does not creep.
    drive(0.f, 1.f, 120.f);
    step(600);
    const Vec3 parked = cars[0]->position();
    // On the main line the whole train stands on the 5 % climb.
    if (GetParam().mainInService) {
        EXPECT_GT(cars.back()->position().y, 1.f);
    }
    for (SceneObject* c : cars) EXPECT_TRUE(c->getComponent<Rigidbody>()->isKinematic) << c->name();
    step(300);
    EXPECT_EQ(cars[0]->position(), parked);
    for (SceneObject* c : cars) EXPECT_EQ(c->getComponent<Rigidbody>()->speed(), 0.f) << c->name();
    expectOnRails(-1);
    expectSpacing(-1);
}

INSTANTIATE_TEST_SUITE_P(Physics, ThroughTheSwitch,
                         ::testing::Values(SwitchCase{"mainLine", true, "main"},
                                           SwitchCase{"branch", false, "branch"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RailTest, TrainRunsBackwardsThroughTheCurveOntoTheApproach) {
    layout();
    cars.push_back(&car("loco", 0, nullptr, 1.f));
    cars[0]->setPosition({60, 0, 260});
    cars[0]->setEulerAngles({0, 90, 0});  // facing +x, along the straight to the switch
    for (int i = 0; i < 2; ++i) {
        const std::string name = "wagon" + std::to_string(i);
        SceneObject& w = car(name.c_str(), 0, cars.back(), 0.1f);
        w.setPosition({75.f + 15.f * static_cast<float>(i), 0, 260});
        w.setEulerAngles({0, 90, 0});
        cars.push_back(&w);
    }
    // Backwards: the locomotive leads into the curve, wagons follow it.
    drive(-1.f, 0.f, 60.f);
    for (int i = 0; i < 500; ++i) {
        step();
        expectOnRails(i);
        expectSpacing(i);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(cars.back()->getComponent<RailCar>()->track()->object().name(), "approach");
    EXPECT_LT(cars[0]->getComponent<RailCar>()->forwardSpeed(), -10.f);
}

struct SlopeCase {
    const char* name;
    float grade;  // rise per metre along +z
    float angularDrag;
    bool kinematic;
    bool rolls;
};

class OnASlope : public RailTest, public ::testing::WithParamInterface<SlopeCase> {};

TEST_P(OnASlope, CarRollsOnlyWhenFreeAndUnbraked) {
    const SlopeCase& c = GetParam();
    piece("slope", {{0, 0, 0}, {0, 200 * c.grade, 200}});
    SceneObject& o = world().createObject("car");
    o.setPosition({0, 100 * c.grade, 100});
    auto& b = o.addComponent<Rigidbody>();
    b.angularDrag = c.angularDrag;
    b.isKinematic = c.kinematic;
    o.addComponent<RailCar>();
    step();
    const Vec3 start = o.position();
    step(250);  // 5 s
    const float moved = glm::length(o.position() - start);
    if (c.rolls) {
        EXPECT_GT(moved, 1.f);
        EXPECT_LT(o.position().y, start.y);  // downhill
    } else {
        EXPECT_EQ(o.position(), start);
        EXPECT_EQ(b.speed(), 0.f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Physics, OnASlope,
    ::testing::Values(SlopeCase{"unbrakedRolls", 0.02f, 0.1f, false, true},
                      SlopeCase{"parkedStands", 0.05f, 0.1f, true, false},
                      SlopeCase{"brakedHoldsOnGentleGrade", 0.01f, 5.f, false, false},
                      SlopeCase{"brakedStillRollsOnSteepGrade", 0.2f, 5.f, false, true},
                      SlopeCase{"levelStands", 0.f, 0.1f, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RailTest, CarStopsAtTheBufferAndAFrozenCarStands) {
    piece("spur", {{0, 0, 0}, {0, 0, 50}});
    SceneObject& o = world().createObject("car");
    o.setPosition({0, 0, 40});
    auto& b = o.addComponent<Rigidbody>();
    o.addComponent<RailCar>();
    b.velocity = {0, 0, 20};
    step(50);
    EXPECT_NEAR(o.position().z, 50.f, 1e-3f);
    EXPECT_EQ(b.speed(), 0.f);

    b.velocity = {0, 0, -10};
    step();
    b.freezeAll();
    const Vec3 at = o.position();
    b.velocity = {0, 0, -10};
    step(10);
    EXPECT_EQ(o.position(), at);
    EXPECT_EQ(b.speed(), 0.f);
    b.freeNone();
    b.velocity = {0, 0, -10};
    step();
    EXPECT_LT(o.position().z, at.z);
}

TEST_F(RailTest, CarFollowsItsTrackWhenThePieceMovesAndRebindsWhenTheCarIsMoved) {
    TrackPiece& line = piece("line", {{0, 0, 0}, {0, 0, 100}});
    piece("other", {{50, 0, 0}, {50, 0, 100}});
    SceneObject& o = world().createObject("car");
    o.setPosition({0, 0, 10});
    o.addComponent<Rigidbody>();
    auto& car = *o.addComponent<RailCar>().getComponent<RailCar>();
    step();
    line.object().setPosition({5, 0, 0});
    step();
    EXPECT_NEAR(o.position().x, 5.f, 1e-4f);
    EXPECT_EQ(car.track(), &line);
    o.setPosition({50, 0, 30});  // the game puts the car on the other line
    step();
    EXPECT_EQ(car.track()->object().name(), "other");
    EXPECT_NEAR(car.distanceOnTrack(), 30.f, 1e-3f);
}

TEST_F(RailTest, ForcesAlongTheTrackMoveTheCarAndSidewaysOnesDoNot) {
    piece("line", {{0, 0, 0}, {0, 0, 500}});
    SceneObject& o = world().createObject("car");
    o.setPosition({0, 0, 10});
    auto& b = o.addComponent<Rigidbody>();
    b.mass = 1000.f;
    o.addComponent<RailCar>();
    for (int i = 0; i < 50; ++i) {
        b.addForce({5000.f, -8000.f, 2000.f});  // 2 m/s² along the track
        step();
    }
    EXPECT_NEAR(b.velocity.z, 2.f, 0.05f);
    EXPECT_EQ(o.position().x, 0.f);
    EXPECT_EQ(o.position().y, 0.f);
}

struct BumpCase {
    const char* name;
    bool otherParked;
    float expectedSpeedA, expectedSpeedB;  // m/s after the bump
};

class Bump : public RailTest, public ::testing::WithParamInterface<BumpCase> {};

TEST_P(Bump, TrainsOnOneLineRaiseCollisionNoticesAndDoNotPassThrough) {
    piece("line", {{0, 0, 0}, {0, 0, 500}});
    SceneObject& a = car("a", 100, nullptr, 0.f);
    // A parked car is one its controller has made kinematic.
    SceneObject& b = car("b", 130, nullptr, GetParam().otherParked ? 1.f : 0.f);
    a.addComponent<NoticeRecorder>();
    b.addComponent<NoticeRecorder>();
    a.getComponent<Rigidbody>()->velocity = {0, 0, 10};
    step(150);  // 18 m apart: they meet after about 1.8 s
    // The wheels touch the other car's shell too; the shells are what counts here.
    std::vector<std::string> shells;
    for (auto& l : noticeLog())
        if (l.find("wheel") == std::string::npos && l.find("hit") != std::string::npos)
            shells.push_back(l);
    EXPECT_EQ(shells, (std::vector<std::string>{"a hit b", "b hit a"}));
    EXPECT_NEAR(a.getComponent<RailCar>()->forwardSpeed(), GetParam().expectedSpeedA, 0.1f);
    EXPECT_NEAR(b.getComponent<RailCar>()->forwardSpeed(), GetParam().expectedSpeedB, 0.1f);
    EXPECT_GT(b.position().z - a.position().z, 11.f);
}

INSTANTIATE_TEST_SUITE_P(Physics, Bump,
                         ::testing::Values(BumpCase{"freeCarIsPushedAlong", false, 5.f, 5.f},
                                           BumpCase{"parkedCarStopsIt", true, 0.f, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RailTest, RearDetectorMeetsAZoneExactlyWhileItIsInside) {
    // A reverse zone sees the detector at the rear of a train: two triggers,
    // one carried by a rail car, met where the car is after the step.
    piece("line", {{0, 0, 0}, {0, 0, 500}});
    SceneObject& loco = world().createObject("loco");
    loco.setPosition({0, 0, 50.1f});
    auto& b = loco.addComponent<Rigidbody>();
    b.angularDrag = 0.f;
    loco.addComponent<RailCar>();
    SceneObject& detector = box("detector", {0, 1, 43.1f}, {2.5f, 2.5f, 0.6f}, true, &loco);
    SceneObject& zone = box("zone", {0, 1, 100}, {8, 5, 1}, true);
    zone.addComponent<NoticeRecorder>();
    b.velocity = {0, 0, 20};  // 0.4 m a step: inside for four steps
    bool inside = false;
    int stepsInside = 0;
    for (int i = 0; i < 200; ++i) {
        noticeLog().clear();
        step();
        for (auto& l : noticeLog()) {
            if (l == "zone enter detector") inside = true;
            if (l == "zone exit detector") inside = false;
        }
        const bool overlaps = std::abs(detector.position().z - 100.f) < 0.8f;
        ASSERT_EQ(inside, overlaps) << "step " << i << ", detector at z " << detector.position().z;
        stepsInside += inside ? 1 : 0;
    }
    EXPECT_EQ(stepsInside, 4);
}

struct LoadCase {
    const char* name;
    bool containerBody;  // a kinematic body of its own, or only colliders
};

class CarriedLoad : public RailTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(CarriedLoad, RidesOnTheHookThenOnTheWagonAndKeepsMeetingZones) {
    piece("line", {{0, 0, 0}, {0, 0, 500}});
    SceneObject& wagon = car("wagon", 50, nullptr, 0.f);
    // The crane: a gantry the game moves, with a hook and its pick-up sensor.
    SceneObject& gantry = world().createObject("gantry");
    gantry.setPosition({30, 10, 50});
    SceneObject& hook = box("hook", {30, 6.3f, 50}, {2, 1, 5}, true, &gantry);
    hook.addComponent<NoticeRecorder>();
    // The container, standing in the yard beside the track.
    SceneObject& container = box("container", {20, 5, 50}, {2.4f, 2, 6});
    if (GetParam().containerBody) body(container, true);
    box("marker", {20, 5, 53}, {1, 1, 0.5f}, true, &container);
    SceneObject& yard = box("yardZone", {10, 5, 50}, {2, 4, 10}, true);
    yard.addComponent<NoticeRecorder>();
    SceneObject& gate = box("gateZone", {0, 5, 150}, {8, 4, 2}, true);
    gate.addComponent<NoticeRecorder>();
    auto heard = [](const char* line) {
        return std::count(noticeLog().begin(), noticeLog().end(), line) > 0;
    };
    // Bullet's copy of the container is where the scene puts it: a ray from above hits it.
    auto expectSolidAt = [&](const char* when) {
        RaycastHit hit;
        const Vec3 top = container.position() + Vec3(0, 5, 0);
        ASSERT_TRUE(physics->raycast(top, {0, -1, 0}, 10.f, hit)) << when;
        EXPECT_EQ(hit.object, &container) << when;
        EXPECT_NEAR(hit.point.y, container.position().y + 1.f, 0.01f) << when;
    };

    for (int i = 1; i <= 10; ++i) {  // over the container
        gantry.setPosition({30.f - static_cast<float>(i), 10, 50});
        step();
    }
    EXPECT_TRUE(heard("hook enter container"));
    container.setParent(&hook);  // picked up: keeps its world pose
    const Vec3 offset = container.position() - gantry.position();
    noticeLog().clear();
    for (int i = 1; i <= 10; ++i) {  // carried 10 m across the yard, over the yard zone
        gantry.setPosition({20.f - static_cast<float>(i), 10, 50});
        step();
        ASSERT_EQ(container.position(), gantry.position() + offset);
        expectSolidAt("carried on the hook");
        if (HasFatalFailure()) return;
    }
    EXPECT_TRUE(heard("yardZone enter container"));
    EXPECT_TRUE(heard("yardZone enter marker"));
    // Lowered onto the wagon and let go of: it rides on the wagon from now on.
    gantry.setPosition({0, 9.5f, 50});
    step();
    container.setParent(&wagon);
    const Vec3 onWagon = wagon.transformPoint(Vec3(0)) - container.position();
    gantry.setPosition({20, 10, 50});
    auto& d = *wagon.getComponent<Driver>();
    d.throttle = 1.f;
    d.maxKph = 36.f;
    noticeLog().clear();
    bool gateSawMarker = false, gateSawLoad = false;
    for (int i = 0; i < 1500 && wagon.position().z < 200.f; ++i) {
        step();
        ASSERT_NEAR(glm::length(wagon.position() - container.position() - onWagon), 0.f, 1e-3f);
        gateSawMarker = gateSawMarker || heard("gateZone enter marker");
        gateSawLoad = gateSawLoad || heard("gateZone enter container");
        noticeLog().clear();
    }
    EXPECT_GT(wagon.position().z, 200.f);
    expectSolidAt("riding on the wagon");
    EXPECT_TRUE(gateSawMarker);
    EXPECT_TRUE(gateSawLoad);
}

INSTANTIATE_TEST_SUITE_P(Physics, CarriedLoad,
                         ::testing::Values(LoadCase{"kinematicBody", true},
                                           LoadCase{"collidersOnly", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, ABodyMadeKinematicAndBackIsHeldThenFallsFromWhereTheGameLeftIt) {
    SceneObject& ground = box("ground", {0, -0.5f, 0}, {20, 1, 20});
    ground.addComponent<NoticeRecorder>();
    SceneObject& crate = box("crate", {0, 3, 0}, {1, 1, 1});
    Rigidbody& b = body(crate, false);
    step(100);
    ASSERT_NEAR(crate.position().y, 0.5f, 0.05f);
    b.isKinematic = true;  // lifted by the game
    for (int i = 1; i <= 20; ++i) {
        crate.setPosition({0, 0.5f + 0.25f * static_cast<float>(i), 0});
        step();
    }
    step(20);
    EXPECT_FLOAT_EQ(crate.position().y, 5.5f);  // held where the game left it
    b.isKinematic = false;
    b.velocity = Vec3(0.f);
    step(150);
    EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);
    EXPECT_EQ(noticeLog(), (Log{"ground hit crate", "ground part crate", "ground hit crate"}));
}

enum class Opening { Disabled, MovedAway };

struct GateCase {
    const char* name;
    bool kinematicGate;  // a body the game moves, or a collider standing on its own
    float speedKph;
    float frame;  // seconds of each frame: several steps run in one
    Opening opening;
};

class ClosedGate : public RailTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(ClosedGate, StopsTheTrainInFrontOfItUntilItOpens) {
    const GateCase& c = GetParam();
    piece("line", {{0, 0, 0}, {0, 0, 500}});
    SceneObject& loco = car("train", 50, nullptr, 1.f);
    auto& d = *loco.getComponent<Driver>();
    d.throttle = 1.f;
    d.maxKph = c.speedKph;
    loco.getComponent<Rigidbody>()->velocity = {0, 0, c.speedKph / 3.6f};
    loco.addComponent<NoticeRecorder>();
    // A thin gate across the track: thinner than the train moves in one step at speed.
    SceneObject& gate = box("gate", {0, 2, 150}, {6, 4, 0.2f});
    if (c.kinematicGate) body(gate, true);
    gate.addComponent<NoticeRecorder>();
    const float gateFace = 149.9f;
    auto shellFront = [&] { return loco.position().z + 6.f; };
    for (int i = 0; i < 40 / c.frame; ++i) {
        world().frame(c.frame);
        ASSERT_LT(shellFront(), gateFace + 0.011f) << "through the gate at frame " << i;
    }
    EXPECT_GT(shellFront(), gateFace - 0.001f);  // pressed against it, not short of it
    EXPECT_EQ(loco.getComponent<RailCar>()->forwardSpeed(), 0.f);
    auto gateLines = [] {
        Log l;
        for (auto& line : noticeLog())
            if (line.find("gate") != std::string::npos) l.push_back(line);
        return l;
    };
    EXPECT_EQ(gateLines(), (Log{"train hit gate", "gate hit train"}));

    noticeLog().clear();
    if (c.opening == Opening::Disabled) gate.getComponent<BoxCollider>()->setEnabled(false);
    else gate.setPosition({20, 2, 150});
    for (int i = 0; i < 10 / c.frame; ++i) world().frame(c.frame);
    EXPECT_GT(shellFront(), 160.f);
    EXPECT_EQ(gateLines(), (Log{"train part gate", "gate part train"}));
}

INSTANTIATE_TEST_SUITE_P(
    Physics, ClosedGate,
    ::testing::Values(GateCase{"slowShortFrames", false, 20.f, 1.f / 60, Opening::Disabled},
                      GateCase{"fastLongFrames", false, 120.f, 1.f / 3, Opening::MovedAway},
                      GateCase{"kinematicGateFast", true, 120.f, 1.f / 30, Opening::MovedAway},
                      GateCase{"kinematicGateDisabled", true, 60.f, 1.f / 3, Opening::Disabled}),
    [](const auto& info) { return std::string(info.param.name); });

struct BrakeCase {
    const char* name;
    float speedKph;
    float grade;  // rise per metre ahead
};

class Braking : public RailTest, public ::testing::WithParamInterface<BrakeCase> {};

TEST_P(Braking, SlowsAtTheBrakesFigureAndStopsWherePredicted) {
    const BrakeCase& c = GetParam();
    piece("line", {{0, 0, 0}, {0, 600 * c.grade, 600}});
    SceneObject& loco = car("train", 50, nullptr, 1.f);
    loco.setPosition({0, 50 * c.grade, 50});
    const Vec3 ahead = glm::normalize(Vec3(0, c.grade, 1));
    auto& b = *loco.getComponent<Rigidbody>();
    b.velocity = ahead * (c.speedKph / 3.6f);
    auto& d = *loco.getComponent<Driver>();
    d.throttle = 1.f;  // rolling freely (a limit of 0) for a step, then braked
    step();
    auto& rail = *loco.getComponent<RailCar>();
    const float v0 = rail.forwardSpeed();
    const float z0 = loco.position().z;
    StopInputs in;
    in.speed = v0;
    in.grade = c.grade;
    in.deceleration = 5.f;
    in.resistance = rail.rollingResistance * 5.f;
    in.parkBelow = 1.f;
    const StopPrediction predicted = predictStop(in);
    ASSERT_TRUE(predicted.stops);

    d.throttle = 0.f;
    d.brake = 1.f;
    d.maxKph = c.speedKph + 20.f;  // the limit above the speed: the controller brakes
    // The brake's own share of the slowing, without gravity's along the grade.
    const float gravityShare = 9.81f * c.grade / std::sqrt(1.f + c.grade * c.grade);
    float previous = v0, steepest = 0.f, gentlest = 100.f;
    int steps = 0;
    while (rail.forwardSpeed() != 0.f && steps < 5000) {
        step();
        ++steps;
        if (rail.forwardSpeed() > 1.2f) {
            const float braking = (previous - rail.forwardSpeed()) / 0.02f - gravityShare;
            steepest = std::max(steepest, braking);
            gentlest = std::min(gentlest, braking);
        }
        previous = rail.forwardSpeed();
    }
    EXPECT_LE(steepest, 5.f + 0.01f);
    EXPECT_GE(gentlest, 5.f - 0.01f);
    const float travelled = (loco.position().z - z0) * glm::length(ahead) / ahead.z;
    EXPECT_NEAR(travelled, predicted.distance, 0.5f);
    EXPECT_NEAR(travelled, predicted.distance, 0.05f) << "the same integration as the step";
    EXPECT_NEAR(static_cast<float>(steps) * 0.02f, predicted.time, 0.021f);
    step(100);
    EXPECT_EQ(rail.forwardSpeed(), 0.f) << "parked, it does not creep";
}

INSTANTIATE_TEST_SUITE_P(Physics, Braking,
                         ::testing::Values(BrakeCase{"from30OnTheFlat", 30.f, 0.f},
                                           BrakeCase{"from60OnTheFlat", 60.f, 0.f},
                                           BrakeCase{"from120OnTheFlat", 120.f, 0.f},
                                           BrakeCase{"from80Uphill", 80.f, 0.04f},
                                           BrakeCase{"from80Downhill", 80.f, -0.04f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PredictionCase {
    const char* name;
    StopInputs in;
    bool stops;
    float distance;  // v^2 / 2a for a steady a, less a little for the steps and parking
    float tolerance;
};

class Prediction : public ::testing::TestWithParam<PredictionCase> {};

TEST_P(Prediction, AgreesWithTheClosedForm) {
    const PredictionCase& c = GetParam();
    const StopPrediction p = predictStop(c.in);
    EXPECT_EQ(p.stops, c.stops);
    if (c.stops) {
        EXPECT_NEAR(p.distance, c.distance, c.tolerance);
    }
}

StopInputs stopInputs(float speed, float grade, float deceleration, float resistance,
                      float parkBelow = 0.f) {
    StopInputs in;
    in.speed = speed;
    in.grade = grade;
    in.deceleration = deceleration;
    in.resistance = resistance;
    in.parkBelow = parkBelow;
    return in;
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Prediction,
    ::testing::Values(
        // 20 m/s at 5 m/s²: 40 m; the resistance does not add to the brake.
        PredictionCase{"brakeAlone", stopInputs(20.f, 0.f, 5.f, 1.f), true, 40.f, 0.25f},
        // No controller: only the resistance, 1 m/s²: 200 m.
        PredictionCase{"resistanceAlone", stopInputs(20.f, 0.f, 0.f, 1.f), true, 200.f, 0.5f},
        // 5 % down: 5 - 0.49 m/s².
        PredictionCase{"downhill", stopInputs(20.f, -0.05f, 5.f, 1.f), true, 44.35f, 0.3f},
        PredictionCase{"standing", stopInputs(0.f, 0.f, 5.f, 1.f), true, 0.f, 0.f},
        // Parked below 1 m/s: 0.1 m short of the full stop.
        PredictionCase{"parks", stopInputs(10.f, 0.f, 5.f, 1.f, 1.f), true, 9.9f, 0.1f},
        // A brake weaker than the grade never holds the train.
        PredictionCase{"runaway", stopInputs(10.f, -0.2f, 1.f, 0.f), false, 0.f, 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

// A car put down in a yard of many short pieces far away finds the piece nearest
// it, wherever the near pieces come among the far ones.
struct NearestCase {
    const char* name;
    Vec3 car;
    float searchRadius;
    const char* expect;  // nullptr: no piece within reach
    float along;         // where on it, as a share of its length
};

class Nearest : public RailTest, public ::testing::WithParamInterface<NearestCase> {
protected:
    TrackPiece& bare(const std::string& name, std::vector<Vec3> points, bool smooth = true) {
        SceneObject& o = world().createObject(name);
        auto& t = o.addComponent<TrackPiece>();
        t.points = Array<Vec3>(std::move(points));
        t.smooth = smooth;
        return t;
    }
    void farYard(int from, int to) {
        for (int k = from; k < to; ++k) {
            const Vec3 at(2000.f + 60.f * static_cast<float>(k % 20), 0.f,
                          2000.f + 60.f * static_cast<float>(k / 20));
            bare("far" + std::to_string(k), {at, at + Vec3(0, 0, 10)});
        }
    }
};

TEST_P(Nearest, BindsToTheNearestPieceAmongManyFarAway) {
    const NearestCase& c = GetParam();
    farYard(0, 200);
    // Two straights across the origin, 4 m apart, exactly alike on either side.
    bare("left", {{-2, 0, 0}, {-2, 0, 100}}, false);
    farYard(200, 300);
    bare("right", {{2, 0, 0}, {2, 0, 100}}, false);
    // A bend whose box holds the short cross piece inside it.
    bare("bend", {{200, 0, 0}, {200, 0, 30}, {230, 0, 30}, {230, 0, 0}});
    bare("cross", {{205, 0, 13}, {225, 0, 13}}, false);
    farYard(300, 400);
    SceneObject& o = world().createObject("car");
    o.setPosition(c.car);
    o.addComponent<Rigidbody>().useGravity = false;
    auto& car = o.addComponent<RailCar>();
    car.searchRadius = c.searchRadius;
    step();
    if (!c.expect) {
        EXPECT_EQ(car.track(), nullptr);
        return;
    }
    ASSERT_NE(car.track(), nullptr);
    EXPECT_EQ(car.track()->object().name(), c.expect);
    EXPECT_NEAR(car.distanceOnTrack() / car.track()->length(), c.along, 1e-4f);
}

// The nearest point of a long winding piece, against a plain search of every
// segment: the same distance along it and the same gap, and of two equally near
// points (either leg of the hairpin) the one first along the piece.
TEST_F(Nearest, NearestPointOfALongPieceIsTheOneAPlainSearchFinds) {
    std::vector<Vec3> points;
    for (int i = 0; i <= 40; ++i) {
        const float a = static_cast<float>(i) * 0.35f;
        points.push_back(Vec3(80.f * std::sin(a), 0.1f * static_cast<float>(i), 6.f * a));
    }
    TrackPiece& winding = bare("winding", points);
    // Two straight legs 10 m apart, a point every 10 m: many runs of segments.
    std::vector<Vec3> pin;
    for (int z = 0; z <= 300; z += 10) pin.push_back(Vec3(-5.f, 0.f, static_cast<float>(z)));
    for (int z = 300; z >= 0; z -= 10) pin.push_back(Vec3(5.f, 0.f, static_cast<float>(z)));
    TrackPiece& hairpin = bare("hairpin", pin, false);
    for (TrackPiece* t : {&winding, &hairpin}) {
        const auto& s = t->samples();
        ASSERT_GT(s.size(), 2u);
        for (int k = 0; k < 120; ++k) {
            const Vec3 at(std::fmod(37.f * static_cast<float>(k), 200.f) - 100.f,
                          std::fmod(3.f * static_cast<float>(k), 7.f),
                          std::fmod(53.f * static_cast<float>(k), 320.f) - 10.f);
            float best = std::numeric_limits<float>::max(), bestD = 0.f;
            for (size_t i = 0; i + 1 < s.size(); ++i) {
                const Vec3 a = s[i].point, ab = s[i + 1].point - a;
                const float f = std::clamp(glm::dot(at - a, ab) / glm::dot(ab, ab), 0.f, 1.f);
                const float g = glm::length(at - (a + ab * f));
                if (g < best) {
                    best = g;
                    bestD = s[i].distance + f * (s[i + 1].distance - s[i].distance);
                }
            }
            float gap = -1.f;
            const float d = t->nearestDistance(at, &gap);
            EXPECT_EQ(d, bestD) << t->object().name() << " at " << at.x << " " << at.z;
            EXPECT_EQ(gap, best) << t->object().name() << " at " << at.x << " " << at.z;
        }
    }
    // Midway between the legs: the first leg.
    float gap = 0.f;
    EXPECT_NEAR(hairpin.nearestDistance({0, 0, 100}, &gap), 100.f, 1e-3f);
    EXPECT_NEAR(gap, 5.f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Nearest,
    ::testing::Values(NearestCase{"nearerOfTwo", {-1.5f, 0, 40}, 4.f, "left", 0.4f},
                      // Equally near: the piece laid last wins, as it always has.
                      NearestCase{"tieGoesToTheLast", {0, 0, 40}, 4.f, "right", 0.4f},
                      // Inside the bend's box but 15 m from its line; the cross piece 3 m away.
                      NearestCase{"insideAnotherBox", {215, 0, 10}, 20.f, "cross", 0.5f},
                      // Over the middle of the bend, out of the cross piece's reach.
                      NearestCase{"onlyTheBendInReach", {215, 0, 35}, 20.f, "bend", 0.5f},
                      NearestCase{"inTheFarYard",
                                  {2000.f + 60.f * 7 + 1.f, 0, 2000.f + 60.f * 11 + 4.f},
                                  4.f,
                                  "far227",
                                  0.4f},
                      NearestCase{"nothingInReach", {0, 0, -10}, 4.f, nullptr, 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ih::test
