#pragma once
// On an AI race train such as the rival: a collision with an object tagged
// "Crash" plays the manager's crash sound.

#include "engine/core/World.h"

namespace ih {
struct Collision;
}

namespace game {

class GamemanagerRace;

class AiSpeedControlRace : public ih::Component {
public:
    ih::Ref<GamemanagerRace> gmr;

    static void reflect(ih::TypeBuilder<AiSpeedControlRace>& t);

protected:
    void onCollisionEnter(const ih::Collision& collision) override;
};

}  // namespace game
