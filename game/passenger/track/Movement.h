#pragma once
// Drives a vehicle of a line signal's scene straight towards its target while
// enabled (the signal switches it), never beyond it and without turning it.

#include "engine/core/World.h"

namespace game {

class Movement : public ih::Component {
public:
    ih::Ref<ih::SceneObject> target;
    /// Scene units per second of game time.
    float speed = 0.f;

    static void reflect(ih::TypeBuilder<Movement>& t);

protected:
    void onUpdate() override;
};

/// `current` moved towards `target` by at most `maxDistance`, never past it.
ih::Vec3 moveTowards(ih::Vec3 current, ih::Vec3 target, float maxDistance);

}  // namespace game
