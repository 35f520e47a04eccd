/*
 * Watches the slot's trigger and decides when a container may be dropped. Enter and exit events
 * keep the side markers in sides_; each stay event of a main collider then tests that container
 * for squareness and either offers the drop and locks lowering, or withdraws both through letGo.
 * Container and mainCollider_ are set and cleared together, and Dropupcon relies on them when it
 * hands the container over.
 */
#include "game/cargo/crane/Containerdown.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "game/cargo/crane/Dects.h"
#include "game/cargo/flow/Gamemanagers.h"

namespace game {

void Containerdown::reflect(ih::TypeBuilder<Containerdown>& t) {
    t.state("frontcol", &Containerdown::frontcol);
    t.state("backcol", &Containerdown::backcol);
    t.state("leftcol", &Containerdown::leftcol);
    t.state("rightcol", &Containerdown::rightcol);
    t.state("Container", &Containerdown::Container);
    t.state("loweringLocked", &Containerdown::lockedLowering_);
    t.method("Dropupcon", &Containerdown::Dropupcon);
    for (const char* tag : {"Maincoll", "Conffront", "Confback", "Confleft", "Confright"})
        t.looksUpTag(tag);
}

void Containerdown::onCreate() { gm = world().findObjectOfType<Gamemanagers>(); }

Gamemanagers& Containerdown::manager() {
    if (!gm) gm = world().findObjectOfType<Gamemanagers>();
    if (!gm) ih::throwFault("no Gamemanagers in the scene for " + object().path());
    return *gm;
}

// The four flags only mirror sides_, for any container's markers; the drop decision asks square
// instead.
void Containerdown::syncFlags() {
    frontcol = sides_.has(crane::Front);
    backcol = sides_.has(crane::Back);
    leftcol = sides_.has(crane::Left);
    rightcol = sides_.has(crane::Right);
}

void Containerdown::onTriggerEnter(ih::Collider& other) {
    if (sides_.track(other.object(), true)) syncFlags();
}

void Containerdown::onTriggerStay(ih::Collider& other) {
    if (!other.compareTag("Maincoll")) return;
    ih::SceneObject& container = crane::containerOf(other);
    if (!sides_.square(container)) {
        // Only the container currently on offer can withdraw the offer; another one that is inside
        // but not square changes nothing.
        if (Container == &container) letGo();
        return;
    }
    manager().pickupcontainergreen(true);
    // Stay events repeat while the container rests here, so the flag limits the lock to one call
    // until letGo clears it.
    if (!lockedLowering_) {
        if (Dects* guide = world().findObjectOfType<Dects>()) guide->dropbutton();
        lockedLowering_ = true;
    }
    Container = &container;
    mainCollider_ = &other.object();
}

void Containerdown::onTriggerExit(ih::Collider& other) {
    // A side marker leaving only updates the flags here. The loss of squareness is noticed at the
    // next stay event of the main collider.
    if (sides_.track(other.object(), false)) {
        syncFlags();
        return;
    }
    if (!other.compareTag("Maincoll")) return;
    // A different container's main collider leaving must not cancel the offer for the one held.
    if (Container && Container != &crane::containerOf(other)) return;
    letGo();
}

void Containerdown::letGo() {
    // Runs even when no container was held, in which case it just hides the button again.
    manager().pickupcontainergreen(false);
    Container = nullptr;
    mainCollider_ = nullptr;
    // Lowering was locked for this container; with it gone the hook must be
    // able to come down again, or the level could not go on.
    if (lockedLowering_) {
        if (Dects* guide = world().findObjectOfType<Dects>()) guide->dropbuttonfree();
        lockedLowering_ = false;
    }
}

void Containerdown::Dropupcon() {
    ih::SceneObject* c = Container.get();
    if (!c) {
        ih::logWarning("Containerdown.Dropupcon on {}: no container square on the slot",
                       object().path());
        return;
    }
    ih::SceneObject* wagon = object().parent();
    if (!wagon)
        ih::logWarning(
            "Containerdown.Dropupcon on {}: the slot has no parent to carry the "
            "container; it stays where it is",
            object().path());
    // Reparenting comes before the slot is destroyed; the second argument keeps the world pose, so
    // the container does not jump.
    c->setParent(wagon, true);
    Gamemanagers& m = manager();
    // Must run before the slot goes, since the main collider's reference is a member of this
    // component.
    m.containerset(c, mainCollider_.get());
    // Inactive at once, so no step before the end of the frame offers the drop again.
    object().setActive(false);
    // Destruction is deferred to the end of the frame, so the hand-over call below still runs.
    destroy(object());
    m.fadeloadpanelcontainer();
}

}  // namespace game
