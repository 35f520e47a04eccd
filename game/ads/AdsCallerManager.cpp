/*
 * Takes the ad formats from a delayed start to showing. onStart schedules DelaySett, whose
 * initialisation answer requests both banners, an interstitial and an app-open ad; the Show and
 * Hide methods then work on the handles those requests left. Service callbacks carry a Poster
 * instead of the manager, so their results reach member state as jobs queued for the main thread,
 * dropped if the manager is gone by then. onCreate has to run first, since it copies the ad unit
 * ids and records the instance that onStart checks.
 */
#include "game/ads/AdsCallerManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <vector>

#include "engine/core/Prefs.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/services/ads/CrashReporter.h"
#include "engine/services/ads/NetworkStatus.h"
#include "game/common/ProgressKeys.h"

namespace game {

// Static, so both values outlive a single manager; onStart sets them back to 0 for the recorded
// instance.
int AdsCallerManager::AdaptiveBannerCounter = 0;
int AdsCallerManager::RectangularBannerCounter = 0;
ih::Ref<AdsCallerManager> AdsCallerManager::_instance;

namespace {

// Every manager that has been created and not yet destroyed: what Instance()
// looks through when no instance is recorded.
std::vector<ih::Ref<AdsCallerManager>>& liveManagers() {
    // Built at the first call, so it exists whenever a manager or Instance() asks for it, whatever
    // the order of static initialisation.
    static std::vector<ih::Ref<AdsCallerManager>> all;
    return all;
}

// Holds the replacement clock. An empty function means none was set, and now() then reads the
// system clock.
std::function<AdsCallerManager::LocalClock::time_point()>& clock() {
    static std::function<AdsCallerManager::LocalClock::time_point()> now;
    return now;
}

// Appends the ad value to the event sentence: code EUR and value 5000 end the text with
// "(currency: EUR, value: 5000".
std::string paidMessage(const char* what, const ih::AdValue& v) {
    // The closing parenthesis is missing from this line on purpose: log readers
    // match the text as it has always been.
    return fmt::format("{0} (currency: {1}, value: {2}", what, v.currencyCode, v.value);
}

}  // namespace

// --- the single instance ---------------------------------------------------------------------

AdsCallerManager& AdsCallerManager::Instance() {
    // The list is searched only while the recorded reference reads empty, so a live instance is
    // never replaced here.
    if (!_instance) {
        auto& all = liveManagers();
        // Prunes references that read empty and managers already marked destroyed. What remains is
        // in creation order, because onCreate appends, so front() is the oldest usable manager.
        all.erase(
            std::remove_if(all.begin(), all.end(), [](auto& r) { return !r || r->destroyed(); }),
            all.end());
        if (!all.empty()) {
            // An adopted manager needs keepAcrossLoads as well, since onCreate gives it only to a
            // manager it records itself.
            _instance = all.front().get();
            _instance->world().keepAcrossLoads(_instance->object());
        }
    }
    // Guards the dereference below: past this line the reference is known to be set.
    if (!_instance) ih::throwFault("no AdsCallerManager in the loaded scenes");
    return *_instance;
}

// Passing an empty function brings the system clock back, because now() tests the stored function
// before calling it.
void AdsCallerManager::setClock(std::function<LocalClock::time_point()> now) {
    clock() = std::move(now);
}

AdsCallerManager::LocalClock::time_point AdsCallerManager::now() {
    // The first pair of parentheses fetches the stored function, the second calls it.
    return clock() ? clock()() : LocalClock::now();
}

// --- lifecycle ---------------------------------------------------------------------------------

void AdsCallerManager::onCreate() {
    // poster() copies this reference into every callback, so it must be set before the first
    // request goes out.
    self_ = this;
    liveManagers().push_back(self_);
    ih::Prefs& prefs = world().prefs();
    npaValue = prefs.getInt(keys::npa);
    // Requests use these working copies. A change to an Android_ field after creation has no
    // effect on this manager's requests.
    AdaptiveBannerAdId = Android_AdaptiveBannerAdId;
    RectangularBannerAdId = Android_RectangularBannerAdId;
    InterstitialAdId = Android_InterstitialAdId;
    OpenAdId = Android_OpenAdId;
    // Runs ahead of the instance check, so creating a copy that is about to be destroyed resets
    // this stored value too.
    prefs.setInt(keys::RewardWatch, 0);
    // The first manager created records itself. A later one destroys its whole object, not just
    // this component, and its onStart may still run before that takes effect.
    if (!_instance) {
        _instance = this;
        world().keepAcrossLoads(object());
    } else if (_instance.get() != this) {
        world().destroy(object());
    }
}

void AdsCallerManager::onStart() {
    // A copy waiting for its end-of-frame destruction starts nothing.
    if (_instance.get() != this) return;
    // The statics may hold values from an earlier manager, so they are cleared before the first
    // banner request.
    AdaptiveBannerCounter = 0;
    RectangularBannerCounter = 0;
    // Looked up by name: the string must match the one given to t.method in reflect().
    invoke("DelaySett", 0.2f);
}

void AdsCallerManager::onDestroy() {
    // Takes this manager out of the list so Instance() cannot adopt it, and sweeps out empty
    // references on the way. The recorded instance needs no reset, as its reference reads empty
    // after destruction.
    auto& all = liveManagers();
    all.erase(
        std::remove_if(all.begin(), all.end(), [this](auto& r) { return !r || r.get() == this; }),
        all.end());
}

void AdsCallerManager::onApplicationPause(bool paused) {
    if (paused) return;
    // The flag is spent by one resume. With it set, the first resume only clears it, and the
    // second goes on to ShowAppOpenAd.
    if (otherAdsShowingBool) {
        otherAdsShowingBool = false;
        return;
    }
    ShowAppOpenAd();
}

// --- service plumbing ----------------------------------------------------------------------------

// Asked afresh each time: the console or a test may put in another service.
ih::AdService& AdsCallerManager::ads() const { return world().service<ih::AdService>(); }

AdsCallerManager::Poster AdsCallerManager::poster() const {
    // findService may give null, which Poster::main checks. Callers build the Poster before
    // registering a callback and capture it by value, so the callback needs no access to the
    // manager.
    return Poster{self_, world().findService<ih::AdService>()};
}

// The reference is resolved when the job runs, not when it is posted, because the manager may be
// destroyed in between. Without a service the work is dropped.
void AdsCallerManager::Poster::main(std::function<void(AdsCallerManager&)> work) const {
    if (!service) return;
    service->runOnMainThread([self = self, work = std::move(work)] {
        if (AdsCallerManager* m = self.get()) work(*m);
    });
}

void AdsCallerManager::Poster::status(std::string message) const {
    // Logging comes first because the next statement moves the message away. The text is passed as
    // an argument, so braces inside an error message are not read as format fields.
    ih::logDebug("{}", message);
    main([message = std::move(message)](AdsCallerManager& m) { m.statusText = message; });
}

void AdsCallerManager::PrintStatus(std::string message) { poster().status(std::move(message)); }

// A nonzero stored value blocks regardless of the network. If no NetworkStatus service is present,
// the network counts as reachable.
bool AdsCallerManager::requestsBlocked() const {
    if (world().prefs().getInt(keys::PServicesDB) != 0) return true;
    const auto* network = world().findService<ih::NetworkStatus>();
    return network && !network->reachable();
}

ih::AdRequest AdsCallerManager::CreateAdRequest() {
    ih::AdRequest::Builder builder;
    // The keyword depends on the stored value, while the extra is added in both cases. With 0
    // stored since creation, the request carries "game" and npa "0"; with 1, no keyword and npa
    // "1".
    if (world().prefs().getInt(keys::npa) == 0) builder.addKeyword("game");
    builder.addExtra("npa", std::to_string(npaValue));
    return builder.build();
}

// --- initialisation ---------------------------------------------------------------------------

void AdsCallerManager::DelaySett() {
    ih::AdService& service = ads();
    const Poster p = poster();
    // The status is copied into the inner job, so it is still valid when the main thread gets to
    // it.
    service.initialize([p](ih::InitStatus status) {
        p.main([status](AdsCallerManager& m) { m.HandleInitCompleteAction(status); });
    });
}

void AdsCallerManager::HandleInitCompleteAction(const ih::InitStatus& /*status*/) {
    // Written directly rather than through a Poster, since DelaySett's callback has already moved
    // this call to the main thread.
    statusText = "Initialization complete.";
    AdaptiveBanner();
    RectangularBanner();
    RequestInterstitial();
    RequestAndLoadAppOpenAd();
}

// --- interstitial -------------------------------------------------------------------------------

void AdsCallerManager::RequestInterstitial() {
    if (requestsBlocked()) return;
    // Catches only what is thrown while the request is being made. A load that fails later is
    // reported through the callback's error argument.
    try {
        if (interstitialAd) interstitialAd->destroy();
        ih::AdService& service = ads();
        const Poster p = poster();
        service.loadInterstitial(
            InterstitialAdId, CreateAdRequest(),
            [p](std::shared_ptr<ih::InterstitialAd> ad, std::optional<ih::AdError> error) {
                // An error is handled before the empty-ad case, so the second branch means no ad
                // and no error either.
                if (error) {
                    p.status("Interstitial ad failed to load with error: " + error->getMessage());
                    return;
                }
                if (!ad) {
                    p.status("Interstitial ad failed to load.");
                    p.main([](AdsCallerManager& m) {
                        m.world().prefs().setInt(keys::AdScreenShow, 0);
                    });
                    return;
                }
                p.status("Interstitial ad loaded.");
                // The captured shared pointer keeps the ad alive until the manager stores it.
                // Stored flag, handle and handlers change within one job, so no other main-thread
                // work sees them half updated.
                p.main([ad](AdsCallerManager& m) {
                    m.world().prefs().setInt(keys::AdScreenShow, 1);
                    m.interstitialAd = ad;
                    m.attachInterstitialHandlers(*ad);
                });
            });
    } catch (const std::exception& e) {
        // The crash reporter is optional; without one the failure goes to the log instead.
        if (auto* reporter = world().findService<ih::CrashReporter>()) {
            reporter->recordNonFatal(e.what());
        } else {
            ih::logError("RequestInterstitial failed: {}", e.what());
        }
    }
}

void AdsCallerManager::attachInterstitialHandlers(ih::InterstitialAd& ad) {
    // The handlers capture only the Poster, never the ad, so they add no owning reference that
    // would make the ad keep itself alive.
    const Poster p = poster();
    ad.onAdFullScreenContentOpened.connect([p] {
        p.status("Interstitial ad opening.");
        p.main([](AdsCallerManager& m) { m.otherAdsShowingBool = true; });
    });
    ad.onAdFullScreenContentClosed.connect([p] {
        p.main([](AdsCallerManager& m) { m.otherAdsShowingBool = true; });
        p.status("Interstitial ad closed.");
    });
    ad.onAdImpressionRecorded.connect([p] { p.status("Interstitial ad recorded an impression."); });
    ad.onAdClicked.connect([p] { p.status("Interstitial ad recorded a click."); });
    ad.onAdFullScreenContentFailed.connect([p](const ih::AdError& e) {
        p.status("Interstitial ad failed to show with error: " + e.getMessage());
    });
    ad.onAdPaid.connect([p](const ih::AdValue& v) {
        p.status(paidMessage("Interstitial ad received a paid event.", v));
    });
}

bool AdsCallerManager::ShowInterstitial() {
    // A shown ad is followed by a delayed request for its replacement. With nothing ready, the
    // request goes out at once and this call shows nothing.
    if (interstitialAd && interstitialAd->canShowAd()) {
        otherAdsShowingBool = true;
        interstitialAd->show();
        invoke("RequestInterstitial", 5.f);
    } else {
        RequestInterstitial();
    }
    otherAdsShowingBool = false;
    return false;
}

// --- banners ------------------------------------------------------------------------------------

void AdsCallerManager::AdaptiveBanner() {
    // Retries scheduled by bannerFailed enter here too, so a blocked retry ends the chain: no load
    // starts, and no failure arrives to schedule another.
    if (requestsBlocked()) return;
    // Marks the new view as waiting for its first load, which bannerLoaded uses to hide it once.
    AdaptiveBannerCounter = 1;
    if (adaptiveBanner) adaptiveBanner->destroy();
    adaptiveBanner = ads().createBanner(AdaptiveBannerAdId, ih::BannerSize::AdaptiveFullWidth,
                                        ih::AdPosition::Top);
    const Poster p = poster();
    // Handlers are connected before load() so that an early answer cannot be missed.
    adaptiveBanner->onBannerAdLoaded.connect([p] {
        p.status("Banner ad loaded.");
        p.main([](AdsCallerManager& m) { m.bannerLoaded(true); });
    });
    adaptiveBanner->onBannerAdLoadFailed.connect([p](const ih::AdError& e) {
        p.status("Banner ad failed to load with error: " + e.getMessage());
        p.main([](AdsCallerManager& m) { m.bannerFailed(true); });
    });
    adaptiveBanner->onAdPaid.connect([](const ih::AdValue&) {});
    adaptiveBanner->load(CreateAdRequest());
}

void AdsCallerManager::RectangularBanner() {
    if (requestsBlocked()) return;
    // Same sequence as AdaptiveBanner on a separate counter, handle and ad id. The false passed to
    // bannerLoaded and bannerFailed selects this set.
    RectangularBannerCounter = 1;
    if (rectangularBanner) rectangularBanner->destroy();
    rectangularBanner = ads().createBanner(RectangularBannerAdId, ih::BannerSize::MediumRectangle,
                                           ih::AdPosition::BottomLeft);
    const Poster p = poster();
    rectangularBanner->onBannerAdLoaded.connect([p] {
        p.status("Banner ad loaded.");
        p.main([](AdsCallerManager& m) { m.bannerLoaded(false); });
    });
    rectangularBanner->onBannerAdLoadFailed.connect([p](const ih::AdError& e) {
        p.status("Banner ad failed to load with error: " + e.getMessage());
        p.main([](AdsCallerManager& m) { m.bannerFailed(false); });
    });
    rectangularBanner->onAdPaid.connect([](const ih::AdValue&) {});
    rectangularBanner->load(CreateAdRequest());
}

void AdsCallerManager::bannerLoaded(bool adaptive) {
    // References, so the writes below land in the chosen banner's own members. A first load finds
    // 1, hides the banner and stores 2; a refresh finds 2 and leaves a banner shown meanwhile
    // visible.
    int& counter = adaptive ? AdaptiveBannerCounter : RectangularBannerCounter;
    auto& banner = adaptive ? adaptiveBanner : rectangularBanner;
    // Only the first ad of a fresh banner hides it; the kit's refreshes leave it.
    if (counter == 1) {
        if (banner) banner->hide();
        counter = 2;
    }
}

void AdsCallerManager::bannerFailed(bool adaptive) {
    int& counter = adaptive ? AdaptiveBannerCounter : RectangularBannerCounter;
    int& failures = adaptive ? AdaptiveCounter : RectangularCounter;
    // Back to idle until the retry's request sets it to 1 again.
    counter = 0;
    // Successful loads do not reset this count. Failures 1 and 2 each schedule a retry, and
    // failure 3 schedules nothing.
    ++failures;
    // The first request and two retries, in the manager's whole life.
    if (failures <= 2) invoke(adaptive ? "AdaptiveBanner" : "RectangularBanner", 3.f);
}

void AdsCallerManager::ShowTopBanner() {
    if (requestsBlocked()) return;
    // The handle is empty until a banner request has got past the gate, and the call then does
    // nothing.
    if (adaptiveBanner) adaptiveBanner->show();
}

void AdsCallerManager::HideTopBanner() {
    // Unlike showing, hiding skips requestsBlocked(), so a visible banner can still be taken down
    // after requests become blocked.
    if (adaptiveBanner) adaptiveBanner->hide();
}

void AdsCallerManager::ShowRectangularBanner() {
    if (requestsBlocked()) return;
    if (rectangularBanner) rectangularBanner->show();
}

void AdsCallerManager::HideRectangularBanner() {
    if (rectangularBanner) rectangularBanner->hide();
}

// --- app-open ad ---------------------------------------------------------------------------------

void AdsCallerManager::RequestAndLoadAppOpenAd() {
    // Clearing the handle makes IsAppOpenAdAvailable answer false until the new ad has arrived.
    if (appOpenAd) {
        appOpenAd->destroy();
        appOpenAd = nullptr;
    }
    const Poster p = poster();
    ads().loadAppOpenAd(
        OpenAdId, ih::ScreenOrientation::LandscapeLeft, CreateAdRequest(),
        [p](std::shared_ptr<ih::AppOpenAd> ad, std::optional<ih::AdError> error) {
            if (error) {
                p.status("App open ad failed to load with error: " + error->getMessage());
                return;
            }
            if (!ad) {
                p.status("App open ad failed to load.");
                return;
            }
            p.status("App Open ad loaded. Please background the app and return.");
            p.main([ad](AdsCallerManager& m) {
                m.appOpenAd = ad;
                // The lifetime starts when the main thread takes the ad over, on the replaceable
                // clock: an ad taken at 10:00 expires at 14:00.
                m.appOpenExpireTime = now() + m.APPOPEN_TIMEOUT;
                m.attachAppOpenHandlers(*ad);
            });
        });
}

void AdsCallerManager::attachAppOpenHandlers(ih::AppOpenAd& ad) {
    const Poster p = poster();
    ad.onAdFullScreenContentOpened.connect([p] {
        p.status("App open ad opened.");
        // While this is set, ShowAppOpenAd returns at once, so a resume during the ad neither
        // shows nor requests another.
        p.main([](AdsCallerManager& m) { m.isShowingAppOpenAd = true; });
    });
    ad.onAdFullScreenContentClosed.connect([p] {
        p.status("App open ad closed.");
        p.main([](AdsCallerManager& m) { m.isShowingAppOpenAd = false; });
    });
    ad.onAdImpressionRecorded.connect([p] { p.status("App open ad recorded an impression."); });
    ad.onAdClicked.connect([p] { p.status("App open ad recorded a click."); });
    ad.onAdFullScreenContentFailed.connect([p](const ih::AdError& e) {
        p.status("App open ad failed to show with error: " + e.getMessage());
    });
    ad.onAdPaid.connect([p](const ih::AdValue& v) {
        p.status(paidMessage("App open ad received a paid event.", v));
    });
}

bool AdsCallerManager::IsAppOpenAdAvailable() const {
    // The handle is tested first because canShowAd() goes through it. The comparison is strict, so
    // an ad expiring at 14:00 is no longer offered at exactly 14:00.
    return appOpenAd && appOpenAd->canShowAd() && now() < appOpenExpireTime;
}

void AdsCallerManager::ShowAppOpenAd() {
    if (isShowingAppOpenAd) return;
    if (IsAppOpenAdAvailable()) {
        appOpenAd->show();
    } else {
        // Only loads: the ad that arrives is stored, and a later call has to show it.
        RequestAndLoadAppOpenAd();
    }
}

// --- reflection
// ------------------------------------------------------------------------------------

void AdsCallerManager::reflect(ih::TypeBuilder<AdsCallerManager>& t) {
    t.field("Android_AdaptiveBannerAdId", &AdsCallerManager::Android_AdaptiveBannerAdId);
    t.field("Android_RectangularBannerAdId", &AdsCallerManager::Android_RectangularBannerAdId);
    t.field("Android_InterstitialAdId", &AdsCallerManager::Android_InterstitialAdId);
    t.field("Android_OpenAdId", &AdsCallerManager::Android_OpenAdId);

    // The ad handles and appOpenExpireTime are not registered, so reflection does not reach them
    // through this list.
    t.state("otherAdsShowingBool", &AdsCallerManager::otherAdsShowingBool);
    t.state("isShowingAppOpenAd", &AdsCallerManager::isShowingAppOpenAd);
    t.state("AdaptiveBannerAdId", &AdsCallerManager::AdaptiveBannerAdId);
    t.state("RectangularBannerAdId", &AdsCallerManager::RectangularBannerAdId);
    t.state("InterstitialAdId", &AdsCallerManager::InterstitialAdId);
    t.state("OpenAdId", &AdsCallerManager::OpenAdId);
    t.state("AdaptiveCounter", &AdsCallerManager::AdaptiveCounter);
    t.state("RectangularCounter", &AdsCallerManager::RectangularCounter);
    t.state("npaValue", &AdsCallerManager::npaValue);
    t.state("statusText", &AdsCallerManager::statusText);
    t.staticField("AdaptiveBannerCounter", &AdsCallerManager::AdaptiveBannerCounter);
    t.staticField("RectangularBannerCounter", &AdsCallerManager::RectangularBannerCounter);

    // RequestInterstitial, AdaptiveBanner, RectangularBanner and DelaySett are also passed to
    // invoke() as strings in this file; renaming one here means changing those calls as well.
    t.method("RequestInterstitial", &AdsCallerManager::RequestInterstitial);
    // Bound to the wrapper that discards the bool, so this entry returns void like the other
    // methods registered here.
    t.method("ShowInterstitial", &AdsCallerManager::ShowInterstitialByName);
    t.method("AdaptiveBanner", &AdsCallerManager::AdaptiveBanner);
    t.method("ShowTopBanner", &AdsCallerManager::ShowTopBanner);
    t.method("HideTopBanner", &AdsCallerManager::HideTopBanner);
    t.method("RectangularBanner", &AdsCallerManager::RectangularBanner);
    t.method("ShowRectangularBanner", &AdsCallerManager::ShowRectangularBanner);
    t.method("HideRectangularBanner", &AdsCallerManager::HideRectangularBanner);
    t.method("RequestAndLoadAppOpenAd", &AdsCallerManager::RequestAndLoadAppOpenAd);
    t.method("ShowAppOpenAd", &AdsCallerManager::ShowAppOpenAd);
    // Run by name as a delayed call only.
    t.method("DelaySett", &AdsCallerManager::DelaySett);
}

void registerAdsTypes() {
    // Lets repeat calls return before the registry is touched, so the type is added once per
    // process.
    static bool done = false;
    if (done) return;
    done = true;
    ih::Registry::add<AdsCallerManager>("AdsCallerManager");
}

}  // namespace game
