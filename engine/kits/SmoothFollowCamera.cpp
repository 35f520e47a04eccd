/*
 * Places the camera from its own current pose and the target's, so easing needs no stored state
 * between frames. Late updates and snap() share follow() and differ only in the fractions they
 * pass.
 */
#include "engine/kits/SmoothFollowCamera.h"

#include <algorithm>

#include "engine/core/ReflectionCodec.h"
#include "engine/kits/KitInput.h"

namespace ih {

void SmoothFollowCamera::onLateUpdate() {
    const float dt = world().time().deltaTime;
    // Damping 2 at 0.02 s closes 0.04 of the height gap.
    follow(heightDamping * dt, rotationDamping * dt);
}

void SmoothFollowCamera::snap() { follow(1.f, 1.f); }

void SmoothFollowCamera::follow(float heightT, float rotationT) {
    const SceneObject* t = target.get();
    // With a tag set, a search that finds nothing empties target, and the camera stays put and
    // searches again on the next call. Without a tag, an inactive target is still followed.
    if ((!t || !t->activeInHierarchy()) && !targetTag.empty()) {
        target = world().findWithTag(targetTag);
        t = target.get();
    }
    if (!t) return;
    SceneObject& self = object();
    const Vec3 targetPos = t->position();
    const float yaw = lerpAngle(yawOf(self.forward()), yawOf(t->forward()), rotationT);
    const float y =
        glm::mix(self.position().y, targetPos.y + height, std::clamp(heightT, 0.f, 1.f));
    // The offset uses the eased yaw, so the camera swings round the target at full distance
    // instead of cutting across.
    Vec3 pos = targetPos - quatFromEuler({0.f, yaw, 0.f}) * kForward * distance;
    pos.y = y;
    self.setPosition(pos);
    // Looking at the target from right above it (distance 0) keeps the heading.
    if (glm::length(Vec2(targetPos.x - pos.x, targetPos.z - pos.z)) > 1e-3f) self.lookAt(targetPos);
    else self.setRotation(quatFromEuler({0.f, yaw, 0.f}));
}

void SmoothFollowCamera::reflect(TypeBuilder<SmoothFollowCamera>& t) {
    t.field("target", &SmoothFollowCamera::target);
    t.field("targetTag", &SmoothFollowCamera::targetTag);
    t.field("distance", &SmoothFollowCamera::distance);
    t.field("height", &SmoothFollowCamera::height);
    t.field("heightDamping", &SmoothFollowCamera::heightDamping);
    t.field("rotationDamping", &SmoothFollowCamera::rotationDamping);
    t.method("setDistance", &SmoothFollowCamera::setDistance);
    t.method("setHeight", &SmoothFollowCamera::setHeight);
    t.method("snap", &SmoothFollowCamera::snap);
}

}  // namespace ih
