/*
 * Looks up the boarding manager for the zones derived from it.
 */
#include "game/passenger/zones/LocomotiveZone.h"

#include "game/passenger/track/Trainmanagers.h"

namespace game {

void LocomotiveZone::onCreate() { Tm = world().findObjectOfType<Trainmanagers>(); }

}  // namespace game
