#pragma once
// Vector types of the engine and the Euler-angle conventions the game relies on.
//
// Euler angles are in degrees. A rotation with angles (x, y, z) turns first about
// z, then about x, then about y (yaw last), so "pitch x, yaw y" reads the way a
// camera or a train is aimed. Angles read back from a rotation lie in [0, 360).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace ih {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;

/// RGBA, each channel 0..1.
using Color = glm::vec4;

inline constexpr Vec3 kForward{0.f, 0.f, 1.f};
inline constexpr Vec3 kUp{0.f, 1.f, 0.f};
inline constexpr Vec3 kRight{1.f, 0.f, 0.f};

Quat quatFromEuler(Vec3 degrees);
Vec3 eulerFromQuat(Quat q);

/// Wraps an angle in degrees into [0, 360).
float wrapDegrees(float degrees);

/// Moves `current` towards `target` by at most `maxDelta`.
float moveTowards(float current, float target, float maxDelta);

}  // namespace ih
