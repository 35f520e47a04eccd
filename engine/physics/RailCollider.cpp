/*
 * Reflects the rail bed's width and depth after whatever reflectCommon adds for a collider.
 */
#include "engine/physics/RailCollider.h"

#include "engine/core/ReflectionCodec.h"

namespace ih {

void RailCollider::reflect(TypeBuilder<RailCollider>& t) {
    reflectCommon(t);
    t.field("width", &RailCollider::width);
    t.field("depth", &RailCollider::depth);
}

}  // namespace ih
