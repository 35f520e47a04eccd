// The yard of the vehicle and crane levels: parking and checkpoints, the
// crane's axes, the hook and slot sensors, the guide, and the hand-overs to
// the train. Everything is played through the physics notices: kinematic
// vehicles, hook and containers are moved by their transforms and meet the
// static markers and each other's triggers.

#include <cmath>

#include "engine/kits/DrivableVehicle.h"
#include "engine/render/Animator.h"
#include "engine/ui/AxisButton.h"
#include "game/cargo/crane/Cargolifter.h"
#include "game/cargo/crane/Cargomovement.h"
#include "game/cargo/crane/Containerdown.h"
#include "game/cargo/crane/Dects.h"
#include "game/cargo/crane/containterlift.h"
#include "tests/game/cargo/CargoFixture.h"

namespace cargo_test {
namespace {

using Stage = Gamemanagers::Stage;

class Yard : public CargoScene {
protected:
    void SetUp() override {
        CargoScene::SetUp();
        physics = ih::PhysicsWorld::install(*world);
    }

    void fresh() {
        physics.reset();
        CargoScene::fresh();
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) world->frame(0.02f);
    }

    ih::BoxCollider& trigger(ih::SceneObject& o, ih::Vec3 size) {
        auto& box = o.addComponent<ih::BoxCollider>();
        box.isTrigger = true;
        box.size = size;
        return box;
    }
    ih::Rigidbody& kinematic(ih::SceneObject& o) {
        auto& body = o.addComponent<ih::Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        return body;
    }
    ih::SceneObject& marker(const std::string& tag, ih::Vec3 at, bool active = true) {
        auto& m = obj(tag, nullptr, active);
        m.setTag(tag);
        m.setPosition(at);
        trigger(m, {2, 2, 2});
        return m;
    }
    bool logged(const std::string& text) const { return logHas(text); }
    bool anyFault() const {
        for (const ih::LogLine& line : ih::Log::peek())
            if (line.level == ih::LogLevel::Error) return true;
        return false;
    }

    std::shared_ptr<ih::PhysicsWorld> physics;
};

// --- vehicle levels ---------------------------------------------------------------------------

class VehicleYard : public Yard {
protected:
    void SetUp() override {
        Yard::SetUp();
        car1 = &car("Car1", "Cargocarone", {0, 0, 0});
        car2 = &car("Car2", "Cargocartwo", {0, 0, 30});
        first = &marker("Firstparking", {50, 0, 0});
        second = &marker("Secondparking", {50, 0, 30}, false);
        lifter1().secondparkingon = second;
    }

    ih::SceneObject& car(const std::string& name, const std::string& tag, ih::Vec3 at) {
        auto& c = obj(name);
        c.setTag(tag);
        c.setPosition(at);
        kinematic(c);
        c.addComponent<ih::BoxCollider>().size = {1, 1, 1};
        c.addComponent<ih::DrivableVehicle>();
        c.addComponent<ih::AudioSource>();
        c.addComponent<game::Cargolifter>();
        return c;
    }
    game::Cargolifter& lifter1() { return *car1->getComponent<game::Cargolifter>(); }
    ih::DrivableVehicle& drive(ih::SceneObject* c) {
        return *c->getComponent<ih::DrivableVehicle>();
    }
    /// Puts the vehicle at `at` for a few steps, then back out of the way.
    void visit(ih::SceneObject* c, ih::Vec3 at) {
        const ih::Vec3 home = c->position();
        c->setPosition(at);
        steps(3);
        c->setPosition(home);
        steps(3);
    }

    ih::SceneObject* car1 = nullptr;
    ih::SceneObject* car2 = nullptr;
    ih::SceneObject* first = nullptr;
    ih::SceneObject* second = nullptr;
};

// Vehicle one, then vehicle two, then the train: a parking place reached out
// of turn parks nothing and hands nothing over.
TEST_F(VehicleYard, HandOversRunVehicleOneVehicleTwoTrain) {
    second->setActive(true);  // reachable from the start
    start(6);
    EXPECT_TRUE(drive(car1).enabled());
    EXPECT_FALSE(drive(car2).enabled());  // waits for its turn
    EXPECT_EQ(gm->stage(), Stage::FirstVehicle);

    visit(car1, second->position());
    EXPECT_TRUE(drive(car1).enabled());
    EXPECT_TRUE(shown(second));
    EXPECT_FALSE(shown(gm->fadeinfadeoutpanelcargo));

    visit(car1, first->position());
    EXPECT_FALSE(drive(car1).enabled());
    EXPECT_TRUE(car1->getComponent<ih::Rigidbody>()->frozen(ih::Freeze::All));
    EXPECT_FALSE(shown(first));
    EXPECT_TRUE(shown(gm->fadeinfadeoutpanelcargo));
    play(1.7);  // 0.1 s went by in the visit
    EXPECT_FALSE(drive(car2).enabled());
    play(0.4);
    EXPECT_TRUE(drive(car2).enabled());
    EXPECT_EQ(gm->carcamera->targetVehicle(), &drive(car2));
    EXPECT_FALSE(shown(gm->fadeinfadeoutpanelcargo));

    // The parked first vehicle answers nothing, not even a parking place.
    visit(car1, second->position());
    EXPECT_TRUE(shown(second));
    EXPECT_FALSE(shown(gm->Locomotive));

    visit(car2, second->position());
    EXPECT_FALSE(drive(car2).enabled());
    EXPECT_EQ(gm->stage(), Stage::Train);
    play(2.1);
    EXPECT_TRUE(shown(gm->Locomotive));
    EXPECT_TRUE(shown(gm->cameraaon));
    EXPECT_FALSE(gm->carcamera->object().activeSelf());
    EXPECT_FALSE(shown(gm->Newcargolevels[0]));
    EXPECT_FALSE(anyFault());
}

TEST_F(VehicleYard, OnlyTheNextCheckpointOfTheRouteCounts) {
    struct Case {
        const char* name;
        std::vector<int> visits;  // 0..2 the route, 3 a checkpoint of another route
        int counter;
        std::vector<bool> shownAfter;  // route 0..2
    };
    const Case cases[] = {
        {"in order", {0, 1, 2}, 3, {false, false, false}},
        {"another route's first", {3, 0}, 1, {false, true, false}},
        {"an extra one past the end", {0, 1, 2, 3}, 3, {false, false, false}},
        {"another route's between", {0, 3, 1}, 2, {false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        std::vector<ih::SceneObject*> points;
        for (int i = 0; i < 3; ++i)
            points.push_back(&marker("checkpoint", {-20.f - 10.f * i, 0, 0}, i == 0));
        points.push_back(&marker("checkpoint", {0, 0, -20}));
        auto& sound = obj("Ding").addComponent<ih::AudioSource>();
        for (int i = 0; i < 3; ++i) lifter1().checkpoint.push_back(points[i]);
        lifter1().chpointSound = &sound;
        start(8);
        for (int v : c.visits) visit(car1, points[v]->position());
        EXPECT_EQ(lifter1().newcounter, c.counter);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(points[i]->activeSelf(), c.shownAfter[i]) << i;
        EXPECT_FALSE(anyFault());
    }
}

// --- crane levels -----------------------------------------------------------------------------

// The crane at the upper end of the gantry's and the trolley's ranges: the
// hook hangs at world (-2730, 0, -20), 10 below the trolley.
class CraneYard : public Yard {
protected:
    void SetUp() override {
        Yard::SetUp();
        input = world->findService<ih::Input>();
        gantry = &obj("Gantry");
        gantry->setPosition({-2730, 10, 0});
        move = &gantry->addComponent<game::Cargomovement>();
        trolley = &obj("Trolley", gantry);
        trolley->setLocalPosition({0, 0, -20});
        trolley->setLocalEulerAngles({-90, 0, 0});  // its local z points up
        hook = &obj("Hook", trolley);
        hook->setLocalPosition({0, 0, -10});
        kinematic(*hook);
        trigger(*hook, {2.4f, 2.4f, 2.4f});
        lift = &hook->addComponent<game::containterlift>();
        handle = &obj("Handle", hook);
        lift->Containerhandle = handle;
        guide = &hook->addComponent<game::Dects>();
        move->cargolifter = trolley;
        move->cargochild = hook;

        using M = ih::Ref<ih::SceneObject> game::Cargomovement::*;
        const std::pair<const char*, M> buttons[] = {
            {"Left", &game::Cargomovement::leftbtn},   {"Right", &game::Cargomovement::rightbtn},
            {"Up", &game::Cargomovement::upbtn},       {"Down", &game::Cargomovement::downbtn},
            {"Fwd", &game::Cargomovement::forwardbtn}, {"Back", &game::Cargomovement::backwardbtn}};
        for (auto [name, field] : buttons) {
            auto& b = obj(name);
            b.addComponent<ih::Animator>().setEnabled(true);  // highlighted
            move->*field = &b;
        }
        auto& down = move->downbtn.require().addComponent<ih::AxisButton>();
        down.axisName = "Vertical1";
        down.axisValue = -1.f;
        guide->leftbtn = move->leftbtn;
        guide->upbtn = move->upbtn;
        guide->downbtn = move->downbtn;
        guide->backwardbtn = move->backwardbtn;
        for (auto field :
             {&game::Dects::left, &game::Dects::up, &game::Dects::down, &game::Dects::forward,
              &game::Dects::backward, &game::Dects::upcollideron})
            guide->*field = &obj("Arrow", nullptr, false);
    }

    /// A container at `at` with its main collider on a child and the side
    /// markers given by `sides` (front, back, left, right).
    ih::SceneObject& container(ih::Vec3 at, std::array<bool, 4> sides = {true, true, true, true}) {
        auto& c = obj("Container");
        c.setPosition(at);
        kinematic(c);
        auto& main = obj("Main", &c);
        main.setTag("Maincoll");
        trigger(main, {1.6f, 1.6f, 1.6f});
        const char* tags[] = {"Conffront", "Confback", "Confleft", "Confright"};
        const ih::Vec3 offsets[] = {{0, 0, 0.9f}, {0, 0, -0.9f}, {-0.9f, 0, 0}, {0.9f, 0, 0}};
        for (int i = 0; i < 4; ++i) {
            if (!sides[i]) continue;
            auto& m = obj(tags[i], &c);
            m.setTag(tags[i]);
            m.setLocalPosition(offsets[i]);
            trigger(m, {0.2f, 0.2f, 0.2f});
        }
        return c;
    }
    /// The wagon stands at the gantry's x -2740 under the hook's path, with
    /// the slot on it.
    game::Containerdown& slotOnWagon() {
        gm->wagonspos[9]->setPosition({-2740, -1, -20});
        gm->Locopos[9]->setPosition({-2740, -1, -5});
        wagonObj->getComponent<ih::Rigidbody>()->isKinematic = true;
        auto& slot = obj("Slot", wagonObj);
        slot.setLocalPosition({0, 1, 0});
        trigger(slot, {2.4f, 2.4f, 2.4f});
        return slot.addComponent<game::Containerdown>();
    }
    void hold(const char* axis, float value, double seconds) {
        input->setAxis(axis, value);
        play(seconds);
        input->setAxis(axis, 0.f);
    }
    bool highlighted(const ih::Ref<ih::SceneObject>& b) const {
        return b->getComponent<ih::Animator>()->enabled();
    }

    ih::Input* input = nullptr;
    ih::SceneObject* gantry = nullptr;
    ih::SceneObject* trolley = nullptr;
    ih::SceneObject* hook = nullptr;
    ih::SceneObject* handle = nullptr;
    game::Cargomovement* move = nullptr;
    game::containterlift* lift = nullptr;
    game::Dects* guide = nullptr;
};

// Each axis moves its part at 10 units a second from where it stands and
// stops at the ends of its range; moving in a button's direction switches that
// button's highlight off and no other.
TEST_F(CraneYard, AxesMoveWithinTheirRangesAndPutOutTheHighlight) {
    struct Case {
        const char* axis;
        float value;
        double seconds;
        float expected;
        ih::Ref<ih::SceneObject> game::Cargomovement::*off;
    };
    using C = game::Cargomovement;
    const Case cases[] = {
        {"Horizontal", -1.f, 1.0, -2740.f, &C::forwardbtn},
        {"Horizontal", -1.f, 5.0, -2754.f, &C::forwardbtn},
        {"Horizontal", 1.f, 1.0, -2725.f, &C::backwardbtn},
        {"Vertical", -1.f, 1.0, -30.f, &C::rightbtn},
        {"Vertical", -1.f, 4.0, -48.f, &C::rightbtn},
        {"Vertical", 1.f, 3.0, -2.f, &C::leftbtn},
        {"Vertical1", -1.f, 1.0, -20.f, &C::downbtn},
        {"Vertical1", -1.f, 3.0, -25.f, &C::downbtn},
        {"Vertical1", 1.f, 1.0, -5.f, &C::upbtn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.axis) + " " + std::to_string(c.value) + " for " +
                     std::to_string(c.seconds));
        fresh();
        start(10);
        frames(1);
        hold(c.axis, c.value, c.seconds);
        const std::string axis = c.axis;
        const float got = axis == "Horizontal" ? gantry->position().x
                          : axis == "Vertical" ? trolley->localPosition().z
                                               : hook->localPosition().z;
        EXPECT_NEAR(got, c.expected, 0.05f);
        for (auto field :
             {&C::leftbtn, &C::rightbtn, &C::upbtn, &C::downbtn, &C::forwardbtn, &C::backwardbtn})
            EXPECT_EQ(highlighted(move->*field), field != c.off);
    }
}

// The hook offers a pick-up only when all four side markers of the container
// whose main collider is inside are in its volume.
TEST_F(CraneYard, PickUpAndDropAskForAllFourSidesOfOneContainer) {
    struct Case {
        const char* name;
        std::array<bool, 4> own;
        bool neighbourGivesTheRest;  // a second container's markers fill the gaps
        bool offered;
    };
    const Case cases[] = {
        {"four sides", {true, true, true, true}, false, true},
        {"no front", {false, true, true, true}, false, false},
        {"no right", {true, true, true, false}, false, false},
        {"three plus a neighbour's", {true, true, false, true}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool atSlot : {false, true}) {
            SCOPED_TRACE(atSlot ? "slot" : "hook");
            fresh();
            ih::SceneObject* shownButton = nullptr;
            if (atSlot) {
                // A container on the hook's handle is what reaches the slot.
                auto& slot = slotOnWagon();
                start(10);
                auto& box = container({-2740, 0, -20}, c.own);
                if (c.neighbourGivesTheRest) {
                    auto& other = container({-2740, 0, -20});
                    for (auto* m : other.children())
                        if (m->tag() == "Maincoll") m->setTag("Untagged");
                }
                (void)box;
                steps(3);
                EXPECT_EQ(slot.Container.get() != nullptr, c.offered);
                shownButton = gm->pickupcontaingreen.get();
            } else {
                start(10);
                container({-2730, 0, -20}, c.own);
                if (c.neighbourGivesTheRest) {
                    auto& other = container({-2730, 0, -20});
                    for (auto* m : other.children())
                        if (m->tag() == "Maincoll") m->setTag("Untagged");
                }
                steps(3);
                EXPECT_EQ(lift->Container.get() != nullptr, c.offered);
                shownButton = gm->pickupcontainblue.get();
            }
            EXPECT_EQ(shownButton->activeSelf(), c.offered);
        }
    }
}

// Pressed with nothing under the hook, the pick-up keeps the sensor; pressed
// over a container, the container rides on the hook through every axis.
TEST_F(CraneYard, PickUpKeepsTheSensorUntilAContainerHangsThenItFollowsTheCrane) {
    start(10);
    auto& box = container({-2700, 0, -20});
    steps(3);
    gm->pickupcontainerbutton();
    steps(1);
    EXPECT_EQ(hook->getComponent<game::containterlift>(), lift);
    EXPECT_FALSE(shown(guide->upcollideron));

    box.setPosition({-2730, 0, -20});
    steps(3);
    EXPECT_TRUE(shown(gm->pickupcontainblue));
    gm->pickupcontainerbutton();
    steps(1);
    EXPECT_EQ(hook->getComponent<game::containterlift>(), nullptr);
    EXPECT_FALSE(shown(gm->pickupcontainblue));
    EXPECT_TRUE(shown(guide->upcollideron));  // the guide's step after the pick-up
    EXPECT_EQ(box.parent(), handle);
    EXPECT_TRUE(box.getComponent<ih::Rigidbody>()->isKinematic);

    hold("Horizontal", -1.f, 0.5);
    hold("Vertical", -1.f, 0.5);
    hold("Vertical1", 1.f, 0.5);
    EXPECT_NEAR(box.position().x, -2735.f, 0.05f);
    EXPECT_NEAR(box.position().z, -25.f, 0.05f);
    EXPECT_NEAR(box.position().y, 5.f, 0.05f);
    EXPECT_FALSE(anyFault());
}

// Square on the slot, lowering is locked; the container lifted off again, it
// is free, so the level cannot get stuck. Set down, the container rides with
// the wagon, the slot goes, and 2 s later play passes to the train with the
// recorded main collider removed and no other.
TEST_F(CraneYard, DropLocksLoweringOnlyWhileSquareAndTheLoadRidesWithTheWagon) {
    auto& slot = slotOnWagon();
    start(10);
    auto& box = container({-2730, 0, -20});
    auto& spare = container({-2700, 0, 0});  // another "Maincoll" of the yard
    auto* down = move->downbtn->getComponent<ih::AxisButton>();
    steps(3);
    gm->pickupcontainerbutton();
    hold("Horizontal", -1.f, 1.0);
    steps(3);
    EXPECT_TRUE(shown(gm->pickupcontaingreen));
    EXPECT_FALSE(down->enabled());

    hold("Horizontal", 1.f, 1.0);
    steps(3);
    EXPECT_FALSE(shown(gm->pickupcontaingreen));
    EXPECT_TRUE(down->enabled());
    EXPECT_EQ(slot.Container.get(), nullptr);

    hold("Horizontal", -1.f, 1.0);
    steps(3);
    ASSERT_TRUE(shown(gm->pickupcontaingreen));
    const ih::Vec3 at = box.position();
    gm->dropupcontainerbutton();
    EXPECT_EQ(box.parent(), wagonObj);
    EXPECT_NEAR(box.position().x, at.x, 1e-3f);
    EXPECT_FALSE(shown(gm->pickupcontaingreen));
    EXPECT_TRUE(shown(gm->fadeinfadeoutpanel));
    EXPECT_EQ(gm->stage(), Stage::Train);
    hold("Horizontal", 1.f, 0.5);  // the crane moves away without it
    EXPECT_NEAR(box.position().x, at.x, 1e-3f);
    EXPECT_EQ(world->findObjectOfType<game::Containerdown>(), nullptr);

    play(2.1);
    EXPECT_TRUE(shown(gm->Locomotive));
    EXPECT_FALSE(shown(gm->containerlifterbtn));
    EXPECT_TRUE(shown(gm->traincontainerbtn));
    EXPECT_FALSE(shown(gm->liftercam));
    EXPECT_FALSE(shown(gm->fadeinfadeoutpanel));
    EXPECT_EQ(world->findAllWithTag("Maincoll").size(), 1u);
    EXPECT_EQ(world->findWithTag("Maincoll")->parent(), &spare);
    ASSERT_FALSE(box.destroyed());

    wagonObj->setPosition(wagonObj->position() + ih::Vec3{0, 0, 50});
    EXPECT_NEAR(box.position().z, at.z + 50.f, 1e-3f);
    EXPECT_FALSE(anyFault());

    // A second drop request hands nothing over again.
    gm->fadeloadpanelcontainer();
    EXPECT_TRUE(logged("no crane part to hand over from"));
}

TEST_F(CraneYard, EachGuideMarkerSwitchesItsArrowsAndHighlightOnce) {
    using D = game::Dects;
    struct Case {
        const char* tag;
        std::vector<std::pair<ih::Ref<ih::SceneObject> D::*, bool>> arrows;
        ih::Ref<ih::SceneObject> D::*lit;
    };
    const Case cases[] = {
        {"Detection1", {{&D::forward, true}, {&D::down, false}}, &D::downbtn},
        {"Detection2", {{&D::left, false}, {&D::up, true}}, &D::leftbtn},
        {"Detection3", {{&D::backward, false}, {&D::left, true}}, &D::backwardbtn},
        {"Detection4", {{&D::backward, true}, {&D::down, false}}, &D::downbtn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        fresh();
        for (auto [field, on] : c.arrows) (guide->*field)->setActive(!on);
        for (auto field : {&D::leftbtn, &D::upbtn, &D::downbtn, &D::backwardbtn})
            (guide->*field)->getComponent<ih::Animator>()->setEnabled(false);
        start(10);
        auto& m = marker(c.tag, {-2730, 0, -20});
        steps(2);
        for (auto [field, on] : c.arrows) EXPECT_EQ((guide->*field)->activeSelf(), on);
        for (auto field : {&D::leftbtn, &D::upbtn, &D::downbtn, &D::backwardbtn})
            EXPECT_EQ(highlighted(guide->*field), field == c.lit);
        EXPECT_EQ(world->findWithTag(c.tag), nullptr);
        (void)m;
    }
}

}  // namespace
}  // namespace cargo_test
