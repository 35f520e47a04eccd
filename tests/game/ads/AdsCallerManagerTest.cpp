/*
 * Runs AdsCallerManager against simulated services and checks what it requests, shows, logs and
 * stores. A test sets prefs or the simulated configuration, obtains a manager from start(), lets
 * run() pass world time so that answers arrive, and then reads request counts, the visible ads and
 * the log. By the time start() returns, the first loads have come in. The banner counters and the
 * clock are static, so they are shared by successive managers. Tests that must control each frame,
 * or need a special set of services, load a scene or build a world themselves.
 */
#include <gtest/gtest.h>

#include <thread>

#include "tests/game/ads/AdsFixture.h"

namespace game::test {
namespace {

using ih::AdFormat;
using Manager = AdsCallerManager;

// --- single instance -------------------------------------------------------------------------

TEST_F(AdsWorld, FirstManagerSurvivesLoadsAndLaterCopiesDestroyThemselves) {
    // This reference is kept across the scene load, and the pointer comparisons below would fail
    // if the second scene's manager had taken over.
    Manager& first = start();
    ASSERT_TRUE(world().loadSceneNow("B"));  // B brings its own manager
    // Gives the copy time to destroy itself, and time for any request it might make to show up in
    // the counts.
    run(0.5f);
    auto managers = world().findObjectsOfType<Manager>();
    ASSERT_EQ(managers.size(), 1u);
    EXPECT_EQ(managers[0], &first);
    EXPECT_EQ(&Manager::Instance(), &first);
    EXPECT_EQ(world().findPath("/AdsB"), nullptr);
    // The copy started nothing: the service was initialised once, each format asked once.
    EXPECT_EQ(requestsOf(AdFormat::Interstitial), 1u);
    EXPECT_EQ(requestsOf(AdFormat::AdaptiveBanner), 1u);
}

TEST_F(AdsWorld, CreationReadsNpaCopiesIdsAndResetsRewardWatch) {
    // Prefs have to be written before start(), because npa is read while the manager is created.
    // RewardWatch is set to 0 rather than removed, so its key still exists.
    world().prefs().setInt("npa", 1);
    world().prefs().setInt("RewardWatch", 7);
    Manager& m = start();
    EXPECT_EQ(m.npaValue, 1);
    EXPECT_EQ(m.InterstitialAdId, "unit-inter");
    EXPECT_EQ(m.OpenAdId, "unit-open");
    EXPECT_TRUE(world().prefs().hasKey("RewardWatch"));
    EXPECT_EQ(world().prefs().getInt("RewardWatch"), 0);
}

// --- the request gate ------------------------------------------------------------------------

TEST_F(AdsWorld, GateSkipsInterstitialAndBannersButNotTheAppOpenAd) {
    struct Case {
        const char* name;
        int pservices;
        bool online;
    };
    // Each row closes the gate by one condition alone: PServicesDB at 1 with a network, or at 0
    // without one.
    for (Case c : {Case{"PServicesDB", 1, true}, Case{"no network", 0, false}}) {
        SCOPED_TRACE(c.name);
        restart();
        world().prefs().setInt("PServicesDB", c.pservices);
        services.network->setReachable(c.online);
        Manager& m = start();
        // The direct calls are blocked just like the requests made at startup, so the counts stay
        // at 0. The single app-open request comes from startup.
        m.ShowInterstitial();
        m.AdaptiveBanner();
        m.RectangularBanner();
        m.ShowTopBanner();
        run(1.f);
        EXPECT_EQ(requestsOf(AdFormat::Interstitial), 0u);
        EXPECT_EQ(requestsOf(AdFormat::AdaptiveBanner), 0u);
        EXPECT_EQ(requestsOf(AdFormat::RectangularBanner), 0u);
        EXPECT_EQ(requestsOf(AdFormat::AppOpen), 1u);
    }
}

TEST_F(AdsWorld, WithPServicesDBTheAppOpenAdStillLoadsAndShows) {
    world().prefs().setInt("PServicesDB", 1);
    Manager& m = start();
    ASSERT_TRUE(m.IsAppOpenAdAvailable());
    // The pair stands for leaving the app and coming back; the return is what shows the ad.
    world().applicationPause(true);
    world().applicationPause(false);
    run(0.1f);
    auto shown = services.ads->houseAds();
    EXPECT_TRUE(shown.fullScreenVisible);
    EXPECT_EQ(shown.fullScreenFormat, AdFormat::AppOpen);
    EXPECT_TRUE(m.isShowingAppOpenAd);
}

// --- banners -----------------------------------------------------------------------------------

TEST_F(AdsWorld, FirstLoadHidesTheBannerLaterLoadsLeaveIt) {
    // The counter is 1 while a banner's first load is under way and 2 once it has succeeded. Only
    // that first success hides the banner. Without the distinction, a refresh by the kit would
    // take away a banner already on screen.
    Manager& m = start();
    EXPECT_EQ(Manager::AdaptiveBannerCounter, 2);
    EXPECT_EQ(Manager::RectangularBannerCounter, 2);
    EXPECT_FALSE(services.ads->houseAds().topBannerVisible);
    EXPECT_FALSE(services.ads->houseAds().rectangleVisible);

    m.ShowTopBanner();
    EXPECT_TRUE(services.ads->houseAds().topBannerVisible);
    services.ads->refreshBanners();  // the kit's own refresh
    run(0.2f);
    EXPECT_TRUE(services.ads->houseAds().topBannerVisible);
    m.HideTopBanner();
    EXPECT_FALSE(services.ads->houseAds().topBannerVisible);
}

TEST_F(AdsWorld, AShowBeforeTheFirstLoadHasNoLastingEffect) {
    Manager& m = start();
    // Takes the counter from 2 back to 1, so the load now under way counts as a first one and
    // hides the banner when it arrives, undoing the show below.
    m.AdaptiveBanner();  // a fresh banner, its first load still under way
    m.ShowTopBanner();
    EXPECT_EQ(Manager::AdaptiveBannerCounter, 1);
    run(0.2f);
    EXPECT_EQ(Manager::AdaptiveBannerCounter, 2);
    EXPECT_FALSE(services.ads->houseAds().topBannerVisible);
}

TEST_F(AdsWorld, FailedBannerLoadsAreRetriedExactlyTwiceThreeSecondsApart) {
    struct Case {
        const char* name;
        AdFormat format;
        // Pointers let one body test both banners. The failure count belongs to the manager
        // object, while the first-load counter is static and so needs only a plain int pointer.
        void (Manager::*request)();
        int Manager::*failures;
        int* firstLoad;
    };
    for (Case c : {Case{"rectangle", AdFormat::RectangularBanner, &Manager::RectangularBanner,
                        &Manager::RectangularCounter, &Manager::RectangularBannerCounter},
                   Case{"adaptive", AdFormat::AdaptiveBanner, &Manager::AdaptiveBanner,
                        &Manager::AdaptiveCounter, &Manager::AdaptiveBannerCounter}}) {
        SCOPED_TRACE(c.name);
        auto cfg = ih::SimulatedServicesConfig::immediate();
        cfg.ads.rectangularBanner.fill = cfg.ads.adaptiveBanner.fill = false;
        restart(cfg);
        Manager& m = start();
        // The first request was made within start(), slightly before this moment. The tolerance of
        // 0.2 s absorbs that and the 0.05 s polling step.
        std::vector<double> askedAt{world().time().time};
        size_t seen = requestsOf(c.format);
        ASSERT_EQ(seen, 1u);
        for (int i = 0; i < 300; ++i) {  // 15 s
            run(0.05f);
            if (requestsOf(c.format) != seen) {
                seen = requestsOf(c.format);
                askedAt.push_back(world().time().time);
            }
        }
        // One request and two retries. The 15 s watched would have room for more at 3 s intervals,
        // so a third retry would be noticed.
        ASSERT_EQ(askedAt.size(), 3u);
        EXPECT_NEAR(askedAt[1] - askedAt[0], 3.0, 0.2);
        EXPECT_NEAR(askedAt[2] - askedAt[1], 3.0, 0.2);
        EXPECT_EQ(m.*c.failures, 3);
        // The first-load counter is at 0 after failures, not at 2, so no load has been counted as
        // successful.
        EXPECT_EQ(*c.firstLoad, 0);
        EXPECT_TRUE(logged("Banner ad failed to load with error: No fill."));

        (m.*c.request)();  // only the game asks a fourth time
        // Long enough for another retry after 3 s. The count stays at 4, so a request by the game
        // does not start the retries afresh.
        run(5.f);
        EXPECT_EQ(requestsOf(c.format), 4u);
        EXPECT_EQ(m.*c.failures, 4);
    }
}

// --- interstitial ------------------------------------------------------------------------------

TEST_F(AdsWorld, ShowInterstitialWithoutAnAdLoadsInsteadAndTheNextCallShows) {
    // Filling is turned off before start(), so the startup request fails and leaves no ad to show.
    auto cfg = services.ads->config();
    cfg.interstitial.fill = false;
    services.ads->setConfig(cfg);
    Manager& m = start();
    EXPECT_EQ(m.interstitialAd, nullptr);

    // From here on loads succeed, so the request made by the next call brings an ad.
    services.ads->setConfig(ih::SimulatedServicesConfig::immediate().ads);
    EXPECT_FALSE(m.ShowInterstitial());
    EXPECT_FALSE(services.ads->houseAds().fullScreenVisible);
    EXPECT_EQ(requestsOf(AdFormat::Interstitial), 2u);
    run(0.1f);
    ASSERT_NE(m.interstitialAd, nullptr);

    // The result is false even though the ad now shows, so a caller cannot use it to tell showing
    // from loading.
    EXPECT_FALSE(m.ShowInterstitial());
    EXPECT_FALSE(m.otherAdsShowingBool);  // cleared on return; the events set it
    auto shown = services.ads->houseAds();
    EXPECT_TRUE(shown.fullScreenVisible);
    EXPECT_EQ(shown.fullScreenFormat, AdFormat::Interstitial);
    run(0.1f);
    EXPECT_TRUE(m.otherAdsShowingBool);  // opened
    EXPECT_EQ(requestsOf(AdFormat::Interstitial), 2u);
    run(5.f);
    EXPECT_EQ(requestsOf(AdFormat::Interstitial), 3u);  // the next one, 5 s after the show
}

TEST_F(AdsWorld, AReturnFromAnInterstitialBringsNoAppOpenAd) {
    // otherAdsShowingBool works once: the interstitial's events set it, and the next return to the
    // app clears it instead of showing an app-open ad. Were it not set on closing, the player
    // would meet a second full-screen ad straight after the first.
    Manager& m = start();
    m.ShowInterstitial();
    run(0.1f);
    ASSERT_TRUE(services.ads->closeInterstitial());
    m.otherAdsShowingBool = false;  // only the closed event may set it now
    run(0.1f);
    EXPECT_TRUE(m.otherAdsShowingBool);
    EXPECT_TRUE(logged("Interstitial ad closed."));

    world().applicationPause(true);
    world().applicationPause(false);
    run(0.1f);
    EXPECT_FALSE(m.otherAdsShowingBool);
    EXPECT_FALSE(services.ads->houseAds().fullScreenVisible);
    EXPECT_FALSE(m.isShowingAppOpenAd);

    world().applicationPause(true);  // the flag is spent: the next return shows one
    world().applicationPause(false);
    run(0.1f);
    EXPECT_TRUE(m.isShowingAppOpenAd);
}

TEST_F(AdsWorld, InterstitialCloseButtonWaitsForTheCountdown) {
    auto cfg = services.ads->config();
    cfg.interstitialCountdownSeconds = 30;
    services.ads->setConfig(cfg);
    Manager& m = start();
    m.ShowInterstitial();
    auto shown = services.ads->houseAds();
    EXPECT_FALSE(shown.closeable);
    // The bound lies below the configured 30 to leave room for time passed since the show.
    EXPECT_GT(shown.closeInSeconds, 25.0);
    // During the countdown the close request is refused and the ad stays up.
    EXPECT_FALSE(services.ads->closeInterstitial());
    EXPECT_TRUE(services.ads->houseAds().fullScreenVisible);
}

// --- app-open ad -------------------------------------------------------------------------------

TEST_F(AdsWorld, AppOpenAdExpiresFourHoursAfterLoading) {
    struct Case {
        std::chrono::seconds later;
        bool shown;
    };
    const auto base = std::chrono::system_clock::now();
    // The limit itself counts as expired: at 3 h 59 min the ad is shown, at exactly 4 h it is not.
    for (Case c : {Case{std::chrono::hours(3) + std::chrono::minutes(59), true},
                   Case{std::chrono::hours(4), false},
                   Case{std::chrono::hours(4) + std::chrono::seconds(1), false}}) {
        SCOPED_TRACE(c.later.count());
        restart();
        auto t = base;
        // Captures t by reference, so assigning t moves the manager's clock. It is installed
        // before start() so that the load is stamped with base, and taken out at the end of the
        // round because t ends there.
        Manager::setClock([&t] { return t; });
        Manager& m = start();
        ASSERT_NE(m.appOpenAd, nullptr);
        const size_t asked = requestsOf(AdFormat::AppOpen);
        t = base + c.later;
        EXPECT_EQ(m.IsAppOpenAdAvailable(), c.shown);
        m.ShowAppOpenAd();
        run(0.1f);
        EXPECT_EQ(m.isShowingAppOpenAd, c.shown);
        // An expired ad leads to one new request in place of a show; a valid one is shown without
        // a request.
        EXPECT_EQ(requestsOf(AdFormat::AppOpen), asked + (c.shown ? 0 : 1));
        Manager::setClock(nullptr);
    }
}

TEST_F(AdsWorld, AppOpenAdIsNotShownTwiceAndCloseEndsIt) {
    Manager& m = start();
    m.ShowAppOpenAd();
    run(0.1f);
    ASSERT_TRUE(m.isShowingAppOpenAd);
    const size_t asked = requestsOf(AdFormat::AppOpen);
    m.ShowAppOpenAd();  // while it shows: nothing, not even a load
    EXPECT_EQ(requestsOf(AdFormat::AppOpen), asked);
    ASSERT_TRUE(services.ads->closeAppOpenAd());
    run(0.1f);
    EXPECT_FALSE(m.isShowingAppOpenAd);
    // Closing does not load a replacement by itself, so the count rises by one only when the next
    // attempt finds no ad.
    EXPECT_FALSE(m.IsAppOpenAdAvailable());  // shown once: the next attempt loads
    m.ShowAppOpenAd();
    EXPECT_EQ(requestsOf(AdFormat::AppOpen), asked + 1);
}

// --- requests ------------------------------------------------------------------------------------

TEST_F(AdsWorld, RequestsCarryGameKeywordOnlyWhileNpaIsZeroAndAlwaysTheNpaExtra) {
    struct Case {
        const char* name;
        std::optional<int> npaAtCreation;
        std::optional<int> npaLater;
        bool keyword;
        const char* extra;
    };
    // The keyword follows the pref at the time of the request, while the extra keeps the value
    // read at creation. In "set later" the manager is created with 0 and the pref becomes 1, so
    // the keyword is dropped but the extra still says "0".
    for (Case c : {Case{"absent", std::nullopt, std::nullopt, true, "0"},
                   Case{"one", 1, std::nullopt, false, "1"}, Case{"set later", 0, 1, false, "0"},
                   Case{"cleared later", 1, 0, true, "1"}}) {
        SCOPED_TRACE(c.name);
        // No frame is run in this separate world, so startup requests nothing and the explicit
        // call accounts for the single request.
        ih::World w;
        auto s = ih::installSimulatedServices(w, ih::SimulatedServicesConfig::immediate());
        if (c.npaAtCreation) w.prefs().setInt("npa", *c.npaAtCreation);
        auto& m = w.createObject("Ads").addComponent<Manager>();
        if (c.npaLater) w.prefs().setInt("npa", *c.npaLater);
        m.RequestAndLoadAppOpenAd();
        auto reqs = s.ads->requests();
        ASSERT_EQ(reqs.size(), 1u);
        const auto& kw = reqs[0].request.keywords();
        EXPECT_EQ(std::find(kw.begin(), kw.end(), "game") != kw.end(), c.keyword);
        EXPECT_EQ(reqs[0].request.extra("npa"), std::optional<std::string>(c.extra));
    }
}

// --- status messages -----------------------------------------------------------------------------

TEST_F(AdsWorld, StatusMessagesAreExact) {
    struct Case {
        const char* name;
        void (*configure)(ih::SimulatedAdConfig&);
        std::vector<std::string> lines;
        // The pref is 1 after filled loads and 0 when neither ad nor error came back. Loads that
        // fail with an error leave the key unwritten, which nullopt stands for.
        std::optional<int> adScreenShow;
    };
    const std::vector<Case> cases = {
        {"all filled",
         [](ih::SimulatedAdConfig&) {},
         {"Banner ad loaded.", "Interstitial ad loaded.",
          "App Open ad loaded. Please background the app and return."},
         1},
        {"errors",
         [](ih::SimulatedAdConfig& c) {
             c.interstitial = {false, "Timeout.", false};
             c.appOpen = {false, "No fill.", false};
             c.adaptiveBanner = {false, "Bad unit.", false};
         },
         {"Interstitial ad failed to load with error: Timeout.",
          "App open ad failed to load with error: No fill.",
          "Banner ad failed to load with error: Bad unit."},
         std::nullopt},
        {"neither ad nor error",
         [](ih::SimulatedAdConfig& c) {
             c.interstitial = {false, "", true};
             c.appOpen = {false, "", true};
         },
         {"Interstitial ad failed to load.", "App open ad failed to load."},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ih::World w;
        auto cfg = ih::SimulatedServicesConfig::immediate();
        c.configure(cfg.ads);
        auto s = ih::installSimulatedServices(w, cfg);
        w.scenes().addBuilder(
            "A", [](ih::World& ww) { ww.createObject("Ads").addComponent<Manager>(); });
        // Lines logged by an earlier row must not satisfy this one.
        ih::Log::clear();
        ASSERT_TRUE(w.loadSceneNow("A"));
        for (int i = 0; i < 20; ++i) {
            // Waiting for the worker before each frame means its answers are already posted when
            // the frame runs, so the outcome does not hang on thread timing.
            s.waitIdle();
            w.frame(0.05f);
        }
        for (auto& line : c.lines) EXPECT_TRUE(logged(line)) << line;
        EXPECT_FALSE(logged("Initialization complete."));  // status text only
        EXPECT_EQ(w.prefs().hasKey("AdScreenShow"), c.adScreenShow.has_value());
        if (c.adScreenShow) {
            EXPECT_EQ(w.prefs().getInt("AdScreenShow"), *c.adScreenShow);
        }
    }
}

TEST_F(AdsWorld, ShowEventsLogTheirLinesAndPaidEventsKeepTheirOddFormat) {
    auto cfg = services.ads->config();
    // The expected paid lines carry these micros as they are, without conversion to currency
    // units, and end right after the number.
    cfg.paidValueMicros = 1500;
    services.ads->setConfig(cfg);
    Manager& m = start();
    m.ShowInterstitial();
    run(0.1f);
    services.ads->click(AdFormat::Interstitial);
    services.ads->closeInterstitial();
    run(0.1f);
    // This direct call shows the ad although an interstitial has just closed; the flag left by
    // that close matters on a return to the app.
    m.ShowAppOpenAd();
    run(0.1f);
    services.ads->click(AdFormat::AppOpen);
    services.ads->closeAppOpenAd();
    run(0.1f);
    for (const char* line : {"Interstitial ad opening.", "Interstitial ad recorded an impression.",
                             "Interstitial ad received a paid event. (currency: USD, value: 1500",
                             "Interstitial ad recorded a click.", "Interstitial ad closed.",
                             "App open ad opened.", "App open ad recorded an impression.",
                             "App open ad received a paid event. (currency: USD, value: 1500",
                             "App open ad recorded a click.", "App open ad closed."}) {
        EXPECT_TRUE(logged(line)) << line;
    }
    EXPECT_EQ(m.statusText, "App open ad closed.");
}

TEST_F(AdsWorld, FailedShowsAreReported) {
    Manager& m = start();
    // The error is set after start(), so both ads are loaded and only showing them fails. The
    // interstitial's failure does not keep the app-open ad from being tried.
    auto cfg = services.ads->config();
    cfg.showError = "Ad expired.";
    services.ads->setConfig(cfg);
    m.ShowInterstitial();
    m.ShowAppOpenAd();
    run(0.1f);
    EXPECT_TRUE(logged("Interstitial ad failed to show with error: Ad expired."));
    EXPECT_TRUE(logged("App open ad failed to show with error: Ad expired."));
}

// --- threads -------------------------------------------------------------------------------------

TEST_F(AdsWorld, WorkerCallbacksLogAtOnceButChangeTheManagerOnlyAtTheNextFrame) {
    // Loads the scene directly, as start() would already have run past the moments checked here.
    ASSERT_TRUE(world().loadSceneNow("A"));
    Manager& m = Manager::Instance();
    // Frame by frame until DelaySett has asked; waiting on the worker after each
    // frame leaves the init answer posted but not yet run.
    for (int i = 0; i < 20 && !services.ads->initialized(); ++i) {
        world().frame(0.05f);
        services.waitIdle();
    }
    // The loop gives up after 20 frames, so this tells success from running out of tries.
    ASSERT_TRUE(services.ads->initialized());
    // The service is initialised, but the manager has yet to hear of it: its answer waits for the
    // next frame, which also sends the first requests.
    EXPECT_EQ(m.statusText, "");
    EXPECT_EQ(requestsOf(AdFormat::Interstitial), 0u);
    world().frame(0.05f);
    EXPECT_EQ(m.statusText, "Initialization complete.");
    EXPECT_EQ(requestsOf(AdFormat::Interstitial), 1u);

    // The log line is written on the worker and is there at once. The ad pointer, the pref, the
    // counter and the status text wait for the frame, which keeps manager state on the thread that
    // runs the world.
    services.waitIdle();  // load results delivered on the worker
    EXPECT_TRUE(logged("Interstitial ad loaded."));
    EXPECT_EQ(m.interstitialAd, nullptr);
    EXPECT_FALSE(world().prefs().hasKey("AdScreenShow"));
    EXPECT_EQ(Manager::AdaptiveBannerCounter, 1);
    EXPECT_EQ(m.statusText, "Initialization complete.");
    world().frame(0.05f);
    EXPECT_NE(m.interstitialAd, nullptr);
    EXPECT_EQ(world().prefs().getInt("AdScreenShow"), 1);
    EXPECT_EQ(Manager::AdaptiveBannerCounter, 2);
    // Several load results may write the status in this one frame, so the test asks only that it
    // has changed.
    EXPECT_NE(m.statusText, "Initialization complete.");
}

TEST_F(AdsWorld, ACallbackForADestroyedManagerIsDropped) {
    Manager& m = start();
    m.ShowInterstitial();
    // Destroyed straight after the show, while the opened event is still to come. The log line
    // does not need the manager and still appears; the change to its state is dropped.
    world().destroy(m.object());
    run(0.2f);  // the opened event finds no manager; nothing breaks
    EXPECT_TRUE(logged("Interstitial ad opening."));
    EXPECT_TRUE(world().findObjectsOfType<Manager>().empty());
    // With no manager left, Instance() throws rather than handing out a reference to a destroyed
    // object.
    EXPECT_THROW(Manager::Instance(), ih::Fault);
}

TEST_F(AdsWorld, ErrorsInsideRequestInterstitialBecomeNonFatalReports) {
    ih::World w;
    auto crashes = std::make_shared<ih::FileCrashReporter>();
    w.setService<ih::CrashReporter>(crashes);  // but no advertising service
    auto& m = w.createObject("Ads").addComponent<Manager>();
    // The lookup of the advertising service fails inside this call. The error does not reach the
    // caller; it becomes one report whose text names the cause.
    m.RequestInterstitial();
    ASSERT_EQ(crashes->nonFatalReports().size(), 1u);
    EXPECT_NE(crashes->nonFatalReports()[0].find("no service"), std::string::npos);
}

}  // namespace
}  // namespace game::test
