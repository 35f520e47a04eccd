#pragma once
// Where a braking rail car comes to rest, worked out step by step exactly as
// the physics step moves it (RailCar.h), for a stop marker drawn ahead of the
// train. Also the two rules of that step it shares with Trains, so that the
// prediction and the motion cannot drift apart.
//
// One step of dt seconds, in the order the frame runs it:
//  1. the car's controller (in its per-step call) takes up to `deceleration`
//     × dt off the speed, never past zero;
//  2. gravity adds its share along the grade;
//  3. rolling resistance takes off what is left of its own share once the
//     controller's slowing is counted: the two do not add up, so a brake that
//     slows at 5 m/s² slows at 5 m/s² and a train rolling free still slows;
//  4. the car moves by the new speed × dt.
// A controller that parks its car below `parkBelow` m/s (kinematic: the train
// stands at once) ends the run at the first step that starts below it.

namespace ih {

struct StopInputs {
    float speed = 0.f;         ///< m/s along the direction of travel (its size is used)
    float grade = 0.f;         ///< rise per metre of level run ahead (0.05: 5 % up, < 0 down)
    float deceleration = 5.f;  ///< m/s² the controller takes off while braking
    /// m/s²: RailCar::rollingResistance × the braked body's angularDrag (0.2 × 5).
    float resistance = 1.f;
    float parkBelow = 0.f;  ///< m/s; 0: the car is never parked
    float dt = 0.02f;       ///< the physics step, s
    float gravity = 9.81f;  ///< m/s², downwards
};

struct StopPrediction {
    float distance = 0.f;  ///< metres travelled until it stands
    float time = 0.f;      ///< seconds until it stands
    bool stops = true;     ///< false: gravity beats the brake; distance and time are where
                           ///< the prediction gave up (10 km or 10 min)
};

/// Where a car braked now comes to rest.
StopPrediction predictStop(const StopInputs& in);

/// Speed lost from `before` to `after`, m/s (never negative; a reversal loses
/// all of `before`).
float speedLost(float before, float after);

/// What rolling resistance takes off a car's speed in a step: `rollingResistance`
/// × `angularDrag` × `dt`, less `lostToController` (what its controller already
/// took off since the last step), never below zero.
float rollingSlowdown(float rollingResistance, float angularDrag, float dt, float lostToController);

}  // namespace ih
