/*
 * Shows a sign when the locomotive enters and clears it away with a delayed call.
 */
#include "game/passenger/zones/Slowdown.h"

#include "engine/core/ReflectionCodec.h"
#include "game/passenger/zones/ZoneTags.h"

namespace game {

void Slowdown::reflect(ih::TypeBuilder<Slowdown>& t) {
    t.field("score", &Slowdown::score);
    t.method("Delayd", &Slowdown::Delayd);
    t.looksUpTag("Locomotive");
}

void Slowdown::onTriggerEnter(ih::Collider& other) {
    if (!isLocomotive(other)) return;
    score->setActive(true);
    invoke("Delayd", 5.f);
}

void Slowdown::Delayd() {
    // The sign is hidden separately because it need not be a child of the zone destroyed next.
    score->setActive(false);
    destroy(object());
}

}  // namespace game
