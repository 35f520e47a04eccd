// Trains of several followers: one decision per connection for all the cars of
// a train, and movement inside the physics step, so zones see every car where it
// is in each step.

#include <gtest/gtest.h>

#include <set>

#include "engine/core/ReflectionCodec.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/SplineConnection.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineRoute.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestWorld.h"

using namespace ih;

namespace {

constexpr float kSpacing = 8.f;

class Trains : public test::TestWorld {
protected:
    void SetUp() override {
        // Main line A along +x; at x = 50 (A's point 1) two branches leave it, so
        // the join has three members and a Branch follower has two to choose from.
        a = &track("A", {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}});
        b = &track("B", {{50, 0, 0}, {50, 0, 25}, {50, 0, 50}});
        c = &track("C", {{50, 0, 0}, {50, 0, -25}, {50, 0, -50}});
        auto& join = world().createObject("Join").addComponent<SplineConnection>();
        join.join(*a, 1);
        join.join(*b, 0);
        join.join(*c, 0);
    }

    Spline& track(const char* name, std::vector<Vec3> points) {
        auto& s = world().createObject(name).addComponent<Spline>();
        s.setPoints(std::move(points));
        return s;
    }

    /// `cars` followers kSpacing apart on A, the first at `lead` metres, each
    /// drawing from its own generator; with `shared` they are one train.
    std::vector<SplineFollower*> train(int cars, float lead, bool shared, uint64_t seed) {
        SplineRoute* route =
            shared ? &world().createObject("Train").addComponent<SplineRoute>() : nullptr;
        std::vector<SplineFollower*> out;
        for (int i = 0; i < cars; ++i) {
            auto& f =
                world().createObject("Car" + std::to_string(i)).addComponent<SplineFollower>();
            f.positionUnit = PositionUnit::Distance;
            f.route = route;
            f.setSpline(a);
            f.setPosition(lead - kSpacing * static_cast<float>(i));
            f.setSpeed(10);
            f.setSeed(seed * 31 + static_cast<uint64_t>(i));
            out.push_back(&f);
        }
        return out;
    }

    Spline *a, *b, *c;
};

TEST_F(Trains, AllCarsOfATrainTakeTheFirstCarsDecisionAtAThreeWayJoin) {
    // Whatever the cars' handling is when they reach the join, they go where the
    // first car went: a junction zone may switch the train while it is half over.
    enum class Switch { Never, ToStay, ToBranch };
    const struct {
        const char* name;
        ConnectionHandling first;
        Switch after;  // once the first car has passed the join
        bool leavesA;
    } cases[] = {
        {"all branching", ConnectionHandling::Branch, Switch::Never, true},
        {"switched to stay with the first car on the branch", ConnectionHandling::Branch,
         Switch::ToStay, true},
        {"switched to branch with the first car past on A", ConnectionHandling::Stay,
         Switch::ToBranch, false},
    };
    for (const auto& cs : cases) {
        for (uint64_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << cs.name << ", seed " << seed);
            auto cars = train(4, 45, true, seed);
            for (SplineFollower* f : cars) f->setHandling(cs.first);
            world().frame(0.f);
            for (int i = 0; i < 10; ++i) world().frame(0.1f);  // the first car 5 m past the join
            ASSERT_GT(cars[0]->currentSpline() == a ? cars[0]->distance() : 100.f, 50.f);
            for (SplineFollower* f : cars) {
                if (cs.after == Switch::ToStay) f->setStay();
                if (cs.after == Switch::ToBranch) f->setBranch();
            }
            for (int i = 0; i < 30; ++i) world().frame(0.1f);  // the last car 6 m past it

            Spline* on = cars[0]->currentSpline();
            EXPECT_EQ(on != a, cs.leavesA);
            for (size_t i = 1; i < cars.size(); ++i) {
                EXPECT_EQ(cars[i]->currentSpline(), on) << "car " << i;
                EXPECT_NEAR(cars[i - 1]->distance() - cars[i]->distance(), kSpacing, 1e-3f)
                    << "car " << i;
            }
            for (SplineFollower* f : cars) world().destroy(f->object());
            world().frame(0.f);
        }
    }
}

TEST_F(Trains, CarsWithoutASharedRouteSplitAtTheSameJoin) {
    // The fault the route mends, shown by the same train without it.
    int split = 0;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        auto cars = train(4, 45, false, seed);
        for (SplineFollower* f : cars) f->setBranch();
        world().frame(0.f);
        for (int i = 0; i < 40; ++i) world().frame(0.1f);
        std::set<Spline*> on;
        for (SplineFollower* f : cars) on.insert(f->currentSpline());
        if (on.size() > 1) ++split;
        for (SplineFollower* f : cars) world().destroy(f->object());
        world().frame(0.f);
    }
    EXPECT_GT(split, 0);
}

TEST_F(Trains, ATrainPutBackAtItsStartDecidesAgain) {
    auto cars = train(2, 45, true, 3);
    for (SplineFollower* f : cars) f->setBranch();
    world().frame(0.f);
    for (int i = 0; i < 30; ++i) world().frame(0.1f);
    ASSERT_NE(cars[1]->currentSpline(), a);
    // Back on A, set to stay: the old decision at the join no longer counts.
    for (int i = 0; i < 2; ++i) {
        cars[static_cast<size_t>(i)]->setSpline(a);
        cars[static_cast<size_t>(i)]->setPosition(45 - kSpacing * static_cast<float>(i));
        cars[static_cast<size_t>(i)]->setStay();
    }
    for (int i = 0; i < 30; ++i) world().frame(0.1f);
    EXPECT_EQ(cars[0]->currentSpline(), a);
    EXPECT_EQ(cars[1]->currentSpline(), a);
}

// --- zones see the train in the step it moves ------------------------------------------------

/// A stop zone: holds every car of its train while any car is inside.
struct HoldZone : Component {
    std::vector<SplineFollower*> train;
    int stays = 0;
    void onTriggerStay(Collider&) override {
        ++stays;
        for (SplineFollower* f : train) f->setSpeed(0);
    }
};

TEST_F(Trains, AStopZoneHoldsATrainAtAnyFrameLengthAndTimeScale) {
    Registry::add<HoldZone>("HoldZone");
    physics = PhysicsWorld::install(world());
    auto& line = track("Line", {{0, 0, 0}, {150, 0, 0}, {300, 0, 0}});

    // A 1 m zone at x = 150; cars 4 m long at 40 m/s move 0.8 m a step and, when
    // moved a whole frame at once, 26 m in the longest frame at time scale 2.
    constexpr float kZone = 150.f, kHalfZone = 0.5f, kHalfCar = 2.f, kSpeed = 40.f;
    const struct {
        float frame, timeScale;
    } cases[] = {{1.f / 60.f, 1.f}, {1.f / 3.f, 1.f}, {1.f / 3.f, 2.f}};
    for (auto cs : cases) {
        SCOPED_TRACE(testing::Message()
                     << "frame " << cs.frame << " s, time scale " << cs.timeScale);
        SceneObject& zoneObject = world().createObject("Zone");
        zoneObject.setPosition({kZone, 0, 0});
        auto& trigger = zoneObject.addComponent<BoxCollider>();
        trigger.size = {2 * kHalfZone, 4, 4};
        trigger.isTrigger = true;
        auto& zone = zoneObject.addComponent<HoldZone>();

        auto& route = world().createObject("Train").addComponent<SplineRoute>();
        std::vector<SplineFollower*> cars;
        for (int i = 0; i < 3; ++i) {
            SceneObject& car = world().createObject("Car" + std::to_string(i));
            car.addComponent<BoxCollider>().size = {1, 1, 2 * kHalfCar};
            car.addComponent<Rigidbody>().isKinematic = true;
            auto& f = car.addComponent<SplineFollower>();
            f.positionUnit = PositionUnit::Distance;
            f.route = &route;
            f.setSpline(&line);
            f.setPosition(60 - kSpacing * static_cast<float>(i));
            f.setSpeed(kSpeed);
            cars.push_back(&f);
        }
        zone.train = cars;

        world().frame(0.f);
        world().time().timeScale = cs.timeScale;
        const double until = world().time().time + 8.0;
        for (int i = 0; i < 1000 && world().time().time < until; ++i) world().frame(cs.frame);
        world().time().timeScale = 1.f;

        EXPECT_GT(zone.stays, 0);
        // Held as its front reached the zone, at most one step's travel inside.
        const float front = cars[0]->distance() + kHalfCar;
        EXPECT_GE(front, kZone - kHalfZone);
        EXPECT_LE(front, kZone - kHalfZone + kSpeed * 0.02f + 1e-3f);
        for (size_t i = 1; i < cars.size(); ++i)
            EXPECT_NEAR(cars[i - 1]->distance() - cars[i]->distance(), kSpacing, 1e-3f);

        for (SplineFollower* f : cars) world().destroy(f->object());
        world().destroy(zoneObject);
        world().destroy(route.object());
        world().frame(0.f);
    }
}

TEST_F(Trains, ATrainOfBranchingCarsAllocatesNothingPerFrame) {
    auto cars = train(4, 45, true, 5);
    for (SplineFollower* f : cars) {
        f->setBranch();
        f->endMode = SplineEndMode::PingPong;  // back and forth over the join
        for (int t = 0; t < 2; ++t) f->trailers.push_back({&world().createObject("Axle"), 2});
    }
    // Tables edited in place are built on first use; a scene's are built when it loads.
    for (Spline* s : {a, b, c}) (void)s->length();
    for (int i = 0; i < 5; ++i) world().frame(1.f / 60.f);
    const long before = ih::test::allocations();
    for (int i = 0; i < 900; ++i) world().frame(1.f / 60.f);
    EXPECT_EQ(ih::test::allocations() - before, 0);
    EXPECT_GT(cars[0]->route->decisions(), 1);
}

}  // namespace
