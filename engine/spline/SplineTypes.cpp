/*
 * Registers the five spline types in one call, each under a string equal to its class name.
 * Renaming a class leaves its registered name unchanged until the string is edited too.
 */
#include "engine/spline/SplineTypes.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/spline/SplineConnection.h"
#include "engine/spline/SplineFollower.h"
#include "engine/spline/SplineJunction.h"
#include "engine/spline/SplineRoute.h"

namespace ih {

void registerSplineTypes() {
    // Spline first: the others' reference fields name it.
    Registry::add<Spline>("Spline");
    Registry::add<SplineJunction>("SplineJunction");
    Registry::add<SplineConnection>("SplineConnection");
    Registry::add<SplineRoute>("SplineRoute");
    Registry::add<SplineFollower>("SplineFollower");
}

}  // namespace ih
