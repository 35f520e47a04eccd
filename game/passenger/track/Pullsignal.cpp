#include "game/passenger/track/Pullsignal.h"

#include "engine/core/ReflectionCodec.h"
#include "game/passenger/GameManager.h"

namespace game {

void Pullsignal::reflect(ih::TypeBuilder<Pullsignal>& t) {
    reflectScreenSignal(t);
    t.field("shipanim", &Pullsignal::shipanim);
    t.field("car1", &Pullsignal::car1);
    t.field("car2", &Pullsignal::car2);
    t.field("pathon", &Pullsignal::pathon);
    t.field("pathoff", &Pullsignal::pathoff);
}

void Pullsignal::onCreate() { ih::logError("PullSignal Script"); }

void Pullsignal::red() {
    if (Singnalanim) barrier(*Singnalanim, true);
    if (shipanim) {
        shipanim->setBool("Shippullopen", false);
        shipanim->setBool("Shippullclose", true);
    }
    invoke("Delay", 20.f);
    invoke("Delay1", 5.f);
    // Delay1 accepts a signal without a busy panel, so the red phase does too:
    // the lamps and the vehicles must still switch.
    if (busypanel) show(busypanel, true);
    show(RedSignalUI, true);
    show(greenlight, false);
    show(GreenSignalUI, false);
    show(redlight, true);
    show(pathon, false);
    show(pathoff, false);
    drive(car1, true);
    drive(car2, true);
}

void Pullsignal::Delay1() {
    if (!busypanel) {
        ih::logError(" Null   BusyPanel");
        return;
    }
    busypanel->setActive(false);
}

void Pullsignal::Delay() {
    ih::logDebug("DDDDDDDD");
    if (Singnalanim) barrier(*Singnalanim, false);
    if (shipanim) {
        shipanim->setBool("Shippullopen", true);
        shipanim->setBool("Shippullclose", false);
    }
    show(redlight, false);
    show(RedSignalUI, false);
    show(greenlight, true);
    show(GreenSignalUI, true);
    invoke("greenUIOfffunc", 3.f);
    show(pathon, true);
    show(pathoff, true);
    // The static outlives its scene: a manager left behind by an earlier
    // passenger level reads as absent once destroyed.
    if (GameManager* gm = GameManager::instance.get(); gm && gm->isLive()) gm->indictorspeed(true);
    drive(car1, false);
    drive(car2, false);
}

}  // namespace game
