#pragma once
// The cargo train's cab camera: the poses the manager's camera cycle asks for,
// the turn towards the direction of travel that the driving panel asks for, and
// the crash hand-off (the camera turns away, then the manager's failure).
//
// The panel asks for a turn on every direction press at a standstill, also for
// the direction already selected; the camera remembers which way it faces and
// turns only when that changes, so a repeated Forward never leaves it looking
// backwards.

#include "engine/core/World.h"
#include "game/common/CabCamera.h"

namespace game {

class Gamemanagers;

class Tankertrainman : public CabCamera {
public:
    ih::Ref<ih::SceneObject> Campos;
    ih::Ref<ih::SceneObject> Startpos;
    ih::Ref<ih::SceneObject> frontpos;
    ih::Ref<ih::SceneObject> interioronff;

    void frontcam();
    void resetcame();
    /// true: face forward (+180 degrees, local (0, 2.09, -4.56)); false: face
    /// backwards (-180 degrees, local (0, 2.21, 1.59)).
    void camerarotate(bool forward) override;
    /// A crash: -125 degrees, then the manager's failure — for the level's
    /// first end only.
    void levelfail();

    bool facingBack() const { return facingBack_; }

    static void reflect(ih::TypeBuilder<Tankertrainman>& t);

protected:
    void onCreate() override;

private:
    Gamemanagers& manager();

    ih::Ref<Gamemanagers> gm;
    bool facingBack_ = false;
};

}  // namespace game
