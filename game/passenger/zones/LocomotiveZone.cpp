#include "game/passenger/zones/LocomotiveZone.h"

#include "game/passenger/zones/ZoneTags.h"

namespace game {

void LocomotiveZone::onCreate() {
#if IH_ZONES_HAVE_TRAINMANAGERS
    Tm = world().findObjectOfType<Trainmanagers>();
#endif
}

}  // namespace game
