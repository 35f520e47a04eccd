#pragma once
// The driving scenes' readouts, refreshed after every frame: the train's speed
// in km/h, the distance to the next stop ahead, a marker on the track where
// the train would come to rest if the player braked now (shown green while that
// point lies inside the stop), and a notice once the train has run past its
// stop, saying how to get back (reverse into it; a stop there counts).
//
// A stop is any object in `stops` with a BoxCollider (the level's stop zone);
// an inactive or destroyed one is skipped, so one list can name every level's
// stop and only the running level's counts. Distances are measured along the
// piece of track the locomotive stands on when the stop lies beside it, and in
// a straight line along the direction of travel otherwise.

#include <string>

#include "engine/core/World.h"
#include "engine/ui/Label.h"
#include "game/train/StopPrediction.h"

namespace ih {
class RailCar;
class TrackPiece;
}  // namespace ih

namespace game {

class DemoUI_v3;
class TrainController_v3;

class DrivingReadout : public ih::Component {
public:
    /// Looked up by the "Locomotive" tag when empty.
    ih::Ref<TrainController_v3> train;
    /// The panel whose direction buttons say which way a standing train will
    /// go; the one on this object when empty.
    ih::Ref<DemoUI_v3> panel;
    /// "42 km/h".
    ih::Ref<ih::Label> speedText;
    /// "Stop in 120 m", "At the stop"; cleared when no stop lies ahead.
    ih::Ref<ih::Label> stopText;
    ih::Array<ih::Ref<ih::SceneObject>> stops;
    /// Placed on the track at the predicted stop while the train moves; its
    /// `markerInside` child shows while that point lies inside the stop,
    /// `markerOutside` otherwise.
    ih::Ref<ih::SceneObject> marker;
    ih::Ref<ih::SceneObject> markerInside;
    ih::Ref<ih::SceneObject> markerOutside;
    /// Shown while the train has run past its stop.
    ih::Ref<ih::SceneObject> overshoot;
    /// How far behind the train a passed stop still counts as its stop, metres.
    float passedRange = 400.f;

    // State, readable by the console.
    /// Metres to rest if braked now (0 standing).
    float predictedStop = 0.f;
    /// Metres from the locomotive to the near end of the next stop along the
    /// direction of travel; negative inside it; -1 with none.
    float stopDistance = -1.f;
    bool predictedInside = false;
    bool passedStop = false;

    static void reflect(ih::TypeBuilder<DrivingReadout>& t);

protected:
    void onLateUpdate() override;

private:
    struct StopSpan {
        float centre = 0.f;  // metres along the travel direction, from the locomotive
        float half = 0.f;    // half its length along that direction
    };
    bool measure(const ih::SceneObject& stop, const ih::RailCar* car, ih::Vec3 dir,
                 float travelSign, StopSpan& span) const;
    TrainController_v3* locomotive();
    void place(const ih::RailCar* car, ih::Vec3 dir, float travelSign, float distance);
};

}  // namespace game
