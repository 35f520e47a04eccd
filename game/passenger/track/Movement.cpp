/*
 * Moves the object each frame along the straight line to its target by speed times the frame's
 * time.
 */
#include "game/passenger/track/Movement.h"

#include "engine/core/ReflectionCodec.h"

namespace game {

void Movement::reflect(ih::TypeBuilder<Movement>& t) {
    t.field("target", &Movement::target);
    t.field("speed", &Movement::speed);
}

ih::Vec3 moveTowards(ih::Vec3 current, ih::Vec3 target, float maxDistance) {
    const ih::Vec3 gap = target - current;
    const float length = glm::length(gap);
    // Tested apart from the reach, because a negative maxDistance would otherwise let a zero gap
    // through to a division by zero.
    if (length <= maxDistance || length == 0.f) return target;
    // A gap of 10 with a step of 2 covers a fifth of the way.
    return current + gap / length * maxDistance;
}

void Movement::onUpdate() {
    object().setPosition(
        moveTowards(object().position(), target->position(), speed * world().time().deltaTime));
}

}  // namespace game
