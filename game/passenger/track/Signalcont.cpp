/*
 * Runs one red and green cycle of a crossing. red() switches barrier, lamps and notices, shows
 * both vehicles and queues Delay by name, and Delay later puts all but the vehicles back.
 */
#include "game/passenger/track/Signalcont.h"

#include "engine/core/ReflectionCodec.h"
#include "game/passenger/GameManager.h"

namespace game {

void Signalcont::reflect(ih::TypeBuilder<Signalcont>& t) {
    reflectScreenSignal(t);
    t.field("vehicle1", &Signalcont::vehicle1);
    t.field("vehicle2", &Signalcont::vehicle2);
}

void Signalcont::red() {
    barrier(*Singnalanim, true);
    invoke("Delay", 20.f);
    // Fires 16 s before Delay, so the busy panel's time ends while the signal is still red.
    invoke("Delay1", 4.f);
    show(busypanel, true);
    show(RedSignalUI, true);
    show(greenlight, false);
    show(GreenSignalUI, false);
    show(redlight, true);
    show(vehicle1, true);
    show(vehicle2, true);
}

void Signalcont::Delay() {
    barrier(*Singnalanim, false);
    show(redlight, false);
    show(RedSignalUI, false);
    show(greenlight, true);
    show(GreenSignalUI, true);
    invoke("greenUIOfffunc", 3.f);
    if (GameManager* gm = passengerManager()) gm->indictorspeed(true);
}

}  // namespace game
