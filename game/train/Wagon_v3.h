#pragma once
// A wagon behind the locomotive: driven by the locomotive's throttle, brake and
// limit through its accessors, parked below 0.1 m/s.

#include "engine/render/Light.h"
#include "game/train/SharedMethods.h"

namespace game {

class Wagon_v3 : public ih::Component {
public:
    // Designer values.
    SFX sfx;
    ih::Array<ih::Ref<TrainWheel_v3>> wheelsScripts;
    Sensors sensors;
    ih::Array<ih::Ref<ih::Light>> lights;
    ih::Ref<ih::Rigidbody> backJoint;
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
    bool _isGrounded = false;
    ih::Ref<ih::Rigidbody> _rigidbody;
    float _maxSpeedKph = 0.f;
    float _acceleration = 0.f;
    float _brake = 0.f;
    float _speed = 0.f;
    bool _shouldBeStatic = false;
    ih::Vec3 _targetVelocity{0.f};
    float _targetSpeed = 0.f;
    float _currentSpeed = 0.f;

    static constexpr float kParkBelow = 0.1f;  // m/s

protected:
    void onCreate() override;
    void onFixedUpdate() override;
};

/// Flips the enabled flag of every lamp in the list.
void toggleLamps(ih::Array<ih::Ref<ih::Light>>& lights);
/// Reads both sensors of a car.
void readSensors(const Sensors& sensors, bool& grounded, bool* onRails);

}  // namespace game
