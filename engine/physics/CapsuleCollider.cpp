/*
 * Registers the capsule's fields for reflection: the shared centre and trigger flag first, then
 * its own three.
 */
#include "engine/physics/CapsuleCollider.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

void CapsuleCollider::reflect(TypeBuilder<CapsuleCollider>& t) {
    reflectCommon(t);
    t.field("radius", &CapsuleCollider::radius);
    t.field("height", &CapsuleCollider::height);
    t.field("direction", &CapsuleCollider::direction);
}

}  // namespace ih
