// The boot scene: first-start quality and resolution, the timeline that
// reaches the menu at 8 s whatever the consent services do, the banner hide,
// the consent flow, the crash reporter start-up and the second loading screen.

#include "engine/services/ads/PlatformServices.h"
#include "game/front/ConsentFormManager.h"
#include "game/front/CrashReporterInit.h"
#include "game/front/LoadingTextScript.h"
#include "game/front/splash.h"
#include "game/front/splashscreen.h"
#include "tests/game/front/FrontFixture.h"

namespace game::test {
namespace {

// Runs the boot components frame by frame in a test world and checks what they leave in the
// preferences, the device, the simulated services and the log. Tests that loop over cases with
// their own world call restart() with a new store, so keys written by one case do not reach the
// next. SetUp registers a tiny MainMenu scene whose flag shows that it was loaded. Where service
// answers matter, waitIdle() alternates with a single frame, so that one answer can be handled and
// the next request started before the following wait.
class BootTest : public FrontWorld {
protected:
    bool menuLoaded = false;

    // The builder makes one empty object in place of the full menu from buildMenu(), so a boot
    // test can reach the scene change without wiring up Menu.
    void SetUp() override {
        world().scenes().addBuilder("MainMenu", [this](ih::World& w) {
            menuLoaded = true;
            w.createObject("MainMenu");
        });
    }
    // Leaves consentFormManager unassigned; tests that need the consent form add the component and
    // set the reference themselves.
    splash& boot() {
        ih::SceneObject& o = world().createObject("Splash");
        return o.addComponent<splash>();
    }
    static std::vector<std::string> errors() { return ih::test::takeErrors(); }
};

// One device and the choices expected for it. The rows show exact matches only: 2560 x 1440
// becomes 1920 x 1080, 1920 x 1080 becomes 1600 x 900, and 1280 x 720 becomes 1024 x 576. At 4000
// MB or less the screen size is first multiplied by 0.8, so 2400 x 1350 is looked up as 1920 x
// 1080 and ends at 1600 x 900.
struct FirstStart {
    int width, height, memory;
    int newWidth, newHeight;  // 0: the resolution stays
    int quality;              // 0: no key written
    int fps;                  // -1: left alone
};

TEST_F(BootTest, FirstStartPicksResolutionQualityAndFrameRateFromTheDevice) {
    // The memory values sit on both sides of each limit: quality 1 up to 2600 MB, 3 from 2601 to
    // 3600, and 5 from 3601. Only quality 5 goes with 60 fps. Zero or negative memory still takes
    // the 0.8 scaling, but writes no quality.
    const FirstStart cases[] = {
        {1920, 1080, 6000, 1600, 900, 5, 60},
        {1920, 1080, 3000, 0, 0, 3, 30},       // scaled to 1536 x 864: no match
        {1600, 900, 2048, 1024, 576, 1, 30},   // scaled to exactly 1280 x 720
        {2400, 1350, 4000, 1600, 900, 5, 60},  // 4000 MB still scales
        {3200, 1800, 1000, 1920, 1080, 1, 30},
        {2560, 1440, 4001, 1920, 1080, 5, 60},  // 4001 MB does not
        {1280, 720, 8000, 1024, 576, 5, 60},
        {1600, 900, 8000, 0, 0, 5, 60},
        {1920, 1080, 2600, 0, 0, 1, 30},
        {1920, 1080, 2601, 0, 0, 3, 30},
        {1920, 1080, 3600, 0, 0, 3, 30},
        {1920, 1080, 3601, 0, 0, 5, 60},
        {1600, 900, 0, 1024, 576, 0, -1},  // unknown memory: no key, fps alone
        {1600, 900, -5, 1024, 576, 0, -1},
    };
    for (const FirstStart& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                     std::to_string(c.memory) + " MB");
        // Each row needs an empty store, because a QualitySetting left by the row before would
        // turn this into a later start.
        restart(std::make_shared<ih::MemoryPrefs>());
        device->setScreen(c.width, c.height);
        device->setMemoryMB(c.memory);
        world().createObject("Splash").addComponent<splash>();
        frames(1);
        const ih::ResolutionRequest& req = device->resolutionRequest();
        if (c.newWidth) {
            EXPECT_EQ(req.width, c.newWidth);
            EXPECT_EQ(req.height, c.newHeight);
            EXPECT_TRUE(req.fullScreen);
        } else {
            // A serial of 0 means that no resolution was requested in this run, which the width
            // and height alone would not show as clearly.
            EXPECT_EQ(req.serial, 0u);
        }
        // Both checks are needed: getInt also gives 0 for a missing key, so only hasKey tells an
        // unwritten quality from a stored 0.
        EXPECT_EQ(world().prefs().hasKey("QualitySetting"), c.quality != 0);
        EXPECT_EQ(world().prefs().getInt("QualitySetting"), c.quality);
        EXPECT_EQ(device->targetFrameRate(), c.fps);
    }
}

TEST_F(BootTest, LaterStartsLeaveResolutionFrameRateAndQualityAlone) {
    // Zero is the awkward value here: a start that tested the number instead of the key's presence
    // would take it for a first start. On this device it would then ask for 1600 x 900, 60 fps and
    // quality 5, as the first row of the table above shows.
    store->setInt("QualitySetting", 0);  // set from the settings: present
    device->setScreen(1920, 1080);
    device->setMemoryMB(6000);
    boot();
    frames(1);
    EXPECT_EQ(device->resolutionRequest().serial, 0u);
    EXPECT_EQ(device->targetFrameRate(), -1);
    EXPECT_EQ(store->getInt("QualitySetting"), 0);
}

// One state of the consent services. A null settings value keeps the immediate configuration as it
// is, and network is ignored when services is false.
struct Timeline {
    const char* name;
    bool services;
    bool network;
    nlohmann::json settings;
};

TEST_F(BootTest, TheMenuLoadsAtEightSecondsWhateverTheConsentDoes) {
    const Timeline cases[] = {
        {"no services at all", false, true, {}},
        {"offline: analytics never answer", true, false, {}},
        {"form shown and never answered", true, true, {{"consent", {{"required", true}}}}},
        {"every step fails",
         true,
         true,
         {{"consent", {{"updateError", "Update failed."}}},
          {"analytics", {{"failure", "consentCheck"}}}}},
        {"slow answers",
         true,
         true,
         {{"consent", {{"delay", 20.0}}}, {"analytics", {{"delay", 20.0}}}}},
    };
    for (const Timeline& c : cases) {
        SCOPED_TRACE(c.name);
        restart(std::make_shared<ih::MemoryPrefs>());
        // A local flag starts at false in each case, so a menu loaded in an earlier case cannot
        // satisfy a later one.
        bool loaded = false;
        world().scenes().addBuilder("MainMenu", [&](ih::World& w) {
            loaded = true;
            w.createObject("MainMenu");
        });
        std::optional<ih::SimulatedServices> services;
        if (c.services) {
            services =
                ih::installSimulatedServices(world(), ih::SimulatedServicesConfig::immediate());
            std::string error;
            // An empty brace pair in the table makes a null JSON value, not an empty object, so
            // those rows skip the configuration call.
            if (!c.settings.is_null()) {
                ASSERT_TRUE(ih::configureSimulatedServices(world(), c.settings, error)) << error;
            }
            // Reachability is set on both the simulated network and the device, so the two agree
            // on whether the game is online.
            services->network->setReachable(c.network);
            device->setNetwork(c.network);
        }
        ih::SceneObject& o = world().createObject("Splash");
        splash& s = o.addComponent<splash>();
        s.consentFormManager = &o.addComponent<ConsentFormManager>();
        // The steps close in on the limit from both sides: 7.9 s here, 7.95 s after the short
        // frame, then 8.15 s after two more. The 0.05 s margins keep rounding in the summed frame
        // times from deciding the result.
        frames(79, 0.1f);  // 7.9 s
        // Pending answers are let through just before the limit, so an answer that brought the
        // menu forward would show up in the check that it is not loaded yet.
        if (services) services->waitIdle();
        frames(1, 0.05f);
        EXPECT_FALSE(loaded);
        frames(2, 0.1f);
        EXPECT_TRUE(loaded);
    }
}

TEST_F(BootTest, BannersAreHiddenEveryFifthFrame) {
    boot();
    frames(20);
    int hides = 0;
    // rfind with start position 0 matches only at the beginning of the line, and the resulting
    // bool adds 0 or 1. Twenty frames with a hide on each fifth give 4.
    for (const auto& l : ih::Log::take()) hides += l.text.rfind("Exception:", 0) == 0;
    EXPECT_EQ(hides, 4);  // no ad manager: each guarded hide logs once
}

TEST_F(BootTest, TheConsentFormShowsWhenRequiredAndIsReloadedAfterTheAnswer) {
    auto services = ih::installSimulatedServices(world(), ih::SimulatedServicesConfig::immediate());
    ih::SceneObject& o = world().createObject("Splash");
    splash& s = o.addComponent<splash>();
    ConsentFormManager& consent = o.addComponent<ConsentFormManager>();
    s.consentFormManager = &consent;
    // Sixteen frames of 0.1 s make 1.6 s, one frame beyond the delay.
    frames(16, 0.1f);  // past 1.5 s: SetGDPR ran
    // The consent flow is a chain in which one answer leads to the next request, so a single wait
    // would not carry it through; four rounds are enough to reach the visible form.
    for (int i = 0; i < 4; ++i) {
        services.waitIdle();
        frames(1);
    }
    EXPECT_TRUE(services.consent->formView().visible);
    EXPECT_NE(consent._consentForm, nullptr);
    // Dropping the first form makes the later non-null check meaningful: only a newly loaded form
    // can fill the pointer again.
    consent._consentForm.reset();
    ASSERT_TRUE(services.consent->answer(false));
    for (int i = 0; i < 4; ++i) {
        services.waitIdle();
        frames(1);
    }
    // Refusing, answer(false), is stored as 2. It still counts as an answer, so the reloaded form
    // must stay hidden.
    EXPECT_EQ(services.consent->storedAnswer(), 2);
    EXPECT_NE(consent._consentForm, nullptr) << "a fresh form is ready after the answer";
    EXPECT_FALSE(services.consent->formView().visible) << "answered: not shown again";
    EXPECT_TRUE(errors().empty());
}

TEST_F(BootTest, AConsentFlowOutlivesTheBootSceneItStartedIn) {
    // The answers come after the boot's manager is gone: the menu's manager
    // takes them on and the form shows; with no manager left they are dropped.
    for (bool menuManager : {true, false}) {
        SCOPED_TRACE(menuManager);
        restart(std::make_shared<ih::MemoryPrefs>());
        auto services =
            ih::installSimulatedServices(world(), ih::SimulatedServicesConfig::immediate());
        ih::SceneObject& boot = world().createObject("Splash");
        boot.addComponent<ConsentFormManager>().ConsentCall();
        // The manager goes before any wait or frame follows ConsentCall(), so the flow's answers
        // find their first owner already destroyed.
        world().destroy(boot);
        // The second manager never calls ConsentCall() here, so a form it holds afterwards can
        // only come from the flow the first one began.
        ConsentFormManager* menu =
            menuManager ? &world().createObject("Privacy").addComponent<ConsentFormManager>()
                        : nullptr;
        for (int i = 0; i < 4; ++i) {
            services.waitIdle();
            frames(1);
        }
        // With no manager left the form must stay hidden, and the empty error list below shows
        // that dropping the answers is silent.
        EXPECT_EQ(services.consent->formView().visible, menuManager);
        if (menu) {
            EXPECT_NE(menu->_consentForm, nullptr);
        }
        EXPECT_TRUE(errors().empty());
    }
}

TEST_F(BootTest, ConsentServiceErrorsAreLoggedAndEndTheFlow) {
    auto services = ih::installSimulatedServices(world(), ih::SimulatedServicesConfig::immediate());
    std::string error;
    ASSERT_TRUE(
        ih::configureSimulatedServices(world(), {{"consent", {{"loadError", "No form."}}}}, error));
    ConsentFormManager& consent =
        world().createObject("Consent").addComponent<ConsentFormManager>();
    consent.ConsentCall();
    for (int i = 0; i < 4; ++i) {
        services.waitIdle();
        frames(1);
    }
    auto logged = errors();
    // Exactly one entry: the load failure is reported once, and the flow neither retries with
    // another error nor leaves a half-set form behind.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("No form."), std::string::npos);
    EXPECT_EQ(consent._consentForm, nullptr);
}

TEST_F(BootTest, PiplConsentMarksOptInAndConsentCheckErrorsAreSwallowed) {
    struct Case {
        nlohmann::json analytics;
        std::string identifier;
        bool optIn;
    };
    // The first listed consent becomes the identifier, so pipl ahead of gdpr gives "pipl" and
    // opt-in. The last row also lists pipl, but its failed check must leave both fields at their
    // defaults. The empty list is written as array() because plain braces would make null.
    const Case cases[] = {
        {{{"consents", {"pipl", "gdpr"}}}, "pipl", true},
        {{{"consents", {"gdpr"}}}, "gdpr", false},
        {{{"consents", nlohmann::json::array()}}, "", false},
        {{{"consents", {"pipl"}}, {"failure", "consentCheck"}}, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.analytics.dump());
        restart(std::make_shared<ih::MemoryPrefs>());
        auto services =
            ih::installSimulatedServices(world(), ih::SimulatedServicesConfig::immediate());
        std::string error;
        ASSERT_TRUE(ih::configureSimulatedServices(world(), {{"analytics", c.analytics}}, error))
            << error;
        splash& s = world().createObject("Splash").addComponent<splash>();
        frames(16, 0.1f);
        for (int i = 0; i < 6; ++i) {
            services.waitIdle();
            frames(1);
        }
        EXPECT_EQ(s.consentIdentifier, c.identifier);
        EXPECT_EQ(s.isOptInConsentRequired, c.optIn);
        EXPECT_TRUE(errors().empty());
    }
}

TEST_F(BootTest, CrashReportsSwitchOnOnlyWithTheirDependencies) {
    for (bool available : {true, false}) {
        SCOPED_TRACE(available);
        restart(std::make_shared<ih::MemoryPrefs>());
        ih::SimulatedServicesConfig config = ih::SimulatedServicesConfig::immediate();
        // Crash files go to the test framework's temporary directory, not the working directory.
        config.crashes.directory = ::testing::TempDir();
        config.crashes.dependencies =
            available ? ih::DependencyStatus::Available : ih::DependencyStatus::Unavailable;
        auto services = ih::installSimulatedServices(world(), config);
        // Discards lines logged during the set-up, so the error count below belongs to the
        // reporter's start.
        ih::Log::take();
        world().createObject("Crash").addComponent<CrashReporterInit>();
        frames(1);
        services.waitIdle();
        frames(1);
        EXPECT_EQ(services.crashes->fatalReportsOn(), available);
        // Missing dependencies leave two error lines, while a normal start leaves none.
        EXPECT_EQ(errors().size(), available ? 0u : 2u);
    }
}

TEST_F(BootTest, TheSecondLoadingScreenAdjustsTheResolutionAndLoadsAfterFourSeconds) {
    device->setScreen(2560, 1440);
    // Memory is low on purpose. Scaling by 0.8, as the boot scene does, would give 2048 x 1152,
    // but the expected 1920 x 1080 is the choice for the unscaled 2560 x 1440.
    device->setMemoryMB(1000);
    world().createObject("Loading").addComponent<splashscreen>();
    // Stops at 3.9 s, with the indicator still turning; the two frames below go on to 4.1 s.
    frames(39, 0.1f);
    EXPECT_TRUE(busy->spinning());
    EXPECT_FALSE(menuLoaded);
    frames(2, 0.1f);
    EXPECT_TRUE(menuLoaded);
    EXPECT_EQ(device->resolutionRequest().width, 1920);
    EXPECT_EQ(device->resolutionRequest().height, 1080);
}

TEST_F(BootTest, TheLoadingCaptionCountsItsDots) {
    ih::SceneObject& o = world().createObject("Caption");
    ih::Label& label = o.addComponent<ih::Label>();
    LoadingTextScript& caption = o.addComponent<LoadingTextScript>();
    // One frame lets the component start before its methods are called directly.
    frames(1);
    // Member function pointers let the four caption steps share one check, each paired with the
    // full text it must leave in the label.
    const std::pair<void (LoadingTextScript::*)(), const char*> steps[] = {
        {&LoadingTextScript::OneDot, "Loading."},
        {&LoadingTextScript::TwoDot, "Loading.."},
        {&LoadingTextScript::ThreeDot, "Loading..."},
        {&LoadingTextScript::FourDot, "Loading...."},
    };
    for (const auto& [step, text] : steps) {
        (caption.*step)();
        EXPECT_EQ(label.text, text);
    }
}

}  // namespace
}  // namespace game::test
