/*
 * Holds a loading screen for 4 s, then lowers the three known screen sizes by one step each and
 * loads the menu.
 */
#include "game/front/splashscreen.h"

#include "engine/core/ReflectionCodec.h"
#include "engine/services/BusyIndicator.h"
#include "engine/services/Device.h"

namespace game {

void splashscreen::reflect(ih::TypeBuilder<splashscreen>& t) {
    t.state("screenwidth", &splashscreen::screenwidth);
    t.state("screenHeight", &splashscreen::screenHeight);
    t.method("loadmainMenu", &splashscreen::loadmainMenu);
}

void splashscreen::onStart() {
    world().time().timeScale = 1.f;
    if (auto* busy = world().findService<ih::BusyIndicator>()) busy->start();
    invoke("loadmainMenu", 4.f);
}

void splashscreen::loadmainMenu() {
    ih::Device& device = world().service<ih::Device>();
    screenwidth = device.screenWidth();
    screenHeight = device.screenHeight();
    // The else chain compares the size read above, so one call takes one step: 2560 x 1440 becomes
    // 1920 x 1080 and does not go on to 1600 x 900. Other sizes stay as they are.
    if (screenwidth == 2560 && screenHeight == 1440) device.setResolution(1920, 1080, true);
    else if (screenwidth == 1920 && screenHeight == 1080) device.setResolution(1600, 900, true);
    else if (screenwidth == 1280 && screenHeight == 720) device.setResolution(1024, 576, true);
    world().loadScene("MainMenu");
}

}  // namespace game
