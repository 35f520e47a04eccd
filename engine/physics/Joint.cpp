/*
 * Reflects a joint's partner and spacing as fields, and hands the joint to the world's physics
 * service, if there is one, when enabled.
 */
#include "engine/physics/Joint.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace ih {

void Joint::reflect(TypeBuilder<Joint>& t) {
    t.field("connectedBody", &Joint::connectedBody);
    t.field("distance", &Joint::distance);
}

void Joint::onEnable() {
    if (auto* p = world().findService<PhysicsWorld>()) p->add(*this);
}

}  // namespace ih
