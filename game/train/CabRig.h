#pragma once
// The cab camera rig of a driven train in the cargo and race scenes: the camera
// object (`Campos`) moved between the start pose and the front pose, turned
// when the player changes direction at a standstill, and turned away at a
// crash. Tankertrainman (cargo) and TankertrainmanRace (race) are this rig
// with their own manager's failure; the crash zones of both scenes share
// showCrash.

#include "engine/core/World.h"
#include "game/common/CabCamera.h"

namespace game {

class CabRig : public CabCamera {
public:
    ih::Ref<ih::SceneObject> Campos;
    ih::Ref<ih::SceneObject> Startpos;
    ih::Ref<ih::SceneObject> frontpos;
    ih::Ref<ih::SceneObject> interioronff;

    /// The front pose, with the cab interior shown.
    void frontcam();
    /// The start pose (facing forward, interior hidden); then, if a driving
    /// panel shows reverse, the turn back.
    void resetcame();
    /// true: face forward (+180 degrees, local (0, 2.09, -4.56)); false: face
    /// backwards (-180 degrees, local (0, 2.21, 1.59)). Already facing that way:
    /// nothing.
    void camerarotate(bool forward) override;
    bool facingBack() const { return facingBack_; }

    /// A crash zone met `o`, the locomotive's collider (`locomotive`) or the
    /// rear detector: the crash effect under it shown and the train's body
    /// frozen. A rear detector with no train above it is a fault.
    static void showCrash(ih::SceneObject& o, bool locomotive);

protected:
    /// The camera turned away from the wreck (-125 degrees).
    void crashTurn();
    /// The rig's fields, state and methods on a derived type's registration
    /// (in a source that includes engine/core/ReflectionCodec.h).
    template <class T>
    static void reflectRig(ih::TypeBuilder<T>& t) {
        t.field("Campos", &CabRig::Campos);
        t.field("Startpos", &CabRig::Startpos);
        t.field("frontpos", &CabRig::frontpos);
        t.field("interioronff", &CabRig::interioronff);
        t.state("facingBack", &CabRig::facingBack_);
        t.method("frontcam", &T::frontcam);
        t.method("resetcame", &T::resetcame);
        t.method("camerarotate", &T::camerarotate);
    }

    bool facingBack_ = false;
};

}  // namespace game
