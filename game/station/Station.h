#pragma once

namespace game {
/// Registers the traffic-manager mode's components.
void registerStationTypes();
}  // namespace game
