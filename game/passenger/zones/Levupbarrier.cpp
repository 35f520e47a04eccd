#include "game/passenger/zones/Levupbarrier.h"

#include "game/passenger/GameManager.h"
#include "game/passenger/zones/ZoneTags.h"
#if __has_include("game/passenger/track/Trainmanagers.h")
#include "game/passenger/track/Trainmanagers.h"
#define IH_ZONES_HAVE_TRAINMANAGERS 1
#endif

namespace game {

void Levupbarrier::onCreate() {
#if IH_ZONES_HAVE_TRAINMANAGERS
    Tm = world().findObjectOfType<Trainmanagers>();
#endif
}

void Levupbarrier::onTriggerEnter(ih::Collider& other) {
    if (!isLocomotive(other)) return;
    if (ih::SceneObject* parent = object().parent())
        parent->setActive(false);
    else
        object().setActive(false);
    GameManager* gm = world().findObjectOfType<GameManager>();
    if (!gm) ih::throwFault("no GameManager in the scene for Levupbarrier on " + object().path());
    gm->lvlcomp();
}

}  // namespace game
