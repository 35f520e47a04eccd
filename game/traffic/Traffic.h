#pragma once
// Road traffic: vehicles on waypoint paths and the triggers that wake them.

namespace game {

/// Adds the road traffic's components to the registry (the game calls it at start).
void registerTraffic();

}  // namespace game
