/*
 * Switches a junction's three path objects to match the button choice, once per frame while the
 * class-wide flag is up. Entering raises the flag; leaving lowers it and schedules the reset of
 * the choice, so the path picked last stays active after the train has gone.
 */
#include "game/cargo/junction/JunctionZone.h"

#include "engine/core/ReflectionCodec.h"

#include "engine/physics/Collider.h"

namespace game {

void JunctionZone::onTriggerEnter(ih::Collider& other) {
    if (!other.compareTag(trainTag())) return;
    trainEnter() = true;
    if (leftrightimageonff) leftrightimageonff->setActive(true);
}

void JunctionZone::onTriggerExit(ih::Collider& other) {
    if (!other.compareTag(trainTag())) return;
    trainEnter() = false;
    // The string has to match the method name registered in reflectZone.
    invoke("Indicatoronoff", 3.f);
    if (leftrightimageonff) leftrightimageonff->setActive(false);
}

void JunctionZone::onUpdate() {
    if (!trainEnter()) return;
    // Read the buttons every frame so a change made inside the zone switches the
    // points in the same frame.
    const Leftrightbuttontrain& choice = *Trainbutton;
    if (choice.lefttrainmoveint == 0 && choice.righttrainmoveint == 0) only(*CenterPath);
    if (choice.lefttrainmoveint == 1) {
        only(*LeftPath);
        if (leftrightimageonff) leftrightimageonff->setActive(false);
    }
    if (choice.righttrainmoveint == 1) {
        only(*RightPath);
        if (leftrightimageonff) leftrightimageonff->setActive(false);
    }
}

// Paths are told apart by address, so an object assigned to two slots stays active when either is
// picked.
void JunctionZone::only(ih::SceneObject& on) {
    ih::SceneObject* paths[] = {&*LeftPath, &*RightPath, &*CenterPath};
    on.setActive(true);
    for (ih::SceneObject* p : paths)
        if (p != &on) p->setActive(false);
}

void JunctionZone::Indicatoronoff() { Trainbutton->indicatoroff(); }

void Pathcontrollers::reflect(ih::TypeBuilder<Pathcontrollers>& t) {
    reflectZone(t);
    t.staticField("TrainEnter", &TrainEnter);
}

void Reversepath::reflect(ih::TypeBuilder<Reversepath>& t) {
    reflectZone(t);
    t.staticField("TrainEnter", &TrainEnter);
}

}  // namespace game
