/*
 * Exercises the cargo level in two ways: by calling the cab camera, the panel and the coupling
 * methods directly, and by sending bodies through trigger boxes in a physics world. Direct tests
 * call start() before acting, and those that need a second scene call fresh() first. Zone tests
 * start the level during set-up, then place zones along z and move the locomotive or a tagged
 * train into them in 0.02 second frames. Results are read from panels, stored numbers, body
 * constraints and camera yaw, and pairs of waits bracket the delays.
 */
#include <cmath>

#include "engine/render/Animator.h"
#include "game/cargo/coupling/Coupling.h"
#include "game/cargo/zones/CargoZones.h"
#include "tests/game/cargo/CargoFixture.h"

namespace cargo_test {
namespace {

float yaw(const ih::SceneObject& o) { return ih::eulerFromQuat(o.rotation()).y; }

// Compares headings modulo a full turn, because the same heading may be read back with another
// sign. For -180 and 180 the difference is 360, fmod gives 0 and they match. The second test
// catches pairs just across the wrap, such as 359.995 and 0.
bool sameYaw(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.f);
    return d < 0.01f || d > 359.99f;
}

// The cab camera remembers which way it faces: a press for the direction it
// already faces turns nothing, and every turn is undone by the opposite one.
TEST_F(CargoScene, CabCameraTurnsOnlyWhenTheDirectionChanges) {
    struct Case {
        std::vector<bool> presses;  // true forward, false reverse
        bool facingBack;
        float turned;  // degrees from the start
    };
    // The cab starts out facing forward, so a forward press alone turns nothing. Reverse then
    // forward goes to -180 and back to 0, while a second reverse press must leave -180 instead of
    // reaching -360, which sameYaw would take for the start heading.
    for (const Case& c :
         {Case{{false}, true, -180.f}, Case{{false, true}, false, 0.f}, Case{{true}, false, 0.f},
          Case{{true, true, true}, false, 0.f}, Case{{false, false}, true, -180.f}}) {
        SCOPED_TRACE(c.presses.size());
        fresh();
        start();
        const float before = yaw(*campos);
        for (bool p : c.presses) cab->camerarotate(p);
        EXPECT_EQ(cab->facingBack(), c.facingBack);
        EXPECT_TRUE(sameYaw(yaw(*campos), before + c.turned)) << yaw(*campos);
        if (c.facingBack) {
            EXPECT_FLOAT_EQ(campos->localPosition().z, 1.59f);
        }
    }
}

TEST_F(CargoScene, ResetLooksBackAgainWhenThePanelIsInReverse) {
    start();
    panel->Backword();
    EXPECT_TRUE(cab->facingBack());
    // Opens the interior view, which resetcame() must close again. The panel is still in reverse,
    // so the reset has to end looking back and not at a forward default.
    cab->frontcam();
    EXPECT_TRUE(interior->activeSelf());
    cab->resetcame();
    EXPECT_FALSE(interior->activeSelf());
    EXPECT_TRUE(cab->facingBack());
}

TEST_F(CargoScene, CrashTurnsTheCabOnceAndNotAfterACompletion) {
    start();
    const float before = yaw(*campos);
    cab->levelfail();
    // The repeated report must add nothing: one turn gives -125 degrees, two would give -250.
    cab->levelfail();
    EXPECT_TRUE(sameYaw(yaw(*campos), before - 125.f));
    play(3);
    EXPECT_TRUE(shown(gm->gameplaypanel[1]));

    fresh();
    start();
    // The scene has been rebuilt, so the heading is read again instead of reusing the one from the
    // first half.
    const float start2 = yaw(*campos);
    gm->lvlcomp();
    // The completion came first, so this crash may neither turn the cab nor bring up the failure
    // panel, which is entry 1 of gameplaypanel.
    cab->levelfail();
    EXPECT_TRUE(sameYaw(yaw(*campos), start2));
    play(3);
    EXPECT_FALSE(shown(gm->gameplaypanel[1]));
}

// Level 5: the locomotive backs into its wagon. Frozen at once; two seconds
// later free with the designer's constraints, coupled, set to forward with
// the cab facing forward, the wider framing and the play button.
TEST_F(CargoScene, ReversingIntoTheWagonCouplesAfterTwoSeconds) {
    start(5);
    panel->Backword();
    ASSERT_TRUE(cab->facingBack());
    gm->traindetachfun();
    EXPECT_EQ(locoBody->constraints, ih::Freeze::All);
    EXPECT_TRUE(shown(gm->fadeinfadeoutpanel));
    // 1.9 seconds and then 0.2 more put one check on either side of the two second delay.
    play(1.9);
    EXPECT_FALSE(wagonCoupled());
    play(0.2);
    EXPECT_TRUE(wagonCoupled());
    EXPECT_EQ(locoBody->constraints, kDesignerConstraints);
    EXPECT_FALSE(panel->fowardorbackword);
    EXPECT_FALSE(cab->facingBack());
    EXPECT_TRUE(shown(gm->Gmplaybtn));
    EXPECT_FLOAT_EQ(follow->distance, 21.f);
    EXPECT_FLOAT_EQ(follow->height, 7.f);
    EXPECT_FLOAT_EQ(orbit->distance, 15.f);
    EXPECT_EQ(slider->value, 0.f);
    EXPECT_TRUE(logHas("TrainONfront"));
    // About 3.2 seconds after the start of the coupling the fade has ended too.
    play(1.1);
    EXPECT_FALSE(shown(gm->fadeinfadeoutpanel));

    // The play button starts the run.
    panelSlider->setValue(40.f);
    // The slider was moved to 40 just before, so reading 0 below shows that this call resets it.
    // Index 4 in the lists is the zero-based entry for level 5.
    gm->Thirdpersonoff();
    EXPECT_TRUE(shown(gm->Starttcolliderdetect[4]));
    EXPECT_FALSE(shown(gm->Miniindicator[4]));
    EXPECT_FALSE(shown(gm->Gmplaybtn));
    EXPECT_EQ(panelSlider->value, 0.f);
}

// A second coupling (backing in again, or the immediate trigger after the
// delayed one) neither freezes the train nor turns the cab the wrong way.
TEST_F(CargoScene, ASecondCouplingChangesNothing) {
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way);
        fresh();
        start(5);
        gm->traindetachfun();
        play(2.1);
        ASSERT_TRUE(gm->coupled());
        const float before = yaw(*campos);
        // 30 is a marker that differs from the 21 set by the first coupling. If the second one
        // applied its framing again, the distance would fall back to 21.
        follow->setDistance(30.f);
        if (way == 0) {
            gm->traindetachfun();
            EXPECT_EQ(locoBody->constraints, kDesignerConstraints);
            // Waits past the two second delay, so a second delayed coupling would have had time to
            // show its effects.
            play(2.1);
        } else {
            gm->Bokiconnection();
        }
        EXPECT_TRUE(sameYaw(yaw(*campos), before));
        EXPECT_FALSE(cab->facingBack());
        EXPECT_FLOAT_EQ(follow->distance, 30.f);
    }
}

TEST_F(CargoScene, ReachingTheWagonKeepsTheDesignersConstraints) {
    start(5);
    // Freezes the body first, so the designer's constraints found below must have been put back by
    // the calls that follow.
    locoBody->freezeAll();
    gm->indictorbrakenew(true);
    gm->Panelins();
    EXPECT_EQ(locoBody->constraints, kDesignerConstraints);
    EXPECT_FALSE(shown(gm->backcolliders[4]));
    EXPECT_TRUE(shown(gm->Miniindicator[4]));
    EXPECT_FALSE(shown(gm->Tutpanel2));
    EXPECT_FALSE(shown(gm->Tut));
}

// --- the zones, driven through the physics world
// ---------------------------------------------------

// Level 3 with the locomotive at z = 300 carrying a solid collider, and zones
// 4 m long placed along z. movers carry other tags.
class Zones : public CargoScene {
protected:
    // The physics world is installed and the locomotive gets its collider before the level starts.
    // level() is virtual, so a derived fixture picks its level without repeating this set-up.
    void SetUp() override {
        CargoScene::SetUp();
        physics = ih::PhysicsWorld::install(*world);
        loco->addComponent<ih::BoxCollider>().size = {1, 1, 1};
        start(level());
    }
    virtual int level() const { return 3; }
    // Lets go of the old physics world before the base rebuilds the scene. Tests of this fixture
    // place zones straight after this call, without calling start() themselves.
    void fresh() {
        physics.reset();
        CargoScene::fresh();
    }

    // Builds a trigger box centred on z, so zone(310) reaches from 308 to 312. The box is complete
    // before the behaviour Z is added. The parent matters: a finished stop is recognised by its
    // parent being switched off.
    template <class Z>
    Z& zone(float z) {
        auto& parent = obj("ZoneParent");
        auto& o = obj("Zone", &parent);
        o.setPosition({0, 0, z});
        auto& box = o.addComponent<ih::BoxCollider>();
        box.isTrigger = true;
        box.size = {4, 4, 4};
        return o.addComponent<Z>();
    }

    /// A train body with a solid child tagged `tag` (child 1 of it: an effect).
    ih::SceneObject& mover(const std::string& tag, float z) {
        // Built inactive and switched on last, so the body, tag, collider and effects are in place
        // before the train takes part in the scene.
        auto& train = obj("OtherTrain", nullptr, false);
        train.setPosition({0, 0, z});
        moverBody = &train.addComponent<ih::Rigidbody>();
        moverBody->useGravity = false;
        auto& part = obj(tag, &train);
        part.setTag(tag);
        // Fills index 0, so that the hidden effect lands at child(1), where the crash test looks
        // for it.
        obj("Fx0", &part);
        obj("Fx1", &part, false);
        part.addComponent<ih::BoxCollider>().size = {1, 1, 1};
        train.setActive(true);
        return part;
    }

    // Covers v * steps * 0.02 metres if nothing stops the body: drive(20, 75) goes 30 m, from 300
    // to 330. The velocity is set once and not cleared afterwards.
    void drive(float v, int steps) {
        locoBody->velocity = {0, 0, v};
        for (int i = 0; i < steps; ++i) world->frame(0.02f);
    }
    // Advances the same frames without touching velocities, for bodies that stand still or were
    // set moving by the test.
    void steps(int n) {
        for (int i = 0; i < n; ++i) world->frame(0.02f);
    }

    std::shared_ptr<ih::PhysicsWorld> physics;
    // Body of the latest mover(). It belongs to the world it was made in, so call mover() again
    // after fresh().
    ih::Rigidbody* moverBody = nullptr;
};

TEST_F(Zones, FinishStopCompletesOnlyAtExactlyZeroAndOnce) {
    struct Case {
        float kph;
        bool completes;
    };
    for (Case c : {Case{0.f, true}, Case{0.01f, false}, Case{3.f, false}}) {
        SCOPED_TRACE(c.kph);
        fresh();
        // Placed where the locomotive already stands, so it is inside without driving and only the
        // reported speed decides.
        zone<game::Levelup>(300.f);
        controller->_speed_KPH = c.kph;
        // Fifty frames are one second inside the zone. "Rateus" must still end at 1, so staying
        // there may not count the completion again.
        steps(50);
        EXPECT_EQ(world->findPath("/ZoneParent")->activeSelf(), !c.completes);
        play(1.2);
        EXPECT_EQ(shown(gm->gameplaypanel[0]), c.completes);
        EXPECT_EQ(prefs().getInt("Rateus"), c.completes ? 1 : 0);
    }
}

TEST_F(Zones, FinishBarrierFiresOnceAndACrashAfterItChangesNothing) {
    auto& barrier = zone<game::Levelcombarrier>(310.f);
    barrier.lvlcmpEffect1 = &obj("Fx1", nullptr, false);
    barrier.lvlcmpEffect2 = &obj("Fx2", nullptr, false);
    barrier.levelfinishaudio = &obj("FinishAudio").addComponent<ih::AudioSource>();
    barrier.finish = world->assets().add<ih::AudioClip>("finish");
    zone<game::Sencondfail>(330.f);
    drive(20.f, 75);  // through the barrier and, within the second, into the crash zone
    EXPECT_TRUE(shown(barrier.lvlcmpEffect1));
    EXPECT_FALSE(barrier.once);
    EXPECT_FALSE(loco->child(0).child(1).activeSelf());
    EXPECT_NE(locoBody->constraints, ih::Freeze::All);
    play(3);
    EXPECT_TRUE(shown(gm->gameplaypanel[0]));
    EXPECT_FALSE(shown(gm->gameplaypanel[1]));
    // A second payout from the barrier would push the balance past this sum.
    EXPECT_EQ(prefs().getInt("Cashscore"), 1200);
}

TEST_F(Zones, CrashZoneFreezesTheLocomotiveOrTheReversingTrain) {
    for (const char* tag : {"Locomotive", "Reversedetec"}) {
        SCOPED_TRACE(tag);
        fresh();
        zone<game::Sencondfail>(290.f);
        if (std::string(tag) == "Locomotive") {
            locoBody->velocity = {0, 0, -20.f};
            // Stops at the first frame that shows the crash effect, with 60 frames as the limit.
            // The gap from 299.5 to the zone edge at 292 is 7.5 m, about 19 frames at 20 m/s.
            for (int i = 0; i < 60 && !loco->child(0).child(1).activeSelf(); ++i) steps(1);
            EXPECT_TRUE(loco->child(0).child(1).activeSelf());
            EXPECT_EQ(locoBody->constraints, ih::Freeze::All);
        } else {
            // The locomotive stays at 300, outside the zone that ends at 292, so only this train
            // can set off the crash.
            auto& detector = mover(tag, 280.f);
            moverBody->velocity = {0, 0, 20.f};
            for (int i = 0; i < 60 && !detector.child(1).activeSelf(); ++i) steps(1);
            EXPECT_TRUE(detector.child(1).activeSelf());
            EXPECT_EQ(moverBody->constraints, ih::Freeze::All);
        }
        // The failure panel must still be hidden after 2.3 seconds and visible after 2.7.
        play(2.3);
        EXPECT_FALSE(shown(gm->gameplaypanel[1]));
        play(0.4);
        EXPECT_TRUE(shown(gm->gameplaypanel[1]));
    }
}

TEST_F(Zones, CoinPaysOnEveryEntryAndTheBadgeGoesAfterFiveSeconds) {
    auto& coin = zone<game::Scorecoll>(310.f);
    coin.score1 = &obj("Badge", nullptr, false);
    // Each pass is 24 m, so the locomotive goes 300, 324, 300, 324 and enters the zone three times
    // at 100 coins an entry.
    for (float v : {20.f, -20.f, 20.f}) drive(v, 60);
    EXPECT_EQ(prefs().getInt("Cashscore"), 300);
    EXPECT_EQ(gm->scoretext->text, "300");
    play(5.1);
    EXPECT_FALSE(coin.score1->activeSelf());
}

TEST_F(Zones, BrakeHintRemovesItselfCameraHintOnlyOnce) {
    zone<game::Scebrake>(310.f);
    zone<game::Secamera>(330.f);
    drive(20.f, 120);
    EXPECT_TRUE(shown(gm->Tutpanel2));
    EXPECT_EQ(world->findPath("/ZoneParent/Zone"), nullptr);
    EXPECT_TRUE(shown(gm->Tutpanel3));
    EXPECT_EQ(prefs().getInt("Tut23"), 1);
    play(2.1);
    EXPECT_FALSE(shown(gm->Tutpanel3));
    drive(-20.f, 120);
    drive(20.f, 120);
    EXPECT_FALSE(shown(gm->Tutpanel3));
}

TEST_F(Zones, GateButtonWhileInsideAndTheGateOpensOnRequest) {
    auto& gate = zone<game::Gateon>(310.f);
    auto& door = obj("Gate");
    auto& anim = door.addComponent<ih::Animator>();
    anim.setEnabled(false);
    // The gate has a solid box on a child and a trigger box on itself, so the test can tell that
    // opening disables just the solid one.
    auto& bar = world->createObject("Bar", &door).addComponent<ih::BoxCollider>();
    auto& sensor = door.addComponent<ih::BoxCollider>();
    sensor.isTrigger = true;
    gate.gateanim = &door;
    // 12 m brings the locomotive to 312, still touching the zone. The later 20 m take it to 332,
    // well outside.
    drive(10.f, 60);
    EXPECT_TRUE(shown(gm->gateopenbtn));
    drive(10.f, 100);
    EXPECT_FALSE(shown(gm->gateopenbtn));
    EXPECT_FALSE(anim.enabled());
    gate.gateonofffun(false);
    EXPECT_FALSE(anim.enabled());
    EXPECT_TRUE(bar.enabled());
    // Pressed after the locomotive has left the zone, and the gate must still open.
    gm->btnopentraingate();
    EXPECT_TRUE(anim.enabled());
    EXPECT_FALSE(bar.enabled());  // the open gate no longer blocks the line
    EXPECT_TRUE(sensor.enabled());
}

// Level 5: the wagon stands apart behind the locomotive at z = 500.
class CouplingZones : public Zones {
protected:
    int level() const override { return 5; }
};

TEST_F(CouplingZones, CouplingTriggersHearOnlyTheirTags) {
    auto& attach = zone<game::Attachdetach>(505.f);
    auto& boxA = world->createObject("A", &attach.object()).addComponent<ih::BoxCollider>();
    auto& boxB = world->createObject("B", &attach.object()).addComponent<ih::BoxCollider>();
    // The two boxes start in opposite states, so a reaction that switched boxA off would fail the
    // check below.
    boxB.setEnabled(false);
    attach.locmotoive = &boxA;
    attach.bokiyan = &boxB;
    zone<game::Bokinew>(530.f);
    // A locomotive through the coupling trigger, a rear detector through the
    // wagon-reached trigger: nothing.
    drive(20.f, 100);
    mover("Reversedetec", 545.f);
    moverBody->velocity = {0, 0, -20.f};
    steps(40);
    EXPECT_FALSE(gm->coupled());
    EXPECT_TRUE(boxA.enabled());
    EXPECT_TRUE(shown(gm->Tut));
}

TEST_F(CouplingZones, ImmediateCouplingReleasesItsOwnBody) {
    auto& t = zone<game::Thirdpersonindud>(520.f);
    auto& own = t.object().addComponent<ih::Rigidbody>();
    own.useGravity = false;
    // A recognisable value other than a full freeze, which must still be there after the coupling.
    own.constraints = ih::Freeze::RotationY;
    mover("ThirdPr", 530.f);
    // In 40 frames the train covers 16 m, from 530 to 514, and crosses the zone between 522 and
    // 518. The locomotive is not driven, so the coupling comes from this train.
    moverBody->velocity = {0, 0, -20.f};
    steps(40);
    EXPECT_TRUE(gm->coupled());
    EXPECT_TRUE(wagonCoupled());
    EXPECT_EQ(own.constraints, ih::Freeze::RotationY);
    EXPECT_FALSE(shown(gm->Gmplaybtn));  // the immediate way shows no play button
}

}  // namespace
}  // namespace cargo_test
