#pragma once
// A scene build outside a scene load: objects made while one is open stay out of
// the world (no creation or enable calls), exactly as inside World::performLoad.
// The validator, the corpus test and the fuzz target load scene files into one to
// look at them without running them; when it closes, whatever was made is thrown
// away without a single call.

#include <vector>

#include "engine/core/World.h"

namespace ih {

class SceneBuild {
public:
    explicit SceneBuild(World& world);
    ~SceneBuild();
    SceneBuild(const SceneBuild&) = delete;
    SceneBuild& operator=(const SceneBuild&) = delete;

    /// Root objects made so far, in creation order.
    std::vector<SceneObject*> roots() const;

private:
    World& world_;
    std::vector<SceneObject*> saved_;  // an enclosing build's roots
};

}  // namespace ih
