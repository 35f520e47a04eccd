#pragma once
// The gantry crane's motion, on the gantry. Every frame it reads three virtual
// axes (-1..1), fed by the six crane buttons while they are held:
//   "Horizontal"  the gantry along the world x axis (forwardbtn -1, backwardbtn +1)
//   "Vertical"    the trolley along the gantry's local z (leftbtn +1, rightbtn -1)
//   "Vertical1"   the hook along the trolley's local z (upbtn +1, downbtn -1)
// at `speed` units per second of game time at full deflection, each kept
// inside its range. Moving in a button's direction switches that button's
// highlight off (Dects switches it on when it is the one to press next).
//
// The running coordinates start where the designer put the parts, so the
// first press moves a part from there; a part placed outside its range is
// brought to the nearest end of it by the first press on its axis.

#include "engine/core/World.h"

namespace game {

class Cargomovement : public ih::Component {
public:
    /// Units per second at full axis deflection.
    float speed = 10.f;
    /// The trolley (a child of the gantry) and the hook (a child of the trolley).
    ih::Ref<ih::SceneObject> cargolifter;
    ih::Ref<ih::SceneObject> cargochild;
    ih::Ref<ih::SceneObject> leftbtn;
    ih::Ref<ih::SceneObject> rightbtn;
    ih::Ref<ih::SceneObject> upbtn;
    ih::Ref<ih::SceneObject> downbtn;
    ih::Ref<ih::SceneObject> forwardbtn;
    ih::Ref<ih::SceneObject> backwardbtn;
    /// The ranges of the one crane yard: the gantry's world x, the trolley's
    /// local z on the gantry, the hook's local z on the trolley.
    float gantryMin = -2754.f;
    float gantryMax = -2725.f;
    float trolleyMin = -48.f;
    float trolleyMax = -2.f;
    float hookMin = -25.f;
    float hookMax = -5.f;

    float gantry() const { return y; }
    float trolley() const { return z; }
    float hook() const { return x; }

    static void reflect(ih::TypeBuilder<Cargomovement>& t);

protected:
    void onStart() override;
    void onUpdate() override;

private:
    // The running coordinates of the gantry, the trolley and the hook.
    float y = 0.f;
    float z = 0.f;
    float x = 0.f;
};

}  // namespace game
