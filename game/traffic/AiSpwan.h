#pragma once
// AiSpwan: a trigger on the line that switches every entry of AiObject on, in
// order, when the player's locomotive ("Locomotive") enters it.

#include "engine/core/World.h"

namespace game {

class AiSpwan : public ih::Component {
public:
    ih::Array<ih::Ref<ih::SceneObject>> AiObject;

    static void reflect(ih::TypeBuilder<AiSpwan>& t);

    /// When a collider enters the volume (public so that a test can hand one over).
    void onTriggerEnter(ih::Collider& other) override;
};

}  // namespace game
