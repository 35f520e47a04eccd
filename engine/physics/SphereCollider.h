#pragma once

#include "engine/physics/Collider.h"

namespace ih {

class SphereCollider : public Collider {
public:
    /// Metres, scaled by the largest component of the object's scale.
    float radius = 0.5f;

    ShapeKind shapeKind() const override { return ShapeKind::Sphere; }

    static void reflect(TypeBuilder<SphereCollider>& t);
};

}  // namespace ih
