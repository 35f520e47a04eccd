/*
 * Checks which trigger and collision notices the physics layer sends, to whom and in what order.
 * Each test lays out boxes and bodies with the fixture's helpers, runs steps, and compares the
 * text lines its recorders left in the shared log. Tests that care about timing clear the log
 * before a step and put the step number in front of its lines; the others compare the log as it
 * has built up since the test began. Objects without a recorder leave no lines, so a one-sided log
 * does not mean that one side was skipped.
 */
#include <algorithm>
#include <functional>

#include "engine/core/ReflectionCodec.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace ih::test {
namespace {

using Log = std::vector<std::string>;

// A kinematic probe passes through a trigger zone at x = 0; at step 5 (inside)
// something may end its visit early.
struct LeaveCase {
    // Also becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* name;
    // Null when the probe is left to pass through undisturbed.
    std::function<void(World&, SceneObject& probe)> whileInside;
    // Lines read "<step> <kind> <other>"; the receiver is cut off because it is always the zone.
    Log expected;  // what the zone hears
};

class TriggerVisit : public PhysicsTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(TriggerVisit, ZoneHearsEnterStayAndExitInOrder) {
    const LeaveCase& c = GetParam();
    SceneObject& zone = box("zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.addComponent<NoticeRecorder>();
    SceneObject& probe = box("probe", {-3, 0, 0}, {0.5f, 0.5f, 0.5f});
    body(probe, true);
    // Reads as null once the probe is gone, so the loop can go on stepping after the case that
    // destroys it.
    Ref<SceneObject> alive(&probe);
    Log zoneLog;
    for (int i = 0; i < 12; ++i) {
        // Runs before the step, so step 5 already sees the change and reports an exit in place of
        // a stay.
        if (i == 5 && c.whileInside) c.whileInside(world(), probe);
        // Inside from x = -1.25 to 1.25: steps 4..8 when moving 0.5 per step.
        if (SceneObject* p = alive.get())
            p->setPosition({-3.f + 0.5f * static_cast<float>(i), 0, 0});
        // Without this, lines from earlier steps would be counted again under the current number.
        noticeLog().clear();
        step();
        for (auto& line : noticeLog())
            if (line.rfind("zone ", 0) == 0)
                zoneLog.push_back(std::to_string(i) + " " + line.substr(5));
    }
    EXPECT_EQ(zoneLog, c.expected);
}

// The step of arrival brings both an enter and a stay, while the step of leaving brings an exit
// alone.
INSTANTIATE_TEST_SUITE_P(
    Physics, TriggerVisit,
    ::testing::Values(
        LeaveCase{"passesThrough",
                  nullptr,
                  {"4 enter probe", "4 stay probe", "5 stay probe", "6 stay probe", "7 stay probe",
                   "8 stay probe", "9 exit probe"}},
        LeaveCase{"deactivatedInside",
                  [](World&, SceneObject& p) { p.setActive(false); },
                  {"4 enter probe", "4 stay probe", "5 exit probe"}},
        LeaveCase{"colliderDisabledInside",
                  [](World&, SceneObject& p) { p.getComponent<BoxCollider>()->setEnabled(false); },
                  {"4 enter probe", "4 stay probe", "5 exit probe"}},
        LeaveCase{"destroyedInside",
                  [](World& w, SceneObject& p) { w.destroy(p); },
                  // Still there (pending destruction) at the step: the contact ends with an exit.
                  {"4 enter probe", "4 stay probe", "5 exit probe"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The probe never moves; switching it off and on is enough to end the visit and begin a new one.
// The log is not cleared in between, so it shows all three steps.
TEST_F(PhysicsTest, ReactivatedInsideAVolumeEntersAgain) {
    SceneObject& zone = box("zone", {0, 0, 0}, {4, 4, 4}, true);
    zone.addComponent<NoticeRecorder>();
    SceneObject& probe = box("probe", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    body(probe, true);
    step();
    probe.setActive(false);
    step();
    probe.setActive(true);
    step();
    EXPECT_EQ(noticeLog(), (Log{"zone enter probe", "zone stay probe", "zone exit probe",
                                "zone enter probe", "zone stay probe"}));
}

// The expected order depends on the order of creation, which sets the object ids. The car has no
// collider of its own and hears through the bumper, and the zone is told of the bumper, not of the
// car. Enters and hits for all pairs come before the first stay.
TEST_F(PhysicsTest, ChildColliderNotifiesItsBodyObjectAndOrderFollowsObjectIds) {
    SceneObject& zone = box("zone", {0, 0, 0}, {4, 4, 4}, true);
    zone.addComponent<NoticeRecorder>();
    SceneObject& car = world().createObject("car");
    body(car, true);
    car.addComponent<NoticeRecorder>();
    SceneObject& bumper = box("bumper", {0, 0, 0}, {1, 1, 1}, false, &car);
    bumper.addComponent<NoticeRecorder>();
    SceneObject& late = box("late", {0.5f, 0, 0}, {1, 1, 1});
    body(late, true);
    step();
    // zone (lowest id) with bumper, then zone with late; each pair: first side,
    // then the other side and its body's object.
    // bumper and late are two game-moved bodies touching: a collision too.
    EXPECT_EQ(noticeLog(),
              (Log{"zone enter bumper", "bumper enter zone", "car enter zone", "zone enter late",
                   "bumper hit late", "car hit late", "zone stay bumper", "bumper stay zone",
                   "car stay zone", "zone stay late"}));
}

// The boxes are 2 m wide and sit at -x and x, so they overlap when x is below 1: x is 1.5 at step
// 4, 0.9 from step 5 to 7, and 1.9 at step 8. The recorder has no line for a lasting collision, so
// steps 6 and 7 are silent.
TEST_F(PhysicsTest, TwoKinematicTrainsTouchingRaiseCollisionNotices) {
    SceneObject& a = box("trainA", {-5, 0, 0}, {2, 2, 6});
    body(a, true);
    a.addComponent<NoticeRecorder>();
    SceneObject& b = box("trainB", {5, 0, 0}, {2, 2, 6});
    body(b, true);
    b.addComponent<NoticeRecorder>();
    Log seen;
    for (int i = 0; i < 16; ++i) {
        // They close in until they overlap (step 5), hold there, then part (step 8).
        const float x =
            i < 8 ? std::max(0.9f, 5.5f - static_cast<float>(i)) : 0.9f + static_cast<float>(i - 7);
        a.setPosition({-x, 0, 0});
        b.setPosition({x, 0, 0});
        noticeLog().clear();
        step();
        for (auto& l : noticeLog()) seen.push_back(std::to_string(i) + " " + l);
    }
    EXPECT_EQ(seen, (Log{"5 trainA hit trainB", "5 trainB hit trainA", "8 trainA part trainB",
                         "8 trainB part trainA"}));
}

// The crate's underside falls 1.5 m, which takes about 0.55 s of the 2 s simulated. A second hit
// or a part in the log would mean that it bounced or jittered on the ground.
TEST_F(PhysicsTest, FallingBodyHitsGroundOnceAndComesToRest) {
    SceneObject& ground = box("ground", {0, -0.5f, 0}, {20, 1, 20});
    ground.addComponent<NoticeRecorder>();
    SceneObject& crate = box("crate", {0, 2, 0}, {1, 1, 1});
    body(crate, false).mass = 10.f;
    step(100);
    EXPECT_EQ(noticeLog(), (Log{"ground hit crate"}));
    EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);
    EXPECT_LT(crate.getComponent<Rigidbody>()->speed(), 0.05f);
}

// The boxes coincide and one is a trigger, but neither has a body and neither moves.
TEST_F(PhysicsTest, StaticCollidersNeverTouchEachOther) {
    SceneObject& a = box("a", {0, 0, 0}, {2, 2, 2}, true);
    a.addComponent<NoticeRecorder>();
    box("b", {0, 0, 0}, {2, 2, 2});
    step(3);
    EXPECT_TRUE(noticeLog().empty());
}

TEST_F(PhysicsTest, AFaultInAHandlerIsLoggedAndTheOtherSideStillHears) {
    struct Throws : Component {
        void onTriggerEnter(Collider&) override { throw Fault("boom"); }
    };
    static bool reg = (Registry::add<Throws>("ThrowsOnEnter"), true);
    (void)reg;
    // The zone is created before the probe so that its throwing handler is called first; the
    // probe's lines then show that the fault did not cut the delivery short.
    SceneObject& zone = box("zone", {0, 0, 0}, {2, 2, 2}, true);
    zone.addComponent<Throws>();
    SceneObject& probe = box("probe", {0, 0, 0}, {1, 1, 1});
    body(probe, true);
    probe.addComponent<NoticeRecorder>();
    step();
    EXPECT_EQ(noticeLog(), (Log{"probe enter zone", "probe stay zone"}));
}

}  // namespace
}  // namespace ih::test

namespace ih::test {
namespace {

TEST_F(PhysicsTest, ChildColliderMovedOnItsBodyIsFollowed) {
    SceneObject& zone = box("zone", {0, 0, 10}, {2, 2, 2}, true);
    zone.addComponent<NoticeRecorder>();
    SceneObject& crane = world().createObject("crane");
    body(crane, true);
    SceneObject& hook = box("hook", {0, 0, 0}, {1, 1, 1}, false, &crane);
    step();
    EXPECT_TRUE(noticeLog().empty());
    // Only the child's local position changes while its body stays put, so the collider's offset
    // from the body has to be updated for the contact to be found.
    hook.setLocalPosition({0, 0, 10});
    step();
    EXPECT_EQ(noticeLog(), (std::vector<std::string>{"zone enter hook", "zone stay hook"}));
}

}  // namespace
}  // namespace ih::test

namespace ih::test {
namespace {

// A platform zone that removes itself when the train arrives, as the level zones do.
class SelfRemovingZone : public NoticeRecorder {
protected:
    void onTriggerEnter(Collider& o) override {
        // Noted first, so that the enter is in the log before the zone asks for its own removal.
        NoticeRecorder::onTriggerEnter(o);
        world().destroy(object());
    }
};

TEST_F(PhysicsTest, ZoneDestroyedInItsOwnNoticeEndsTheContactSilently) {
    static bool reg = (Registry::add<SelfRemovingZone>("SelfRemovingZone"), true);
    (void)reg;
    SceneObject& zone = box("zone", {0, 0, 0}, {4, 4, 4}, true);
    zone.addComponent<SelfRemovingZone>();
    SceneObject& probe = box("probe", {0, 0, 0}, {1, 1, 1});
    body(probe, true);
    probe.addComponent<NoticeRecorder>();
    // The further steps would bring out a late stay or exit. This differs from a probe destroyed
    // before a step, where the surviving zone does hear an exit.
    step(3);
    // Stays of the step it was destroyed in are dropped; the probe hears no exit.
    EXPECT_EQ(noticeLog(), (std::vector<std::string>{"zone enter probe", "probe enter zone"}));
}

}  // namespace
}  // namespace ih::test
