/*
 * Registers the box's edge lengths after the reflection that colliders share.
 */
#include "engine/physics/BoxCollider.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

void BoxCollider::reflect(TypeBuilder<BoxCollider>& t) {
    reflectCommon(t);
    t.field("size", &BoxCollider::size);
}

}  // namespace ih
