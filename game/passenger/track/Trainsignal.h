#pragma once
// The line signal at which another train passes: the other train is shown and
// the route objects switch to its line while red, for `Delaytime` seconds.
//
// It serves any driving scene through its manager references; the designer
// fills the one of the signal's scene. The cargo and race managers' references
// join here when those managers exist.

#include "game/passenger/track/LineSignal.h"

namespace game {

class Trainsignal : public ScreenSignal {
public:
    ih::Ref<ih::SceneObject> trainai;
    /// Shown while red, hidden when green; `center` the other way round.
    ih::Ref<ih::SceneObject> left2;
    ih::Ref<ih::SceneObject> center;
    /// Length of the red phase, seconds of game time.
    float Delaytime = 0.f;
    /// The passenger manager, when this signal stands in the passenger scene.
    ih::Ref<GameManager> Scriptacs12;

    void Delay() override;

    static void reflect(ih::TypeBuilder<Trainsignal>& t);

protected:
    void red() override;
};

}  // namespace game
