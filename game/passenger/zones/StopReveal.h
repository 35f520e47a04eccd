#pragma once
// A level designer's station cue: shows `reveal` (a "get out" button, say)
// once the locomotive stands still inside the volume — exactly 0 km/h, as the
// platform stop counts it — and leaves it shown.

#include "engine/core/World.h"

namespace game {

class StopReveal : public ih::Component {
public:
    ih::Ref<ih::SceneObject> reveal;

    static void reflect(ih::TypeBuilder<StopReveal>& t);

protected:
    void onTriggerStay(ih::Collider& other) override;

private:
    bool shown = false;
};

}  // namespace game
