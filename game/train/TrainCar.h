#pragma once
// What the locomotive and its wagons share: their sensors, wheels, lamps, sounds,
// rear coupling, and the motion state the speed controller carries between steps.

#include "engine/render/Light.h"
#include "game/train/SharedMethods.h"

namespace game {

class TrainCar : public ih::Component {
public:
    // Designer values.
    ih::Array<ih::Ref<TrainWheel_v3>> wheelsScripts;
    Sensors sensors;
    ih::Array<ih::Ref<ih::Light>> lights;
    SFX sfx;
    ih::Ref<ih::Rigidbody> backJoint;

    // State.
    ih::Ref<ih::Rigidbody> _rigidbody;
    bool _isGrounded = false;
    float _speed = 0.f;  // m/s
    bool _shouldBeStatic = false;
    ih::Vec3 _targetVelocity{0.f};
    float _targetSpeed = 0.f;
    float _currentSpeed = 0.f;

protected:
    template <class T>
    static void reflectCar(ih::TypeBuilder<T>& t) {
        t.field("wheelsScripts", &T::wheelsScripts);
        t.field("sensors", &T::sensors);
        t.field("lights", &T::lights);
        t.field("sfx", &T::sfx);
        t.field("backJoint", &T::backJoint);
        t.state("_rigidbody", &T::_rigidbody);
        t.state("_isGrounded", &T::_isGrounded);
        t.state("_speed", &T::_speed);
        t.state("_shouldBeStatic", &T::_shouldBeStatic);
        t.state("_targetVelocity", &T::_targetVelocity);
        t.state("_targetSpeed", &T::_targetSpeed);
        t.state("_currentSpeed", &T::_currentSpeed);
    }

    void onCreate() override { _rigidbody = getComponent<ih::Rigidbody>(); }

    /// A car standing below `parkBelow` m/s with no throttle is frozen in place,
    /// and released as soon as the throttle is not 0.
    void park(ih::Rigidbody& body, float parkBelow, float throttle);
    /// The wheels' brakes, then the speed controller, with this car's state.
    void drive(ih::Rigidbody& body, float max, float throttle, float brake);
    void toggleLamps();
    /// Reads both sensors; `onRails` may be null.
    void readSensors(bool* onRails);
};

}  // namespace game
