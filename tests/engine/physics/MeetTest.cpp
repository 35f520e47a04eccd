// What meets what when something moves: triggers that the game moves (with or
// without a body, through a parent or in a per-step call) against standing
// zones and markers, and game-moved bodies against standing solids.

#include <functional>

#include "engine/core/ReflectionCodec.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace ih::test {
namespace {

using Log = std::vector<std::string>;

// Moves its object along x in its per-step call, before the step, as a spline
// follower does.
class StepMover : public Component {
public:
    float speed = 0.f;  // m/s

protected:
    void onFixedUpdate() override {
        object().setPosition(object().position() +
                             Vec3(speed * world().time().deltaTime, 0.f, 0.f));
    }
};

enum class Mover {
    ChildOfMovedParent,  // a hook under a gantry the game moves; no body anywhere
    KinematicBody,       // a body the game moves through its transform
    PerStepCall,         // moved in its own per-step call; no body
};

struct MeetCase {
    const char* name;
    Mover mover;
    bool moverTrigger;
    bool zoneTrigger;
    bool meets;  // both trigger-less and body-less: never
};

class MovingMeetsStanding : public PhysicsTest, public ::testing::WithParamInterface<MeetCase> {
protected:
    MovingMeetsStanding() {
        static bool reg = (Registry::add<StepMover>("TestStepMover"), true);
        (void)reg;
    }
};

// The visit of a probe moving 0.5 m per step through a 2 m zone at x = 0, from
// x = -3: inside at steps 4..8, out at step 9, as both sides hear it.
Log visit(bool trigger) {
    Log l;
    if (trigger) {
        l = {"4 zone enter probe", "4 probe enter zone"};
        for (int i = 4; i <= 8; ++i) {
            l.push_back(std::to_string(i) + " zone stay probe");
            l.push_back(std::to_string(i) + " probe stay zone");
        }
        l.push_back("9 zone exit probe");
        l.push_back("9 probe exit zone");
    } else {
        l = {"4 zone hit probe", "4 probe hit zone", "9 zone part probe", "9 probe part zone"};
    }
    return l;
}

TEST_P(MovingMeetsStanding, EnterStayAndExitAtTheStepsItIsInside) {
    const MeetCase& c = GetParam();
    SceneObject& zone = box("zone", {0, 0, 0}, {2, 2, 2}, c.zoneTrigger);
    zone.addComponent<NoticeRecorder>();
    SceneObject* moved = nullptr;  // what the test moves itself, if anything
    SceneObject* probe = nullptr;
    switch (c.mover) {
        case Mover::ChildOfMovedParent: {
            SceneObject& gantry = world().createObject("gantry");
            gantry.setPosition({-3, 0, 5});
            probe = &box("probe", {-3, 0, 0}, {0.5f, 0.5f, 0.5f}, c.moverTrigger, &gantry);
            moved = &gantry;
            break;
        }
        case Mover::KinematicBody:
            probe = &box("probe", {-3, 0, 0}, {0.5f, 0.5f, 0.5f}, c.moverTrigger);
            body(*probe, true);
            moved = probe;
            break;
        case Mover::PerStepCall:
            // Its per-step calls begin with the second frame (it starts in the first).
            probe = &box("probe", {-3, 0, 0}, {0.5f, 0.5f, 0.5f}, c.moverTrigger);
            probe->addComponent<StepMover>().speed = 25.f;  // 0.5 m per step
            break;
    }
    probe->addComponent<NoticeRecorder>();
    Log seen;
    for (int i = 0; i < 12; ++i) {
        if (moved) {
            const Vec3 p = moved->position();
            moved->setPosition({-3.f + 0.5f * static_cast<float>(i), p.y, p.z});
            // The hook sits 5 m in front of its gantry in z; bring it onto the zone's line.
            if (moved != probe) probe->setLocalPosition({0, 0, -5});
        }
        noticeLog().clear();
        step();
        for (auto& line : noticeLog()) seen.push_back(std::to_string(i) + " " + line);
    }
    EXPECT_EQ(seen, c.meets ? visit(c.moverTrigger || c.zoneTrigger) : Log{});
}

INSTANTIATE_TEST_SUITE_P(
    Physics, MovingMeetsStanding,
    ::testing::Values(
        MeetCase{"hookTriggerMeetsZone", Mover::ChildOfMovedParent, true, true, true},
        MeetCase{"hookTriggerMeetsMarker", Mover::ChildOfMovedParent, true, false, true},
        MeetCase{"solidHookMeetsZone", Mover::ChildOfMovedParent, false, true, true},
        MeetCase{"solidHookPassesMarker", Mover::ChildOfMovedParent, false, false, false},
        MeetCase{"bodyTriggerMeetsZone", Mover::KinematicBody, true, true, true},
        MeetCase{"bodyTriggerMeetsMarker", Mover::KinematicBody, true, false, true},
        MeetCase{"kinematicSolidHitsMarker", Mover::KinematicBody, false, false, true},
        MeetCase{"steppedTriggerMeetsZone", Mover::PerStepCall, true, true, true},
        MeetCase{"steppedTriggerMeetsMarker", Mover::PerStepCall, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsTest, AZoneTeleportedOntoAnotherMeetsItUntilItIsTakenAway) {
    SceneObject& a = box("a", {0, 0, 0}, {2, 2, 2}, true);
    a.addComponent<NoticeRecorder>();
    SceneObject& b = box("b", {50, 0, 0}, {2, 2, 2}, true);
    step(3);
    b.setPosition({0.5f, 0, 0});
    step(3);  // it moved once: still inside while neither moves
    b.setPosition({50, 0, 0});
    step();
    EXPECT_EQ(noticeLog(), (Log{"a enter b", "a stay b", "a stay b", "a stay b", "a exit b"}));
}

TEST_F(PhysicsTest, StandingZonesLaidOverEachOtherStayQuiet) {
    // Level zones switched on together over each other are not a meeting.
    SceneObject& level = world().createObject("level");
    level.setActive(false);
    box("a", {0, 0, 0}, {4, 4, 4}, true, &level).addComponent<NoticeRecorder>();
    box("b", {1, 0, 0}, {4, 4, 4}, true, &level).addComponent<NoticeRecorder>();
    box("c", {0, 1, 0}, {4, 4, 4}, false, &level).addComponent<NoticeRecorder>();
    step();
    level.setActive(true);
    step(5);
    EXPECT_TRUE(noticeLog().empty());
}

}  // namespace
}  // namespace ih::test
