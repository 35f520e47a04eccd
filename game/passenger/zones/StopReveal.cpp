/*
 * Polls the locomotive's speed while it is inside and reveals an object at the first full stop.
 */
#include "game/passenger/zones/StopReveal.h"

#include "engine/core/ReflectionCodec.h"
#include "game/passenger/zones/ZoneTags.h"
#include "game/train/TrainController_v3.h"

namespace game {

void StopReveal::reflect(ih::TypeBuilder<StopReveal>& t) {
    t.field("reveal", &StopReveal::reveal);
    t.state("shown", &StopReveal::shown);
    t.looksUpTag("Locomotive");
}

void StopReveal::onTriggerStay(ih::Collider& other) {
    if (shown || !isLocomotive(other)) return;
    auto* loco = other.object().getComponent<TrainController_v3>();
    if (!loco || loco->Speed_KPH() != 0.f) return;
    // Later steps return early from here on, so an object hidden again elsewhere is not shown a
    // second time.
    shown = true;
    reveal->setActive(true);  // an unset target is a logged fault, not a crash
}

}  // namespace game
