/*
 * Sets the world's list of new roots aside while a build is open and restores it before destroying
 * what was made, so builds can nest as long as they close in reverse order.
 */
#include "engine/scene/SceneBuild.h"

namespace ih {

SceneBuild::SceneBuild(World& world) : world_(world) {
    saved_ = std::move(world_.built_);
    world_.built_.clear();
    ++world_.building_;
}

SceneBuild::~SceneBuild() {
    --world_.building_;
    std::vector<SceneObject*> made = std::move(world_.built_);
    world_.built_ = std::move(saved_);
    for (SceneObject* o : made) {
        if (world_.owned_.count(o)) world_.destroyNow(*o);  // never entered: no calls are made
    }
}

std::vector<SceneObject*> SceneBuild::roots() const { return world_.built_; }

}  // namespace ih
