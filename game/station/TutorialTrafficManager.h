#pragma once
// The first level's tutorial, on the car that meets the tutorial zones: a zone
// tagged "TuTCollider" freezes play (time scale 0) and shows the two overlays;
// one tagged "Slidertut" shows the slider tutorial.
//
// Each zone acts once, when the car enters it. Reacting in every step the car
// spends inside would freeze play again in the first step after each resume,
// with the car still in the zone, and the level could never go on.

#include <vector>

#include "engine/core/World.h"

namespace ih {
class Collider;
}

namespace game {

class TutorialTrafficManager : public ih::Component {
public:
    ih::Ref<ih::SceneObject> Tutorial1;
    ih::Ref<ih::SceneObject> Tutorial2;
    ih::Ref<ih::SceneObject> TutorialColliderSlider;

    // Room for the zones met made now: meeting one is a frame of play, not a load.
    TutorialTrafficManager() { seen_.reserve(8); }

    /// The overlay's close button: time scale 1. (The manager's "Resumetut"
    /// restores fast-forward as well.)
    void Resume();

    static void reflect(ih::TypeBuilder<TutorialTrafficManager>& t);

protected:
    void onTriggerEnter(ih::Collider& other) override;

private:
    /// True the first time `zone` is met.
    bool firstTime(ih::SceneObject& zone);

    std::vector<ih::Ref<ih::SceneObject>> seen_;
};

}  // namespace game
