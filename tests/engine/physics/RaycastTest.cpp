#include <functional>
#include <vector>

#include "engine/physics/RailCollider.h"
#include "engine/physics/TrackPiece.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace ih::test {
namespace {

struct RayCase {
    const char* name;
    Vec3 origin;
    Vec3 direction;
    float maxDistance;
    bool hitTriggers;
    const char* expectedObject;  // nullptr: no hit
    float expectedDistance;
};

class Raycasts : public PhysicsTest, public ::testing::WithParamInterface<RayCase> {};

TEST_P(Raycasts, ReportNearestHit) {
    const RayCase& c = GetParam();
    box("near", {0, 0, 5}, {2, 2, 2}).setTag("Rails");
    box("far", {0, 0, 10}, {2, 2, 2});
    box("zone", {0, 0, 2}, {2, 2, 1}, true);
    SceneObject& mover = box("mover", {5, 0, 0}, {1, 1, 1});
    body(mover, false, false);
    step();
    RaycastHit hit;
    const bool got = physics->raycast(c.origin, c.direction, c.maxDistance, hit, c.hitTriggers);
    if (!c.expectedObject) {
        EXPECT_FALSE(got);
        EXPECT_EQ(hit.object, nullptr);
        return;
    }
    ASSERT_TRUE(got);
    EXPECT_EQ(hit.object->name(), c.expectedObject);
    EXPECT_NEAR(hit.distance, c.expectedDistance, 1e-3f);
    EXPECT_EQ(hit.collider, hit.object->getComponent<Collider>());
}

INSTANTIATE_TEST_SUITE_P(
    Physics, Raycasts,
    ::testing::Values(RayCase{"nearestOfTwo", {0, 0, 0}, {0, 0, 1}, 50, false, "near", 4.f},
                      RayCase{"triggerSkipped", {0, 0, 0}, {0, 0, 3}, 50, false, "near", 4.f},
                      RayCase{"triggerWhenAsked", {0, 0, 0}, {0, 0, 1}, 50, true, "zone", 1.5f},
                      RayCase{"tooShort", {0, 0, 0}, {0, 0, 1}, 3.9f, false, nullptr, 0},
                      RayCase{"dynamicBody", {0, 0, 0}, {1, 0, 0}, 20, false, "mover", 4.5f},
                      RayCase{"missesSideways", {0, 0, 0}, {0, 1, 0}, 50, false, nullptr, 0},
                      RayCase{"zeroDirection", {0, 0, 0}, {0, 0, 0}, 50, false, nullptr, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, RayReportsTagNormalAndChildColliderOfABody) {
    SceneObject& car = world().createObject("car");
    car.setPosition({0, 0, 8});
    body(car, true);
    SceneObject& roof = box("roof", {0, 1, 8}, {2, 0.2f, 4}, false, &car);
    roof.setTag("Locomotive");
    box("floor", {0, -1, 8}, {2, 0.2f, 4}, false, &car);
    step();
    RaycastHit hit;
    ASSERT_TRUE(physics->raycast({0, 5, 8}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.object, &roof);
    EXPECT_EQ(hit.tag(), "Locomotive");
    EXPECT_EQ(hit.rigidbody, car.getComponent<Rigidbody>());
    EXPECT_NEAR(hit.point.y, 1.1f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-3f);
}

TEST_F(PhysicsTest, InactiveCollidersAreNotHit) {
    SceneObject& wall = box("wall", {0, 0, 5}, {2, 2, 2});
    step();
    wall.setActive(false);
    step();
    RaycastHit hit;
    EXPECT_FALSE(physics->raycast({0, 0, 0}, {0, 0, 1}, 50, hit));
}

}  // namespace
}  // namespace ih::test

namespace ih::test {
namespace {

TEST_F(PhysicsTest, RayStartingInsideAColliderDoesNotHitIt) {
    box("shell", {0, 0, 0}, {4, 4, 4});
    box("rail", {0, -3, 0}, {4, 1, 4}).setTag("Rails");
    step();
    RaycastHit hit;
    ASSERT_TRUE(physics->raycast({0, 1, 0}, {0, -1, 0}, 10, hit));
    EXPECT_EQ(hit.tag(), "Rails");
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
}

}  // namespace
}  // namespace ih::test

namespace ih::test {
namespace {

// A straight piece has samples only at its two ends; a short sensor ray must
// still find the rail bed anywhere along a long climb.
TEST_F(PhysicsTest, ShortRaysFindTheBedOfALongStraightClimb) {
    SceneObject& track = world().createObject("Track");
    track.setTag("Rails");
    auto& piece = track.addComponent<TrackPiece>();
    piece.smooth = false;
    piece.points = {Vec3{0, 0, 0}, Vec3{0, 12, 400}};
    track.addComponent<RailCollider>();
    step();
    for (float z : {1.f, 81.5f, 199.f, 333.f, 398.f}) {
        RaycastHit hit;
        const Vec3 above{0, z * 0.03f + 0.2f, z};
        ASSERT_TRUE(physics->raycast(above, {0, -1, 0}, 0.5f, hit)) << "z " << z;
        EXPECT_EQ(hit.tag(), "Rails");
        EXPECT_NEAR(hit.distance, 0.2f, 0.02f) << "z " << z;
    }
}

}  // namespace
}  // namespace ih::test

namespace ih::test {
namespace {

// A collider that has stood still for many steps is not looked at again while the
// scene's structure stays the same; each change that can take it out of play or give
// it another owner changes the structure, and the next step must see it.
TEST_F(PhysicsTest, AStandingColliderIsSeenAgainAfterEveryChangeOfStructure) {
    struct Change {
        const char* name;
        std::function<void(SceneObject& wall, SceneObject& carrier)> apply;
        Vec3 rayAt;    // where a ray straight down is cast after the change
        bool hits;     // whether it finds the wall there
        bool carried;  // the wall is a child of the carrier's body
    };
    const std::vector<Change> changes = {
        {"nothing", [](SceneObject&, SceneObject&) {}, {0, 5, 0}, true, false},
        {"collider disabled",
         [](SceneObject& w, SceneObject&) { w.getComponent<BoxCollider>()->setEnabled(false); },
         {0, 5, 0},
         false,
         false},
        {"object switched off",
         [](SceneObject& w, SceneObject&) { w.setActive(false); },
         {0, 5, 0},
         false,
         false},
        {"destroyed",
         [this](SceneObject& w, SceneObject&) { world().destroy(w); },
         {0, 5, 0},
         false,
         false},
        {"put under a body",
         [](SceneObject& w, SceneObject& c) { w.setParent(&c, false); },
         {20, 5, 0},
         true,
         true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        SceneObject& wall = box("wall", {0, 0, 0}, {2, 2, 2});
        const Ref<SceneObject> left(&wall);  // a change may destroy it
        SceneObject& carrier = world().createObject("carrier");
        carrier.setPosition({20, 0, 0});
        Rigidbody& carrierBody = body(carrier, true);
        step(30);
        change.apply(wall, carrier);
        step();
        RaycastHit hit;
        const bool got = physics->raycast(change.rayAt, {0, -1, 0}, 10, hit);
        EXPECT_EQ(got, change.hits);
        if (got) {
            EXPECT_EQ(hit.object, left.get());
            EXPECT_EQ(hit.rigidbody, change.carried ? &carrierBody : nullptr);
        }
        if (!change.hits) {
            EXPECT_FALSE(physics->raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
        }
        world().destroy(carrier);
        step();
        if (SceneObject* w = left.get()) world().destroy(*w);
        step();
    }
}

// The other side of the rule above: what changes a standing collider without changing
// the structure (its pose, a parent's pose, its designer values) is seen at the next
// step, however long the collider stood before and whatever stands beside it.
TEST_F(PhysicsTest, AStandingColliderFollowsChangesThatLeaveTheStructure) {
    struct Change {
        const char* name;
        std::function<void(SceneObject& wall, SceneObject& holder)> apply;
        bool atOrigin, atFive;  // a ray straight down finds the wall at x = 0, at x = 5
    };
    auto boxOf = [](SceneObject& w) { return w.getComponent<BoxCollider>(); };
    const std::vector<Change> changes = {
        {"nothing", [](SceneObject&, SceneObject&) {}, true, false},
        {"moved",
         [](SceneObject& w, SceneObject&) {
             w.setPosition({5, 0, 0});
         },
         false, true},
        {"holder moved",
         [](SceneObject&, SceneObject& h) {
             h.setPosition({5, 0, 0});
         },
         false, true},
        {"centre moved",
         [&](SceneObject& w, SceneObject&) {
             boxOf(w)->center = {5, 0, 0};
         },
         false, true},
        {"grown",
         [&](SceneObject& w, SceneObject&) {
             boxOf(w)->size = {12, 2, 2};
         },
         true, true},
        {"scaled",
         [](SceneObject& w, SceneObject&) {
             w.setLocalScale({6, 1, 1});
         },
         true, true},
        {"made a trigger", [&](SceneObject& w, SceneObject&) { boxOf(w)->isTrigger = true; }, false,
         false},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        SceneObject& holder = world().createObject("holder");
        SceneObject& wall = box("wall", {0, 0, 0}, {2, 2, 2}, false, &holder);
        SceneObject& beside = box("beside", {0, 0, 40}, {2, 2, 2});
        step(30);
        change.apply(wall, holder);
        step();
        RaycastHit hit;
        EXPECT_EQ(physics->raycast({0, 5, 0}, {0, -1, 0}, 10, hit), change.atOrigin);
        EXPECT_EQ(physics->raycast({5, 5, 0}, {0, -1, 0}, 10, hit), change.atFive);
        EXPECT_TRUE(physics->raycast({0, 5, 40}, {0, -1, 0}, 10, hit));
        world().destroy(holder);
        world().destroy(beside);
        step();
    }
}

}  // namespace
}  // namespace ih::test
