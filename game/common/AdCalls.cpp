/*
 * Forwards each ad request to the manager through one template, guarded, which takes the request
 * as a lambda. The forwarding functions hold no state and return nothing, so a caller cannot tell
 * a failed request from a served one.
 */
#include "game/common/AdCalls.h"

#include <exception>

#include "engine/core/Log.h"
#include "game/ads/AdsCallerManager.h"

namespace game::adcalls {

namespace {

template <class F>
void guarded(F&& body) {
    // The manager is looked up inside the try, so a throwing lookup ends the same way as a
    // throwing request.
    try {
        body(AdsCallerManager::Instance());
    } catch (const std::exception& e) {
        ih::logDebug("Exception:{}", e.what());
    } catch (...) {
        ih::logDebug("Exception:unknown error");
    }
}

}  // namespace

void showInterstitial() {
    guarded([](AdsCallerManager& m) { m.ShowInterstitial(); });
}

void showAdapbanner() {
    guarded([](AdsCallerManager& m) { m.ShowTopBanner(); });
}

void hideadapBanner() {
    guarded([](AdsCallerManager& m) { m.HideTopBanner(); });
}

void showRecBanner() {
    guarded([](AdsCallerManager& m) { m.ShowRectangularBanner(); });
}

void showRecBannerMenu() {
    guarded([](AdsCallerManager& m) {
        m.ShowRectangularBanner();
        AdsCallerManager::Instance().HideTopBanner();
    });
}

void hideRecBanner() {
    guarded([](AdsCallerManager& m) { m.HideRectangularBanner(); });
}

void hideBannersEveryFifthFrame() {
    guarded([](AdsCallerManager& m) {
        m.HideRectangularBanner();
        AdsCallerManager::Instance().HideTopBanner();
    });
}

void hideBannersEveryFifthFrame(int64_t frameCount) {
    // Frames 0, 5 and 10 pass; 11 does not.
    if (frameCount % 5 == 0) hideBannersEveryFifthFrame();
}

}  // namespace game::adcalls
