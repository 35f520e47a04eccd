/*
 * Supplies axis values to the kits through whichever input service the world holds, and does angle
 * arithmetic that takes the shorter way round the circle.
 */
#include "engine/kits/KitInput.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Input.h"

namespace ih {

float SettableAxes::axis(std::string_view name) const {
    auto it = values_.find(name);
    return it == values_.end() ? 0.f : it->second;
}

void SettableAxes::setAxis(std::string_view name, float value) {
    auto it = values_.find(name);
    if (it == values_.end()) values_.emplace(std::string(name), value);
    else it->second = value;
}

SettableAxes& SettableAxes::install(World& world) {
    // An AxisReader of another class fails the cast and is replaced by the new SettableAxes.
    if (auto* existing = dynamic_cast<SettableAxes*>(world.findService<AxisReader>()))
        return *existing;
    auto axes = std::make_shared<SettableAxes>();
    world.setService<AxisReader>(axes);
    return *axes;
}

float readAxis(World& world, std::string_view name) {
    if (const Input* input = world.findService<Input>()) return input->axis(name);
    if (const AxisReader* reader = world.findService<AxisReader>()) return reader->axis(name);
    return 0.f;
}

// From 350 to 10, fmod gives 200 and delta becomes 20, so t 0.5 returns 360: results are not
// wrapped. The added 360 is needed because fmod keeps the sign of a negative input.
float lerpAngle(float from, float to, float t) {
    float delta = std::fmod(to - from + 540.f, 360.f);
    if (delta < 0.f) delta += 360.f;
    delta -= 180.f;
    return from + delta * std::clamp(t, 0.f, 1.f);
}

float moveTowardsAngle(float from, float to, float maxDelta) {
    float delta = std::fmod(to - from + 540.f, 360.f);
    if (delta < 0.f) delta += 360.f;
    delta -= 180.f;
    if (std::abs(delta) <= maxDelta) return from + delta;
    return from + (delta > 0.f ? maxDelta : -maxDelta);
}

float yawOf(Vec3 direction) { return glm::degrees(std::atan2(direction.x, direction.z)); }

}  // namespace ih
