/*
 * Enters the boot, menu and garage components in the type registry, each under a text equal to its
 * class name. The names are plain string literals, so renaming a class leaves its registered name
 * as it was until the text is edited too.
 */
#include "game/front/Front.h"

#include "engine/core/ReflectionCodec.h"
#include "game/front/CaptionSteps.h"
#include "game/front/ConsentFormManager.h"
#include "game/front/CrashReporterInit.h"
#include "game/front/GRCamRotate.h"
#include "game/front/LoadingTextScript.h"
#include "game/front/Menu.h"
#include "game/front/splash.h"
#include "game/front/splashscreen.h"

namespace game {

void registerFrontTypes() {
    ih::Registry::add<Menu>("Menu");
    ih::Registry::add<splash>("splash");
    ih::Registry::add<ConsentFormManager>("ConsentFormManager");
    ih::Registry::add<CrashReporterInit>("CrashReporterInit");
    ih::Registry::add<splashscreen>("splashscreen");
    ih::Registry::add<LoadingTextScript>("LoadingTextScript");
    ih::Registry::add<CaptionSteps>("CaptionSteps");
    ih::Registry::add<GRCamRotate>("GRCamRotate");
}

}  // namespace game
