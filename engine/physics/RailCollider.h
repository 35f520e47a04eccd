#pragma once
// The solid rail bed along the TrackPiece on the same object: a chain of thin
// boxes whose top surface lies on the centre line, so that a ray cast down
// from a car's rail sensor hits it and reports the track object's tag ("Rails").

#include "engine/physics/Collider.h"

namespace ih {

class RailCollider : public Collider {
public:
    /// Across the track, metres.
    float width = 1.6f;
    /// Below the centre line, metres.
    float depth = 0.3f;

    ShapeKind shapeKind() const override { return ShapeKind::Rail; }

    static void reflect(TypeBuilder<RailCollider>& t);
};

}  // namespace ih
