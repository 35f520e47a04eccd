#pragma once

namespace game {
/// Registers the components shared by the modes and the menu: the livery
/// component TrainModify. The one owner of these types; call it once, before
/// the folders whose scenes use them.
void registerCommonTypes();
}  // namespace game
