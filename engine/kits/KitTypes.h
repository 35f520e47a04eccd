#pragma once

namespace ih {

/// Registers the cameras, the walker and (with the physics layer) the vehicle.
void registerKitTypes();

}  // namespace ih
