#pragma once
// Small scene props with behaviours of their own.

namespace game {

/// Adds the props' components to the registry (the game calls it at start).
void registerPropsTypes();

}  // namespace game
