#pragma once
// PathScript: a drawing aid on a path root. The scene tools draw `path` (the
// objects below the root, depth first) as lines in RayColor with a sphere of
// radius 0.9 at every waypoint but the first; in the game it does nothing.

#include "engine/core/World.h"

namespace game {

class PathScript : public ih::Component {
public:
    ih::Array<ih::Vec3> path;
    ih::Color RayColor{1.f, 1.f, 1.f, 1.f};

    /// Refills `path` from the objects below this one.
    void rebuild();

    static void reflect(ih::TypeBuilder<PathScript>& t);
};

}  // namespace game
