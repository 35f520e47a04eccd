/*
 * Reads the two named axes through the world and clamps each on its own, so a full diagonal is (1,
 * 1), longer than 1; callers must limit it.
 */
#include "engine/kits/WalkerInput.h"

#include <algorithm>

#include "engine/core/ReflectionCodec.h"
#include "engine/kits/KitInput.h"

namespace ih {

void WalkerInput::reflect(TypeBuilder<WalkerInput>& t) {
    t.field("horizontalAxis", &WalkerInput::horizontalAxis);
    t.field("verticalAxis", &WalkerInput::verticalAxis);
}

Vec2 WalkerInput::move() const {
    if (!isLive()) return Vec2(0.f);
    World& w = world();
    return {std::clamp(readAxis(w, horizontalAxis), -1.f, 1.f),
            std::clamp(readAxis(w, verticalAxis), -1.f, 1.f)};
}

}  // namespace ih
