#include "game/race/TankertrainmanRace.h"

#include "engine/core/ReflectionCodec.h"

#include "game/race/GamemanagerRace.h"
#include "game/train/DemoUI_v3.h"

namespace game {

void TankertrainmanRace::reflect(ih::TypeBuilder<TankertrainmanRace>& t) {
    t.field("Campos", &TankertrainmanRace::Campos);
    t.field("Startpos", &TankertrainmanRace::Startpos);
    t.field("frontpos", &TankertrainmanRace::frontpos);
    t.field("interioronff", &TankertrainmanRace::interioronff);
    t.state("facingBack", &TankertrainmanRace::facingBack_);
    t.method("frontcam", &TankertrainmanRace::frontcam);
    t.method("resetcame", &TankertrainmanRace::resetcame);
    t.method("camerarotate", &TankertrainmanRace::camerarotate);
    t.method("levelfail", &TankertrainmanRace::levelfail);
}

void TankertrainmanRace::onCreate() { gm = world().findObjectOfType<GamemanagerRace>(); }

void TankertrainmanRace::frontcam() {
    Campos->setPosition(frontpos->position());
    Campos->setRotation(frontpos->rotation());
    interioronff->setActive(true);
}

void TankertrainmanRace::resetcame() {
    Campos->setPosition(Startpos->position());
    Campos->setRotation(Startpos->rotation());
    interioronff->setActive(false);
    facingBack_ = false;  // the start pose faces forward
    if (DemoUI_v3* panel = world().findObjectOfType<DemoUI_v3>(); panel && panel->fowardorbackword)
        camerarotate(false);
}

void TankertrainmanRace::camerarotate(bool camerarota) {
    if (camerarota != facingBack_) return;  // already facing that way
    if (camerarota) {
        Campos->rotate(ih::kUp, 180.f, ih::Space::Self);
        Campos->setLocalPosition({0.f, 2.09f, -4.56f});
    } else {
        Campos->rotate(ih::kUp, -180.f, ih::Space::Self);
        Campos->setLocalPosition({0.f, 2.21f, 1.59f});
    }
    facingBack_ = !camerarota;
}

void TankertrainmanRace::levelfail() {
    if (!gm) gm = world().findObjectOfType<GamemanagerRace>();
    GamemanagerRace& m = gm.require();
    if (!m.raceOpen()) return;
    Campos->rotate(ih::kUp, -125.f, ih::Space::Self);
    m.levelFailed();
}

}  // namespace game
