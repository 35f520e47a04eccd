#pragma once

namespace ih {

/// Registers Spline, SplineFollower, SplineConnection, SplineJunction and SplineRoute.
void registerSplineTypes();

}  // namespace ih
