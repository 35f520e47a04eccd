/*
 * Turns contact with a tagged goal marker into a change of place. onTriggerEnter works out the
 * level's index, freezes the character's body and then calls the manager's fade that belongs to
 * the marker. The manager is searched for at creation and, if still empty, again on first use.
 */
#include "game/passenger/track/Thirdpersontracker.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/common/MenuStatics.h"
#include "game/passenger/GameManager.h"

namespace game {

void Thirdpersontracker::reflect(ih::TypeBuilder<Thirdpersontracker>& t) {
    t.field("firstcollider", &Thirdpersontracker::firstcollider);
    t.field("Secondcollider", &Thirdpersontracker::Secondcollider);
    t.field("Thirdcollider", &Thirdpersontracker::Thirdcollider);
    t.state("gm", &Thirdpersontracker::gm);
}

void Thirdpersontracker::onCreate() { gm = world().findObjectOfType<GameManager>(); }

GameManager& Thirdpersontracker::manager() {
    if (!gm) gm = world().findObjectOfType<GameManager>();
    if (!gm)
        ih::throwFault("no GameManager in the scene for Thirdpersontracker on " + object().path());
    return *gm;
}

// Runs before the manager is called, so the character no longer moves under physics when the fade
// starts.
void Thirdpersontracker::freeze() {
    ih::Rigidbody* body = getComponent<ih::Rigidbody>();
    if (!body)
        ih::throwFault("Thirdpersontracker on " + object().path() +
                       " needs a Rigidbody on its object");
    body->freezeAll();
}

void Thirdpersontracker::onTriggerEnter(ih::Collider& other) {
    // Level numbers start at 1 and the arrays at 0, so level 3 reads index 2. The number must be
    // at least 1 and lie within the array of the marker reached.
    const long level = MenuStatics::Levelnumberspass - 1;
    if (other.compareTag("Firstcollider")) {
        freeze();
        // Only this fade also receives the next marker and the character itself; the other two
        // receive just their own marker.
        manager().fadeinnfadeout(firstcollider[level].get(), Secondcollider[level].get(),
                                 &object());
    }
    if (other.compareTag("Secondcollider")) {
        freeze();
        manager().fadeinnfadein(Secondcollider[level].get());
    }
    if (other.compareTag("Thirdcollider")) {
        freeze();
        manager().fadeinnfadeininn(Thirdcollider[level].get());
    }
}

}  // namespace game
