#pragma once

namespace game {
/// Registers the boot scene's, the menu's and the garage's components.
void registerFrontTypes();
}  // namespace game
