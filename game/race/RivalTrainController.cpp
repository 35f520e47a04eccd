/*
 * Turns the zones the rival enters into target speeds on its TrainData. Only targetspeed is
 * written here; TrainData eases the current speed toward it and passes that to the followers, so a
 * target of 0 brakes gradually. The delayed RivalGo is the one piece of timing, and the zone
 * branches cancel it before it can override a newer target.
 */
#include "game/race/RivalTrainController.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/race/GamemanagerRace.h"
#include "game/race/TrainData.h"

namespace game {

namespace {

constexpr float kReleased = 28.f;
constexpr float kSpedUp = 30.f;
constexpr float kSlowed = 15.f;
constexpr float kSpedUpSeconds = 10.f;

}  // namespace

void RivalTrainController::reflect(ih::TypeBuilder<RivalTrainController>& t) {
    t.field("train", &RivalTrainController::train);
    t.field("gmr", &RivalTrainController::gmr);
    t.method("RivalGo", &RivalTrainController::RivalGo);
    t.method("rivalTrainSpeedStop", &RivalTrainController::rivalTrainSpeedStop);
    // The rival's finish; its other zones are there where a stage wants them.
    t.looksUpTag("Lose");
}

void RivalTrainController::onCreate() {
    // An assigned `train` ends the loop before its first step; otherwise the nearest TrainData
    // wins.
    for (ih::SceneObject* o = &object(); o && !train; o = o->parent())
        train = o->getComponent<TrainData>();
}

GamemanagerRace* RivalTrainController::manager() {
    // Looked up on first need and then kept; an assigned manager is used as it is.
    if (!gmr) gmr = world().findObjectOfType<GamemanagerRace>();
    return gmr.get();
}

void RivalTrainController::setTarget(float target) {
    if (TrainData* t = train.get()) t->targetspeed = target;
    else ih::logError("RivalTrainController on {}: train is not set", object().path());
}

void RivalTrainController::RivalGo() { setTarget(kReleased); }

void RivalTrainController::rivalTrainSpeedStop() {
    cancelInvoke("RivalGo");
    setTarget(0.f);
}

void RivalTrainController::onTriggerEnter(ih::Collider& other) {
    ih::SceneObject& zone = other.object();
    if (zone.compareTag("detect")) {
        cancelInvoke("RivalGo");
        setTarget(0.f);
        zone.setActive(false);
    }
    if (zone.compareTag("RivalSpeed")) {
        ih::logDebug("RivalSpeedIncrease");
        setTarget(kSpedUp);
        zone.setActive(false);
        // Cancelling before the new call restarts the 10 seconds: zones entered at 0 s and 6 s
        // bring the return to 28 at 16 s, not at 10 s.
        cancelInvoke("RivalGo");
        invoke("RivalGo", kSpedUpSeconds);
    }
    if (zone.compareTag("Lose")) {
        ih::logDebug("Lose");
        cancelInvoke("RivalGo");
        setTarget(0.f);
        if (GamemanagerRace* m = manager()) m->RaceLost();
        else
            ih::logError("RivalTrainController on {}: no GamemanagerRace in the scene",
                         object().path());
    }
    if (zone.compareTag("RivalSlow")) {
        cancelInvoke("RivalGo");
        setTarget(kSlowed);
        zone.setActive(false);
    }
}

}  // namespace game
