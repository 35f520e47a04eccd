#include <cmath>

#include "engine/core/ReflectionCodec.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RailCar.h"
#include "engine/physics/RailCollider.h"
#include "engine/physics/TrackPiece.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace ih::test {
namespace {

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

}  // namespace
}  // namespace ih::test
