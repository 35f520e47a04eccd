/*
 * Keeps one list of markers per side and answers from these lists whether a side is occupied or a
 * container is square. Sensors feed track from their enter and exit events and query the result
 * afterwards; containerOf gives them the object to pass to square.
 */
#include "game/cargo/crane/SideMarkers.h"

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Animator.h"

namespace game::crane {

int SideMarkers::sideOf(const ih::SceneObject& o) {
    if (o.compareTag("Conffront")) return Front;
    if (o.compareTag("Confback")) return Back;
    if (o.compareTag("Confleft")) return Left;
    if (o.compareTag("Confright")) return Right;
    return -1;
}

bool SideMarkers::track(ih::SceneObject& marker, bool inside) {
    const int side = sideOf(marker);
    // The false result tells a sensor's exit handler to go on and test for a main collider.
    if (side < 0) return false;
    // The side value is the index into the array, so the enum has to stay 0 to 3.
    auto& list = inside_[static_cast<size_t>(side)];
    // Destroyed markers leave without an exit notice: drop them here.
    std::erase_if(list, [&](const ih::Ref<ih::SceneObject>& r) { return !r || r == &marker; });
    // The marker itself was erased above too, so entering twice still leaves a single entry.
    if (inside) list.push_back(&marker);
    return true;
}

bool SideMarkers::has(int side) const {
    if (side < 0 || side > 3) return false;
    const auto& list = inside_[static_cast<size_t>(side)];
    // A reference to a destroyed marker can linger until the next track call on its side, so it is
    // tested here as well.
    return std::any_of(list.begin(), list.end(), [](const auto& r) { return bool(r); });
}

bool SideMarkers::square(const ih::SceneObject& container) const {
    // If container A has markers at the front, back and left and the right side holds only one of
    // container B, the right list fails for A and the result is false.
    return std::all_of(inside_.begin(), inside_.end(), [&](const auto& list) {
        return std::any_of(list.begin(), list.end(), [&](const ih::Ref<ih::SceneObject>& r) {
            ih::SceneObject* m = r.get();
            return m && (m == &container || m->isDescendantOf(container));
        });
    });
}

ih::SceneObject& containerOf(const ih::Collider& mainCollider) {
    if (ih::Rigidbody* body = mainCollider.attachedRigidbody()) return body->object();
    return mainCollider.object();
}

void highlight(const ih::Ref<ih::SceneObject>& button, bool on) {
    ih::SceneObject* b = button.get();
    if (!b) return;
    if (auto* anim = b->getComponent<ih::Animator>()) anim->setEnabled(on);
}

}  // namespace game::crane
