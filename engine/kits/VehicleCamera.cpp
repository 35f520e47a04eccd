/*
 * Chases a vehicle by easing a heading and a position towards it each late update. A change of
 * target is noticed by comparing it with the car followed last, and the same follow step then runs
 * with full weights, which makes it a cut.
 */
#include "engine/kits/VehicleCamera.h"

#include <algorithm>

#include "engine/core/ReflectionCodec.h"
#include "engine/kits/KitInput.h"

namespace ih {

void VehicleCamera::setTarget(DrivableVehicle* vehicle) {
    target = vehicle;
    // Forgetting the followed car forces a cut at the next update, even when the same vehicle is
    // given again.
    followed_ = nullptr;
}

void VehicleCamera::onLateUpdate() {
    DrivableVehicle* v = target.get();
    if (!v) return;
    if (followed_.get() != v) {  // a new car: cut to it
        followed_ = v;
        yaw_ = yawOf(v->object().forward());
        follow(1.f, 1.f);
        return;
    }
    const float dt = world().time().deltaTime;
    follow(positionDamping * dt, rotationDamping * dt);
}

void VehicleCamera::follow(float positionT, float rotationT) {
    const SceneObject& car = target->object();
    yaw_ = lerpAngle(yaw_, yawOf(car.forward()), rotationT);
    const Vec3 wanted =
        car.position() + kUp * height - quatFromEuler({0.f, yaw_, 0.f}) * kForward * distance;
    // Clamped so that a long frame cannot overshoot: 5 per second over 0.3 s gives 1.5, taken as
    // 1.
    object().setPosition(glm::mix(object().position(), wanted, std::clamp(positionT, 0.f, 1.f)));
    object().lookAt(car.position() + kUp * lookHeight);
}

void VehicleCamera::reflect(TypeBuilder<VehicleCamera>& t) {
    t.field("target", &VehicleCamera::target);
    t.field("distance", &VehicleCamera::distance);
    t.field("height", &VehicleCamera::height);
    t.field("lookHeight", &VehicleCamera::lookHeight);
    t.field("positionDamping", &VehicleCamera::positionDamping);
    t.field("rotationDamping", &VehicleCamera::rotationDamping);
}

}  // namespace ih
