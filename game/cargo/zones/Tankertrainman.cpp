#include "game/cargo/zones/Tankertrainman.h"

#include "engine/core/ReflectionCodec.h"

#include "game/cargo/flow/Gamemanagers.h"
#include "game/train/DemoUI_v3.h"

namespace game {

void Tankertrainman::reflect(ih::TypeBuilder<Tankertrainman>& t) {
    t.field("Campos", &Tankertrainman::Campos);
    t.field("Startpos", &Tankertrainman::Startpos);
    t.field("frontpos", &Tankertrainman::frontpos);
    t.field("interioronff", &Tankertrainman::interioronff);
    t.state("facingBack", &Tankertrainman::facingBack_);
    t.method("frontcam", &Tankertrainman::frontcam);
    t.method("resetcame", &Tankertrainman::resetcame);
    t.method("camerarotate", &Tankertrainman::camerarotate);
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

void Tankertrainman::frontcam() {
    Campos->setPosition(frontpos->position());
    Campos->setRotation(frontpos->rotation());
    interioronff->setActive(true);
}

void Tankertrainman::resetcame() {
    Campos->setPosition(Startpos->position());
    Campos->setRotation(Startpos->rotation());
    interioronff->setActive(false);
    // The start pose faces forward; a train set to reverse looks back again.
    facingBack_ = false;
    if (DemoUI_v3* panel = world().findObjectOfType<DemoUI_v3>(); panel && panel->fowardorbackword)
        camerarotate(false);
}

void Tankertrainman::camerarotate(bool forward) {
    if (forward != facingBack_) return;  // already facing that way
    if (forward) {
        Campos->rotate(ih::kUp, 180.f, ih::Space::Self);
        Campos->setLocalPosition({0.f, 2.09f, -4.56f});
    } else {
        Campos->rotate(ih::kUp, -180.f, ih::Space::Self);
        Campos->setLocalPosition({0.f, 2.21f, 1.59f});
    }
    facingBack_ = !forward;
}

void Tankertrainman::levelfail() {
    Gamemanagers& m = manager();
    // A completed level, or one already failed, keeps its camera.
    if (!m.levelOpen()) return;
    Campos->rotate(ih::kUp, -125.f, ih::Space::Self);
    m.levelFailed();
}

}  // namespace game
