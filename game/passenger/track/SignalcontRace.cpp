/*
 * Runs one red and green cycle with two driven vehicles. red() starts them and queues Delay by
 * name, which switches barrier, lamps and vehicles back; the busy panel is left to Delay1.
 */
#include "game/passenger/track/SignalcontRace.h"

#include "engine/core/ReflectionCodec.h"
#include "game/passenger/GameManager.h"

namespace game {

void SignalcontRace::reflect(ih::TypeBuilder<SignalcontRace>& t) {
    reflectSignal(t);
    t.field("car1", &SignalcontRace::car1);
    t.field("car2", &SignalcontRace::car2);
}

void SignalcontRace::red() {
    barrier(*Singnalanim, true);
    invoke("Delay", 20.f);
    invoke("Delay1", 4.f);
    show(busypanel, true);
    show(greenlight, false);
    show(redlight, true);
    drive(car1, true);
    drive(car2, true);
}

void SignalcontRace::Delay() {
    barrier(*Singnalanim, false);
    show(redlight, false);
    show(greenlight, true);
    if (GameManager* gm = passengerManager()) gm->indictorspeed(true);
    // Nothing in this class puts the vehicles back at their starting points.
    drive(car1, false);
    drive(car2, false);
}

}  // namespace game
