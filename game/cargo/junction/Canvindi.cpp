/*
 * Turns a junction's choice image on when a matching collider enters an approach zone and off
 * again when it leaves. Switching the Leftrightindiator component is enough, because that class
 * starts its blinking and restores white in its own enable and disable hooks.
 */
#include "game/cargo/junction/Canvindi.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/physics/Collider.h"

namespace game {

void Canvindi::onTriggerEnter(ih::Collider& other) {
    if (!other.compareTag("Locomotive")) return;
    // Unlike handimage, leftrightimage is used without a test, so it has to be assigned.
    leftrightimage->setEnabled(true);
    if (handimage) handimage->setActive(true);
}

void Canvindi::onTriggerExit(ih::Collider& other) {
    if (!other.compareTag("Locomotive")) return;
    leftrightimage->setEnabled(false);
    if (handimage) handimage->setActive(false);
}

void Reverseind::onTriggerEnter(ih::Collider& other) {
    if (!other.compareTag("Reversedetec")) return;
    leftrightimage->setEnabled(true);
}

void Reverseind::onTriggerExit(ih::Collider& other) {
    if (!other.compareTag("Reversedetec")) return;
    leftrightimage->setEnabled(false);
}

void Canvindi::reflect(ih::TypeBuilder<Canvindi>& t) {
    t.field("leftrightimage", &Canvindi::leftrightimage);
    t.field("handimage", &Canvindi::handimage);
}

void Reverseind::reflect(ih::TypeBuilder<Reverseind>& t) {
    t.field("leftrightimage", &Reverseind::leftrightimage);
}

}  // namespace game
