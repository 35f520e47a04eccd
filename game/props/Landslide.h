#pragma once
// Landslide: when its object hits something tagged "Stone", every body of
// `Stone` turns kinematic, so the slide stops where it lies. An entry that is
// empty, or whose object has no Rigidbody, is skipped and named in the log
// (once per entry); the others still stop.

#include <vector>

#include "engine/core/World.h"

namespace game {

class Landslide : public ih::Component {
public:
    ih::Array<ih::Ref<ih::SceneObject>> Stone;

    /// A physics notice (public so that a test can hand one over).
    void onCollisionEnter(const ih::Collision& collision) override;

    static void reflect(ih::TypeBuilder<Landslide>& t);

private:
    std::vector<bool> warned_;
};

}  // namespace game
