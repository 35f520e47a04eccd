/*
 * Moves a physics body through trigger zones and checks what they do to the shared game manager,
 * the saved preferences and the scene tree. A test places its zones, then calls mover(), which
 * sets the body and loco pointers that the test goes on to use. Motion and reported speed are
 * separate inputs: body->velocity moves the collider, while loco->_speed_KPH is what the train
 * claims to do. steps() advances physics, and play() waits out delayed effects such as panels and
 * hints.
 */
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "game/passenger/track/Trainmanagers.h"
#include "game/passenger/zones/Barkeindicatore.h"
#include "game/passenger/zones/Cameraswit.h"
#include "game/passenger/zones/Levelcom.h"
#include "game/passenger/zones/Levupbarrier.h"
#include "game/passenger/zones/Score.h"
#include "game/passenger/zones/Singledect.h"
#include "game/passenger/zones/Slowdown.h"
#include "game/passenger/zones/SpeedChangeBtn.h"
#include "game/train/TrainController_v3.h"
#include "tests/game/passenger/PassengerFixture.h"

namespace passenger_test {
namespace {

// A level-1 scene with a zone 4 m long at z = 20 and a body that moves along z
// with no gravity: the locomotive (tagged, with its controller switched off so
// the test sets the speed it reports) or any other collider.
class Zones : public PassengerScene {
protected:
    void SetUp() override {
        PassengerScene::SetUp();
        physics = ih::PhysicsWorld::install(world());
        // Boarding is built inactive so that its references are in place before Trainmanagers goes
        // live; it is activated last, after start(1).
        auto& tmObject = obj("Boarding", nullptr, false);
        auto& tm = tmObject.addComponent<game::Trainmanagers>();
        tm.camepos = &obj("CamPivot");
        tm.Startpos = &obj("StartPos");
        tm.frontpos = &obj("FrontPos");
        tm.interioronff = &obj("Interior", nullptr, false);
        tm.civilianposin1 = &obj("In");
        tm.civilianposout1 = &obj("Out");
        start(1);
        tmObject.setActive(true);
    }

    // The trigger is a 4 m cube centred on z, so the default spans 18 to 22. Its own parent object
    // lets a test see whether a zone took its parent away or only itself.
    template <class Z>
    Z& zone(float z = 20.f) {
        auto& parent = obj("ZoneParent");
        auto& o = obj("Zone", &parent);
        o.setPosition({0, 0, z});
        auto& box = o.addComponent<ih::BoxCollider>();
        box.isTrigger = true;
        box.size = {4, 4, 4};
        return o.addComponent<Z>();
    }

    // With its 1 m cube the body touches a zone half a metre early: for a zone at 20, when its
    // centre reaches 17.5. CrashEffect is the first child, which the crash test reads as child(0).
    ih::SceneObject& mover(const std::string& tag, float z) {
        auto& o = obj(tag.empty() ? "Thing" : tag, nullptr, false);
        o.setTag(tag);
        o.setPosition({0, 0, z});
        obj("CrashEffect", &o, false);
        body = &o.addComponent<ih::Rigidbody>();
        body->useGravity = false;
        o.addComponent<ih::BoxCollider>().size = {1, 1, 1};
        if (tag == "Locomotive") {
            loco = &o.addComponent<game::TrainController_v3>();
            loco->setEnabled(false);
        }
        o.setActive(true);
        return o;
    }

    /// Physics steps of 0.02 s.
    void steps(int n) { frames(n, 0.02f); }

    // Points to the body of the latest mover() call.
    ih::Rigidbody* body = nullptr;
    // Stays null until mover() is called with the Locomotive tag.
    game::TrainController_v3* loco = nullptr;
};

TEST_F(Zones, PlatformStopCompletesOnlyAtExactlyZero) {
    struct Case {
        float kph;
        bool completes;
    };
    // The body has no velocity in any case, so the outcome hangs on the reported speed alone: even
    // 0.01 km/h from a train that stands still must block completion.
    for (Case c : {Case{0.f, true}, Case{0.01f, false}, Case{2.f, false}}) {
        SCOPED_TRACE(c.kph);
        fresh();
        zone<game::Levelcom>();
        mover("Locomotive", 20.f);
        loco->_speed_KPH = c.kph;
        steps(50);  // a second standing in the zone
        EXPECT_EQ(shown(gm->lvlcmpEffect1), c.completes);
        // The stop went with its parent.
        EXPECT_EQ(world().findPath("/ZoneParent") == nullptr, c.completes);
        play(2.1);
        EXPECT_EQ(shown(gm->gameplaypanel[0]), c.completes);
        EXPECT_EQ(prefs().getInt("Rateus"), c.completes ? 1 : 0);  // one completion, not fifty
    }
}

TEST_F(Zones, CrawlingThroughThePlatformDoesNotComplete) {
    zone<game::Levelcom>();
    mover("Locomotive", 10.f);
    body->velocity = {0, 0, 2.f};
    loco->_speed_KPH = 7.2f;
    steps(1000);  // 20 m: in, through and out
    // The zone ends at z = 22, so a position beyond 25 proves the train went right through and the
    // missing completion is not a missed zone.
    EXPECT_GT(body->position().z, 25.f);
    EXPECT_FALSE(shown(gm->lvlcmpEffect1));
}

TEST_F(Zones, FinishBarrierCompletesAtAnySpeed) {
    auto& barrier = zone<game::Levupbarrier>();
    mover("Locomotive", 10.f);
    body->velocity = {0, 0, 25.f};
    loco->_speed_KPH = 90.f;
    // 60 steps are 1.2 s, so at 25 m/s the train goes from z = 10 to 40. It moves 0.5 m a step,
    // too little to jump over the 4 m zone.
    steps(60);
    EXPECT_FALSE(barrier.object().parent()->activeSelf());
    EXPECT_TRUE(shown(gm->lvlcmpEffect1));
    play(2.1);
    EXPECT_TRUE(shown(gm->gameplaypanel[0]));
}

TEST_F(Zones, CoinPickupPaysOnEveryEntry) {
    auto& coin = zone<game::Score>();
    coin.score = &obj("Badge", nullptr, false);
    mover("Locomotive", 10.f);
    // 100 steps at 10 m/s are 20 m, so the legs run 10 to 30, back to 10, and to 30 again. They
    // end well clear of the zone, which makes three separate entries at 100 each.
    for (float v : {10.f, -10.f, 10.f}) {  // over it, back, over it again
        body->velocity = {0, 0, v};
        steps(100);
    }
    EXPECT_EQ(prefs().getInt("Cashscore"), 300);
    EXPECT_EQ(gm->scoretext->text, "300");
    play(5.1);
    EXPECT_FALSE(coin.score->activeSelf());
    EXPECT_TRUE(coin.object().activeInHierarchy());
}

TEST_F(Zones, CrashZoneFreezesTheTrainAndFailsTheLevel) {
    zone<game::Singledect>();
    auto& train = mover("Locomotive", 10.f);
    body->velocity = {0, 0, 10.f};
    // Stepping singly stops the loop on the step that logs the hit, so the delay below is counted
    // from there: no fail panel after 120 steps (2.4 s), but one after 126 (2.52 s).
    for (int i = 0; i < 100 && !logHas("Hit"); ++i) steps(1);
    EXPECT_TRUE(logHas("Hit"));
    EXPECT_TRUE(train.child(0).activeSelf());
    EXPECT_EQ(body->constraints, ih::Freeze::All);
    steps(120);
    EXPECT_FALSE(shown(gm->gameplaypanel[1]));
    steps(6);
    EXPECT_TRUE(shown(gm->gameplaypanel[1]));
}

TEST_F(Zones, SlowDownSignShowsFiveSecondsThenGoes) {
    auto& sign = zone<game::Slowdown>();
    // The board is not a child of the zone, so it can still be checked once the zone is gone; sign
    // must not be used after that.
    ih::SceneObject& board = obj("Sign", nullptr, false);
    sign.score = &board;
    mover("Locomotive", 10.f);
    body->velocity = {0, 0, 10.f};
    steps(60);
    EXPECT_TRUE(board.activeSelf());
    play(5.1);  // the zone is gone from here on
    EXPECT_FALSE(board.activeSelf());
    EXPECT_EQ(world().findPath("/ZoneParent/Zone"), nullptr);
}

TEST_F(Zones, HintZonesArmTheCameraHintAndShowTheBrakeHint) {
    zone<game::Cameraswit>(20.f);
    zone<game::Barkeindicatore>(40.f);
    mover("Locomotive", 10.f);
    body->velocity = {0, 0, 20.f};
    // 2 s at 20 m/s take the train from z = 10 to 50, through both zones. The brake hint is
    // therefore still up after its zone was left, until indictorbrake(false) hides it.
    steps(100);
    EXPECT_EQ(prefs().getInt("Tut3"), 1);
    EXPECT_TRUE(shown(gm->Tutpanel2));
    gm->indictorbrake(false);
    EXPECT_FALSE(shown(gm->Tutpanel2));
}

TEST_F(Zones, OtherCollidersNeverTriggerAZone) {
    zone<game::Levelcom>(20.f);
    zone<game::Levupbarrier>(30.f);
    zone<game::Score>(40.f).score = &obj("Badge", nullptr, false);
    zone<game::Singledect>(50.f);
    zone<game::Cameraswit>(60.f);
    zone<game::Barkeindicatore>(70.f);
    for (const char* tag : {"Civi", "Untagged", "Reversedetec"}) {
        mover(tag, 20.f);
        steps(20);  // standing in the platform zone
        body->velocity = {0, 0, 20.f};
        // 4 s at 20 m/s carry the body from 20 to 100, past the last zone, which ends at 72.
        steps(200);
    }
    EXPECT_FALSE(shown(gm->lvlcmpEffect1));
    EXPECT_EQ(prefs().getInt("Cashscore"), 0);
    EXPECT_FALSE(prefs().hasKey("Tut3"));
    EXPECT_FALSE(shown(gm->Tutpanel2));
    EXPECT_FALSE(logHas("Hit"));
}

TEST_F(Zones, FastForwardButtonFlipsItsSprite) {
    auto& button = obj("SpeedButton", nullptr, false);
    auto& image = button.addComponent<ih::Image>();
    auto& flip = button.addComponent<game::SpeedChangeBtn>();
    // The sprites are two separate objects because the checks compare which one the image holds,
    // not its contents.
    flip.SpeedNormal = std::make_shared<ih::Sprite>();
    flip.Speed2x = std::make_shared<ih::Sprite>();
    button.setActive(true);
    flip.Speedincrease();
    EXPECT_TRUE(flip.SpeedIncrease);
    EXPECT_EQ(image.sprite, flip.Speed2x);
    flip.Speedincrease();
    EXPECT_EQ(image.sprite, flip.SpeedNormal);
    EXPECT_EQ(timeScale(), 1.f);
}

}  // namespace
}  // namespace passenger_test
