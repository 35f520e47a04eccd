/*
 * Turns throttle, brake and limit into body motion, and speed into sound. SpeedControl chains the
 * helpers: throttle and limit give a target, a brake above 0 replaces it with 0, the carried speed
 * eases towards the result, and the body's velocity then moves by a capped step. Nothing is stored
 * here, so callers pass in the values that last from step to step.
 */
#include "game/train/SharedMethods.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ReflectionCodec.h"
#include "game/train/RailSensor.h"
#include "game/train/TrainWheel_v3.h"

namespace game {

void Sensors::reflect(ih::RecordBuilder<Sensors>& r) {
    r.field("leftSensor", &Sensors::leftSensor);
    r.field("rightSensor", &Sensors::rightSensor);
}

void SFX::reflect(ih::RecordBuilder<SFX>& r) {
    r.field("hornSFX", &SFX::hornSFX);
    r.field("engineSFX", &SFX::engineSFX);
    r.field("wheelsSFX", &SFX::wheelsSFX);
    r.field("brakesSFX", &SFX::brakesSFX);
}

float SharedMethods::GetTargetSpeed(float acceleration, float max) {
    // The clamp gives the size and the tests below give the sign: throttle -0.5 with max 80 yields
    // -40, and throttle 1.5 yields 80.
    const float factor = std::min(std::abs(acceleration), 1.f);
    if (acceleration > 0) return max * factor;
    if (acceleration < 0) return -max * factor;
    return 0.f;
}

float SharedMethods::ApplyBrakes(ih::Rigidbody& body, float brake, float targetSpeed) {
    if (brake > 0) {
        body.angularDrag = kBrakeDrag;
        return 0.f;
    }
    body.angularDrag = kIdleDrag;
    return targetSpeed;
}

float SharedMethods::SoftAcceleration(float current, float target, float dt) {
    // Sizes are compared, not signed values: at dt 0.02 a current of 2 with target 10 becomes 2.1,
    // while the 0 asked for by the brake is taken at once.
    if (std::abs(current) < std::abs(target))
        return ih::moveTowards(current, target, kAccelerationRate * dt);
    return target;
}

void SharedMethods::SpeedControl(ih::Rigidbody& body, bool grounded, float max, float speedKph,
                                 float acceleration, float brake, ih::Vec3& targetVelocity,
                                 float& currentSpeed, float& targetSpeed) {
    // Off the ground the body's drag and the three carried values stay as the last grounded step
    // left them.
    if (!grounded) return;
    const float dt = body.world().time().deltaTime;
    targetSpeed = GetTargetSpeed(acceleration, max);
    targetSpeed = ApplyBrakes(body, brake, targetSpeed);
    currentSpeed = SoftAcceleration(currentSpeed, targetSpeed, dt);
    // At or above the limit the velocity is left to the physics (a limit of 0
    // lets the train roll freely).
    if (!(speedKph < max)) return;
    // The aim lies currentSpeed ahead of the present velocity, so the cap below decides the real
    // gain: at dt 0.02 at most 0.1 m/s per step. A currentSpeed of 0 aims at standstill, which
    // slows the body at that same rate.
    targetVelocity =
        currentSpeed == 0.f ? ih::Vec3{0.f} : body.velocity + body.forward() * currentSpeed;
    const ih::Vec3 delta = targetVelocity - body.velocity;
    const float step = kAccelerationRate * dt;
    const float len = glm::length(delta);
    body.velocity = len <= step || len == 0.f ? targetVelocity : body.velocity + delta / len * step;
}

void SharedMethods::UpdateWheels(const ih::Array<ih::Ref<TrainWheel_v3>>& wheels, float brake) {
    for (const auto& w : wheels)
        if (TrainWheel_v3* wheel = w.get()) wheel->setBrake(brake);
}

void SharedMethods::PlaySFX(const SFX& sfx, float speedKph, float brake, bool enginesOn,
                            bool grounded) {
    if (ih::AudioSource* engine = sfx.engineSFX.get()) {
        if (enginesOn) {
            if (!engine->isPlaying()) engine->play();
        } else if (engine->isPlaying()) {
            engine->stop();
        }
    }
    if (ih::AudioSource* wheels = sfx.wheelsSFX.get()) {
        if (grounded) {
            if (speedKph >= 1.f && !wheels->isPlaying()) wheels->play();
            if (speedKph <= 1.f && wheels->isPlaying()) wheels->stop();
        } else {
            wheels->stop();
        }
    }
    if (ih::AudioSource* brakes = sfx.brakesSFX.get()) {
        if (speedKph >= 0.5f && brake > 0.5f && !brakes->isPlaying()) brakes->play();
        if (brake < 0.5f || (brakes->isPlaying() && speedKph <= 0.5f)) brakes->stop();
    }
}

}  // namespace game
