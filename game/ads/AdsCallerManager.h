#pragma once
// The one component through which the game asks for and shows ads: it
// initialises the advertising service, loads every format ahead of time, keeps
// what loaded, retries failed banner loads twice, and writes a status line for
// every event. It lives for the whole run (kept across scene loads); a copy in a
// later scene destroys itself at creation. Scenes reach it only through the
// guarded calls in game/common/AdCalls.h.
//
// THREADS. Service answers and ad events arrive on a service thread. There a
// handler only logs (PrintStatus's log line); everything that touches this
// component (flags, handles, counters, the store, delayed calls, statusText)
// is handed to the main thread and runs at step 1 of the next frame.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/services/ads/AdService.h"

namespace game {

class AdsCallerManager : public ih::Component {
public:
    using LocalClock = std::chrono::system_clock;

    // --- designer data --------------------------------------------------------------
    std::string Android_AdaptiveBannerAdId;
    std::string Android_RectangularBannerAdId;
    std::string Android_InterstitialAdId;
    std::string Android_OpenAdId;

    // --- state ------------------------------------------------------------------------
    /// How long a loaded app-open ad stays offered.
    const std::chrono::hours APPOPEN_TIMEOUT{4};
    /// Set by an interstitial's opened and closed events; the next resume clears
    /// it instead of showing an app-open ad.
    bool otherAdsShowingBool = false;
    LocalClock::time_point appOpenExpireTime{};
    std::shared_ptr<ih::AppOpenAd> appOpenAd;
    bool isShowingAppOpenAd = false;
    std::shared_ptr<ih::BannerView> adaptiveBanner;
    std::shared_ptr<ih::BannerView> rectangularBanner;
    std::shared_ptr<ih::InterstitialAd> interstitialAd;
    std::string AdaptiveBannerAdId;
    std::string RectangularBannerAdId;
    std::string InterstitialAdId;
    std::string OpenAdId;
    /// First-load state of each banner: 0 idle or failed, 1 created and waiting
    /// for its first load, 2 first load done.
    static int AdaptiveBannerCounter;
    static int RectangularBannerCounter;
    /// Failed loads of each banner kind in the manager's life.
    int AdaptiveCounter = 0;
    int RectangularCounter = 0;
    int npaValue = 0;
    /// The last status message (set on the main thread, a frame after the log line).
    std::string statusText;

    // --- operations -------------------------------------------------------------------
    /// The single instance; when none is recorded, the one manager alive is
    /// recorded (and kept across loads). Throws ih::Fault when there is none.
    static AdsCallerManager& Instance();

    void RequestInterstitial();
    bool ShowInterstitial();
    void AdaptiveBanner();
    void ShowTopBanner();
    void HideTopBanner();
    void RectangularBanner();
    void ShowRectangularBanner();
    void HideRectangularBanner();
    void RequestAndLoadAppOpenAd();
    bool IsAppOpenAdAvailable() const;
    void ShowAppOpenAd();

    /// The local clock the app-open expiry is measured on (tests turn it forward).
    static void setClock(std::function<LocalClock::time_point()> now);

    static void reflect(ih::TypeBuilder<AdsCallerManager>& t);

protected:
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;
    void onApplicationPause(bool paused) override;

private:
    void DelaySett();
    void HandleInitCompleteAction(const ih::InitStatus& status);
    ih::AdRequest CreateAdRequest();
    /// Logs now (any thread); statusText follows on the main thread next frame.
    void PrintStatus(std::string message);

    void ShowInterstitialByName() { ShowInterstitial(); }
    /// Request gate of the interstitial and banner requests and banner shows.
    bool requestsBlocked() const;
    ih::AdService& ads() const;
    /// What a service-thread handler may use: it never touches the manager
    /// itself, only logs and posts work that finds the manager (if it still
    /// exists) on the main thread.
    struct Poster {
        ih::Ref<AdsCallerManager> self;
        ih::AdService* service = nullptr;
        void main(std::function<void(AdsCallerManager&)> work) const;
        void status(std::string message) const;
    };
    Poster poster() const;
    void bannerLoaded(bool adaptive);
    void bannerFailed(bool adaptive);
    void attachInterstitialHandlers(ih::InterstitialAd& ad);
    void attachAppOpenHandlers(ih::AppOpenAd& ad);
    static LocalClock::time_point now();

    /// The single instance (reads empty once it is destroyed).
    static ih::Ref<AdsCallerManager> _instance;
    ih::Ref<AdsCallerManager> self_;
};

/// Registers the advertising components (AdsCallerManager).
void registerAdsTypes();

}  // namespace game
