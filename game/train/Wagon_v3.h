#pragma once
// A wagon behind the locomotive: driven by the locomotive's throttle, brake and
// limit through its accessors, parked below 0.1 m/s.

#include "game/train/TrainCar.h"

namespace game {

class Wagon_v3 : public TrainCar {
public:
    ih::Ref<ih::Rigidbody> frontJoint;

    float MaxSpeedKph() const { return _maxSpeedKph; }
    void setMaxSpeedKph(float v) { _maxSpeedKph = v; }
    float Acceleration() const { return _acceleration; }
    void setAcceleration(float v) { _acceleration = v; }
    float Brake() const { return _brake; }
    void setBrake(float v) { _brake = v; }
    /// Distance between the two couplings (absolute local z of each), or 0 with
    /// "Joints not set" in the log when either is missing.
    float JoinDistance() const;
    void ToggleLights();

    static void reflect(ih::TypeBuilder<Wagon_v3>& t);

    // State.
    float _maxSpeedKph = 0.f;
    float _acceleration = 0.f;
    float _brake = 0.f;

    static constexpr float kParkBelow = 0.1f;  // m/s

protected:
    void onFixedUpdate() override;
};

}  // namespace game
