/*
 * Adds the junction components to the type registry, each under a string equal to its class name.
 * JunctionZone has no entry because it is abstract; its two concrete subclasses, Pathcontrollers
 * and Reversepath, are registered instead.
 */
#include "game/cargo/junction/Junction.h"

#include "engine/core/ReflectionCodec.h"

#include "game/cargo/junction/Canvindi.h"
#include "game/cargo/junction/Indicator.h"
#include "game/cargo/junction/JunctionZone.h"
#include "game/cargo/junction/LeftRightTrackChange.h"
#include "game/cargo/junction/Leftrightbuttontrain.h"
#include "game/cargo/junction/Leftrightindiator.h"

namespace game {

void registerCargoJunctionTypes() {
    ih::Registry::add<Leftrightbuttontrain>("Leftrightbuttontrain");
    ih::Registry::add<Pathcontrollers>("Pathcontrollers");
    ih::Registry::add<Reversepath>("Reversepath");
    ih::Registry::add<Leftrightindiator>("Leftrightindiator");
    ih::Registry::add<Canvindi>("Canvindi");
    ih::Registry::add<Reverseind>("Reverseind");
    ih::Registry::add<Indicator>("Indicator");
    ih::Registry::add<LeftRightTrackChange>("LeftRightTrackChange");
    ih::Registry::add<TrackChange>("TrackChange");
}

}  // namespace game
