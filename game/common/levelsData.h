#pragma once
// One entry of a career scene's level table. The table is indexed by the
// one-based level number itself; element 0 is never read.

#include <string>

#include "engine/core/Reflection.h"

namespace game {

struct levelsData {
    /// The scene that "Next" loads.
    std::string Scenename;
    /// The level number handed to that scene through Menu.Levelnumberspass.
    int levelno = 0;
    /// The level's shown number: the HUD label and the unlock comparison.
    int nextLevelUnlock = 0;

    static void reflect(ih::RecordBuilder<levelsData>& b);
};

}  // namespace game
