/*
 * Reacts to trains entering trigger zones by testing the tag of the entering collider's object.
 * One zone removes itself, one removes the train that entered, and one ends the race. The failing
 * zone checks for a manager and an open race, then shows the crash and passes the failure on.
 */
#include "game/race/RaceZones.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/race/GamemanagerRace.h"
#include "game/race/RaceTrainControls.h"
#include "game/race/TankertrainmanRace.h"
#include "game/race/TrainData.h"
#include "game/station/trainController.h"

namespace game {

// --- [SECTION] ScebrakeRace ----------------------------------------------------------------

void ScebrakeRace::reflect(ih::TypeBuilder<ScebrakeRace>& t) { t.looksUpTag("Trainplayer"); }

void ScebrakeRace::onTriggerEnter(ih::Collider& other) {
    if (other.object().compareTag("Trainplayer")) destroy(object());
}

// --- [SECTION] AiconRace -------------------------------------------------------------------

void AiconRace::reflect(ih::TypeBuilder<AiconRace>& t) { t.looksUpTag("AiLocomotive"); }

ih::SceneObject& AiconRace::trainOf(ih::SceneObject& entering) {
    // The climb starts at the entering object, so a collider on a plain car below the object with
    // TrainData yields that object, not the car.
    for (ih::SceneObject* o = &entering; o; o = o->parent())
        if (o->getComponent<TrainData>() || o->getComponent<RaceTrainControls>() ||
            o->getComponent<trainController>())
            return *o;
    return entering;
}

void AiconRace::onTriggerEnter(ih::Collider& other) {
    ih::SceneObject& o = other.object();
    if (!o.compareTag("AiLocomotive")) return;
    destroy(trainOf(o));
}

// --- [SECTION] SencondfailRace -------------------------------------------------------------

void SencondfailRace::reflect(ih::TypeBuilder<SencondfailRace>& t) {
    t.looksUpTag("Locomotive");
    t.looksUpTag("Reversedetec");
}

void SencondfailRace::onTriggerEnter(ih::Collider& other) {
    ih::SceneObject& o = other.object();
    const bool loco = o.compareTag("Locomotive");
    const bool rear = o.compareTag("Reversedetec");
    if (!loco && !rear) return;
    auto* gm = world().findObjectOfType<GamemanagerRace>();
    if (!gm) {
        ih::logError("SencondfailRace on {}: no GamemanagerRace in the scene", object().path());
        return;
    }
    // Tested before showCrash, so a train reaching the zone after the race has ended shows no
    // crash.
    if (!gm->raceOpen()) return;
    CabRig::showCrash(o, loco);
    fail();
}

void SencondfailRace::fail() {
    // levelfail tells the manager itself, so the direct call is for a scene without a rig. That
    // lookup needs no test, as onTriggerEnter has already found a manager.
    if (auto* cab = world().findObjectOfType<TankertrainmanRace>()) cab->levelfail();
    else world().findObjectOfType<GamemanagerRace>()->levelFailed();
}

}  // namespace game
