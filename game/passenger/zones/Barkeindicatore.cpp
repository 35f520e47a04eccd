/*
 * Shows the manager's second hint panel when the locomotive enters.
 */
#include "game/passenger/zones/Barkeindicatore.h"

#include "engine/core/ReflectionCodec.h"
#include "game/passenger/GameManager.h"
#include "game/passenger/zones/ZoneTags.h"

namespace game {

void Barkeindicatore::reflect(ih::TypeBuilder<Barkeindicatore>& t) { t.looksUpTag("Locomotive"); }

void Barkeindicatore::onTriggerEnter(ih::Collider& other) {
    if (!isLocomotive(other)) return;
    // Searched for on each entry instead of kept, so the manager may be created after this zone.
    GameManager* gm = world().findObjectOfType<GameManager>();
    if (!gm)
        ih::throwFault("no GameManager in the scene for Barkeindicatore on " + object().path());
    gm->Tutpanel2->setActive(true);
}

}  // namespace game
