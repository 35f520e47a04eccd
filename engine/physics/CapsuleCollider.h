#pragma once

#include "engine/physics/Collider.h"

namespace ih {

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    /// End to end, caps included, metres; never less than twice the radius.
    float height = 2.f;
    /// The long axis in the object's own axes: 0 x, 1 y, 2 z.
    int direction = 1;

    ShapeKind shapeKind() const override { return ShapeKind::Capsule; }

    static void reflect(TypeBuilder<CapsuleCollider>& t);
};

}  // namespace ih
