/*
 * Turns a driven vehicle's trigger contacts into level progress. A contact is sorted by tag: a
 * parking marker goes through the manager's turn check and then park, which stops the vehicle,
 * before the manager is told to hand over. A checkpoint is handled without the manager, by
 * comparing it with the route entry at newcounter.
 */
#include "game/cargo/crane/Cargolifter.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/kits/DrivableVehicle.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/cargo/flow/Gamemanagers.h"

namespace game {

void Cargolifter::reflect(ih::TypeBuilder<Cargolifter>& t) {
    t.field("secondparkingon", &Cargolifter::secondparkingon);
    t.field("level1", &Cargolifter::level1);
    t.field("level2", &Cargolifter::level2);
    t.field("checkpoint", &Cargolifter::checkpoint);
    t.field("chpointSound", &Cargolifter::chpointSound);
    t.state("newcounter", &Cargolifter::newcounter);
    for (const char* tag : {"Firstparking", "Secondparking", "checkpoint"}) t.looksUpTag(tag);
}

void Cargolifter::onCreate() { gm = world().findObjectOfType<Gamemanagers>(); }

Gamemanagers& Cargolifter::manager() {
    // Repeats the lookup made at creation when that one found nothing, so a manager that turns up
    // later is still picked up.
    if (!gm) gm = world().findObjectOfType<Gamemanagers>();
    if (!gm) ih::throwFault("no Gamemanagers in the scene for " + object().path());
    return *gm;
}

bool Cargolifter::park(ih::SceneObject& marker) {
    auto* drive = object().getComponent<ih::DrivableVehicle>();
    // A vehicle waiting for its turn, or one already parked, parks nowhere.
    if (!drive || !drive->enabled()) return false;
    // Freezing alone leaves the stored velocities in place, so both are zeroed and no old motion
    // is left for when the constraints are lifted.
    if (auto* body = object().getComponent<ih::Rigidbody>()) {
        body->freezeAll();
        body->velocity = {0.f, 0.f, 0.f};
        body->angularVelocity = {0.f, 0.f, 0.f};
    }
    // The controller's enabled flag is also what the check above reads, so switching it off makes
    // a second call for this vehicle return false.
    drive->setEnabled(false);
    marker.setActive(false);
    return true;
}

void Cargolifter::onTriggerEnter(ih::Collider& other) {
    ih::SceneObject& o = other.object();
    // The order of the tests matters: park changes the vehicle and hides the marker, so it runs
    // last, once the tag and the manager's turn both fit.
    if (o.compareTag("Firstparking") && manager().awaitsParking(1) && park(o)) {
        manager().fadeloadpanel();
        if (secondparkingon) secondparkingon->setActive(true);
        if (level1 || level2) {
            level1->setActive(false);
            level2->setActive(true);
            if (auto* sound = object().getComponent<ih::AudioSource>()) sound->setEnabled(false);
        }
    }
    if (o.compareTag("Secondparking") && manager().awaitsParking(2) && park(o))
        manager().fadeloadpaneltwo();
    if (o.compareTag("checkpoint")) {
        // Only the next checkpoint of this route counts: one passed out of
        // order, or another vehicle's, must neither advance the route nor
        // read past its end.
        if (!checkpoint.inRange(newcounter) || checkpoint[newcounter] != &o) return;
        // With three checkpoints, passing the first moves the counter from 0 to 1, hides element 0
        // and shows element 1. Passing the last makes it 3, equal to the size, so nothing more is
        // shown.
        ++newcounter;
        if (chpointSound) chpointSound->play();
        checkpoint[newcounter - 1]->setActive(false);
        if (newcounter < checkpoint.size()) checkpoint[newcounter]->setActive(true);
    }
}

}  // namespace game
