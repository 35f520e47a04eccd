#pragma once
// The scenes' only way to the ad placement manager. Each call asks
// AdsCallerManager::Instance() and runs inside a guard: any error, including
// "no manager", is logged as "Exception:" followed by its text, and the caller
// carries on. Scene managers call these from their own operations; the boot
// scene calls hideBannersEveryFifthFrame() from its every-frame call.

#include <cstdint>

namespace game::adcalls {

/// ShowInterstitial (scene managers, the main menu).
void showInterstitial();
/// ShowTopBanner (scene managers).
void showAdapbanner();
/// HideTopBanner (scene managers).
void hideadapBanner();
/// ShowRectangularBanner (scene managers).
void showRecBanner();
/// The main menu's variant: ShowRectangularBanner, then HideTopBanner.
void showRecBannerMenu();
/// HideRectangularBanner (scene managers, the main menu).
void hideRecBanner();
/// The boot scene's banner hide: HideRectangularBanner, then HideTopBanner.
/// This is the body; the caller decides the frame.
void hideBannersEveryFifthFrame();
/// The same, only when `frameCount` (the engine's frame counter) is a multiple of 5.
void hideBannersEveryFifthFrame(int64_t frameCount);

}  // namespace game::adcalls
