#pragma once
// The motion and sound routines shared by the locomotive, its wagons and their
// wheels, and the two small records the cars carry (their rail sensors and their
// sound sources).

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "game/train/RailSensor.h"
#include "game/train/TrainWheel_v3.h"

namespace game {

/// The two rail sensors under a car.
struct Sensors {
    ih::Ref<RailSensor> leftSensor;
    ih::Ref<RailSensor> rightSensor;
    static void reflect(ih::RecordBuilder<Sensors>& r);
};

/// A car's sound sources; each is used only when set.
struct SFX {
    ih::Ref<ih::AudioSource> hornSFX;
    ih::Ref<ih::AudioSource> engineSFX;
    ih::Ref<ih::AudioSource> wheelsSFX;
    ih::Ref<ih::AudioSource> brakesSFX;
    static void reflect(ih::RecordBuilder<SFX>& r);
};

struct SharedMethods {
    // Fixed values of the motion.
    static constexpr float kAccelerationRate = 5.f;  // m/s per second, both ways
    static constexpr float kBrakeDrag = 5.f;
    static constexpr float kIdleDrag = 0.1f;
    static constexpr float kWheelMaxAngularVelocity = 50.f;
    static constexpr float kDownForceFactor = 8.f;

    /// Steers `body` towards the speed asked for (km/h limit `max`, throttle
    /// `acceleration` -1..1, brake 0..1); updates the three carried state values.
    static void SpeedControl(ih::Rigidbody& body, bool grounded, float max, float speedKph,
                             float acceleration, float brake, ih::Vec3& targetVelocity,
                             float& currentSpeed, float& targetSpeed);
    /// max × throttle, with the throttle's size clamped to at most 1.
    static float GetTargetSpeed(float acceleration, float max);
    /// Braking raises the body's angular drag to 5 and asks for speed 0.
    static float ApplyBrakes(ih::Rigidbody& body, float brake, float targetSpeed);
    /// Eases up towards the target by 5 × dt; takes a lower target at once.
    static float SoftAcceleration(float current, float target, float dt);
    static void UpdateWheels(const ih::Array<ih::Ref<TrainWheel_v3>>& wheels, float brake);
    static void PlaySFX(const SFX& sfx, float speedKph, float brake, bool enginesOn, bool grounded);
};

}  // namespace game
