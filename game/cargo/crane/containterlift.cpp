#include "game/cargo/crane/containterlift.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/cargo/flow/Gamemanagers.h"

namespace game {

void containterlift::reflect(ih::TypeBuilder<containterlift>& t) {
    t.field("Containerhandle", &containterlift::Containerhandle);
    t.state("frontcol", &containterlift::frontcol);
    t.state("backcol", &containterlift::backcol);
    t.state("leftcol", &containterlift::leftcol);
    t.state("rightcol", &containterlift::rightcol);
    t.state("Container", &containterlift::Container);
    t.method("pickupcon", &containterlift::pickupcon);
    for (const char* tag : {"Maincoll", "Conffront", "Confback", "Confleft", "Confright"})
        t.looksUpTag(tag);
}

void containterlift::onCreate() { gm = world().findObjectOfType<Gamemanagers>(); }

Gamemanagers& containterlift::manager() {
    if (!gm) gm = world().findObjectOfType<Gamemanagers>();
    if (!gm) ih::throwFault("no Gamemanagers in the scene for " + object().path());
    return *gm;
}

void containterlift::syncFlags() {
    frontcol = sides_.has(crane::Front);
    backcol = sides_.has(crane::Back);
    leftcol = sides_.has(crane::Left);
    rightcol = sides_.has(crane::Right);
}

void containterlift::onTriggerEnter(ih::Collider& other) {
    if (sides_.track(other.object(), true)) syncFlags();
}

void containterlift::onTriggerStay(ih::Collider& other) {
    if (!other.compareTag("Maincoll")) return;
    ih::SceneObject& container = crane::containerOf(other);
    if (sides_.square(container)) {
        manager().pickupcontainerblue(true);
        Container = &container;
    } else if (Container == &container) {
        // Slid off square with the main collider still inside: the button
        // must not offer a pick-up that would hang it crooked.
        manager().pickupcontainerblue(false);
        Container = nullptr;
    }
}

void containterlift::onTriggerExit(ih::Collider& other) {
    if (sides_.track(other.object(), false)) {
        syncFlags();
        return;
    }
    if (!other.compareTag("Maincoll")) return;
    // Another container leaving takes nothing from the one still square.
    if (Container && Container != &crane::containerOf(other)) return;
    manager().pickupcontainerblue(false);
    Container = nullptr;
}

void containterlift::pickupcon() {
    ih::SceneObject* c = Container.get();
    if (!c) {
        ih::logWarning(
            "containterlift.pickupcon on {}: no container square under the hook; "
            "the sensor stays",
            object().path());
        return;
    }
    ih::SceneObject& handle = Containerhandle.require();
    // The container needs a body of its own while it hangs: without one its
    // colliders would join the hook's body and the slot could not tell it
    // from the hook. Kinematic, so the hook alone moves it.
    auto* body = c->getComponent<ih::Rigidbody>();
    if (!body) body = &c->addComponent<ih::Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    c->setParent(&handle, true);
    // Off at once: the destruction waits for the end of the frame, and a
    // physics step before it would offer the hanging container again.
    setEnabled(false);
    destroy(*this);
}

}  // namespace game
