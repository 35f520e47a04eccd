#pragma once
// A stop zone beside a station track: a trigger volume tagged "detect". While
// `Stop` is true, a train whose collider is inside is held; trains read the flag
// in every physics step they spend in the zone (trainController), so a toggle
// holds or releases a standing train in the next step.

#include "engine/core/World.h"

namespace game {

class TrackController : public ih::Component {
public:
    /// The designer value is the zone's state when the level starts.
    bool Stop = false;

    /// The signal button: hold trains if released, release them if held.
    void StopTrain() { Stop = !Stop; }

    static void reflect(ih::TypeBuilder<TrackController>& t);
};

}  // namespace game
