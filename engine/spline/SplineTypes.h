#pragma once

namespace ih {

/// Registers Spline, SplineFollower, SplineConnection and SplineJunction.
void registerSplineTypes();

}  // namespace ih
