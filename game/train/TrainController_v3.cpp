/*
 * Runs the locomotive's fixed step: it reads the sensors and speed, updates the sounds, then parks
 * or drives its own body and hands throttle, brake and limit on to the wagons. The wagons move
 * themselves in their own step from the values last handed over.
 */
#include "game/train/TrainController_v3.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/physics/Joint.h"

namespace game {

void TrainController_v3::reflect(ih::TypeBuilder<TrainController_v3>& t) {
    t.field("enginesOn", &TrainController_v3::enginesOn);
    t.field("maxSpeedKph", &TrainController_v3::maxSpeedKph);
    t.field("acceleration", &TrainController_v3::acceleration);
    t.field("brake", &TrainController_v3::brake);
    reflectCar(t);
    t.field("wagons", &TrainController_v3::wagons);
    t.field("wagononfff", &TrainController_v3::wagononfff);
    t.field("Hornaudio", &TrainController_v3::Hornaudio);
    t.field("Hornn", &TrainController_v3::Hornn);
    t.state("_onRails", &TrainController_v3::_onRails);
    t.state("_speed_KPH", &TrainController_v3::_speed_KPH);
    t.state("_speed_MPH", &TrainController_v3::_speed_MPH);
    t.method("ConnectWagons", &TrainController_v3::ConnectWagons);
    t.method("Honk", &TrainController_v3::Honk);
    t.method("ToggleLights", &TrainController_v3::ToggleLights);
}

void TrainController_v3::onCreate() {
    TrainCar::onCreate();
    if (wagononfff) ConnectWagons();
}

void TrainController_v3::onFixedUpdate() {
    ih::Rigidbody& body = _rigidbody.require();
    readSensors(&_onRails);
    _speed = body.speed();
    // Both readings derive from m/s: 10 m/s gives 36 km/h and about 22.4 mph.
    _speed_MPH = _speed * 2.23694f;
    _speed_KPH = _speed * 3.6f;
    SharedMethods::PlaySFX(sfx, _speed_KPH, brake, enginesOn, _isGrounded);
    // With the engines off, parking, driving and the wagon update are all skipped, so the wagons
    // keep their last inputs. The sounds come before this test so that the engine sound can still
    // be stopped.
    if (!enginesOn) return;
    park(body, kParkBelow, acceleration);
    drive(body, maxSpeedKph, acceleration, brake);
    UpdateWagons();
}

void TrainController_v3::UpdateWagons() {
    for (auto& w : wagons) {
        Wagon_v3& wagon = w.require();
        // Off the rails the wagons get zeros. The limit of 0 makes SpeedControl return before it
        // changes their velocity, so they roll freely.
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
        // Wagon 0 hangs on the locomotive's own backJoint, wagon 2 on that of wagon 1. The
        // previous wagon was already required in the turn before.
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
    toggleLamps();
    for (auto& w : wagons) w.require().ToggleLights();
}

}  // namespace game
