#pragma once
// The main menu. Its static fields carry the player's choice of level from the
// menu into a gameplay scene; they live as long as the process, start at 0 and
// are never saved.

#include "engine/core/World.h"

namespace game {

class Menu : public ih::Component {
public:
    /// One-based level number within the passenger or cargo scene.
    inline static int Levelnumberspass = 0;
    /// Shown number of the current career level.
    inline static int Levelnumbersunlock = 0;
    inline static int Levelnumberstraffic = 0;
    inline static int LevelnumbersRace = 0;
    inline static int Levelnumbertrafficunlock = 0;
    inline static int LevelnumberRaceunlock = 0;

    static void reflect(ih::TypeBuilder<Menu>& t) {
        t.staticField("Levelnumberspass", &Levelnumberspass);
        t.staticField("Levelnumbersunlock", &Levelnumbersunlock);
        t.staticField("Levelnumberstraffic", &Levelnumberstraffic);
        t.staticField("LevelnumbersRace", &LevelnumbersRace);
        t.staticField("Levelnumbertrafficunlock", &Levelnumbertrafficunlock);
        t.staticField("LevelnumberRaceunlock", &LevelnumberRaceunlock);
    }
};

}  // namespace game
