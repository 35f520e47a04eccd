#pragma once

namespace game {
/// Registers the race mode's components.
void registerRaceTypes();
}  // namespace game
