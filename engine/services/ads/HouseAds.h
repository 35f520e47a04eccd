#pragma once
// What the desktop shows where a phone would show a paid ad: the game's own
// promotions. The simulated advertising service keeps this state; a front end
// reads a snapshot once per frame (SimulatedAdService::houseAds) and draws it:
//
//   - full screen (an interstitial or an app-open ad): the creative over the
//     whole window; for an interstitial a countdown in seconds and, once it has
//     reached 0, a close button that calls SimulatedAdService::closeInterstitial;
//     an app-open ad can be closed at once (closeAppOpenAd);
//   - top banner: a strip across the full width at the top edge;
//   - rectangle: a 300 x 250 box (screen units at 1080 p) at the bottom left.
//
// A click on any creative may call SimulatedAdService::click(format).

#include <string>

#include "engine/core/Math.h"

namespace ih {

enum class AdFormat { Interstitial, AdaptiveBanner, RectangularBanner, AppOpen };

const char* adFormatName(AdFormat format);

/// One promotion: a mode or a train of the game.
struct HouseCreative {
    std::string title;
    std::string subtitle;
    Color background{0.1f, 0.1f, 0.1f, 1.f};
    Color accent{1.f, 1.f, 1.f, 1.f};
};

struct HouseAds {
    /// Which full-screen ad covers the window, if any (Interstitial or AppOpen).
    bool fullScreenVisible = false;
    AdFormat fullScreenFormat = AdFormat::Interstitial;
    HouseCreative fullScreen;
    /// Seconds until the interstitial's close button appears (0: it is there).
    double closeInSeconds = 0;
    bool closeable = false;

    bool topBannerVisible = false;
    HouseCreative topBanner;

    bool rectangleVisible = false;
    HouseCreative rectangle;
};

/// The promotions in rotation; `index` wraps.
const HouseCreative& houseCreative(int index);
int houseCreativeCount();

}  // namespace ih
