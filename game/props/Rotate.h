#pragma once
// Rotate: spins and/or moves a prop along its own axes in game time, and puts
// it back to the world pose it had when created each time it is disabled, so a
// prop switched on again starts from its authored pose. A disable before the
// pose was taken (never created) leaves the object where it is.

#include "engine/core/World.h"

namespace game {

class Rotate : public ih::Component {
public:
    enum class Axis { x = 0, y = 1, z = 2 };
    enum class Direction { x = 0, y = 1, z = 2 };

    Axis rotationAxis = Axis::x;
    Direction direction = Direction::x;
    /// Degrees per second.
    float RotationSpeed = 5.f;
    /// Units per second.
    float directionSpeeed = 5.f;
    bool rotate = false;
    bool Translate = false;

    static void reflect(ih::TypeBuilder<Rotate>& t);

protected:
    void onCreate() override;
    void onUpdate() override;
    void onDisable() override;

private:
    ih::Vec3 startingPosition{0.f};
    ih::Vec3 startingrotation{0.f};
    bool stored_ = false;
};

}  // namespace game
