/*
 * Gives a wheel body its spin limit and idle drag on creation, then on each fixed step sets the
 * drag from the stored brake value and presses the body along its own down axis.
 */
#include "game/train/TrainWheel_v3.h"

#include "engine/core/ReflectionCodec.h"
#include "game/train/SharedMethods.h"

namespace game {

void TrainWheel_v3::reflect(ih::TypeBuilder<TrainWheel_v3>& t) {
    t.state("_brake", &TrainWheel_v3::_brake);
    t.state("_rigidbody", &TrainWheel_v3::_rigidbody);
}

void TrainWheel_v3::onCreate() {
    _rigidbody = getComponent<ih::Rigidbody>();
    if (ih::Rigidbody* body = _rigidbody.get()) {
        body->maxAngularVelocity = SharedMethods::kWheelMaxAngularVelocity;
        body->angularDrag = SharedMethods::kIdleDrag;
    }
}

void TrainWheel_v3::onFixedUpdate() {
    ih::Rigidbody& body = _rigidbody.require();
    // Only the drag change is wanted here, so the returned speed is dropped.
    SharedMethods::ApplyBrakes(body, _brake, 0.f);
    body.addForceAtPosition(-body.up() * (body.speed() * SharedMethods::kDownForceFactor),
                            body.position());
}

}  // namespace game
