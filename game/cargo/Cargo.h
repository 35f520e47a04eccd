#pragma once

namespace game {
/// Registers the cargo scene's manager, its zones, the cab camera, the
/// coupling triggers and the yard's vehicle and crane components.
void registerCargoTypes();
}  // namespace game
