#pragma once
// The third-person character's input: reads two virtual axes while enabled.
// The game switches it with the enabled flag (off while a cut-scene or a fade
// runs, on when the player may walk); disabled, it reads as no input at all.

#include <string>

#include "engine/core/World.h"

namespace ih {

class WalkerInput : public Component {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";

    /// (sideways, ahead), each clamped to -1..1; zero while not live.
    Vec2 move() const;

    static void reflect(TypeBuilder<WalkerInput>& t);
};

}  // namespace ih
