/*
 * Plays the life of an ad with the game's own promotions in place of paid ones. A load records the
 * request, decides its outcome at once from the configuration and the network, and posts the
 * answer to the worker, where the callbacks and ad events fire. Showing a full-screen ad places it
 * in the shared core; the front end draws it from houseAds() and ends it with a close call. Ads
 * and banners hold the core weakly, so the game may keep them after the service is gone.
 */
#include "engine/services/ads/SimulatedAdService.h"

#include <algorithm>
#include <atomic>

#include "engine/core/World.h"

namespace ih {

// --- house creatives -----------------------------------------------------------------------

namespace {

// Built on first use and never changed afterwards, so references into it stay valid and can be
// read from any thread.
const std::vector<HouseCreative>& creatives() {
    static const std::vector<HouseCreative> all = {
        {"Passenger career",
         "Stop exactly at the platform and let everyone board",
         {0.09f, 0.24f, 0.45f, 1.f},
         {1.f, 0.82f, 0.25f, 1.f}},
        {"Cargo career",
         "Load containers with the gantry crane and couple your wagons",
         {0.36f, 0.20f, 0.09f, 1.f},
         {0.98f, 0.62f, 0.20f, 1.f}},
        {"Traffic manager",
         "Switch lights and junctions: bring every train home safely",
         {0.10f, 0.32f, 0.18f, 1.f},
         {0.55f, 0.95f, 0.45f, 1.f}},
        {"Race mode",
         "Boost past the rival on the parallel track",
         {0.45f, 0.07f, 0.10f, 1.f},
         {1.f, 0.90f, 0.90f, 1.f}},
        {"New trains in the garage",
         "Buy a faster locomotive and paint it in your livery",
         {0.18f, 0.18f, 0.22f, 1.f},
         {0.40f, 0.80f, 1.f, 1.f}},
    };
    return all;
}

}  // namespace

const HouseCreative& houseCreative(int index) {
    const auto& all = creatives();
    const int n = static_cast<int>(all.size());
    // The second modulo handles negative indices, for which % gives a negative result in C++. With
    // five creatives, -1 becomes (-1 + 5) % 5 = 4, the last one, and 7 becomes 2.
    return all[static_cast<size_t>(((index % n) + n) % n)];
}

int houseCreativeCount() { return static_cast<int>(creatives().size()); }

// These names are also the JSON keys of the request counts in simulatedServicesState, so changing
// one changes the console's output. "?" answers a value outside the enum.
const char* adFormatName(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial: return "interstitial";
        case AdFormat::AdaptiveBanner: return "adaptiveBanner";
        case AdFormat::RectangularBanner: return "rectangularBanner";
        case AdFormat::AppOpen: return "appOpen";
    }
    return "?";
}

// --- the shared core -----------------------------------------------------------------------

namespace detail {

using SteadyClock = std::chrono::steady_clock;

class SimFullScreenBase;
class SimBanner;

// State shared by the service and the ads it hands out. `mutex` guards everything declared after
// it except the worker, which has its own lock. It is not recursive: a caller holding it must not
// use configNow(), nextCreative() or record().
struct SimAdCore {
    SimAdCore(World& w, std::shared_ptr<NetworkStatus> n, SimulatedAdConfig c)
        : world(w), network(std::move(n)), config(std::move(c)) {}
    ~SimAdCore() { worker.stop(); }

    // Having no network object counts as being online.
    bool online() const { return !network || network->reachable(); }
    // Returns a copy, so a caller works on one consistent set of values without holding the lock.
    SimulatedAdConfig configNow() const {
        std::lock_guard lock(mutex);
        return config;
    }
    // One rotation serves all formats: the first ad or banner gets creative 0, the next gets 1,
    // and after the fifth it starts over.
    HouseCreative nextCreative() {
        std::lock_guard lock(mutex);
        return houseCreative(creativeIndex++);
    }
    // Called before the outcome is decided, so failed and offline loads are counted as requests
    // too.
    void record(AdFormat format, const std::string& unitId, const AdRequest& request) {
        std::lock_guard lock(mutex);
        requests.push_back({format, unitId, request});
    }

    World& world;
    std::shared_ptr<NetworkStatus> network;
    mutable std::mutex mutex;
    SimulatedAdConfig config;
    bool initialized = false;
    int creativeIndex = 0;
    std::vector<RecordedRequest> requests;
    // Weak, so that the list doesn't keep a banner alive once the game has dropped it.
    std::vector<std::weak_ptr<SimBanner>> banners;
    // The full-screen ad on screen, if any.
    std::shared_ptr<SimFullScreenBase> showing;
    // Set together with `countdown` when an ad is shown and read only while `showing` is set. The
    // steady clock keeps a change of the system time from shortening or stretching the countdown.
    SteadyClock::time_point shownAt{};
    double countdown = 0;
    ServiceWorker worker;  // last: stopped before anything above goes away
};

/// What both full-screen formats share; `ad` is the FullScreenAd face.
class SimFullScreenBase {
public:
    SimFullScreenBase(const std::shared_ptr<SimAdCore>& core, AdFormat format,
                      HouseCreative creative)
        : core_(core), format_(format), creative_(std::move(creative)) {}
    virtual ~SimFullScreenBase() = default;
    // This base doesn't derive from FullScreenAd, so it reaches the game's event lists through
    // face(). self() supplies an owning pointer, which posted tasks capture to keep the ad alive
    // until they have run.
    virtual FullScreenAd& face() = 0;
    virtual std::shared_ptr<SimFullScreenBase> self() = 0;

    bool canShow() const { return !destroyed_.load() && !shown_.load(); }

    // An ad can be shown once. The atomic exchange on `shown_` lets exactly one of several calls
    // through, even from different threads; later ones get the failure event. Events are posted,
    // never fired inside show(), so the caller's own code finishes without being re-entered. Once
    // the service is gone the call does nothing.
    void show() {
        auto core = core_.lock();
        if (!core) return;
        const SimulatedAdConfig cfg = core->configNow();
        auto me = self();
        if (destroyed_.load() || shown_.exchange(true)) {
            core->worker.post(0, [me] {
                me->fireIfLive([&] {
                    me->face().onAdFullScreenContentFailed.fire(
                        AdError{"The ad has already been shown or destroyed."});
                });
            });
            return;
        }
        // A configured show error still uses the ad up, because `shown_` is already set. The ad
        // never reaches the screen, and a retry needs a new load.
        if (!cfg.showError.empty()) {
            core->worker.post(0, [me, error = cfg.showError] {
                me->fireIfLive(
                    [&] { me->face().onAdFullScreenContentFailed.fire(AdError{error}); });
            });
            return;
        }
        {
            std::lock_guard lock(core->mutex);
            core->showing = me;
            core->shownAt = SteadyClock::now();
            // The countdown is fixed at this moment. Changing the configured value while an
            // interstitial is up affects only the next one.
            core->countdown =
                format_ == AdFormat::Interstitial ? cfg.interstitialCountdownSeconds : 0;
        }
        // One task fires all of these, so handlers see them in this order with no other callback
        // of this worker in between. A paid value of 0 means no paid event.
        core->worker.post(0, [me, cfg] {
            me->fireIfLive([&] {
                me->face().onAdFullScreenContentOpened.fire();
                me->face().onAdImpressionRecorded.fire();
                if (cfg.paidValueMicros != 0)
                    me->face().onAdPaid.fire(AdValue{cfg.paidCurrency, cfg.paidValueMicros});
            });
        });
    }

    // Only reports the closing. The service has already taken the ad out of `showing` before it
    // calls this.
    void close() {
        auto core = core_.lock();
        if (!core) return;
        auto me = self();
        core->worker.post(
            0, [me] { me->fireIfLive([&] { me->face().onAdFullScreenContentClosed.fire(); }); });
    }

    void clicked() {
        auto core = core_.lock();
        if (!core) return;
        auto me = self();
        core->worker.post(0, [me] { me->fireIfLive([&] { me->face().onAdClicked.fire(); }); });
    }

    // The flag is set first, which silences events that are queued but not yet run. The screen is
    // cleared only if this very ad is on it, so destroying an old ad leaves a newer one visible.
    // No closed event follows.
    void destroy() {
        destroyed_.store(true);
        auto core = core_.lock();
        if (!core) return;
        std::lock_guard lock(core->mutex);
        if (core->showing.get() == this) core->showing.reset();
    }

    AdFormat format() const { return format_; }
    const HouseCreative& creative() const { return creative_; }

private:
    template <class F>
    void fireIfLive(F&& f) {
        // Checked when the task runs, not when it is posted, so an ad destroyed in between stays
        // quiet.
        if (!destroyed_.load()) f();
    }

    std::weak_ptr<SimAdCore> core_;  // the ad may outlive its service
    AdFormat format_;
    HouseCreative creative_;
    std::atomic<bool> destroyed_{false}, shown_{false};
};

// Joins a game-facing ad interface with the shared behaviour. Both parents declare show() and
// destroy(), so the overrides name the base explicitly; an unqualified call would recurse.
// Instances must be owned by a shared_ptr, because self() relies on shared_from_this().
template <class Face>
class SimFullScreen final : public Face,
                            public SimFullScreenBase,
                            public std::enable_shared_from_this<SimFullScreen<Face>> {
public:
    using SimFullScreenBase::SimFullScreenBase;
    bool canShowAd() const override { return canShow(); }
    void show() override { SimFullScreenBase::show(); }
    void destroy() override { SimFullScreenBase::destroy(); }
    FullScreenAd& face() override { return *this; }
    std::shared_ptr<SimFullScreenBase> self() override { return this->shared_from_this(); }
};

// A banner is on screen while it is loaded, visible and not destroyed, three independent flags
// that the worker and the main thread may touch at the same time. Creating it requests nothing;
// that takes a load().
class SimBanner final : public BannerView, public std::enable_shared_from_this<SimBanner> {
public:
    SimBanner(const std::shared_ptr<SimAdCore>& core, std::string unitId, BannerSize size,
              AdPosition position, HouseCreative creative)
        : core_(core),
          unitId_(std::move(unitId)),
          size_(size),
          position_(position),
          creative_(std::move(creative)) {}

    // The result is fixed now and delivered after the delay: with a delay of 0.5, losing the
    // network 0.1 seconds after the call doesn't turn a success into a failure. Being offline
    // takes precedence over the fill setting.
    void load(const AdRequest& request) override {
        auto core = core_.lock();
        if (!core || destroyed_.load()) return;
        lastRequest_ = request;
        const AdFormat format = size_ == BannerSize::AdaptiveFullWidth
                                    ? AdFormat::AdaptiveBanner
                                    : AdFormat::RectangularBanner;
        core->record(format, unitId_, request);
        const SimulatedAdConfig cfg = core->configNow();
        const FormatBehaviour& b =
            format == AdFormat::AdaptiveBanner ? cfg.adaptiveBanner : cfg.rectangularBanner;
        std::optional<AdError> error;
        if (!core->online()) {
            error = AdError{cfg.offlineError};
        } else if (!b.fill) {
            error = AdError{b.error};
        }
        auto me = shared_from_this();
        core->worker.post(cfg.delaySeconds, [me, error] {
            // The banner may have been destroyed during the delay; neither event is fired then.
            if (me->destroyed_.load()) return;
            if (error) {
                // `loaded_` is left alone, so a failed reload keeps a banner that had loaded
                // earlier on screen.
                me->onBannerAdLoadFailed.fire(*error);
                return;
            }
            me->loaded_.store(true);
            me->onBannerAdLoaded.fire();
        });
    }
    // Repeats the last request with a new record and a new outcome, but the creative chosen at
    // creation stays.
    void reload() {
        if (!destroyed_.load()) load(lastRequest_);
    }
    void show() override { visible_.store(true); }
    // Takes effect even before the load is answered: a banner hidden while loading stays off
    // screen when it arrives.
    void hide() override { visible_.store(false); }
    void destroy() override {
        destroyed_.store(true);
        visible_.store(false);
    }

    bool onScreen() const { return !destroyed_.load() && loaded_.load() && visible_.load(); }
    bool destroyed() const { return destroyed_.load(); }
    AdPosition position() const { return position_; }
    const HouseCreative& creative() const { return creative_; }

private:
    std::weak_ptr<SimAdCore> core_;
    std::string unitId_;
    BannerSize size_;
    AdPosition position_;
    HouseCreative creative_;
    AdRequest lastRequest_;  // main thread only
    // A banner shows itself once loaded; hide() keeps it off screen.
    std::atomic<bool> loaded_{false}, visible_{true}, destroyed_{false};
};

}  // namespace detail

// --- SimulatedAdService ------------------------------------------------------------------------

SimulatedAdService::SimulatedAdService(World& world, std::shared_ptr<NetworkStatus> network,
                                       SimulatedAdConfig config)
    : core_(std::make_shared<detail::SimAdCore>(world, std::move(network), std::move(config))) {}

// Stopping here drops callbacks not yet run and lets a running one finish while the core still
// exists.
SimulatedAdService::~SimulatedAdService() { core_->worker.stop(); }

void SimulatedAdService::initialize(std::function<void(InitStatus)> done) {
    // A raw pointer suffices because the worker is stopped before the core goes away. A shared one
    // would have the core's own queue keep the core alive.
    auto* core = core_.get();
    core_->worker.post(core_->configNow().delaySeconds, [core, done = std::move(done)] {
        {
            std::lock_guard lock(core->mutex);
            core->initialized = true;
        }
        // Called after the lock is released and the flag is set, so `done` may call initialized()
        // and gets true.
        if (done) done(InitStatus{true, "House ads ready."});
    });
}

void SimulatedAdService::runOnMainThread(std::function<void()> work) {
    core_->world.post(std::move(work));
}

// `done` gets one of three results: an ad without an error, an error without an ad, or neither
// when `fill` is off and `empty` is on. Callers must therefore check the ad itself and not take a
// missing error as success. Being offline gives an error whatever the fill settings say.
void SimulatedAdService::loadInterstitial(const std::string& unitId, const AdRequest& request,
                                          InterstitialLoaded done) {
    core_->record(AdFormat::Interstitial, unitId, request);
    const SimulatedAdConfig cfg = core_->configNow();
    std::shared_ptr<InterstitialAd> ad;
    std::optional<AdError> error;
    if (!core_->online()) {
        error = AdError{cfg.offlineError};
    } else if (!cfg.interstitial.fill) {
        if (!cfg.interstitial.empty) error = AdError{cfg.interstitial.error};
    } else {
        // The creative is taken only for a load that succeeds, so failures don't advance the
        // rotation.
        ad = std::make_shared<detail::SimFullScreen<InterstitialAd>>(core_, AdFormat::Interstitial,
                                                                     core_->nextCreative());
    }
    core_->worker.post(cfg.delaySeconds, [ad, error, done = std::move(done)] {
        if (done) done(ad, error);
    });
}

std::shared_ptr<BannerView> SimulatedAdService::createBanner(const std::string& unitId,
                                                             BannerSize size, AdPosition position) {
    // Made before the lock is taken, since nextCreative() locks the same mutex.
    auto banner =
        std::make_shared<detail::SimBanner>(core_, unitId, size, position, core_->nextCreative());
    std::lock_guard lock(core_->mutex);
    auto& list = core_->banners;
    // Entries of banners that no longer exist are cleared on each creation, which keeps the list
    // from growing as the game replaces its banners.
    list.erase(std::remove_if(list.begin(), list.end(), [](auto& w) { return w.expired(); }),
               list.end());
    list.push_back(banner);
    return banner;
}

// Works like loadInterstitial, including the result with neither ad nor error. The orientation has
// no effect.
void SimulatedAdService::loadAppOpenAd(const std::string& unitId, ScreenOrientation /*orientation*/,
                                       const AdRequest& request, AppOpenLoaded done) {
    core_->record(AdFormat::AppOpen, unitId, request);
    const SimulatedAdConfig cfg = core_->configNow();
    std::shared_ptr<AppOpenAd> ad;
    std::optional<AdError> error;
    if (!core_->online()) {
        error = AdError{cfg.offlineError};
    } else if (!cfg.appOpen.fill) {
        if (!cfg.appOpen.empty) error = AdError{cfg.appOpen.error};
    } else {
        ad = std::make_shared<detail::SimFullScreen<AppOpenAd>>(core_, AdFormat::AppOpen,
                                                                core_->nextCreative());
    }
    core_->worker.post(cfg.delaySeconds, [ad, error, done = std::move(done)] {
        if (done) done(ad, error);
    });
}

SimulatedAdConfig SimulatedAdService::config() const { return core_->configNow(); }

void SimulatedAdService::setConfig(SimulatedAdConfig config) {
    std::lock_guard lock(core_->mutex);
    core_->config = std::move(config);
}

bool SimulatedAdService::initialized() const {
    std::lock_guard lock(core_->mutex);
    return core_->initialized;
}

std::vector<RecordedRequest> SimulatedAdService::requests() const {
    std::lock_guard lock(core_->mutex);
    return core_->requests;
}

void SimulatedAdService::clearRequests() {
    std::lock_guard lock(core_->mutex);
    core_->requests.clear();
}

// Owning pointers are collected under the lock and reloaded outside it, because load() locks the
// same mutex to record the request. Call it on the main thread, where the banners' last request
// belongs.
void SimulatedAdService::refreshBanners() {
    std::vector<std::shared_ptr<detail::SimBanner>> live;
    {
        std::lock_guard lock(core_->mutex);
        for (auto& w : core_->banners)
            if (auto b = w.lock()) live.push_back(b);
    }
    for (auto& b : live) b->reload();
}

void SimulatedAdService::waitIdle() { core_->worker.waitIdle(); }

HouseAds SimulatedAdService::houseAds() const {
    HouseAds out;
    std::lock_guard lock(core_->mutex);
    if (auto& s = core_->showing) {
        out.fullScreenVisible = true;
        out.fullScreenFormat = s->format();
        out.fullScreen = s->creative();
        const double shownFor =
            std::chrono::duration<double>(detail::SteadyClock::now() - core_->shownAt).count();
        // With a countdown of 5, an ad shown 2 seconds ago gives 3; after 6 seconds the difference
        // is -1 and is clamped to 0, which makes it closeable. An app-open ad has a countdown of 0
        // and is closeable at once.
        out.closeInSeconds = std::max(0.0, core_->countdown - shownFor);
        out.closeable = out.closeInSeconds <= 0;
    }
    // The list is in creation order, so when two visible banners share a slot the newer one is
    // drawn. Any position other than Top goes into the rectangle slot.
    for (auto& w : core_->banners) {
        auto b = w.lock();
        if (!b || !b->onScreen()) continue;
        if (b->position() == AdPosition::Top) {
            out.topBannerVisible = true;
            out.topBanner = b->creative();
        } else {
            out.rectangleVisible = true;
            out.rectangle = b->creative();
        }
    }
    return out;
}

// Returns false when nothing is showing, when an app-open ad is showing, or while the countdown
// runs. Taking the ad out under the lock means that two calls can't both close it, so the closed
// event is posted once.
bool SimulatedAdService::closeInterstitial() {
    std::shared_ptr<detail::SimFullScreenBase> ad;
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->showing || core_->showing->format() != AdFormat::Interstitial) return false;
        const double shownFor =
            std::chrono::duration<double>(detail::SteadyClock::now() - core_->shownAt).count();
        // The same limit as `closeable` in houseAds(): with a countdown of 5, a call after 4.9
        // seconds is refused and one after 5 succeeds.
        if (shownFor < core_->countdown) return false;
        ad = std::move(core_->showing);
        core_->showing.reset();
    }
    ad->close();
    return true;
}

// Unlike closeInterstitial, this has no countdown to wait for.
bool SimulatedAdService::closeAppOpenAd() {
    std::shared_ptr<detail::SimFullScreenBase> ad;
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->showing || core_->showing->format() != AdFormat::AppOpen) return false;
        ad = std::move(core_->showing);
        core_->showing.reset();
    }
    ad->close();
    return true;
}

// Reports the click only if the full-screen ad now showing has this format. The ad stays on screen
// until it is closed.
bool SimulatedAdService::click(AdFormat format) {
    std::shared_ptr<detail::SimFullScreenBase> ad;
    {
        std::lock_guard lock(core_->mutex);
        if (core_->showing && core_->showing->format() == format) ad = core_->showing;
    }
    if (!ad) return false;  // banner clicks earn nothing the game listens to
    ad->clicked();
    return true;
}

}  // namespace ih
