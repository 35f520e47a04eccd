/*
 * Drives a wagon from the inputs the locomotive last stored in it, in the order sensors, speed,
 * parking, drive, sound. Each stage uses what the earlier ones wrote.
 */
#include "game/train/Wagon_v3.h"

#include <cmath>

#include "engine/core/ReflectionCodec.h"

namespace game {

void Wagon_v3::reflect(ih::TypeBuilder<Wagon_v3>& t) {
    reflectCar(t);
    t.field("frontJoint", &Wagon_v3::frontJoint);
    t.state("_maxSpeedKph", &Wagon_v3::_maxSpeedKph);
    t.state("_acceleration", &Wagon_v3::_acceleration);
    t.state("_brake", &Wagon_v3::_brake);
    t.method("ToggleLights", &Wagon_v3::ToggleLights);
}

void Wagon_v3::onFixedUpdate() {
    ih::Rigidbody& body = _rigidbody.require();
    readSensors(nullptr);
    _speed = body.speed();
    park(body, kParkBelow, _acceleration);
    drive(body, _maxSpeedKph, _acceleration, _brake);
    // Passing false for the engines means a wagon's engine source, if set, is stopped whenever it
    // is playing.
    SharedMethods::PlaySFX(sfx, _speed * 3.6f, _brake, false, _isGrounded);
}

float Wagon_v3::JoinDistance() const {
    const ih::Rigidbody* front = frontJoint.get();
    const ih::Rigidbody* back = backJoint.get();
    if (!front || !back) {
        ih::logDebug("Joints not set");
        return 0.f;
    }
    // The sum is the gap when the couplings lie on opposite sides of the origin: z of 6 and -6
    // gives 12.
    return std::abs(front->object().localPosition().z) + std::abs(back->object().localPosition().z);
}

void Wagon_v3::ToggleLights() { toggleLamps(); }

}  // namespace game
