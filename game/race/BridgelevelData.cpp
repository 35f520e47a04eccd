/*
 * Runs the bridge stage's signal as a timed sequence. SignalControl closes the signal and books
 * the two later steps by name; Delay releases the rival and opens the signal; Delay1 takes the
 * busy panel down on a timer of its own. The bridge and the rival are looked up at creation, and
 * the later steps check for either being absent.
 */
#include "game/race/BridgelevelData.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Log.h"
#include "game/race/GamemanagerRace.h"
#include "game/race/RaceMarkers.h"
#include "game/race/RivalTrainController.h"
#include "game/race/TrainData.h"

namespace game {

void BridgelevelData::reflect(ih::TypeBuilder<BridgelevelData>& t) {
    reflectStage(t);
    t.field("BR", &BridgelevelData::BR);
    t.state("rival", &BridgelevelData::rival_);
}

void BridgelevelData::onCreate() {
    levelData::onCreate();
    rival_ = world().findObjectOfType<RivalTrainController>();
    if (!BR) BR = world().findObjectOfType<BridgeRace>();
    if (!BR) ih::logError("BridgelevelData on {}: no BridgeRace in the scene", object().path());
    if (ih::Animator* ship = BR ? BR->shipanim.get() : nullptr) {
        if (!greenlight.empty()) ship->setBool("Shippullopen", false);
        if (!redlight.empty()) ship->setBool("Shippullclose", true);
    }
}

void BridgelevelData::SignalControl() {
    // Comes before the two bookings, so that it clears an earlier run and not the calls booked
    // here.
    cancelSequence();
    invoke("Delay", Delaytime);
    // Fixed at 5 s whatever Delaytime is: with a Delaytime of 8 the busy panel goes 3 s before the
    // lamps open.
    invoke("Delay1", 5.f);
    showOnManager(&GamemanagerRace::busypanel, true);
    showOnManager(&GamemanagerRace::proceedpanel, false);
    closeLamps();
    showPaths(false);
    holdShip();
}

void BridgelevelData::Delay() {
    showOnManager(&GamemanagerRace::proceedpanel, true);
    ih::logDebug("Rival GOOOOOOO");
    RivalTrainController* rtc = rival_.get();
    // If the lookup at creation found no controller, the rival is reached through the manager's
    // aiController instead.
    if (!rtc) {
        GamemanagerRace* m = manager();
        TrainData* rival = m ? m->aiController.get() : nullptr;
        rtc = rival ? rival->RTC.get() : nullptr;
    }
    if (rtc) rtc->RivalGo();
    else ih::logError("BridgelevelData on {}: no RivalTrainController to release", object().path());
    openLamps();
    showPaths(true);
    holdShip();
}

void BridgelevelData::Delay1() { showOnManager(&GamemanagerRace::busypanel, false); }

void BridgelevelData::holdShip() {
    if (ih::Animator* ship = BR ? BR->shipanim.get() : nullptr) {
        ship->setBool("Shippullopen", false);
        ship->setBool("Shippullclose", true);
    }
}

void BridgelevelData::showPaths(bool on) {
    BridgeRace* bridge = BR.get();
    if (!bridge) return;
    // The two pieces are checked separately, so a bridge with one of them set still switches that
    // one.
    if (ih::SceneObject* p = bridge->path1.get()) p->setActive(on);
    if (ih::SceneObject* p = bridge->path2.get()) p->setActive(on);
}

}  // namespace game
