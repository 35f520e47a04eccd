#pragma once
// A crash zone: the locomotive that enters it shows its crash effect, is frozen
// where it stands and the level fails. It stays armed for every entry.

#include "game/passenger/zones/LocomotiveZone.h"

namespace game {

class Singledect : public LocomotiveZone {
public:
    static void reflect(ih::TypeBuilder<Singledect>& t);

protected:
    void onTriggerEnter(ih::Collider& other) override;
};

}  // namespace game
