#pragma once
// The rival's controller, on its locomotive (the object whose body meets the
// zones; `train` defaults to the TrainData there or above it): the zones along the rival's track
// set its target speed, and the start lights release it (RivalGo, target 28).
//
// Zones, as the rival's collider enters them (each tag tested in turn):
//   "detect"      target 0; the zone is hidden (the rival waits for the lights)
//   "RivalSpeed"  target 30; the zone is hidden; RivalGo 10 s later
//   "Lose"        target 0; the race is lost for the player (RaceLost)
//   "RivalSlow"   target 15; the zone is hidden
// A zone that sets a target, and rivalTrainSpeedStop, drop a RivalGo still
// pending from a "RivalSpeed" zone: a rival held at a red signal or at its
// finish is not sent on by an older return to 28.

#include "engine/core/World.h"

namespace ih {
class Collider;
}

namespace game {

class GamemanagerRace;
class TrainData;

class RivalTrainController : public ih::Component {
public:
    /// The rival's TrainData.
    ih::Ref<TrainData> train;
    ih::Ref<GamemanagerRace> gmr;

    /// Target 28.
    void RivalGo();
    /// Target 0.
    void rivalTrainSpeedStop();

    static void reflect(ih::TypeBuilder<RivalTrainController>& t);

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;

private:
    void setTarget(float target);
    GamemanagerRace* manager();
};

}  // namespace game
