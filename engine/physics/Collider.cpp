/*
 * Ties a collider to its scene object's tag and nearest body, and joins it to physics when
 * enabled.
 */
#include "engine/physics/Collider.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace ih {

namespace {
const std::string kNoTag;
}

Rigidbody* Collider::attachedRigidbody() const {
    for (SceneObject* o = &object(); o; o = o->parent()) {
        // A body that isn't live is skipped and the search goes on upward.
        if (auto* b = o->getComponent<Rigidbody>(); b && b->isLive()) return b;
    }
    return nullptr;
}

const std::string& Collider::tag() const { return object().tag(); }

bool Collider::compareTag(std::string_view tag) const { return object().tag() == tag; }

void Collider::onEnable() {
    if (auto* p = world().findService<PhysicsWorld>()) p->add(*this);
}

// Without an object this returns kNoTag, whose static storage keeps the reference valid.
const std::string& Collision::tag() const { return object ? object->tag() : kNoTag; }

const std::string& RaycastHit::tag() const { return object ? object->tag() : kNoTag; }

}  // namespace ih
