/*
 * Ties each of the eight prop component types to the string name it is registered under, all in
 * one function, so a new prop type needs its header included here and a line of its own below.
 */
#include "game/props/Props.h"

#include "engine/core/ReflectionCodec.h"
#include "game/props/Char.h"
#include "game/props/Landslide.h"
#include "game/props/Rotate.h"
#include "game/props/TakeScreenshot.h"
#include "game/props/UVScroller_C.h"
#include "game/props/WeatherDetect.h"
#include "game/props/Wings.h"
#include "game/props/textureMoving.h"

namespace game {

void registerPropsTypes() {
    ih::Registry::add<TakeScreenshot>("TakeScreenshot");
    ih::Registry::add<Rotate>("Rotate");
    ih::Registry::add<Wings>("Wings");
    ih::Registry::add<UVScroller_C>("UVScroller_C");
    ih::Registry::add<textureMoving>("textureMoving");
    ih::Registry::add<WeatherDetect>("WeatherDetect");
    ih::Registry::add<Landslide>("Landslide");
    ih::Registry::add<Char>("Char");
}

}  // namespace game
