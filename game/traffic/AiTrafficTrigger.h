#pragma once
// AiTraffic: a trigger on the line that switches four road vehicles on when the
// player's locomotive ("Locomotive") enters it. A vehicle already on stays on,
// so passing the trigger twice changes nothing; an unset slot is skipped.

#include "engine/core/World.h"

namespace game {

class AiTraffic : public ih::Component {
public:
    ih::Ref<ih::SceneObject> car1;
    ih::Ref<ih::SceneObject> car2;
    ih::Ref<ih::SceneObject> car3;
    ih::Ref<ih::SceneObject> car4;

    static void reflect(ih::TypeBuilder<AiTraffic>& t);

    /// When a collider enters the volume (public so that a test can hand one over).
    void onTriggerEnter(ih::Collider& other) override;
};

}  // namespace game
