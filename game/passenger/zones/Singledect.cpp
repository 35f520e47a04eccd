/*
 * Ends the run when the locomotive enters: crash effect first, then the freeze, then the boarding
 * manager's failure sequence.
 */
#include "game/passenger/zones/Singledect.h"

#include "engine/core/Log.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/physics/Rigidbody.h"
#include "game/passenger/track/Trainmanagers.h"
#include "game/passenger/zones/ZoneTags.h"

namespace game {

void Singledect::reflect(ih::TypeBuilder<Singledect>& t) { t.looksUpTag("Locomotive"); }

void Singledect::onTriggerEnter(ih::Collider& other) {
    if (!isLocomotive(other)) return;
    ih::logDebug("Hit");
    ih::SceneObject& loco = other.object();
    // The crash effect must stay the locomotive's first child.
    loco.child(0).setActive(true);
    ih::Rigidbody* body = other.attachedRigidbody();
    // Falls back to the object's own body when the collider reports none attached.
    if (!body) body = loco.getComponent<ih::Rigidbody>();
    if (!body) ih::throwFault("the locomotive " + loco.path() + " has no Rigidbody to freeze");
    body->freezeAll();
    // Replaces the reference taken at creation, so a boarding manager added later is found too.
    Tm = world().findObjectOfType<Trainmanagers>();
    if (!Tm) ih::throwFault("no Trainmanagers in the scene for Singledect on " + object().path());
    Tm->levelfail();
}

}  // namespace game
