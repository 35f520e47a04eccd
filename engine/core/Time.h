#pragma once
// Game time as the frame loop keeps it.

#include <cstdint>

namespace ih {

struct Time {
    /// 0 pauses everything that counts game time, 1 is normal, 2 runs twice as fast.
    float timeScale = 1.f;
    /// Length of the current frame in scaled seconds; inside a physics step it
    /// reads as the step length (0.02 s).
    float deltaTime = 0.f;
    /// Length of the current frame in real seconds (after the cap).
    float unscaledDeltaTime = 0.f;
    /// Scaled seconds since the world started; during a physics step, the step's time.
    double time = 0.0;
    double unscaledTime = 0.0;
    /// Frames completed before this one (0 during the first frame).
    int64_t frameCount = 0;
    /// The fixed physics step, fed from scaled time.
    float fixedDeltaTime = 0.02f;
    /// A frame longer than this (a hitch, a debugger stop) counts as this long.
    float maximumDeltaTime = 1.f / 3.f;
    bool inFixedStep = false;
};

}  // namespace ih
