#pragma once
// A race train's cab camera rig (game/train/CabRig: the camera modes' poses and
// the turn towards the direction of travel) with the race's crash hand-off: the
// rig turns away, then the race fails.

#include "game/train/CabRig.h"

namespace game {

class GamemanagerRace;

class TankertrainmanRace : public CabRig {
public:
    /// -125 degrees, then the manager's failure; for the race's first end only.
    void levelfail();

    static void reflect(ih::TypeBuilder<TankertrainmanRace>& t);

protected:
    void onCreate() override;

private:
    ih::Ref<GamemanagerRace> gm;
};

}  // namespace game
