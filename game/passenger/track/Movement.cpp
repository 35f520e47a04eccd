#include "game/passenger/track/Movement.h"

namespace game {

ih::Vec3 moveTowards(ih::Vec3 current, ih::Vec3 target, float maxDistance) {
    const ih::Vec3 gap = target - current;
    const float length = glm::length(gap);
    if (length <= maxDistance || length == 0.f) return target;
    return current + gap / length * maxDistance;
}

void Movement::onUpdate() {
    object().setPosition(
        moveTowards(object().position(), target->position(), speed * world().time().deltaTime));
}

}  // namespace game
