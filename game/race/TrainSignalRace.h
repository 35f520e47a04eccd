#pragma once
// A trackside signal of the race tracks: when the player's train
// ("Trainplayer") enters its volume it turns red and shows the busy panel, goes
// green `Delaytime` later, and hides the busy panel 5 s after the entry. A
// later entry starts the sequence over, dropping the steps still pending.

#include "engine/core/World.h"

namespace ih {
class Collider;
}

namespace game {

class TrainSignalRace : public ih::Component {
public:
    ih::Ref<ih::SceneObject> greenlight;
    ih::Ref<ih::SceneObject> redlight;
    ih::Ref<ih::SceneObject> busypanel;
    /// Seconds of game time the signal stays red.
    float Delaytime = 0.f;

    void Delay();
    void Delay1();

    static void reflect(ih::TypeBuilder<TrainSignalRace>& t);

protected:
    void onTriggerEnter(ih::Collider& other) override;
};

}  // namespace game
