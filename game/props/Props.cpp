#include "game/props/Props.h"

#include "engine/core/ReflectionCodec.h"
#include "game/props/TakeScreenshot.h"

namespace game {

void registerPropsTypes() { ih::Registry::add<TakeScreenshot>("TakeScreenshot"); }

}  // namespace game
