#pragma once
// The platform stop: completes the level once the locomotive stands still
// inside it — exactly 0 km/h; a train crawling through does not count.

#include "engine/core/World.h"

namespace game {

class Levelcom : public ih::Component {
public:
    static void reflect(ih::TypeBuilder<Levelcom>& t);

protected:
    /// Every physics step while a collider stays in the volume.
    void onTriggerStay(ih::Collider& other) override;

private:
    bool trainstop = false;
};

}  // namespace game
