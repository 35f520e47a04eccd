#pragma once
// A coin pickup: every entry of the locomotive pays 100 coins and shows the
// badge for 5 s. It is never used up.

#include "engine/core/World.h"

namespace game {

class GameManager;

class Score : public ih::Component {
public:
    ih::Ref<ih::SceneObject> score;

    void Delayd();

    static void reflect(ih::TypeBuilder<Score>& t);

protected:
    void onCreate() override;
    void onTriggerEnter(ih::Collider& other) override;
    void onDisable() override { cancelInvoke("Delayd"); }

private:
    ih::Ref<GameManager> gme;
};

}  // namespace game
