#include "game/cargo/zones/Tankertrainman.h"

#include "engine/core/ReflectionCodec.h"

#include "game/cargo/flow/Gamemanagers.h"

namespace game {

void Tankertrainman::reflect(ih::TypeBuilder<Tankertrainman>& t) {
    reflectRig(t);
    t.method("levelfail", &Tankertrainman::levelfail);
}

void Tankertrainman::onCreate() { gm = world().findObjectOfType<Gamemanagers>(); }

Gamemanagers& Tankertrainman::manager() {
    // The manager may enter the world after this component in a scene build.
    if (!gm) gm = world().findObjectOfType<Gamemanagers>();
    if (!gm)
        ih::throwFault("no Gamemanagers in the scene for Tankertrainman on " + object().path());
    return *gm;
}

void Tankertrainman::levelfail() {
    Gamemanagers& m = manager();
    // A completed level, or one already failed, keeps its camera.
    if (!m.levelOpen()) return;
    crashTurn();
    m.levelFailed();
}

}  // namespace game
