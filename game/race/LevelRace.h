#pragma once
// A release list of trains for a race scene: the station level's list
// (levelscript) under the race's name. When created it hides every train;
// spawnTrain releases them one after another at their delays, showing each
// with its indicator; DeactivateAllTrain hides them all.

#include "engine/core/World.h"
#include "game/station/levelscript.h"

namespace game {

class LevelRace : public levelscript {
public:
    static void reflect(ih::TypeBuilder<LevelRace>& t);
};

}  // namespace game
