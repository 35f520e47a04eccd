#pragma once
// Where a train comes to rest if the player brakes now, for the driving
// readout's marker: the physical train (predictStopDistance) and a train whose
// speed eases toward a target that the brake lets decay (predictEasedStop).
//
// The physical train: The panel's brake writes a speed limit of 80 km/h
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

/// A train moved by the game at a speed that eases toward a target, as the
/// race trains are: in every frame the followers move at the speed of the frame
/// before, the speed then eases toward the target by min(easing × frame, 1) of
/// the gap, a pending return may set the target again, and the held brake
/// takes min(decay × frame, 1) of the target away.
struct EasedBraking {
    /// The speed the train moves at in the next frame, m/s.
    float speed = 0.f;
    /// The target the next frame's easing reads, m/s.
    float target = 0.f;
    /// Per second; 0 or less: the speed never changes.
    float easing = 1.f;
    /// The brake's decay of the target, per second.
    float decay = 1.f;
    /// The first brake step leaves the target at most this (the race's brake
    /// writes the target to a slider, which clamps it and hands it back once).
    float firstCap = 1e9f;
    /// Seconds until the target is set to `returnTo` (a boost's end); negative: none.
    float returnIn = -1.f;
    float returnTo = 0.f;
    /// The frame length the prediction steps with, seconds.
    float frame = 1.f / 60.f;
};

/// Metres the train runs until it stands (below 0.1 mm/s with the target as
/// low); a train that never slows gives the distance where the prediction gave
/// up (a minute of travel).
float predictEasedStop(const EasedBraking& in);

}  // namespace game
