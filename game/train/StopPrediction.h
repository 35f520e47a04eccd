#pragma once
// Where a braked train comes to rest: the driving readout's marker asks this
// every frame, so it follows the same per-step rules the train obeys.
//
// One physics step of 0.02 s, in the order the frame runs it:
//  1. the speed control moves the speed towards 0 by at most brakeRate × dt,
//     but only while the speed is below the limit the brake writes (80 km/h);
//     above it the velocity is left to the physics;
//  2. gravity adds its share along the grade (alongGravity, m/s², signed:
//     negative uphill in the direction of travel);
//  3. rolling resistance takes resistance × dt and never reverses the car;
//  4. the car moves speed × dt.

namespace game {

struct BrakingModel {
    /// The speed control's step, m/s².
    float brakeRate = 5.f;
    /// Rolling resistance of the braked train, m/s².
    float resistance = 0.f;
    /// The brake's speed limit, m/s: the speed control works only below it.
    float limit = 80.f / 3.6f;
    /// Physics step, seconds.
    float step = 0.02f;
};

/// Metres the train runs from `speed` (m/s, along its travel) until it stands.
/// A train that never stops (a grade steeper than the brake holds, or more than
/// `maxDistance` metres) gives `maxDistance`.
float predictStopDistance(float speed, float alongGravity, const BrakingModel& model,
                          float maxDistance = 5000.f);

}  // namespace game
