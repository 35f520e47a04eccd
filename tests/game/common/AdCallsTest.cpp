/*
 * Checks the free ad functions twice: without an ad manager, where a call must log one error and
 * return, and with the fixture's manager, where the calls must change which house ads are visible.
 * The log serves as the counter in the first part, so it is cleared before the calls being
 * counted.
 */
#include <gtest/gtest.h>

#include "game/common/AdCalls.h"
#include "tests/game/ads/AdsFixture.h"

namespace game::test {
namespace {

using Call = void (*)();

struct NamedCall {
    const char* name;
    Call call;
};

// The last entry is wrapped in a lambda because that function takes a frame number, which a plain
// Call pointer cannot supply by default.
const NamedCall kCalls[] = {
    {"showInterstitial", adcalls::showInterstitial},
    {"showAdapbanner", adcalls::showAdapbanner},
    {"hideadapBanner", adcalls::hideadapBanner},
    {"showRecBanner", adcalls::showRecBanner},
    {"showRecBannerMenu", adcalls::showRecBannerMenu},
    {"hideRecBanner", adcalls::hideRecBanner},
    {"hideBannersEveryFifthFrame", [] { adcalls::hideBannersEveryFifthFrame(); }},
};

TEST(AdCalls, WithoutAManagerEachCallLogsTheErrorAndReturns) {
    for (const NamedCall& c : kCalls) {
        SCOPED_TRACE(c.name);
        ih::Log::clear();
        ASSERT_NO_THROW(c.call());
        auto lines = ih::Log::take();
        // Stops here on a wrong count, since the next line reads lines[0].
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].text, "Exception:no AdsCallerManager in the loaded scenes");
    }
}

TEST(AdCalls, TheBootHideRunsOnEveryFifthFrameOnly) {
    ih::Log::clear();
    // Passing the frame number keeps the count independent of the engine's own frame counter.
    for (int64_t frame = 0; frame < 12; ++frame) adcalls::hideBannersEveryFifthFrame(frame);
    EXPECT_EQ(ih::Log::take().size(), 3u);  // frames 0, 5 and 10, each logging "no manager"
}

TEST_F(AdsWorld, CallsReachTheManagerInTheirOrder) {
    start();
    const auto& ads = *services.ads;
    adcalls::showAdapbanner();
    EXPECT_TRUE(ads.houseAds().topBannerVisible);
    adcalls::showRecBannerMenu();  // the rectangle on, the top banner off
    EXPECT_TRUE(ads.houseAds().rectangleVisible);
    EXPECT_FALSE(ads.houseAds().topBannerVisible);
    adcalls::showAdapbanner();
    adcalls::hideBannersEveryFifthFrame();
    EXPECT_FALSE(ads.houseAds().rectangleVisible);
    EXPECT_FALSE(ads.houseAds().topBannerVisible);
    adcalls::showRecBanner();
    EXPECT_TRUE(ads.houseAds().rectangleVisible);
    adcalls::hideRecBanner();
    EXPECT_FALSE(ads.houseAds().rectangleVisible);
    adcalls::showInterstitial();
    EXPECT_TRUE(ads.houseAds().fullScreenVisible);
    // rfind with position 0 matches only at the start of the line, so this rejects lines that
    // begin with the error prefix.
    for (auto& line : logTexts()) EXPECT_EQ(line.rfind("Exception:", 0), std::string::npos) << line;
}

}  // namespace
}  // namespace game::test
