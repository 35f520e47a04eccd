#pragma once

#include "engine/physics/Collider.h"

namespace ih {

class BoxCollider : public Collider {
public:
    /// Full edge lengths in the object's own axes, metres (scaled by the object's scale).
    Vec3 size{1.f};

    ShapeKind shapeKind() const override { return ShapeKind::Box; }

    static void reflect(TypeBuilder<BoxCollider>& t);
};

}  // namespace ih
