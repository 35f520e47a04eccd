#include "game/train/StopPrediction.h"

#include <algorithm>

namespace game {

float predictStopDistance(float speed, float alongGravity, const BrakingModel& model,
                          float maxDistance) {
    const float dt = model.step > 0.f ? model.step : 0.02f;
    float v = std::max(speed, 0.f);
    float run = 0.f;
    // Bounded: a step count covering maxDistance at any speed the slider gives.
    for (int i = 0; i < 200000 && v > 0.f; ++i) {
        if (v < model.limit) v = std::max(v - model.brakeRate * dt, 0.f);
        v += alongGravity * dt;
        const float slow = std::max(model.resistance, 0.f) * dt;
        v = v <= slow ? 0.f : v - slow;
        run += v * dt;
        if (run >= maxDistance) return maxDistance;
    }
    return std::min(run, maxDistance);
}

}  // namespace game
