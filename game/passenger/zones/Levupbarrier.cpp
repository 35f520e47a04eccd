/*
 * Completes the level when the locomotive enters, after switching the barrier off.
 */
#include "game/passenger/zones/Levupbarrier.h"

#include "engine/core/ReflectionCodec.h"
#include "game/passenger/GameManager.h"
#include "game/passenger/zones/ZoneTags.h"

namespace game {

void Levupbarrier::reflect(ih::TypeBuilder<Levupbarrier>& t) { t.looksUpTag("Locomotive"); }

void Levupbarrier::onTriggerEnter(ih::Collider& other) {
    if (!isLocomotive(other)) return;
    // The parent is switched off where there is one, so everything grouped under it vanishes too;
    // a barrier at the scene's root switches off only itself.
    if (ih::SceneObject* parent = object().parent()) parent->setActive(false);
    else object().setActive(false);
    GameManager* gm = world().findObjectOfType<GameManager>();
    if (!gm) ih::throwFault("no GameManager in the scene for Levupbarrier on " + object().path());
    gm->lvlcomp();
}

}  // namespace game
