#pragma once
// Turns its object by 0.3 degrees about its own up axis every frame: a fixed
// step per frame, not per second (the garage turntables).

#include "engine/core/World.h"

namespace game {

class GRCamRotate : public ih::Component {
public:
    static constexpr float kDegreesPerFrame = 0.3f;
    static void reflect(ih::TypeBuilder<GRCamRotate>&) {}

protected:
    void onUpdate() override { object().rotate(ih::kUp, kDegreesPerFrame, ih::Space::Self); }
};

}  // namespace game
