/*
 * Keeps a heading of its own, derives the wanted place behind the target from it and eases the
 * camera there each late update. The first update that finds a target runs reinit instead, so the
 * camera starts in place.
 */
#include "engine/kits/WalkerCamera.h"

#include <algorithm>

#include "engine/core/ReflectionCodec.h"
#include "engine/kits/KitInput.h"

namespace ih {

Vec3 WalkerCamera::wanted(const SceneObject& t) const {
    return t.position() + kUp * height - quatFromEuler({0.f, yaw_, 0.f}) * kForward * distance;
}

void WalkerCamera::reinit() {
    const SceneObject* t = target.get();
    if (!t) return;
    yaw_ = yawOf(t->forward());
    object().setPosition(wanted(*t));
    object().lookAt(t->position() + kUp * lookHeight);
    initialised_ = true;
}

void WalkerCamera::onLateUpdate() {
    const SceneObject* t = target.get();
    if (!t) return;
    if (!initialised_) {
        reinit();
        return;
    }
    const float dt = world().time().deltaTime;
    // The drag is added without the time step and before the easing, which then pulls the heading
    // back behind the target. With rotationDamping at zero the heading stays where the drag left
    // it.
    yaw_ += readAxis(world(), orbitAxis) * orbitSpeed;
    if (rotationDamping > 0.f) yaw_ = lerpAngle(yaw_, yawOf(t->forward()), rotationDamping * dt);
    const Vec3 pos =
        glm::mix(object().position(), wanted(*t), std::clamp(positionDamping * dt, 0.f, 1.f));
    object().setPosition(pos);
    object().lookAt(t->position() + kUp * lookHeight);
}

void WalkerCamera::reflect(TypeBuilder<WalkerCamera>& t) {
    t.field("target", &WalkerCamera::target);
    t.field("distance", &WalkerCamera::distance);
    t.field("height", &WalkerCamera::height);
    t.field("lookHeight", &WalkerCamera::lookHeight);
    t.field("positionDamping", &WalkerCamera::positionDamping);
    t.field("rotationDamping", &WalkerCamera::rotationDamping);
    t.field("orbitAxis", &WalkerCamera::orbitAxis);
    t.field("orbitSpeed", &WalkerCamera::orbitSpeed);
    t.method("reinit", &WalkerCamera::reinit);
}

}  // namespace ih
