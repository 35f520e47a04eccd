/*
 * Polls the locomotive's speed while it is inside and completes the level at the first full stop.
 */
#include "game/passenger/zones/Levelcom.h"

#include "engine/core/ReflectionCodec.h"
#include "game/passenger/GameManager.h"
#include "game/passenger/zones/ZoneTags.h"
#include "game/train/TrainController_v3.h"

namespace game {

void Levelcom::reflect(ih::TypeBuilder<Levelcom>& t) {
    t.state("trainstop", &Levelcom::trainstop);
    t.looksUpTag("Locomotive");
}

void Levelcom::onTriggerStay(ih::Collider& other) {
    if (!isLocomotive(other) || trainstop) return;
    auto* loco = other.object().getComponent<TrainController_v3>();
    // Even 0.01 km/h keeps the zone waiting for a later step.
    if (!loco || loco->Speed_KPH() != 0.f) return;
    // Set before the report, so another physics step cannot complete the level twice.
    trainstop = true;
    GameManager* gm = world().findObjectOfType<GameManager>();
    if (!gm) ih::throwFault("no GameManager in the scene for Levelcom on " + object().path());
    gm->lvlcomp();
    if (ih::SceneObject* parent = object().parent()) destroy(*parent);
    else destroy(object());
}

}  // namespace game
