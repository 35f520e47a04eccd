#pragma once
// The game's entry points for the app: its component types, its scenes in build
// order, what a fresh world needs before the first scene, and the direct start
// of a scene at a chosen level (`ironhorse --scene NAME --level N`). The app
// knows the game through this header only.

#include <string>
#include <string_view>
#include <vector>

namespace ih {
class World;
}

namespace game {

/// Registers every game component type (once per process; repeat calls are harmless).
void registerGameTypes();

/// The scenes of the game by build index: 0 "Boot", 1 "MainMenu",
/// 2 "SampleScene", 3 "Secondscene", 4 "Thirdscene", 5 "TrainRacescene".
const std::vector<std::string>& sceneBuildOrder();

/// Gives a fresh world what the game needs before its first scene loads: the
/// game's types and its build order.
void installGame(ih::World& world);

/// The levels a scene can be started at directly: `first`..`last`, or none
/// (`first` > `last`) for a scene without levels.
struct LevelRange {
    int first = 1;
    int last = 0;
    bool any() const { return first <= last; }
};
LevelRange levelRange(std::string_view scene);

/// Prepares a direct start of `scene` at `level`, as the menu's level button
/// would have: the career scenes read the level from the menu's selection, the
/// traffic and race scenes from the stored "currentlevel". Call it after the
/// world has its store and before the scene loads. False, with `error` naming
/// the scene's range, for a level outside it or a scene without levels.
bool prepareLevelStart(ih::World& world, std::string_view scene, int level, std::string& error);

}  // namespace game
