/*
 * Turns three axis readings into a new velocity and yaw rate for the Rigidbody on the same object
 * at each fixed update. The velocity is split into a part along the flattened heading and a
 * sideways part; each is changed separately, then both are joined again with the old vertical
 * speed. Readings are stored before the body is checked, so the accessors report input even with a
 * missing or kinematic body.
 */
#include "engine/kits/DrivableVehicle.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ReflectionCodec.h"
#include "engine/kits/KitInput.h"
#include "engine/physics/Rigidbody.h"

namespace ih {

namespace {
// A nose pointing straight up or down leaves almost no horizontal length; kForward then avoids a
// division by nearly zero.
Vec3 heading(const SceneObject& o) {
    Vec3 f = o.forward();
    f.y = 0.f;
    const float len = glm::length(f);
    return len > 1e-5f ? f / len : kForward;
}
}  // namespace

Rigidbody* DrivableVehicle::body() const { return getComponent<Rigidbody>(); }

float DrivableVehicle::forwardSpeed() const {
    const Rigidbody* b = body();
    return b ? glm::dot(b->velocity, heading(object())) : 0.f;
}

void DrivableVehicle::onFixedUpdate() {
    Rigidbody* b = body();
    World& w = world();
    throttle_ = std::clamp(readAxis(w, throttleAxis), -1.f, 1.f);
    steering_ = std::clamp(readAxis(w, steeringAxis), -1.f, 1.f);
    braking_ = readAxis(w, brakeAxis) > 0.5f;
    if (!b || b->isKinematic) return;

    const float dt = w.time().deltaTime;
    const Vec3 ahead = heading(object());
    const Vec3 v = b->velocity;
    float along = glm::dot(v, ahead);
    Vec3 across = v - ahead * along;
    across.y = 0.f;

    if (braking_) {
        along = moveTowards(along, 0.f, brakeDeceleration * dt);
    } else if (throttle_ > 0.f) {
        // With maxSpeed 20 and throttle 0.5 the goal is 10: a car at 15 coasts down to it instead
        // of braking.
        if (along < 0.f) along = moveTowards(along, 0.f, brakeDeceleration * dt);
        else if (along < maxSpeed * throttle_)
            along = moveTowards(along, maxSpeed * throttle_, acceleration * dt);
        else along = moveTowards(along, maxSpeed * throttle_, coastDeceleration * dt);
    } else if (throttle_ < 0.f) {
        if (along > 0.f) along = moveTowards(along, 0.f, brakeDeceleration * dt);
        else along = moveTowards(along, reverseSpeed * throttle_, acceleration * dt);
    } else {
        along = moveTowards(along, 0.f, coastDeceleration * dt);
    }
    // Grip 8 at 0.02 s keeps 0.84 of the slide; the floor at 0 stops a large grip from reversing
    // it.
    across *= std::max(0.f, 1.f - grip * dt);
    b->velocity = ahead * along + across + kUp * v.y;

    // At 2 m/s with fullLockSpeed 4, lock is 0.5, so full steering turns 40 degrees per second; a
    // fullLockSpeed of 0 skips the division.
    const float lock = fullLockSpeed > 0.f ? std::min(1.f, std::abs(along) / fullLockSpeed) : 1.f;
    const float turn = steering_ * steerRate * lock * (along < 0.f ? -1.f : 1.f);
    b->angularVelocity.y = glm::radians(turn);
}

void DrivableVehicle::onDisable() {
    throttle_ = 0.f;
    steering_ = 0.f;
    braking_ = false;
}

void DrivableVehicle::reflect(TypeBuilder<DrivableVehicle>& t) {
    t.field("throttleAxis", &DrivableVehicle::throttleAxis);
    t.field("steeringAxis", &DrivableVehicle::steeringAxis);
    t.field("brakeAxis", &DrivableVehicle::brakeAxis);
    t.field("maxSpeed", &DrivableVehicle::maxSpeed);
    t.field("reverseSpeed", &DrivableVehicle::reverseSpeed);
    t.field("acceleration", &DrivableVehicle::acceleration);
    t.field("brakeDeceleration", &DrivableVehicle::brakeDeceleration);
    t.field("coastDeceleration", &DrivableVehicle::coastDeceleration);
    t.field("steerRate", &DrivableVehicle::steerRate);
    t.field("fullLockSpeed", &DrivableVehicle::fullLockSpeed);
    t.field("grip", &DrivableVehicle::grip);
}

}  // namespace ih
