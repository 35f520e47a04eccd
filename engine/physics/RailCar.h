#pragma once
// Binds the Rigidbody on the same object to the track.
//
// Each physics step the car's motion is reduced to one number, its speed along
// the rails, and the car is placed back on the centre line:
//  - the body's velocity and pending forces are projected onto the track
//    direction; gravity adds its share along the grade;
//  - rolling resistance slows it by `rollingResistance` × angularDrag m/s²
//    (0.1: coasting, 5: braking) and never reverses it, so a braked car holds
//    on a gentle grade and an unbraked one rolls; it does not add to what the
//    car's own controller took off the speed since the last step (the larger
//    of the two counts), so a brake that steers at 5 m/s² slows at 5 m/s²
//    (BrakingPrediction.h predicts where such a car stops);
//  - a kinematic body, or one frozen in position on every axis, stands: its
//    place is kept and its velocity reads exactly zero after the step; a
//    freeze of some axes keeps only the share of the motion along the others;
//  - cars coupled by Joints are one train: they share one speed (momentum
//    kept) and one route, at fixed spacing, so no car can take another branch;
//  - at the end of a piece the train rolls onto the piece in service that
//    continues from that end (a switch); with none it stops at the buffer.
// The object keeps the height above the centre line it had when it was bound;
// a car moved by the game (a teleport) is bound again where it now stands.
// A standing solid across the track (a closed gate: a collider without a
// body, or a kinematic body no train carries; not a trigger) stops a train
// that runs into it: the train goes as far as the solid and stands there,
// pressed against it, whatever the step's length, and both raise collision
// notices; once the solid is disabled or moved away the train can go on.
// Two trains whose cars touch raise collision notices and do not pass through
// each other: closing in, they go on at one common speed along the contact
// (momentum kept), and a standing (kinematic or frozen) train stops the other.
// Bodies below the car's object (wheels, couplings) ride along and report the
// car's velocity; their forces do not move the car.

#include "engine/core/Component.h"
#include "engine/core/Handle.h"
#include "engine/core/Math.h"
#include "engine/core/Reflection.h"
#include "engine/physics/TrackPiece.h"

namespace ih {

class Rigidbody;

class RailCar : public Component {
public:
    /// How far from the car a centre line may be when it binds, metres.
    float searchRadius = 4.f;
    /// Deceleration per unit of the body's angularDrag, m/s².
    float rollingResistance = 0.2f;

    /// The piece under the car's origin, or nullptr while unbound.
    TrackPiece* track() const { return track_.get(); }
    /// Metres from the start of track().
    float distanceOnTrack() const { return distance_; }
    bool onTrack() const { return track_.get() != nullptr; }
    /// Speed along the car's own forward direction, m/s (negative backwards).
    float forwardSpeed() const { return forwardSpeed_; }
    /// Distance of the origin from the centre line at the last placement, metres
    /// (0 while bound: the car is placed on it).
    float railGap() const { return railGap_; }
    /// Number of cars in this car's train (1 when uncoupled).
    int trainSize() const { return trainSize_; }
    /// Ask for a fresh binding at the next step.
    void rebind() { rebindRequested_ = true; }

    static void reflect(TypeBuilder<RailCar>& t);

protected:
    void onEnable() override;

private:
    friend class Trains;
    Ref<TrackPiece> track_;
    float distance_ = 0.f;
    float forwardSpeed_ = 0.f;
    float railGap_ = 0.f;
    int trainSize_ = 0;
    bool rebindRequested_ = false;
};

}  // namespace ih
