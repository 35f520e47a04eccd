/*
 * Reflects the sphere's radius after whatever reflectCommon adds for a collider.
 */
#include "engine/physics/SphereCollider.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

void SphereCollider::reflect(TypeBuilder<SphereCollider>& t) {
    reflectCommon(t);
    t.field("radius", &SphereCollider::radius);
}

}  // namespace ih
