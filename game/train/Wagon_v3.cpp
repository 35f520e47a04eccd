#include "game/train/Wagon_v3.h"

#include <cmath>

#include "game/train/RailSensor.h"

namespace game {

void toggleLamps(ih::Array<ih::Ref<ih::Light>>& lights) {
    for (auto& l : lights)
        if (ih::Light* lamp = l.get()) lamp->setEnabled(!lamp->enabled());
}

void readSensors(const Sensors& sensors, bool& grounded, bool* onRails) {
    const RailSensor* left = sensors.leftSensor.get();
    const RailSensor* right = sensors.rightSensor.get();
    grounded = (left && left->grounded) || (right && right->grounded);
    if (onRails) *onRails = (left && left->onRails) || (right && right->onRails);
}

void Wagon_v3::reflect(ih::TypeBuilder<Wagon_v3>& t) {
    t.field("sfx", &Wagon_v3::sfx);
    t.field("wheelsScripts", &Wagon_v3::wheelsScripts);
    t.field("sensors", &Wagon_v3::sensors);
    t.field("lights", &Wagon_v3::lights);
    t.field("backJoint", &Wagon_v3::backJoint);
    t.field("frontJoint", &Wagon_v3::frontJoint);
    t.state("_isGrounded", &Wagon_v3::_isGrounded);
    t.state("_maxSpeedKph", &Wagon_v3::_maxSpeedKph);
    t.state("_acceleration", &Wagon_v3::_acceleration);
    t.state("_brake", &Wagon_v3::_brake);
    t.state("_speed", &Wagon_v3::_speed);
    t.state("_shouldBeStatic", &Wagon_v3::_shouldBeStatic);
    t.state("_targetVelocity", &Wagon_v3::_targetVelocity);
    t.state("_targetSpeed", &Wagon_v3::_targetSpeed);
    t.state("_currentSpeed", &Wagon_v3::_currentSpeed);
    t.method("ToggleLights", &Wagon_v3::ToggleLights);
}

void Wagon_v3::onCreate() { _rigidbody = getComponent<ih::Rigidbody>(); }

void Wagon_v3::onFixedUpdate() {
    ih::Rigidbody& body = _rigidbody.require();
    readSensors(sensors, _isGrounded, nullptr);
    _speed = body.speed();
    _shouldBeStatic = _speed < kParkBelow && _acceleration == 0.f;
    if (_shouldBeStatic != body.isKinematic) body.isKinematic = _shouldBeStatic;
    SharedMethods::UpdateWheels(wheelsScripts, _brake);
    SharedMethods::SpeedControl(body, _isGrounded, _maxSpeedKph, _speed * 3.6f, _acceleration, _brake,
                                _targetVelocity, _currentSpeed, _targetSpeed);
    SharedMethods::PlaySFX(sfx, _speed * 3.6f, _brake, false, _isGrounded);
}

float Wagon_v3::JoinDistance() const {
    const ih::Rigidbody* front = frontJoint.get();
    const ih::Rigidbody* back = backJoint.get();
    if (!front || !back) {
        ih::logDebug("Joints not set");
        return 0.f;
    }
    return std::abs(front->object().localPosition().z) + std::abs(back->object().localPosition().z);
}

void Wagon_v3::ToggleLights() { toggleLamps(lights); }

}  // namespace game
