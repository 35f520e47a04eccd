#include "game/train/TrainController_v3.h"

#include "engine/physics/Joint.h"

namespace game {

void TrainController_v3::reflect(ih::TypeBuilder<TrainController_v3>& t) {
    t.field("enginesOn", &TrainController_v3::enginesOn);
    t.field("maxSpeedKph", &TrainController_v3::maxSpeedKph);
    t.field("acceleration", &TrainController_v3::acceleration);
    t.field("brake", &TrainController_v3::brake);
    t.field("wheelsScripts", &TrainController_v3::wheelsScripts);
    t.field("sensors", &TrainController_v3::sensors);
    t.field("wagons", &TrainController_v3::wagons);
    t.field("lights", &TrainController_v3::lights);
    t.field("sfx", &TrainController_v3::sfx);
    t.field("backJoint", &TrainController_v3::backJoint);
    t.field("wagononfff", &TrainController_v3::wagononfff);
    t.field("Hornaudio", &TrainController_v3::Hornaudio);
    t.field("Hornn", &TrainController_v3::Hornn);
    t.state("_isGrounded", &TrainController_v3::_isGrounded);
    t.state("_onRails", &TrainController_v3::_onRails);
    t.state("_speed", &TrainController_v3::_speed);
    t.state("_speed_KPH", &TrainController_v3::_speed_KPH);
    t.state("_speed_MPH", &TrainController_v3::_speed_MPH);
    t.state("_shouldBeStatic", &TrainController_v3::_shouldBeStatic);
    t.state("_targetVelocity", &TrainController_v3::_targetVelocity);
    t.state("_targetSpeed", &TrainController_v3::_targetSpeed);
    t.state("_currentSpeed", &TrainController_v3::_currentSpeed);
    t.method("ConnectWagons", &TrainController_v3::ConnectWagons);
    t.method("Honk", &TrainController_v3::Honk);
    t.method("ToggleLights", &TrainController_v3::ToggleLights);
}

void TrainController_v3::onCreate() {
    _rigidbody = getComponent<ih::Rigidbody>();
    if (wagononfff) ConnectWagons();
}

void TrainController_v3::onFixedUpdate() {
    ih::Rigidbody& body = _rigidbody.require();
    readSensors(sensors, _isGrounded, &_onRails);
    _speed = body.speed();
    _speed_MPH = _speed * 2.23694f;
    _speed_KPH = _speed * 3.6f;
    SharedMethods::PlaySFX(sfx, _speed_KPH, brake, enginesOn, _isGrounded);
    if (!enginesOn) return;
    // A standing train with no throttle is frozen in place, and released as soon
    // as the throttle is not 0.
    _shouldBeStatic = _speed < kParkBelow && acceleration == 0.f;
    if (_shouldBeStatic != body.isKinematic) body.isKinematic = _shouldBeStatic;
    SharedMethods::UpdateWheels(wheelsScripts, brake);
    SharedMethods::SpeedControl(body, _isGrounded, maxSpeedKph, _speed_KPH, acceleration, brake, _targetVelocity,
                                _currentSpeed, _targetSpeed);
    UpdateWagons();
}

void TrainController_v3::UpdateWagons() {
    for (auto& w : wagons) {
        Wagon_v3& wagon = w.require();
        wagon.setAcceleration(_onRails ? acceleration : 0.f);
        wagon.setBrake(_onRails ? brake : 0.f);
        wagon.setMaxSpeedKph(_onRails ? maxSpeedKph : 0.f);
    }
}

void TrainController_v3::ConnectWagons() {
    for (int i = 0; i < wagons.size(); ++i) {
        Wagon_v3& wagon = wagons[i].require();
        ih::Joint* joint = wagon.getComponent<ih::Joint>();
        if (!joint) ih::throwFault("wagon " + wagon.object().path() + " has no joint");
        joint->connectedBody = i == 0 ? backJoint.get() : wagons[i - 1]->backJoint.get();
    }
}

void TrainController_v3::Honk(bool on) {
    ih::AudioSource& horn = Hornaudio.require();
    if (on) {
        horn.play();
        horn.playOneShot(Hornn, 1.f);
    } else {
        horn.stop();
    }
}

void TrainController_v3::ToggleLights() {
    toggleLamps(lights);
    for (auto& w : wagons) w.require().ToggleLights();
}

}  // namespace game
