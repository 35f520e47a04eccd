#pragma once
// The line signal at which another train passes: the other train is shown and
// the route objects switch to its line while red, for `Delaytime` seconds.
//
// It serves any driving scene through its three manager references; the
// designer fills the one of the signal's scene. They are SceneManagers, so the
// signal names no mode: turning green tells each one that is set
// (signalTurnedGreen), which shows that scene's speed hint.

#include "game/common/SceneManager.h"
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
    /// The passenger manager (GameManager), when the signal stands in the passenger scene.
    ih::Ref<SceneManager> Scriptacs12;
    /// The cargo manager (Gamemanagers), in the cargo scene.
    ih::Ref<SceneManager> Scriptacs22;
    /// The race manager (GamemanagerRace), in the race scene.
    ih::Ref<SceneManager> Scriptacs33;

    void Delay() override;

    static void reflect(ih::TypeBuilder<Trainsignal>& t);

protected:
    void red() override;
};

}  // namespace game
