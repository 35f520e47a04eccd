#include "engine/physics/BrakingPrediction.h"

#include <algorithm>
#include <cmath>

namespace ih {

float speedLost(float before, float after) {
    if (before == 0.f) return 0.f;
    if (after != 0.f && (after > 0.f) != (before > 0.f)) return std::abs(before);
    return std::max(0.f, std::abs(before) - std::abs(after));
}

float rollingSlowdown(float rollingResistance, float angularDrag, float dt,
                      float lostToController) {
    const float own = std::max(rollingResistance, 0.f) * std::max(angularDrag, 0.f) * dt;
    return std::max(0.f, own - std::max(lostToController, 0.f));
}

StopPrediction predictStop(const StopInputs& in) {
    StopPrediction out;
    const float dt = in.dt > 0.f ? in.dt : 0.02f;
    // Gravity's share along a grade, against the travel when climbing.
    const float along = -in.gravity * in.grade / std::sqrt(1.f + in.grade * in.grade);
    const float brake = std::max(in.deceleration, 0.f) * dt;
    float v = std::abs(in.speed);
    const long limit = static_cast<long>(600.f / dt);
    for (long i = 0; i < limit && v != 0.f; ++i) {
        if (std::abs(v) < in.parkBelow) return out;
        // 1. The controller steers the speed towards zero.
        const float steered = std::abs(v) <= brake ? 0.f : v - std::copysign(brake, v);
        const float lost = speedLost(v, steered);
        // 2. Gravity; 3. what rolling resistance adds beyond the controller.
        float next = steered + along * dt;
        const float slow = rollingSlowdown(1.f, in.resistance, dt, lost);
        next = std::abs(next) <= slow ? 0.f : next - std::copysign(slow, next);
        // 4. The step's travel (backwards when the grade has turned it round).
        v = next;
        out.distance += v * dt;
        out.time += dt;
        if (out.distance > 10000.f) break;
    }
    out.stops = v == 0.f;
    return out;
}

}  // namespace ih
