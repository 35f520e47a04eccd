#pragma once
// The finish barrier: completes the level at whatever speed the locomotive
// passes, and disappears with its parent.

#include "game/passenger/zones/LocomotiveZone.h"

namespace game {

class Levupbarrier : public LocomotiveZone {
public:
    static void reflect(ih::TypeBuilder<Levupbarrier>& t);

protected:
    void onTriggerEnter(ih::Collider& other) override;
};

}  // namespace game
