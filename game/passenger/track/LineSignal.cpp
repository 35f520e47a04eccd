/*
 * Holds the steps the line signals share: filtering what enters the trigger, hiding panels,
 * setting the barrier and switching vehicles. A locomotive's entry leads to the variant's own red
 * phase.
 */
#include "game/passenger/track/LineSignal.h"

#include "engine/physics/Collider.h"
#include "game/passenger/GameManager.h"
#include "game/passenger/track/Movement.h"

namespace game {

void LineSignal::onTriggerEnter(ih::Collider& other) {
    if (!other.object().compareTag("Locomotive")) return;
    red();
}

void LineSignal::Delay1() { busypanel->setActive(false); }

void LineSignal::onDisable() {
    // Calls are cancelled by name, so these strings must match the method names registered in
    // reflectSignal.
    cancelInvoke("Delay");
    cancelInvoke("Delay1");
}

void LineSignal::barrier(ih::Animator& anim, bool down) {
    // Both flags are written together, so they never agree after a call.
    anim.setBool("Barrierdown", down);
    anim.setBool("Barrierup", !down);
}

void LineSignal::drive(const ih::Ref<Movement>& car, bool on) {
    if (Movement* m = car.get()) m->setEnabled(on);
}

GameManager* LineSignal::passengerManager() const {
    return world().findObjectOfType<GameManager>();
}

void ScreenSignal::greenUIOfffunc() { GreenSignalUI->setActive(false); }

}  // namespace game
