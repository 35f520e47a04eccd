#include "game/passenger/zones/SpeedChangeBtn.h"

namespace game {

void SpeedChangeBtn::Speedincrease() {
    SpeedIncrease = !SpeedIncrease;
    img->setSprite(SpeedIncrease ? Speed2x : SpeedNormal);
}

}  // namespace game
