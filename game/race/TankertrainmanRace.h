#pragma once
// A race train's cab camera rig: the poses the camera modes ask for, the turn
// towards the direction of travel that a driving panel asks for, and the
// crash hand-off (the rig turns away, then the race fails).
//
// The rig remembers which way it faces and turns only when that changes, so a
// repeated forward never leaves it looking backwards.

#include "engine/core/World.h"
#include "game/common/CabCamera.h"

namespace game {

class GamemanagerRace;

class TankertrainmanRace : public CabCamera {
public:
    ih::Ref<ih::SceneObject> Campos;
    ih::Ref<ih::SceneObject> Startpos;
    ih::Ref<ih::SceneObject> frontpos;
    ih::Ref<ih::SceneObject> interioronff;

    void frontcam();
    /// The start pose; then, if a driving panel shows reverse, the turn back.
    void resetcame();
    /// true: +180 degrees, local (0, 2.09, -4.56); false: -180 degrees, local (0, 2.21, 1.59).
    void camerarotate(bool camerarota) override;
    /// -125 degrees, then the manager's failure; for the race's first end only.
    void levelfail();

    bool facingBack() const { return facingBack_; }

    static void reflect(ih::TypeBuilder<TankertrainmanRace>& t);

protected:
    void onCreate() override;

private:
    ih::Ref<GamemanagerRace> gm;
    bool facingBack_ = false;
};

}  // namespace game
