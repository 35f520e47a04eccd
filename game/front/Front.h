#pragma once

namespace game {
/// Registers the boot scene's, the menu's and the garage's components. The
/// garage paints through TrainModify, which registerCommonTypes() registers.
void registerFrontTypes();
}  // namespace game
