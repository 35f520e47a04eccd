#pragma once
// Where the kits read their virtual axes ("Horizontal", "Vertical", "Mouse X", ...).
//
// readAxis() asks the world's ih::Input (engine/ui) when it has one installed;
// otherwise an AxisReader service, if the world has one; otherwise the axis
// reads 0. Tests that need no input service install a SettableAxes as the
// AxisReader.

#include <map>
#include <string>
#include <string_view>

#include "engine/core/World.h"

namespace ih {

class AxisReader {
public:
    virtual ~AxisReader() = default;
    virtual float axis(std::string_view name) const = 0;
};

/// Axes that hold whatever value they were last given.
class SettableAxes : public AxisReader {
public:
    float axis(std::string_view name) const override;
    void setAxis(std::string_view name, float value);

    /// Makes a SettableAxes the world's AxisReader (or returns the one there).
    static SettableAxes& install(World& world);

private:
    std::map<std::string, float, std::less<>> values_;
};

float readAxis(World& world, std::string_view name);

/// Angle helpers shared by the cameras and controllers, degrees.
float lerpAngle(float from, float to, float t);
float moveTowardsAngle(float from, float to, float maxDelta);
/// The yaw (degrees about the vertical) of a direction; 0 looks along +z.
float yawOf(Vec3 direction);

}  // namespace ih
