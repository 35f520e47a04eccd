#pragma once
// The choice of level that travels from the main menu into a gameplay scene.
// These live as long as the process, start at 0 and are never saved; a scene
// load keeps them. The menu registers them on its type, so the console reaches
// them as `static Menu.<field>`; every other reader includes only this header.
//
// The traffic-manager and race scenes take their level from the stored
// "currentlevel" instead (keys::currentlevel); the career scenes from here.

namespace game {

struct MenuStatics {
    /// One-based level number within the passenger or cargo scene (both career
    /// scenes read this one field). Written by the menu's career level buttons
    /// and by "Next" in a career scene. A career scene must not start at 0.
    inline static int Levelnumberspass = 0;
    /// Shown number of the current career level (1..15): the level label, the
    /// unlock comparison and the "Tick" key. Each career scene overwrites it at
    /// start from its level table.
    inline static int Levelnumbersunlock = 0;
    /// Traffic-manager level chosen in the menu or offered by a career scene.
    inline static int Levelnumberstraffic = 0;
    /// Race level chosen; no scene reads it (the race scene uses "currentlevel").
    inline static int LevelnumbersRace = 0;
    /// Numbers handed to the menu's levelunlockTraffic and levelunlockRace; no scene reads them.
    inline static int Levelnumbertrafficunlock = 0;
    inline static int LevelnumberRaceunlock = 0;
};

}  // namespace game
