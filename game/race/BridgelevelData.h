#pragma once
// The bridge stage's record: a levelData (so it sits in the manager's `Levels`
// and places the trains like any stage) whose signal also lifts the bridge.
// While the signal is red the bridge's two track pieces are hidden; when it
// opens they are back. The ship's animator is held at "Shippullopen" false,
// "Shippullclose" true at every step.
//
// Its signal differs from a plain stage's: the manager's red and green
// signal images are not touched, the rival is released before the lamps
// open, and there is no GreenSignal step.

#include "engine/core/World.h"
#include "game/race/levelData.h"

namespace game {

class BridgeRace;
class RivalTrainController;

class BridgelevelData : public levelData {
public:
    /// The scene's bridge; looked up when not set.
    ih::Ref<BridgeRace> BR;

    void SignalControl() override;
    void Delay() override;
    void Delay1() override;

    static void reflect(ih::TypeBuilder<BridgelevelData>& t);

protected:
    void onCreate() override;

private:
    void holdShip();
    void showPaths(bool on);

    ih::Ref<RivalTrainController> rival_;
};

}  // namespace game
