#pragma once
// The slow-down sign: shown for 5 s when the locomotive passes, then the zone
// removes itself.

#include "engine/core/World.h"

namespace game {

class Slowdown : public ih::Component {
public:
    ih::Ref<ih::SceneObject> score;

    void Delayd();

    static void reflect(ih::TypeBuilder<Slowdown>& t);

protected:
    void onTriggerEnter(ih::Collider& other) override;
    void onDisable() override { cancelInvoke("Delayd"); }
};

}  // namespace game
