/*
 * Enters TrainModify in the engine's type registry under that name.
 */
#include "game/common/Common.h"

#include "engine/core/ReflectionCodec.h"
#include "game/common/TrainModify.h"

namespace game {

void registerCommonTypes() { ih::Registry::add<TrainModify>("TrainModify"); }

}  // namespace game
