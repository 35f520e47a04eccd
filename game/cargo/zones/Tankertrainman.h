#pragma once
// The cargo train's cab camera rig (game/train/CabRig: the poses the manager's
// camera cycle asks for and the turn towards the direction of travel that the
// driving panel asks for) with the cargo crash hand-off: the camera turns away,
// then the manager's failure.

#include "game/train/CabRig.h"

namespace game {

class Gamemanagers;

class Tankertrainman : public CabRig {
public:
    /// A crash: -125 degrees, then the manager's failure — for the level's
    /// first end only.
    void levelfail();

    static void reflect(ih::TypeBuilder<Tankertrainman>& t);

protected:
    void onCreate() override;

private:
    Gamemanagers& manager();

    ih::Ref<Gamemanagers> gm;
};

}  // namespace game
