#pragma once
// A light's settings; on or off through the component's enabled flag.

#include "engine/core/World.h"

namespace ih {

enum class LightType { Directional = 0, Point = 1, Spot = 2 };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    Color color{1.f, 1.f, 1.f, 1.f};
    float intensity = 1.f;
    /// Point and spot lights: reach in scene units.
    float range = 10.f;
    /// Spot lights: full cone angle, degrees.
    float spotAngle = 30.f;
    bool shadows = false;

    static void reflect(TypeBuilder<Light>& t);
};

}  // namespace ih
