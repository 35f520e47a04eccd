/*
 * Moves the cab camera between two scene poses and turns it about when the driving direction
 * changes. facingBack_ ties the steps together: camerarotate reads it to ignore a repeated
 * request, so resetcame has to clear it before asking for the turn back. showCrash is static and
 * uses none of this state.
 */
#include "game/train/CabRig.h"

#include "engine/physics/Rigidbody.h"
#include "game/train/DemoUI_v3.h"

namespace game {

void CabRig::frontcam() {
    Campos->setPosition(frontpos->position());
    Campos->setRotation(frontpos->rotation());
    interioronff->setActive(true);
}

void CabRig::resetcame() {
    Campos->setPosition(Startpos->position());
    Campos->setRotation(Startpos->rotation());
    interioronff->setActive(false);
    // The start pose faces forward; a train set to reverse looks back again.
    facingBack_ = false;
    if (DemoUI_v3* panel = world().findObjectOfType<DemoUI_v3>(); panel && panel->fowardorbackword)
        camerarotate(false);
}

void CabRig::camerarotate(bool forward) {
    if (forward != facingBack_) return;  // already facing that way
    if (forward) {
        Campos->rotate(ih::kUp, 180.f, ih::Space::Self);
        Campos->setLocalPosition({0.f, 2.09f, -4.56f});
    } else {
        Campos->rotate(ih::kUp, -180.f, ih::Space::Self);
        Campos->setLocalPosition({0.f, 2.21f, 1.59f});
    }
    facingBack_ = !forward;
}

// Leaves facingBack_ as it was; the turn lasts until frontcam or resetcame sets the whole rotation
// again.
void CabRig::crashTurn() { Campos->rotate(ih::kUp, -125.f, ih::Space::Self); }

namespace {

void freezeBodyOf(ih::SceneObject& o) {
    auto* body = o.getComponent<ih::Rigidbody>();
    if (!body) ih::throwFault(o.path() + " has no Rigidbody to freeze");
    body->freezeAll();
}

}  // namespace

// The locomotive's collider carries the Rigidbody itself, with its effect two levels down; the
// rear detector has the effect as a direct child and the body on its parent.
void CabRig::showCrash(ih::SceneObject& o, bool locomotive) {
    if (locomotive) {
        o.child(0).child(1).setActive(true);
        freezeBodyOf(o);
        return;
    }
    o.child(1).setActive(true);
    ih::SceneObject* train = o.parent();
    if (!train) ih::throwFault("the rear detector " + o.path() + " has no train above it");
    freezeBodyOf(*train);
}

}  // namespace game
