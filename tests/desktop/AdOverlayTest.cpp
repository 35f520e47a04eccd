// The ad and consent overlays in the pointer path, without a window: what a
// tap on them reaches, and what the consent form's buttons record.

#include <gtest/gtest.h>

#include "DesktopTestScene.h"
#include "app/desktop/Input/PointerRouter.h"
#include "app/desktop/Ui/AdOverlay.h"
#include "engine/services/ads/PlatformServices.h"

namespace ih::desktop::test {
namespace {

// Sends taps and key answers through AdOverlay and PointerRouter over a simulated ad service and
// checks what gets through to the game. A tap is offered to the overlay first and goes to the
// widgets only if the overlay declines it. The show helpers bring up one overlay each through the
// service's callbacks, so they call waitIdle() before using what a callback delivers. The loops
// reuse one world, which is why each round clears what it showed.
constexpr float W = 1280.f, H = 720.f;

ConsentFormView noForm() {
    ConsentFormView none;
    none.visible = false;
    return none;
}

class AdOverlayTest : public ::testing::Test {
public:
    // Declared first because the scene and the services are built from it, and members are
    // constructed in the order of declaration.
    World world;
    TestScene scene{world};
    SimulatedServices services =
        installSimulatedServices(world, SimulatedServicesConfig::immediate());
    PointerRouter pointer;
    AdOverlay overlay;
    std::shared_ptr<InterstitialAd> interstitial;
    std::shared_ptr<BannerView> rectangle;
    std::shared_ptr<ConsentForm> form;

    void SetUp() override {
        scene.go->onClick.push_back(bind(scene.recorder->object(), "clicked"));
    }

    // One finger down and up at `p`, through the overlay first as the desktop routes it.
    void tap(Vec2 p) {
        // Laid out again for each tap, so the router works with the widgets as they are now.
        pointer.setWidgets(layoutWidgets(world, W, H));
        if (!overlay.down(world, 1, p, W, H)) pointer.down(1, p);
        // The release is offered to the overlay separately, whatever became of the press.
        if (!overlay.up(world, 1, p, W, H)) pointer.up(1, p);
        world.frame(1.f / 60.f);  // the clicks' bindings run
    }
    Vec2 goCentre() const {
        return scene.goObject->getComponent<UiRect>()->screenRect(W, H).center();
    }

    void showInterstitial() {
        services.ads->loadInterstitial("unit", AdRequest{},
                                       [this](auto ad, auto) { interstitial = ad; });
        services.waitIdle();
        // The callback fills this in, so it is null if the load failed. An ASSERT in a helper
        // leaves only the helper; the calling test goes on.
        ASSERT_TRUE(interstitial);
        interstitial->show();
        services.waitIdle();
    }
    void showRectangle() {
        rectangle =
            services.ads->createBanner("unit", BannerSize::MediumRectangle, AdPosition::BottomLeft);
        rectangle->load(AdRequest{});
        services.waitIdle();
    }
    void showConsentForm() {
        // The sequence is update, load, show, with a wait after each step so that its callback has
        // run before the next begins.
        services.consent->requestConsentInfoUpdate({}, [](auto) {});
        services.waitIdle();
        services.consent->loadConsentForm([this](auto f, auto) { form = f; });
        services.waitIdle();
        ASSERT_TRUE(form);
        form->show([](auto) {});
        services.waitIdle();
        ASSERT_TRUE(services.consent->formView().visible);
    }
};

TEST_F(AdOverlayTest, ATapOnAnAdNeverReachesTheButtonUnderIt) {
    // The GO button reaches into the bottom-left corner where the rectangle sits.
    HouseAds onlyBox;
    onlyBox.rectangleVisible = true;
    const OverlayLayout box = layoutOverlays(onlyBox, noForm(), W, H);
    const Rect go = scene.goObject->getComponent<UiRect>()->screenRect(W, H);
    // Halfway between the button's left edge and the box's right edge, and likewise between the
    // button's bottom and the box's top. With edges at 100 and 300, x would be 200, inside both.
    const Vec2 shared{(go.x + box.box.x + box.box.w) * 0.5f, (go.y + go.h + box.box.y) * 0.5f};
    // Without a shared point the rectangle case would prove nothing.
    ASSERT_TRUE(box.box.contains(shared) && go.contains(shared));

    struct Case {
        const char* name;
        void (AdOverlayTest::*show)();
        Vec2 at;
        int clicks;
    };
    // The first row is the control: the very point that gives no click under the rectangle does
    // give one when nothing is shown.
    for (Case c : {Case{"nothing shown", nullptr, shared, 1},
                   Case{"rectangle", &AdOverlayTest::showRectangle, shared, 0},
                   Case{"interstitial", &AdOverlayTest::showInterstitial, goCentre(), 0},
                   Case{"consent form", &AdOverlayTest::showConsentForm, goCentre(), 0}}) {
        SCOPED_TRACE(c.name);
        scene.recorder->clicks = 0;
        if (c.show) (this->*c.show)();
        EXPECT_EQ(overlay.covers(world, c.at, W, H), c.clicks == 0);
        tap(c.at);
        EXPECT_EQ(scene.recorder->clicks, c.clicks);
        // A press that was swallowed, or whose release was, must not leave the button held.
        EXPECT_FALSE(scene.go->held);
        // Leave the next case an empty screen.
        if (interstitial) services.ads->closeInterstitial(), interstitial.reset();
        if (rectangle) rectangle->destroy(), rectangle.reset();
        if (form) services.consent->answer(false), form.reset();
        services.waitIdle();
    }
}

TEST_F(AdOverlayTest, TheConsentFormsButtonsRecordTheAnswer) {
    for (auto [personalised, stored] : {std::pair{true, 1}, std::pair{false, 2}}) {
        SCOPED_TRACE(personalised);
        // Forgets the answer of the round before, so that the second form is asked for from a
        // fresh state.
        services.consent->reset();
        showConsentForm();
        const OverlayLayout o = layoutOverlays(HouseAds{}, services.consent->formView(), W, H);
        tap({o.dialog.x + 4.f, o.dialog.y + 4.f});  // on the form, not on a button
        EXPECT_TRUE(services.consent->formView().visible);
        tap((personalised ? o.accept : o.decline).center());
        services.waitIdle();
        EXPECT_FALSE(services.consent->formView().visible);
        EXPECT_EQ(services.consent->storedAnswer(), stored);
        // Both answers end in Obtained; only storedAnswer() tells them apart, 1 for accepting and
        // 2 for declining.
        EXPECT_EQ(services.consent->consentStatus(), static_cast<int>(ConsentStatus::Obtained));
        form.reset();
    }
}

TEST_F(AdOverlayTest, KeysAnswerTheConsentFormToo) {
    for (auto [accept, stored] : {std::pair{true, 1}, std::pair{false, 2}}) {
        SCOPED_TRACE(accept);
        services.consent->reset();
        EXPECT_FALSE(overlay.answerConsent(world, accept));  // no form: nothing to answer
        showConsentForm();
        EXPECT_TRUE(overlay.answerConsent(world, accept));
        services.waitIdle();
        EXPECT_FALSE(services.consent->formView().visible);
        EXPECT_EQ(services.consent->storedAnswer(), stored);
        form.reset();
    }
}

TEST_F(AdOverlayTest, EscapeClosesTheInterstitialOnlyAfterItsCountdown) {
    // A countdown of 0 is over at once, while 60 seconds cannot pass within the test, so neither
    // case has to wait.
    for (auto [countdown, closes] : {std::pair{0.0, true}, std::pair{60.0, false}}) {
        SCOPED_TRACE(countdown);
        auto config = services.ads->config();
        config.interstitialCountdownSeconds = countdown;
        // Set before the ad is shown, so that this round's ad gets this round's countdown.
        services.ads->setConfig(config);
        showInterstitial();
        EXPECT_TRUE(overlay.modal(world));
        EXPECT_TRUE(overlay.escape(world));  // the key is the ad's either way, not the game's pause
        EXPECT_EQ(services.ads->houseAds().fullScreenVisible, !closes);
        interstitial.reset();
    }
}

}  // namespace
}  // namespace ih::desktop::test
