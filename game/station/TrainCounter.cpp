/*
 * Registers `Delayd` under the same string that `onDisable` cancels.
 */
#include "game/station/TrainCounter.h"

#include "engine/core/ReflectionCodec.h"

namespace game {

void TrainCounter::reflect(ih::TypeBuilder<TrainCounter>& t) {
    t.method("Delayd", &TrainCounter::Delayd);
}

}  // namespace game
