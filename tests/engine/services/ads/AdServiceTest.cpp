/*
 * Tests the simulated ad services that the fixture installs in a test world. A load is queued and
 * its callback runs on the service's worker thread, so tests call waitIdle before they read what a
 * callback wrote. What would be on screen is read from houseAds, and clicking or closing an ad
 * goes through the service as well. Behaviour is changed by replacing the configuration between
 * steps, either directly or through the JSON console call.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/World.h"
#include "engine/services/ads/PlatformServices.h"
#include "tests/support/TestWorld.h"

namespace ih {
namespace {

class SimAds : public test::TestWorld {
protected:
    // The immediate configuration has no delays or countdowns, so waitIdle returns quickly and a
    // shown ad can be closed at once.
    void SetUp() override {
        s = installSimulatedServices(world(), SimulatedServicesConfig::immediate());
    }
    AdRequest request() {
        return AdRequest::Builder().addKeyword("game").addExtra("npa", "0").build();
    }

    SimulatedServices s;
};

TEST_F(SimAds, InstallsEveryServiceUnderItsInterface) {
    // The addresses are compared, so the world must hand out the very objects the test holds;
    // otherwise the settings made through s would steer something else.
    EXPECT_EQ(&world().service<AdService>(), s.ads.get());
    EXPECT_EQ(&world().service<ConsentService>(), s.consent.get());
    EXPECT_EQ(&world().service<AnalyticsService>(), s.analytics.get());
    EXPECT_EQ(&world().service<CrashReporter>(), s.crashes.get());
    EXPECT_EQ(&world().service<NetworkStatus>(), s.network.get());
}

TEST_F(SimAds, LoadsFillOrFailPerFormatOnTheWorker) {
    struct Case {
        const char* name;
        bool online;
        FormatBehaviour behaviour;
        bool ad;
        const char* error;  // nullptr: none
    };
    // The third case is a load that answers with neither an ad nor an error, which callers must be
    // able to cope with. Being offline overrides the default behaviour, which would have filled
    // the request.
    const Case cases[] = {
        {"filled", true, {}, true, nullptr},
        {"no fill", true, {false, "No fill.", false}, false, "No fill."},
        {"neither", true, {false, "", true}, false, nullptr},
        {"offline", false, {}, false, "Network error."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a new configuration in each pass, so the behaviour of the case before does
        // not linger.
        auto cfg = SimulatedServicesConfig::immediate().ads;
        cfg.interstitial = cfg.appOpen = c.behaviour;
        s.ads->setConfig(cfg);
        s.network->setReachable(c.online);
        struct Answer {
            bool ad = false;
            std::optional<AdError> error;
            std::thread::id thread;
        } inter, open;
        // The callbacks write to locals of this loop body by reference. That works because
        // waitIdle below lets them finish before the locals are read or go out of scope.
        s.ads->loadInterstitial("u", request(),
                                [&](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> e) {
                                    inter = {ad != nullptr, e, std::this_thread::get_id()};
                                });
        s.ads->loadAppOpenAd("u", ScreenOrientation::LandscapeLeft, request(),
                             [&](std::shared_ptr<AppOpenAd> ad, std::optional<AdError> e) {
                                 open = {ad != nullptr, e, std::this_thread::get_id()};
                             });
        s.ads->waitIdle();
        for (const Answer* a : {&inter, &open}) {
            EXPECT_EQ(a->ad, c.ad);
            EXPECT_EQ(a->error.has_value(), c.error != nullptr);
            if (c.error && a->error) {
                EXPECT_EQ(a->error->getMessage(), c.error);
            }
            // Callbacks arrive on the worker, so code that touches the game from one has to go
            // through runOnMainThread.
            EXPECT_NE(a->thread, std::this_thread::get_id());
        }
    }
}

TEST_F(SimAds, RequestsAreRecordedWithTheirKeywordsAndExtras) {
    // A load without a callback is allowed and is still recorded.
    s.ads->loadInterstitial("unit-i", request(), nullptr);
    auto banner =
        s.ads->createBanner("unit-b", BannerSize::MediumRectangle, AdPosition::BottomLeft);
    banner->load(AdRequest::Builder().addExtra("npa", "1").build());
    // Read without waitIdle: both requests must be on the list by the time the load calls return.
    auto reqs = s.ads->requests();
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].format, AdFormat::Interstitial);
    EXPECT_EQ(reqs[0].unitId, "unit-i");
    EXPECT_EQ(reqs[0].request.keywords(), std::vector<std::string>{"game"});
    // The banner's size decides the recorded format: a medium rectangle counts as a rectangular
    // banner.
    EXPECT_EQ(reqs[1].format, AdFormat::RectangularBanner);
    EXPECT_EQ(reqs[1].request.extra("npa"), std::optional<std::string>("1"));
    EXPECT_TRUE(reqs[1].request.keywords().empty());
}

TEST_F(SimAds, ABannerShowsItselfOnceLoadedUnlessHidden) {
    auto top = s.ads->createBanner("t", BannerSize::AdaptiveFullWidth, AdPosition::Top);
    std::atomic<int> loaded{0};
    top->onBannerAdLoaded.connect([&] { ++loaded; });
    EXPECT_FALSE(s.ads->houseAds().topBannerVisible);  // nothing loaded yet
    // No call to show is needed. The banner appears by itself when the load succeeds.
    top->load(request());
    s.ads->waitIdle();
    EXPECT_EQ(loaded.load(), 1);
    auto ads = s.ads->houseAds();
    EXPECT_TRUE(ads.topBannerVisible);
    EXPECT_FALSE(ads.topBanner.title.empty());
    EXPECT_FALSE(ads.rectangleVisible);
    top->hide();
    EXPECT_FALSE(s.ads->houseAds().topBannerVisible);
    // Shown again first, so that its absence below is the work of destroy and not of the earlier
    // hide.
    top->show();
    top->destroy();
    EXPECT_FALSE(s.ads->houseAds().topBannerVisible);
    s.ads->refreshBanners();  // a destroyed banner loads nothing more
    s.ads->waitIdle();
    EXPECT_EQ(loaded.load(), 1);
}

TEST_F(SimAds, FailedBannerLoadsReportTheirError) {
    auto cfg = s.ads->config();
    cfg.rectangularBanner = {false, "Bad unit.", false};
    s.ads->setConfig(cfg);
    auto rect = s.ads->createBanner("r", BannerSize::MediumRectangle, AdPosition::BottomLeft);
    std::string error;
    // Runs on the worker; the string is read after waitIdle, when nothing writes to it any more.
    rect->onBannerAdLoadFailed.connect([&](const AdError& e) { error = e.message; });
    rect->load(request());
    s.ads->waitIdle();
    EXPECT_EQ(error, "Bad unit.");
    EXPECT_FALSE(s.ads->houseAds().rectangleVisible);
}

TEST_F(SimAds, InterstitialShowsOnceAndClosesAfterItsCountdown) {
    std::shared_ptr<InterstitialAd> ad;
    s.ads->loadInterstitial("u", request(), [&](auto a, auto) { ad = a; });
    s.ads->waitIdle();
    ASSERT_TRUE(ad);
    std::vector<std::string> events;  // worker only, read after waitIdle
    ad->onAdFullScreenContentOpened.connect([&] { events.push_back("opened"); });
    ad->onAdImpressionRecorded.connect([&] { events.push_back("impression"); });
    ad->onAdClicked.connect([&] { events.push_back("click"); });
    ad->onAdFullScreenContentClosed.connect([&] { events.push_back("closed"); });
    ad->onAdFullScreenContentFailed.connect([&](const AdError&) { events.push_back("failed"); });
    EXPECT_TRUE(ad->canShowAd());
    ad->show();
    // An ad is used up as soon as show is called, not when it is closed.
    EXPECT_FALSE(ad->canShowAd());
    auto shown = s.ads->houseAds();
    EXPECT_TRUE(shown.fullScreenVisible);
    EXPECT_TRUE(shown.closeable);  // immediate(): no countdown
    EXPECT_TRUE(s.ads->click(AdFormat::Interstitial));
    EXPECT_TRUE(s.ads->closeInterstitial());
    EXPECT_FALSE(s.ads->houseAds().fullScreenVisible);
    ad->show();  // a second show fails
    s.ads->waitIdle();
    // The second show adds "failed" at the end, with no second "opened" or "impression".
    EXPECT_EQ(events,
              (std::vector<std::string>{"opened", "impression", "click", "closed", "failed"}));
}

TEST_F(SimAds, ADestroyedAdFiresNothingAndLeavesTheScreen) {
    std::shared_ptr<AppOpenAd> ad;
    s.ads->loadAppOpenAd("u", ScreenOrientation::LandscapeLeft, request(),
                         [&](auto a, auto) { ad = a; });
    s.ads->waitIdle();
    ASSERT_TRUE(ad);
    std::atomic<int> events{0};
    ad->onAdFullScreenContentOpened.connect([&] { ++events; });
    ad->destroy();
    EXPECT_FALSE(ad->canShowAd());
    // Showing a destroyed ad is ignored: it does not open and nothing appears on screen.
    ad->show();
    s.ads->waitIdle();
    EXPECT_EQ(events.load(), 0);
    EXPECT_FALSE(s.ads->houseAds().fullScreenVisible);
}

TEST_F(SimAds, RunOnMainThreadRunsAtTheNextFrame) {
    std::thread::id ranOn;
    s.ads->initialize([&](InitStatus st) {
        EXPECT_TRUE(st.ready);
        // Called from the worker, this only queues the task. It waits until the world runs its
        // next frame.
        s.ads->runOnMainThread([&] { ranOn = std::this_thread::get_id(); });
    });
    s.ads->waitIdle();
    EXPECT_TRUE(s.ads->initialized());
    // A default id means that the task has not run yet, although the worker is already idle.
    EXPECT_EQ(ranOn, std::thread::id{});
    // The queue is worked off inside frame, on the thread that calls it, which here is the test's
    // own.
    world().frame(0.02f);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST_F(SimAds, TheConsoleSteersEveryServiceOrNothing) {
    std::string error;
    ASSERT_TRUE(configureSimulatedServices(
        world(),
        Json::parse(
            R"({"network": false, "delay": 0.5, "interstitial": {"fill": false, "error": "Nope."},
                        "consent": {"required": false}, "analytics": {"consents": ["pipl"], "failure": "other"},
                        "crash": {"dependencies": "unavailable"}})"),
        error))
        << error;
    EXPECT_FALSE(s.network->reachable());
    EXPECT_EQ(s.ads->config().delaySeconds, 0.5);
    EXPECT_FALSE(s.ads->config().interstitial.fill);
    EXPECT_EQ(s.ads->config().interstitial.error, "Nope.");
    EXPECT_FALSE(s.consent->config().consentRequired);
    EXPECT_EQ(s.analytics->config().requiredConsents, std::vector<std::string>{"pipl"});
    EXPECT_EQ(s.analytics->config().failure, SimulatedAnalyticsConfig::Failure::Other);

    // Each text starts with a valid change to the network and then has one mistake: an unknown
    // key, a wrong type or an unknown value. If settings were applied as they are read, the
    // network would be reachable again.
    for (const char* bad : {R"({"network": true, "interstitial": {"fil": true}})",
                            R"({"network": true, "delay": "soon"})",
                            R"({"network": true, "crash": {"dependencies": "maybe"}})"}) {
        SCOPED_TRACE(bad);
        error.clear();
        EXPECT_FALSE(configureSimulatedServices(world(), Json::parse(bad), error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(s.network->reachable());  // nothing applied
    }
    auto state = simulatedServicesState(world());
    EXPECT_EQ(state["network"], false);
    // The counters are still zero because this test changed settings but never loaded an ad or
    // asked for a consent update.
    EXPECT_EQ(state["requests"]["interstitial"], 0);
    EXPECT_EQ(state["consent"]["status"], 0);
}

// Uses its own world instead of the fixture's, because the world has to end while the test still
// holds the ad.
TEST(SimAdsShutdown, AnAdOutlivingItsServiceIsHarmless) {
    std::shared_ptr<InterstitialAd> ad;
    {
        World world;
        auto s = installSimulatedServices(world, SimulatedServicesConfig::immediate());
        s.ads->loadInterstitial("u", AdRequest{}, [&](auto a, auto) { ad = a; });
        s.ads->waitIdle();
        // A load still queued far ahead when the world ends is dropped.
        auto cfg = s.ads->config();
        cfg.delaySeconds = 60;
        s.ads->setConfig(cfg);
        // With a delay of 60 seconds this load is still waiting when the block ends. Its callback
        // fails the test if it is ever run.
        s.ads->loadInterstitial("u", AdRequest{}, [&](auto, auto) { ADD_FAILURE(); });
    }
    ASSERT_TRUE(ad);
    // The service is gone by now, so both calls must manage without it.
    ad->show();
    ad->destroy();
}

}  // namespace
}  // namespace ih
