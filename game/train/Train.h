#pragma once

namespace game {
/// Registers the driven train's components.
void registerTrainTypes();
}  // namespace game
