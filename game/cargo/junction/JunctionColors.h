#pragma once
// The button and blink colours the junction components share.

#include "engine/core/Math.h"

namespace game::junction {

inline constexpr ih::Color kWhite{1.f, 1.f, 1.f, 1.f};
inline constexpr ih::Color kGreen{0.f, 1.f, 0.f, 1.f};
inline constexpr ih::Color kRed{1.f, 0.f, 0.f, 1.f};

}  // namespace game::junction
