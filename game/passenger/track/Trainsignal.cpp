/*
 * Switches a signal and its route objects while another train passes. red() shows trainai and
 * left2, hides center and queues Delay by name; Delay swaps left2 and center back and reports
 * green to the managers.
 */
#include "game/passenger/track/Trainsignal.h"

#include "engine/core/ReflectionCodec.h"

namespace game {

void Trainsignal::reflect(ih::TypeBuilder<Trainsignal>& t) {
    reflectScreenSignal(t);
    t.field("trainai", &Trainsignal::trainai);
    t.field("left2", &Trainsignal::left2);
    t.field("center", &Trainsignal::center);
    t.field("Delaytime", &Trainsignal::Delaytime);
    t.field("Scriptacs12", &Trainsignal::Scriptacs12);
    t.field("Scriptacs22", &Trainsignal::Scriptacs22);
    t.field("Scriptacs33", &Trainsignal::Scriptacs33);
}

void Trainsignal::red() {
    barrier(*Singnalanim, true);
    // The red phase is set per signal, while the busy panel's 5 s are fixed: with a Delaytime of 3
    // the signal turns green before Delay1 runs.
    invoke("Delay", Delaytime);
    invoke("Delay1", 5.f);
    show(busypanel, true);
    show(RedSignalUI, true);
    show(greenlight, false);
    show(GreenSignalUI, false);
    show(redlight, true);
    show(trainai, true);
    show(left2, true);
    show(center, false);
}

void Trainsignal::Delay() {
    barrier(*Singnalanim, false);
    show(redlight, false);
    show(greenlight, true);
    show(RedSignalUI, false);
    show(GreenSignalUI, true);
    invoke("greenUIOfffunc", 3.f);
    // trainai is not touched here, so green does not hide the other train.
    show(left2, false);
    show(center, true);
    // Passenger, cargo, race: in this order, each that is set.
    for (const ih::Ref<SceneManager>* manager : {&Scriptacs12, &Scriptacs22, &Scriptacs33})
        if (SceneManager* m = manager->get()) m->signalTurnedGreen();
}

}  // namespace game
