/*
 * Fills the level with passengers, then steers doors, camera pivot and manager through boarding
 * and failure. onCreate copies the eight templates into the scene. The registered methods act
 * afterwards: dooropenclose1 closes the doors and, once, turns the pivot and switches the
 * manager's canvas on, while levelfail turns the pivot again and switches the canvas off. frontcam
 * and resetcame write a whole pose to that same pivot, so they replace any turn made before.
 */
#include "game/passenger/track/Trainmanagers.h"

#include "engine/core/ReflectionCodec.h"
#include "game/passenger/GameManager.h"

namespace game {

void Trainmanagers::reflect(ih::TypeBuilder<Trainmanagers>& t) {
    t.field("door1", &Trainmanagers::door1);
    t.field("door2", &Trainmanagers::door2);
    t.field("door1open", &Trainmanagers::door1open);
    t.field("door1close", &Trainmanagers::door1close);
    t.field("door2open", &Trainmanagers::door2open);
    t.field("door2close", &Trainmanagers::door2close);
    t.field("camepos", &Trainmanagers::camepos);
    t.field("Startpos", &Trainmanagers::Startpos);
    t.field("frontpos", &Trainmanagers::frontpos);
    t.field("interioronff", &Trainmanagers::interioronff);
    t.field("set1civilianprefabe1", &Trainmanagers::set1civilianprefabe1);
    t.field("set1civilianprefabe2", &Trainmanagers::set1civilianprefabe2);
    t.field("set1civilianprefabe3", &Trainmanagers::set1civilianprefabe3);
    t.field("set1civilianprefabe4", &Trainmanagers::set1civilianprefabe4);
    t.field("set2civilianprefabe1", &Trainmanagers::set2civilianprefabe1);
    t.field("set2civilianprefabe2", &Trainmanagers::set2civilianprefabe2);
    t.field("set2civilianprefabe3", &Trainmanagers::set2civilianprefabe3);
    t.field("set2civilianprefabe4", &Trainmanagers::set2civilianprefabe4);
    t.field("civilianposin1", &Trainmanagers::civilianposin1);
    t.field("civilianposout1", &Trainmanagers::civilianposout1);
    t.state("oncetime", &Trainmanagers::oncetime);
    t.state("gm", &Trainmanagers::gm);
    t.method("dooropenclose1", &Trainmanagers::dooropenclose1);
    t.method("frontcam", &Trainmanagers::frontcam);
    t.method("resetcame", &Trainmanagers::resetcame);
    t.method("levelfail", &Trainmanagers::levelfail);
}

void Trainmanagers::onCreate() {
    // May stay empty without a fault here, as manager() repeats the search when it is needed.
    gm = world().findObjectOfType<GameManager>();
    // Row s belongs to groups[s] and column i to that group's child i: sets[1][2] is
    // set2civilianprefabe3 and goes to child 2 of civilianposout1. Reordering either table moves
    // passengers to other places.
    const ih::Ref<ih::SceneObject>* sets[2][4] = {
        {&set1civilianprefabe1, &set1civilianprefabe2, &set1civilianprefabe3,
         &set1civilianprefabe4},
        {&set2civilianprefabe1, &set2civilianprefabe2, &set2civilianprefabe3,
         &set2civilianprefabe4},
    };
    const ih::Ref<ih::SceneObject>* groups[2] = {&civilianposin1, &civilianposout1};
    for (int s = 0; s < 2; ++s) {
        // Both groups must be set and have at least four children, and all eight templates must be
        // set.
        ih::SceneObject& group = **groups[s];
        for (int i = 0; i < 4; ++i) {
            const ih::SceneObject& at = group.child(i);
            world().instantiate(**sets[s][i], at.position(), at.rotation());
        }
    }
}

GameManager& Trainmanagers::manager() {
    // The manager may enter the world after this component in a scene build.
    if (!gm) gm = world().findObjectOfType<GameManager>();
    if (!gm) ih::throwFault("no GameManager in the scene for Trainmanagers on " + object().path());
    return *gm;
}

// The turn is relative, so calls add up: two of them make -250 degrees.
void Trainmanagers::turnPivot() { camepos->rotate(ih::kUp, -125.f, ih::Space::World); }

void Trainmanagers::dooropenclose1(int value) {
    if (value == 1) {
        // Both open parameters are cleared before a close parameter is set, so this sequence never
        // asks a door to open and close at once.
        door1->setBool(door1open, false);
        door2->setBool(door2open, false);
        door1->setBool(door1close, true);
        door2->setBool(door2close, true);
        // A repeated 1 sends the doors the same values again, which is harmless, but a second turn
        // would swing the pivot away from its boarding view.
        if (!oncetime) {
            turnPivot();
            manager().canvasonoff(true);
            oncetime = true;
        }
    } else if (value == 2) {
        manager().levelcomthird();
    }
}

void Trainmanagers::frontcam() {
    camepos->setPosition(frontpos->position());
    camepos->setRotation(frontpos->rotation());
    interioronff->setActive(true);
}

void Trainmanagers::resetcame() {
    camepos->setPosition(Startpos->position());
    camepos->setRotation(Startpos->rotation());
    interioronff->setActive(false);
}

void Trainmanagers::levelfail() {
    // Turns from whatever pose the pivot has at that moment, be it the start or the cab position.
    turnPivot();
    GameManager& m = manager();
    m.canvasonoff(false);
    m.levelFailed();
}

}  // namespace game
