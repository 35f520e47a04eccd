#pragma once

namespace game {
/// Registers the passenger line's components: boarding, walking passengers and
/// driver, the path follower, the scripted line signals and their mover.
void registerPassengerTrackTypes();
}  // namespace game
