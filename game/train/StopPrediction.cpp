#include "game/train/StopPrediction.h"

#include <algorithm>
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

float predictEasedStop(const EasedBraking& in) {
    // Doubles: a thousand frames of small steps, summed to a centimetre.
    const double h = in.frame > 1e-4f ? in.frame : 1.0 / 60.0;
    const double ease = in.easing > 0.f ? std::min(static_cast<double>(in.easing) * h, 1.0) : 0.0;
    const double decay = std::clamp(static_cast<double>(in.decay) * h, 0.0, 1.0);
    double v = std::abs(in.speed), target = std::abs(in.target), run = 0.0, t = 0.0;
    double returnIn = in.returnIn;
    // Below this (m/s) both the speed and the target count as gone: what the
    // train still runs then is well under a millimetre.
    constexpr double kRest = 1e-4;
    // One frame of the game per turn, in its order: the followers move, the
    // speed eases, delayed calls run, the brake takes its share of the target.
    const int frames = static_cast<int>(60.0 / h);
    for (int i = 0; i < frames; ++i) {
        run += v * h;
        v += (target - v) * ease;
        t += h;
        if (returnIn >= 0.0 && t + 1e-5 >= returnIn) {
            target = in.returnTo;
            returnIn = -1.0;
        }
        target -= target * decay;
        if (i == 0) target = std::min(target, static_cast<double>(in.firstCap));
        if (v < kRest && target < kRest && returnIn < 0.0) break;
    }
    return static_cast<float>(run);
}

}  // namespace game
