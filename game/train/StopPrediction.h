#pragma once
// Where the driven train comes to rest if the player brakes now, for the
// driving readout's marker. The panel's brake writes a speed limit of 80 km/h
// (DemoUI_v3), and the speed control steers only below its limit: from a
// faster speed the train first coasts down to the limit on rolling resistance
// and gravity alone, then the controller brakes it at its rate. The rail-car
// step itself (ih::predictStop, engine/physics/BrakingPrediction.h) predicts
// both phases, so the marker follows the same rules as the train.

namespace game {

struct BrakingModel {
    /// The speed control's step while braking, m/s².
    float brakeRate = 5.f;
    /// The braked train's rolling resistance (RailCar::rollingResistance × the
    /// braked angularDrag), m/s².
    float resistance = 1.f;
    /// The brake's speed limit, m/s: the speed control works only below it.
    float limit = 80.f / 3.6f;
    /// Physics step, seconds.
    float step = 0.02f;
};

/// Metres the train runs from `speed` (m/s, along its travel) until it stands,
/// on a track rising `grade` metres per metre of level run in the direction of
/// travel (negative downhill). A train the brake cannot hold gives the
/// distance where the prediction gave up (several kilometres).
float predictStopDistance(float speed, float grade, const BrakingModel& model);

}  // namespace game
