#pragma once
// The advertising service of the desktop and the tests: it fills requests with
// the game's house ads (HouseAds.h) and delivers every answer and event from its
// worker thread after a configurable delay. Everything a test or the console
// may want to steer is in SimulatedAdConfig: fill or fail each format, delays,
// the network (through the shared NetworkStatus).

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/services/ads/AdService.h"
#include "engine/services/ads/HouseAds.h"
#include "engine/services/ads/NetworkStatus.h"
#include "engine/services/ads/ServiceWorker.h"

namespace ih {

class World;

struct FormatBehaviour {
    bool fill = true;
    /// The load error when not filled.
    std::string error = "No fill.";
    /// Interstitial and app-open only: answer with neither an ad nor an error.
    bool empty = false;
};

struct SimulatedAdConfig {
    FormatBehaviour interstitial, adaptiveBanner, rectangularBanner, appOpen;
    /// Real seconds between a call and its answer on the worker.
    double delaySeconds = 0.3;
    /// Seconds before the interstitial's close button appears.
    double interstitialCountdownSeconds = 5;
    /// Non-empty: showing a full-screen ad fails with this error.
    std::string showError;
    /// Each shown ad also fires a paid event of this value (0: none).
    int64_t paidValueMicros = 0;
    std::string paidCurrency = "USD";
    /// The error every load gets without a network.
    std::string offlineError = "Network error.";
};

/// A request as the service received it (tests and the console look at these).
struct RecordedRequest {
    AdFormat format;
    std::string unitId;
    AdRequest request;
};

namespace detail {
struct SimAdCore;
}

class SimulatedAdService : public AdService {
public:
    /// `world` receives runOnMainThread work; `network` may be shared with the
    /// rest of the device (none: always reachable).
    explicit SimulatedAdService(World& world, std::shared_ptr<NetworkStatus> network = nullptr,
                                SimulatedAdConfig config = {});
    ~SimulatedAdService() override;

    // --- AdService -----------------------------------------------------------------
    void initialize(std::function<void(InitStatus)> done) override;
    void runOnMainThread(std::function<void()> work) override;
    void loadInterstitial(const std::string& unitId, const AdRequest& request,
                          InterstitialLoaded done) override;
    std::shared_ptr<BannerView> createBanner(const std::string& unitId, BannerSize size,
                                             AdPosition position) override;
    void loadAppOpenAd(const std::string& unitId, ScreenOrientation orientation,
                       const AdRequest& request, AppOpenLoaded done) override;

    // --- steering (main thread) --------------------------------------------------------
    SimulatedAdConfig config() const;
    void setConfig(SimulatedAdConfig config);
    bool initialized() const;
    std::vector<RecordedRequest> requests() const;
    void clearRequests();
    /// Every live banner loads again, as the kit's own refresh does.
    void refreshBanners();
    /// Blocks until every answer and event queued so far has been delivered.
    void waitIdle();

    // --- the front end (main thread) ---------------------------------------------------
    HouseAds houseAds() const;
    /// Closes the interstitial on screen once its countdown is over (fires
    /// closed); false when there is none or it cannot be closed yet.
    bool closeInterstitial();
    /// Closes the app-open ad on screen (fires closed); false when there is none.
    bool closeAppOpenAd();
    /// The player clicked the creative of `format` (fires clicked when it is on screen).
    bool click(AdFormat format);

private:
    std::shared_ptr<detail::SimAdCore> core_;
};

}  // namespace ih
