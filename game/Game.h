#pragma once
// The game's entry points for the app: registering every game component with the
// reflection registry, and installing the game's services into a world.

namespace ih {
class World;
}

namespace game {

/// Registers every game component type (once per process; repeat calls are harmless).
void registerGameTypes();

/// Gives a fresh world what the game needs before its first scene loads.
void installGame(ih::World& world);

}  // namespace game
