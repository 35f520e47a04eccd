#pragma once
// An arcade road car on the Rigidbody of its object, driven by three virtual
// axes: throttle (ahead > 0, reverse < 0), steering (right > 0) and brake
// (held > 0.5). It works on the body's velocity every physics step, before the
// step itself (onFixedUpdate, 0.02 s of scaled time):
//   - along the car: speeds up towards maxSpeed × throttle (reverseSpeed
//     backwards), slows by coastDeceleration with no throttle, and by
//     brakeDeceleration while braking or while the throttle opposes the motion;
//   - across the car: `grip` per second of the sideways speed is taken away, so
//     the car goes where it points, with a little drift at speed;
//   - the turn rate is steerRate × steering, scaled down below fullLockSpeed
//     so that a standing car does not turn, and mirrored when reversing.
// Falling is left to the body. The game switches the controller off with the
// enabled flag (a parked car no longer answers the controls).

#include <string>

#include "engine/core/World.h"

namespace ih {

class Rigidbody;

class DrivableVehicle : public Component {
public:
    std::string throttleAxis = "Vertical";
    std::string steeringAxis = "Horizontal";
    std::string brakeAxis = "Jump";
    /// m/s.
    float maxSpeed = 20.f;
    float reverseSpeed = 6.f;
    /// m/s².
    float acceleration = 8.f;
    float brakeDeceleration = 18.f;
    float coastDeceleration = 2.f;
    /// Degrees per second at full lock.
    float steerRate = 80.f;
    /// m/s from which full lock gives the full turn rate.
    float fullLockSpeed = 4.f;
    /// Share of the sideways speed removed per second.
    float grip = 8.f;

    /// Speed along the car's heading, m/s (negative while reversing).
    float forwardSpeed() const;
    float kmh() const { return forwardSpeed() * 3.6f; }
    float throttle() const { return throttle_; }
    float steering() const { return steering_; }
    bool braking() const { return braking_; }
    Rigidbody* body() const;

    static void reflect(TypeBuilder<DrivableVehicle>& t);

protected:
    void onFixedUpdate() override;
    void onDisable() override;

private:
    float throttle_ = 0.f;
    float steering_ = 0.f;
    bool braking_ = false;
};

}  // namespace ih
