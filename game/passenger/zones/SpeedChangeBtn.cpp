/*
 * Swaps the button's sprite according to a flag that each press flips.
 */
#include "game/passenger/zones/SpeedChangeBtn.h"

#include "engine/core/ReflectionCodec.h"

namespace game {

void SpeedChangeBtn::reflect(ih::TypeBuilder<SpeedChangeBtn>& t) {
    t.field("SpeedNormal", &SpeedChangeBtn::SpeedNormal);
    t.field("Speed2x", &SpeedChangeBtn::Speed2x);
    t.field("SpeedIncrease", &SpeedChangeBtn::SpeedIncrease);
    t.method("Speedincrease", &SpeedChangeBtn::Speedincrease);
}

void SpeedChangeBtn::Speedincrease() {
    // Flipped first, so the sprite shows the new state: from false, one press gives true and
    // Speed2x.
    SpeedIncrease = !SpeedIncrease;
    img->setSprite(SpeedIncrease ? Speed2x : SpeedNormal);
}

}  // namespace game
