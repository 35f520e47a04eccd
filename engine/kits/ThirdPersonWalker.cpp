/*
 * Turns the stick reading into a direction on the ground once per update, then turns the object,
 * moves it and reports the walking state to the animator. Movement takes one of two routes: a
 * non-kinematic body is given a velocity, otherwise the transform is shifted by the frame's step.
 * Disabling the component ends in the same setWalking call, so the animator does not keep walking.
 */
#include "engine/kits/ThirdPersonWalker.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/kits/KitInput.h"
#include "engine/kits/WalkerInput.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"

namespace ih {

namespace {
// Below this deflection the stick is at rest.
constexpr float kDeadZone = 0.05f;

// A nearly vertical vector gives zero instead of a division by almost nothing; callers test for
// that by length.
Vec3 flat(Vec3 v) {
    v.y = 0.f;
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : Vec3(0.f);
}
}  // namespace

void ThirdPersonWalker::onUpdate() {
    const WalkerInput* input = getComponent<WalkerInput>();
    const Vec2 stick = input ? input->move() : Vec2(0.f);

    Vec3 ahead = kForward;
    if (const SceneObject* cam = camera.get()) {
        ahead = flat(cam->forward());
        // A camera looking straight down: its top edge points ahead.
        if (glm::length(ahead) < 0.5f) ahead = flat(cam->up());
        if (glm::length(ahead) < 0.5f) ahead = kForward;
    }
    const Vec3 right = glm::cross(kUp, ahead);
    Vec3 dir = ahead * stick.y + right * stick.x;
    // Both axes at full give a length of 1.41, capped to 1 so that diagonals are no faster; a
    // stick at 0.5 walks at half speed.
    const float amount = std::min(1.f, glm::length(dir));
    const bool moving = amount > kDeadZone;
    if (moving) dir = glm::normalize(dir) * amount;
    else dir = Vec3(0.f);

    const float dt = world().time().deltaTime;
    SceneObject& self = object();
    if (moving && dt > 0.f) {
        const float yaw = moveTowardsAngle(yawOf(self.forward()), yawOf(dir), turnSpeed * dt);
        self.setRotation(quatFromEuler({0.f, yaw, 0.f}));
    }

    bool byBody = false;
    if (Rigidbody* body = getComponent<Rigidbody>(); body && !body->isKinematic) {
        byBody = true;
        const Vec3 v = dir * walkSpeed;
        // The vertical speed is kept, so falls and jumps carry on; at rest dir is zero and the
        // horizontal motion stops.
        body->velocity = Vec3(v.x, body->velocity.y, v.z);
    }
    if (!byBody && moving) self.setPosition(self.position() + dir * walkSpeed * dt);
    setWalking(moving);
}

void ThirdPersonWalker::onDisable() { setWalking(false); }

void ThirdPersonWalker::setWalking(bool on) {
    walking_ = on;
    // The model's animator may sit on a child; look it up once, again if it goes.
    if (!animator_) animator_ = object().getComponentInChildren<Animator>(true);
    if (auto* animator = static_cast<Animator*>(animator_.get()))
        animator->setBool(walkParameter, on);
}

void ThirdPersonWalker::jump() {
    if (Rigidbody* body = getComponent<Rigidbody>(); body && !body->isKinematic)
        body->velocity.y = jumpSpeed;
}

void ThirdPersonWalker::reflect(TypeBuilder<ThirdPersonWalker>& t) {
    t.field("camera", &ThirdPersonWalker::camera);
    t.field("walkSpeed", &ThirdPersonWalker::walkSpeed);
    t.field("turnSpeed", &ThirdPersonWalker::turnSpeed);
    t.field("jumpSpeed", &ThirdPersonWalker::jumpSpeed);
    t.field("walkParameter", &ThirdPersonWalker::walkParameter);
    t.method("jump", &ThirdPersonWalker::jump);
}

}  // namespace ih
