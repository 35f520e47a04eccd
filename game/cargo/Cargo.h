#pragma once

namespace game {
/// Registers the cargo scene's manager, its zones, the cab camera and the
/// coupling triggers.
void registerCargoTypes();
}  // namespace game
