/*
 * Carries out the parts of a fixed step that locomotive and wagon have in common. The caller reads
 * the sensors and stores _speed first, because park and drive work from those members.
 */
#include "game/train/TrainCar.h"

namespace game {

void TrainCar::park(ih::Rigidbody& body, float parkBelow, float throttle) {
    _shouldBeStatic = _speed < parkBelow && throttle == 0.f;
    // Written only on a change, so a car that stays parked or stays moving leaves the body alone.
    if (_shouldBeStatic != body.isKinematic) body.isKinematic = _shouldBeStatic;
}

void TrainCar::drive(ih::Rigidbody& body, float max, float throttle, float brake) {
    SharedMethods::UpdateWheels(wheelsScripts, brake);
    SharedMethods::SpeedControl(body, _isGrounded, max, _speed * 3.6f, throttle, brake,
                                _targetVelocity, _currentSpeed, _targetSpeed);
}

void TrainCar::toggleLamps() {
    for (auto& l : lights)
        if (ih::Light* lamp = l.get()) lamp->setEnabled(!lamp->enabled());
}

void TrainCar::readSensors(bool* onRails) {
    const RailSensor* left = sensors.leftSensor.get();
    const RailSensor* right = sensors.rightSensor.get();
    // One grounded sensor is enough, and an unset sensor counts as not grounded.
    _isGrounded = (left && left->grounded) || (right && right->grounded);
    if (onRails) *onRails = (left && left->onRails) || (right && right->onRails);
}

}  // namespace game
