/*
 * Runs a trackside signal from one trigger event: onTriggerEnter closes it and starts two
 * independent timers by method name, Delay for the lamps and Delay1 for the panel, using the names
 * registered in reflect.
 */
#include "game/race/TrainSignalRace.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"

namespace game {

void TrainSignalRace::reflect(ih::TypeBuilder<TrainSignalRace>& t) {
    t.field("greenlight", &TrainSignalRace::greenlight);
    t.field("redlight", &TrainSignalRace::redlight);
    t.field("busypanel", &TrainSignalRace::busypanel);
    t.field("Delaytime", &TrainSignalRace::Delaytime);
    t.method("Delay", &TrainSignalRace::Delay);
    t.method("Delay1", &TrainSignalRace::Delay1);
    t.looksUpTag("Trainplayer");
}

void TrainSignalRace::onTriggerEnter(ih::Collider& other) {
    if (!other.object().compareTag("Trainplayer")) return;
    ih::logDebug("Trainplayer");
    // Both timers are dropped before new ones start; a Delay left from an entry 2 s earlier would
    // otherwise turn the lamp green 2 s too soon.
    cancelInvoke("Delay");
    cancelInvoke("Delay1");
    invoke("Delay", Delaytime);
    invoke("Delay1", 5.f);
    busypanel->setActive(true);
    greenlight->setActive(false);
    redlight->setActive(true);
}

void TrainSignalRace::Delay() {
    redlight->setActive(false);
    greenlight->setActive(true);
}

void TrainSignalRace::Delay1() { busypanel->setActive(false); }

}  // namespace game
