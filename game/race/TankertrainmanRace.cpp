/*
 * Ends the race from the cab camera: the rig turns first, then the manager is told.
 */
#include "game/race/TankertrainmanRace.h"

#include "engine/core/ReflectionCodec.h"

#include "game/race/GamemanagerRace.h"

namespace game {

void TankertrainmanRace::reflect(ih::TypeBuilder<TankertrainmanRace>& t) {
    reflectRig(t);
    t.method("levelfail", &TankertrainmanRace::levelfail);
}

void TankertrainmanRace::onCreate() { gm = world().findObjectOfType<GamemanagerRace>(); }

void TankertrainmanRace::levelfail() {
    // Tried again here in case no manager was found at creation.
    if (!gm) gm = world().findObjectOfType<GamemanagerRace>();
    GamemanagerRace& m = gm.require();
    if (!m.raceOpen()) return;
    crashTurn();
    m.levelFailed();
}

}  // namespace game
