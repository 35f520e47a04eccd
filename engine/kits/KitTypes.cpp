/*
 * Enters six component classes in the Registry under text names that match their class names; the
 * includes give each add call the full class definition, so a new kit component needs both lines
 * here.
 */
#include "engine/kits/KitTypes.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/kits/DrivableVehicle.h"
#include "engine/kits/SmoothFollowCamera.h"
#include "engine/kits/ThirdPersonWalker.h"
#include "engine/kits/VehicleCamera.h"
#include "engine/kits/WalkerCamera.h"
#include "engine/kits/WalkerInput.h"

namespace ih {

void registerKitTypes() {
    Registry::add<SmoothFollowCamera>("SmoothFollowCamera");
    Registry::add<WalkerInput>("WalkerInput");
    Registry::add<ThirdPersonWalker>("ThirdPersonWalker");
    Registry::add<WalkerCamera>("WalkerCamera");
    Registry::add<DrivableVehicle>("DrivableVehicle");
    Registry::add<VehicleCamera>("VehicleCamera");
}

}  // namespace ih
