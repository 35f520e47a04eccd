#include "game/train/StopPrediction.h"

#include <cmath>

#include "engine/physics/BrakingPrediction.h"

namespace game {

float predictStopDistance(float speed, float grade, const BrakingModel& model) {
    ih::StopInputs in;
    in.speed = std::abs(speed);
    in.grade = grade;
    in.deceleration = model.brakeRate;
    in.resistance = model.resistance;
    in.dt = model.step > 0.f ? model.step : 0.02f;
    if (!(in.speed >= model.limit)) return ih::predictStop(in).distance;

    // Above the limit the controller lets the speed be: the car coasts, one
    // step at a time as the physics moves it, until it is below the limit.
    const float along = -in.gravity * grade / std::sqrt(1.f + grade * grade);
    float v = in.speed, run = 0.f;
    for (int i = 0; i < 30000 && v >= model.limit; ++i) {
        v += along * in.dt;
        const float slow = ih::rollingSlowdown(1.f, in.resistance, in.dt, 0.f);
        v = std::abs(v) <= slow ? 0.f : v - std::copysign(slow, v);
        run += v * in.dt;
    }
    in.speed = v;
    return run + (v > 0.f ? ih::predictStop(in).distance : 0.f);
}

}  // namespace game
