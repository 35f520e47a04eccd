#include "engine/core/Math.h"

#include <cmath>

namespace ih {

Quat quatFromEuler(Vec3 d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, kRight);
    const Quat qy = glm::angleAxis(r.y, kUp);
    const Quat qz = glm::angleAxis(r.z, kForward);
    return qy * qx * qz;
}

Vec3 eulerFromQuat(Quat q) {
    // Inverse of qy * qx * qz: read the rotation matrix, pitch from the forward
    // vector's height, then yaw and roll from the remaining terms.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // Column-major: m[c][r]. Forward axis (third column) is m[2].
    const float sx = -m[2][1];
    float x, y, z;
    if (std::abs(sx) < 0.99999f) {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {  // looking straight up or down: roll folds into yaw
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.f;
    }
    return {wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)),
            wrapDegrees(glm::degrees(z))};
}

float wrapDegrees(float a) {
    float w = std::fmod(a, 360.f);
    if (w < 0) w += 360.f;
    if (w >= 360.f) w -= 360.f;
    // Round-off just below a whole turn reads as 0.
    if (360.f - w < 1e-4f) w = 0.f;
    return w;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

}  // namespace ih
