#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "engine/core/ReflectionCodec.h"

#include "tests/engine/core/Recorder.h"
#include "tests/support/TestWorld.h"

using namespace ih;
using namespace ih::test;

namespace {

void expectVec(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

using Transform = TestWorld;

TEST_F(Transform, EulerAnglesRoundTripInDegrees) {
    for (Vec3 e :
         {Vec3{0, 0, 0}, Vec3{10, 20, 30}, Vec3{350, 90, 0}, Vec3{80, 270, 5}, Vec3{0, 359, 0}}) {
        expectVec(eulerFromQuat(quatFromEuler(e)), e, 1e-2f);
    }
    // Yaw turns forward towards +x; pitch down is positive x.
    expectVec(quatFromEuler({0, 90, 0}) * kForward, {1, 0, 0});
    expectVec(quatFromEuler({90, 0, 0}) * kForward, {0, -1, 0});
    // Negative angles read back wrapped into [0, 360).
    expectVec(eulerFromQuat(quatFromEuler({-10, 0, 0})), {350, 0, 0}, 1e-2f);
}

TEST_F(Transform, WorldAndLocalPoses) {
    World& w = world();
    auto& parent = w.createObject("P");
    parent.setPosition({10, 0, 0});
    parent.setEulerAngles({0, 90, 0});
    auto& child = w.createObject("C", &parent);
    child.setLocalPosition({0, 0, 2});
    expectVec(child.position(), {12, 0, 0});
    expectVec(child.forward(), {1, 0, 0});
    child.setPosition({10, 5, 0});
    expectVec(child.localPosition(), {0, 5, 0});
    // Re-parenting keeps the world pose.
    child.setParent(nullptr);
    expectVec(child.position(), {10, 5, 0});
    expectVec(child.eulerAngles(), {0, 90, 0}, 1e-2f);
}

TEST_F(Transform, TurningAboutOwnOrWorldAxes) {
    World& w = world();
    auto& o = w.createObject("O");
    o.setEulerAngles({0, 90, 0});
    o.rotate(Vec3{30, 0, 0}, Space::Self);  // pitch about its own sideways axis
    expectVec(o.eulerAngles(), {30, 90, 0}, 1e-2f);
    auto& q = w.createObject("Q");
    q.setEulerAngles({30, 0, 0});
    q.rotate(Vec3{0, 90, 0}, Space::World);  // yaw about world up
    expectVec(q.eulerAngles(), {30, 90, 0}, 1e-2f);
}

// World poses are cached: every change that moves an object in the world (its own
// pose, an ancestor's, a new parent, a copy placed under one) must show in the
// next read of it and of every descendant.
TEST_F(Transform, CachedWorldPoseFollowsEveryChange) {
    World& w = world();
    auto& a = w.createObject("A");
    auto& b = w.createObject("B", &a);
    auto& c = w.createObject("C", &b);
    b.setLocalPosition({0, 0, 1});
    c.setLocalPosition({0, 0, 1});
    expectVec(c.position(), {0, 0, 2});  // read once: the caches are filled

    a.setLocalPosition({5, 0, 0});
    expectVec(c.position(), {5, 0, 2});
    a.setLocalEulerAngles({0, 90, 0});
    expectVec(c.position(), {7, 0, 0});
    expectVec(c.forward(), {1, 0, 0});
    a.setLocalScale({2, 2, 2});
    expectVec(c.position(), {9, 0, 0});
    expectVec(c.lossyScale(), {2, 2, 2});
    b.rotate(Vec3{0, -90, 0});
    expectVec(c.forward(), {0, 0, 1});

    // A new parent, without keeping the world pose: the old parent's pose is gone.
    auto& d = w.createObject("D");
    d.setPosition({0, 10, 0});
    c.setParent(&d, false);
    expectVec(c.position(), {0, 10, 1});
    expectVec(c.lossyScale(), {1, 1, 1});
    // A copy placed under a moved parent, and its children.
    auto& e = w.instantiate(b, {1, 2, 3}, Quat{1, 0, 0, 0}, &d);
    expectVec(e.position(), {1, 2, 3});
    d.setPosition({0, 20, 0});
    expectVec(e.position(), {1, 12, 3});

    // Against the pose built from the root on every read.
    const glm::mat4 expected = d.localToWorld() *
                               glm::translate(glm::mat4(1.f), c.localPosition()) *
                               glm::mat4_cast(c.localRotation());
    EXPECT_EQ(c.localToWorld(), expected);
}

// The world pose is written out without glm's matrix operators; it must give their
// bits exactly (a level replayed with the cache must play as it did without), for
// odd rotations, non-uniform and mirrored scales and chains three deep, and the
// kept inverse must follow a move.
TEST_F(Transform, WrittenOutPoseGivesGlmsOwnBits) {
    auto local = [](const SceneObject& o) {
        return glm::translate(glm::mat4(1.f), o.localPosition()) *
               glm::mat4_cast(o.localRotation()) * glm::scale(glm::mat4(1.f), o.localScale());
    };
    struct Pose {
        Vec3 position, euler, scale;
    };
    const std::vector<std::vector<Pose>> chains = {
        {{{0.1f, -3.7f, 1e4f}, {13.f, 271.f, 0.3f}, {1, 1, 1}}},
        {{{5, 0, -2}, {0, 90, 0}, {2, 0.5f, 3}}, {{0.3f, 1.7f, -9.1f}, {33, 12, 190}, {1, 1, 1}}},
        {{{-120.25f, 4, 77}, {1, 2, 3}, {-1, 1, 1}},
         {{0, 1e-3f, 8}, {80, 0, 45}, {0.2f, 0.2f, 7}},
         {{3, 3, 3}, {359, 181, 17}, {1.5f, -2, 1}}},
    };
    World& w = world();
    for (size_t n = 0; n < chains.size(); ++n) {
        SCOPED_TRACE(n);
        SceneObject* parent = nullptr;
        glm::mat4 expected(1.f);
        for (const Pose& p : chains[n]) {
            SceneObject& o = w.createObject("O", parent);
            o.setLocalPosition(p.position);
            o.setLocalEulerAngles(p.euler);
            o.setLocalScale(p.scale);
            expected = parent ? expected * local(o) : local(o);
            parent = &o;
        }
        const SceneObject& o = *parent;
        EXPECT_EQ(o.localToWorld(), expected);
        const Vec3 at = o.parent() ? Vec3(o.parent()->localToWorld() * Vec4(o.localPosition(), 1))
                                   : o.localPosition();
        EXPECT_EQ(o.position(), at);
        const Vec3 point{4.5f, -0.25f, 12.f};
        EXPECT_EQ(o.transformPoint(point), Vec3(expected * Vec4(point, 1.f)));
        EXPECT_EQ(o.worldToLocal(), glm::inverse(expected));
        EXPECT_EQ(o.inverseTransformPoint(point), Vec3(glm::inverse(expected) * Vec4(point, 1.f)));
    }
    // The inverse kept from the last question is made again after a move.
    auto& a = w.createObject("A");
    auto& b = w.createObject("B", &a);
    b.setLocalPosition({0, 0, 2});
    expectVec(b.inverseTransformPoint({0, 0, 2}), {0, 0, 0});
    a.setLocalPosition({10, 0, 0});
    expectVec(b.inverseTransformPoint({10, 0, 2}), {0, 0, 0});
    b.setPosition({0, 0, 0});
    expectVec(b.localPosition(), {-10, 0, 0});
    a.setLocalEulerAngles({0, 90, 0});
    b.setPosition({10, 0, 5});
    expectVec(b.localPosition(), {-5, 0, 0});
    expectVec(b.position(), {10, 0, 5});
}

// The pose serial moves with every change that can move an object in the world, and
// stays while it is only read: a reader keyed on it never misses a move.
TEST_F(Transform, PoseSerialMovesWithEveryChangeAndOnlyThen) {
    World& w = world();
    auto& a = w.createObject("A");
    auto& b = w.createObject("B", &a);
    auto& c = w.createObject("C", &b);
    auto& d = w.createObject("D");
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"own position",
         [&] {
             c.setLocalPosition({0, 0, 1});
         }},
        {"grandparent turned",
         [&] {
             a.setLocalEulerAngles({0, 90, 0});
         }},
        {"parent scaled",
         [&] {
             b.setLocalScale({2, 2, 2});
         }},
        {"grandparent moved in world",
         [&] {
             a.setPosition({3, 0, 0});
         }},
        {"new parent", [&] { c.setParent(&d); }},
        {"new parent moved",
         [&] {
             d.translate({0, 1, 0});
         }},
        {"own world rotation",
         [&] {
             c.setRotation(Quat{0, 0, 1, 0});
         }},
    };
    uint64_t seen = c.poseSerial();
    for (auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        const uint64_t now = c.poseSerial();
        EXPECT_NE(now, seen);
        (void)c.position(), (void)c.rotation(), (void)c.forward();
        EXPECT_EQ(c.poseSerial(), now);
        seen = now;
    }
    b.setLocalPosition({1, 0, 0});  // no longer above C: C stays put
    EXPECT_EQ(c.poseSerial(), seen);
}

using Lookups = TestWorld;

TEST_F(Lookups, TagsTypesPathsAndChildren) {
    registerTestTypes();
    World& w = world();
    auto& a = w.createObject("A");
    a.setTag("Rails");
    auto& b = w.createObject("B", &a);
    b.setTag("Rails");
    addRecorder(b, "b");
    auto& off = w.createObject("Off");
    off.setTag("Rails");
    addRecorder(off, "off");
    off.setActive(false);
    EXPECT_EQ(w.findWithTag("Rails"), &a);
    EXPECT_EQ(w.findAllWithTag("Rails").size(), 2u);  // inactive objects are skipped
    EXPECT_EQ(w.findWithTag("Nope"), nullptr);
    EXPECT_EQ(w.findObjectOfType<Recorder>()->label, "b");
    EXPECT_EQ(w.findObjectsOfType<Recorder>().size(), 1u);
    EXPECT_EQ(w.findPath("/A/B"), &b);
    EXPECT_EQ(w.findPath("/Off"), &off);  // paths reach inactive objects
    EXPECT_EQ(b.path(), "/A/B");
    EXPECT_EQ(a.getComponentInChildren<Recorder>(), b.getComponent<Recorder>());
    EXPECT_EQ(a.getComponentsInChildren<Recorder>(true).size(), 1u);
    EXPECT_THROW(a.child(3), Fault);
    EXPECT_THROW(a.addComponent("NoSuchType"), Fault);
}

// Look-up by kind: exact classes, bases and a second interface, in the order
// the components were added, asked twice so the remembered answers are read back too.
class KindBase : public Component {};
class KindLeaf : public KindBase {};
class KindOther : public Component {};
class KindFace {
public:
    virtual ~KindFace() = default;
};
class KindFaced final : public Component, public KindFace {};

TEST_F(Lookups, ComponentsByExactClassBaseAndInterface) {
    Registry::add<KindBase>("KindBase");
    Registry::add<KindLeaf>("KindLeaf");
    Registry::add<KindOther>("KindOther");
    Registry::add<KindFaced>("KindFaced");
    World& w = world();
    auto& o = w.createObject("O");
    auto& other = o.addComponent<KindOther>();
    auto& leaf = o.addComponent<KindLeaf>();
    auto& base = o.addComponent<KindBase>();
    auto& faced = o.addComponent<KindFaced>();
    auto& second = o.addComponent<KindOther>();
    auto& empty = w.createObject("Empty");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(o.getComponent<KindBase>(), &leaf);  // the first that is one
        EXPECT_EQ(o.getComponent<KindLeaf>(), &leaf);
        EXPECT_EQ(o.getComponent<KindOther>(), &other);
        EXPECT_EQ(o.getComponent<KindFaced>(), &faced);
        EXPECT_EQ(o.getComponent<KindFace>(), static_cast<KindFace*>(&faced));
        EXPECT_EQ(o.getComponent<Component>(), &other);
        EXPECT_EQ(o.getComponents<KindBase>(), (std::vector<KindBase*>{&leaf, &base}));
        EXPECT_EQ(o.getComponents<KindOther>(), (std::vector<KindOther*>{&other, &second}));
        EXPECT_EQ(o.getComponents<KindLeaf>(), (std::vector<KindLeaf*>{&leaf}));
        EXPECT_EQ(empty.getComponent<KindBase>(), nullptr);
        EXPECT_EQ(leaf.getComponent<KindFace>(), static_cast<KindFace*>(&faced));
    }
    // A destroyed component is passed over at once, its kind's answer unchanged.
    w.destroy(leaf);
    EXPECT_EQ(o.getComponent<KindBase>(), &base);
    EXPECT_EQ(o.getComponent<KindLeaf>(), nullptr);
    EXPECT_EQ(o.getComponents<KindBase>(), (std::vector<KindBase*>{&base}));
}

// The kept answer of ObjectsOfType is the world's own walk after every kind of change that
// walk can see, and a frame with no change hands back the same list without a walk.
TEST_F(Lookups, KeptObjectsOfTypeFollowEveryChange) {
    Registry::add<KindBase>("KindBase");
    Registry::add<KindLeaf>("KindLeaf");
    World& w = world();
    auto& a = w.createObject("A");
    auto& b = w.createObject("B", &a);
    auto& c = w.createObject("C");
    a.addComponent<KindBase>();
    KindLeaf& leaf = b.addComponent<KindLeaf>();
    ObjectsOfType<KindBase> kept;
    SceneObject* made = nullptr;
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"nothing", [] {}},
        {"a frame", [&] { frames(1); }},
        {"object made with one",
         [&] {
             made = &w.createObject("D", &c);
             made->addComponent<KindBase>();
         }},
        {"component attached", [&] { c.addComponent<KindLeaf>(); }},
        {"parent deactivated", [&] { a.setActive(false); }},
        {"parent back", [&] { a.setActive(true); }},
        {"moved under another", [&] { b.setParent(&c); }},
        {"component disabled", [&] { leaf.setEnabled(false); }},
        {"component destroyed", [&] { w.destroy(leaf); }},
        {"destruction flushed", [&] { frames(1); }},
        {"object destroyed",
         [&] {
             w.destroy(*made);
             frames(1);
         }},
    };
    for (auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        change();
        const std::vector<KindBase*>& first = kept.of(w);
        EXPECT_EQ(first, w.findObjectsOfType<KindBase>());
        const uint64_t generation = w.structureGeneration();
        EXPECT_EQ(&kept.of(w), &first);
        EXPECT_EQ(w.structureGeneration(), generation);  // asking is no change
    }
    // A world made after this one (often at its address, with the same history) is
    // walked afresh, never answered with the old world's components.
    fresh();
    World& next = world();
    next.createObject("A").addComponent<KindBase>();
    EXPECT_EQ(kept.of(next), next.findObjectsOfType<KindBase>());
}

}  // namespace
