/*
 * Walks a character along points gathered once from the active objects below a group. The update
 * step only decides which point is the current target, and the late update then turns and moves
 * the character towards it, so a target changed in one frame is already used in that frame's
 * motion.
 */
#include "game/passenger/track/CharcterfollowScript.h"

#include <functional>

#include "engine/core/ReflectionCodec.h"
#include "game/passenger/track/Movement.h"

namespace game {

void CharcterfollowScript::reflect(ih::TypeBuilder<CharcterfollowScript>& t) {
    t.field("PathGroup", &CharcterfollowScript::PathGroup);
    t.field("smooth", &CharcterfollowScript::smooth);
    t.field("damping", &CharcterfollowScript::damping);
    t.field("DstanceFromPoint", &CharcterfollowScript::DstanceFromPoint);
    t.state("counter", &CharcterfollowScript::counter);
    t.state("path", &CharcterfollowScript::path);
    t.state("Target", &CharcterfollowScript::Target);
}

namespace {
constexpr float kWalkSpeed = 2.f;  // scene units per second
}

void CharcterfollowScript::onCreate() {
    path.clear();
    std::function<void(const ih::SceneObject&)> collect = [&](const ih::SceneObject& o) {
        for (ih::SceneObject* c : o.children()) {
            // An inactive object is skipped together with everything below it, because the
            // recursion is not entered.
            if (!c->activeInHierarchy()) continue;
            path.push_back(c);
            collect(*c);
        }
    };
    collect(*PathGroup);
    Target = path[counter].get();
}

void CharcterfollowScript::onUpdate() {
    if (glm::distance(object().position(), Target->position()) > DstanceFromPoint) return;
    if (counter < path.size() - 1) {
        ++counter;
        Target = path[counter].get();
    } else {
        // Target stays on the last point here. With three points, counter goes from 2 to 0, and
        // the next update, still within reach of P2, raises it to 1 and targets P1.
        counter = 0;
    }
}

void CharcterfollowScript::onLateUpdate() {
    ih::SceneObject* target = Target.get();
    if (!target) return;
    ih::SceneObject& self = object();
    const float dt = world().time().deltaTime;
    if (!smooth) {
        // Looking at one's own position gives no direction, so the turn is skipped there.
        if (glm::distance(self.position(), target->position()) > 1e-6f)
            self.lookAt(target->position());
        // Without smoothing the character only turns; the position step below is not reached.
        return;
    }
    ih::Vec3 flat = target->position() - self.position();
    // Dropping the height difference keeps the character upright on slopes; the position step
    // still uses the full target, height included.
    flat.y = 0.f;
    if (glm::length(flat) > 1e-6f) {
        const ih::Quat wanted = glm::quatLookAtLH(glm::normalize(flat), ih::kUp);
        // At dt 1/60 and damping 6 the turn covers 0.1 of the remaining angle. The clamp stops a
        // long frame from turning past the target: dt 0.5 would give 3.
        self.setRotation(glm::slerp(self.rotation(), wanted, glm::clamp(dt * damping, 0.f, 1.f)));
    }
    self.setPosition(moveTowards(self.position(), target->position(), kWalkSpeed * dt));
}

}  // namespace game
