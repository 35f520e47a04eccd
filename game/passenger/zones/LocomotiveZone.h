#pragma once
// The zones that hand their report over to the boarding manager: the finish
// barrier and the crash zone. The manager is looked up once, at creation.

#include "engine/core/World.h"

namespace game {

class Trainmanagers;

class LocomotiveZone : public ih::Component {
protected:
    void onCreate() override;

    ih::Ref<Trainmanagers> Tm;
};

}  // namespace game
