#pragma once

namespace game {
/// Registers the junction route-selection components (choice buttons, junction
/// and approach zones, blinking indicators, track toggles).
void registerCargoJunctionTypes();
}  // namespace game
