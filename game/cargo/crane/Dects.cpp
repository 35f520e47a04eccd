/*
 * Steps the player through the crane work by switching arrows and button highlights. Passing a
 * tagged marker triggers one step and uses the marker up, while pickupbtn, dropbutton and
 * dropbuttonfree are steps called from outside. No step counter is kept: the progress lies in
 * which markers still exist and which arrows are active.
 */
#include "game/cargo/crane/Dects.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/physics/Collider.h"
#include "engine/ui/AxisButton.h"
#include "game/cargo/crane/SideMarkers.h"

namespace game {

namespace {

void show(const ih::Ref<ih::SceneObject>& o, bool on) { o->setActive(on); }

}  // namespace

void Dects::reflect(ih::TypeBuilder<Dects>& t) {
    t.field("left", &Dects::left);
    t.field("up", &Dects::up);
    t.field("down", &Dects::down);
    t.field("forward", &Dects::forward);
    t.field("backward", &Dects::backward);
    t.field("leftbtn", &Dects::leftbtn);
    t.field("upbtn", &Dects::upbtn);
    t.field("downbtn", &Dects::downbtn);
    t.field("backwardbtn", &Dects::backwardbtn);
    t.field("upcollideron", &Dects::upcollideron);
    t.method("pickupbtn", &Dects::pickupbtn);
    t.method("dropbutton", &Dects::dropbutton);
    t.method("dropbuttonfree", &Dects::dropbuttonfree);
    for (const char* tag : {"Detection1", "Detection2", "Detection3", "Detection4"})
        t.looksUpTag(tag);
}

void Dects::onTriggerEnter(ih::Collider& other) {
    ih::SceneObject& marker = other.object();
    // Each tag sets only the arrows it names and leaves the others as they were, so the picture on
    // screen depends on the markers passed before.
    if (marker.compareTag("Detection1")) {
        show(forward, true);
        show(down, false);
        crane::highlight(downbtn, true);
    } else if (marker.compareTag("Detection2")) {
        show(left, false);
        show(up, true);
        crane::highlight(leftbtn, true);
    } else if (marker.compareTag("Detection3")) {
        show(backward, false);
        show(left, true);
        crane::highlight(backwardbtn, true);
    } else if (marker.compareTag("Detection4")) {
        show(backward, true);
        show(down, false);
        crane::highlight(downbtn, true);
    } else {
        // Leaves before the destroy below, which would otherwise remove whatever object touched
        // the trigger, a container's side marker for instance.
        return;
    }
    // Removing the marker makes its step a one-time event: moving back through the same place does
    // not replay it.
    destroy(marker);
}

void Dects::pickupbtn() {
    show(down, true);
    show(up, false);
    show(upcollideron, true);
    crane::highlight(upbtn, true);
}

// Disables just the AxisButton component, so the button object stays visible and its highlight is
// not touched. Cargomovement knows nothing of the lock; it works by cutting off the input.
void Dects::lowering(bool on) {
    auto* button = downbtn->getComponent<ih::AxisButton>();
    if (!button) ih::throwFault("downbtn " + downbtn->path() + " has no AxisButton to lock");
    button->setEnabled(on);
}

void Dects::dropbutton() { lowering(false); }

void Dects::dropbuttonfree() { lowering(true); }

}  // namespace game
