#pragma once
// Wings: a turbine's or windmill's rotor, turning 100 degrees per second of game
// time about its own z axis.

#include "engine/core/World.h"

namespace game {

class Wings : public ih::Component {
public:
    static constexpr float kDegreesPerSecond = 100.f;
    static void reflect(ih::TypeBuilder<Wings>& t);

protected:
    void onUpdate() override;
};

}  // namespace game
