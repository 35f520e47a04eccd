#pragma once

namespace game {
/// Registers the passenger mode's components.
void registerPassengerTypes();
}  // namespace game
