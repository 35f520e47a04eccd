/*
 * Carries the boot from the first frame to the main menu. onStart settles screen and quality, then
 * queues the consent step and the scene change as two timed calls that do not wait for each other.
 * The consent step starts two routines; each initialises the analytics service, asks for the
 * required consents and polls its own pair of Answer records. The second routine alone keeps what
 * it learns, in consentIdentifier and isOptInConsentRequired.
 */
#include "game/front/splash.h"

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Prefs.h"
#include "engine/core/ReflectionCodec.h"
#include "engine/services/Device.h"
#include "engine/services/ads/AnalyticsService.h"
#include "game/common/AdCalls.h"
#include "game/common/ProgressKeys.h"
#include "game/front/ConsentFormManager.h"

namespace game {

namespace {

/// What an analytics answer left for the routine waiting on it (main thread only).
struct Answer {
    // Turned on in the same main-thread task that fills the other two members, so a poller that
    // sees it true finds them complete.
    bool done = false;
    std::vector<std::string> consents;
    std::exception_ptr error;
};

/// Starts the analytics service; `initialised` turns done on the main thread.
/// False when there is no service.
bool initialise(ih::World& world, const std::shared_ptr<Answer>& initialised) {
    auto* analytics = world.findService<ih::AnalyticsService>();
    if (!analytics) {
        ih::logWarning("splash: no analytics service");
        return false;
    }
    ih::World* w = &world;
    // The callback may run on the worker thread, so it only posts. The lambdas share ownership of
    // the record, which therefore outlives a routine that ends early.
    analytics->initialize(
        [w, initialised] { w->post([initialised] { initialised->done = true; }); });
    return true;
}

void requestConsents(ih::World& world, const std::shared_ptr<Answer>& answer) {
    ih::World* w = &world;
    world.service<ih::AnalyticsService>().requiredConsents(
        [w, answer](std::vector<std::string> consents, std::exception_ptr error) {
            // Mutable, because a const capture would be copied into the record instead of moved.
            w->post([answer, consents = std::move(consents), error]() mutable {
                answer->consents = std::move(consents);
                answer->error = error;
                answer->done = true;
            });
        });
}

/// Rethrows anything but the consent-check error, which the boot ignores.
bool swallowConsentCheck(const std::exception_ptr& error) {
    if (!error) return true;
    try {
        std::rethrow_exception(error);
    } catch (const ih::ConsentCheckError&) {
        return false;
    }
}

}  // namespace

void splash::reflect(ih::TypeBuilder<splash>& t) {
    t.field("consentFormManager", &splash::consentFormManager);
    t.state("screenwidth", &splash::screenwidth);
    t.state("screenHeight", &splash::screenHeight);
    t.state("consentIdentifier", &splash::consentIdentifier);
    t.state("isOptInConsentRequired", &splash::isOptInConsentRequired);
    t.method("SetGDPR", &splash::SetGDPR);
    t.method("loadmainMenu", &splash::loadmainMenu);
}

void splash::onStart() {
    world().time().timeScale = 1.f;
    qualityAndResolution();
    invoke("SetGDPR", 1.5f);
    invoke("loadmainMenu", 8.f);
}

void splash::onUpdate() { adcalls::hideBannersEveryFifthFrame(world().time().frameCount); }

void splash::qualityAndResolution() {
    if (world().prefs().hasKey(keys::QualitySetting)) return;
    ih::Device& device = world().service<ih::Device>();
    screenwidth = device.screenWidth();
    screenHeight = device.screenHeight();
    const int memory = device.memoryMB();
    // An unknown size, reported as 0 or less, passes this test too and is scaled. A 1920 x 1080
    // screen becomes 1536 x 864, which matches no row below and leaves the resolution alone.
    if (memory <= 4000) {
        screenwidth *= 0.8;
        screenHeight *= 0.8;
    }
    // Exact comparisons of the scaled sizes, as the quality table expects:
    // 1600 x 900 x 0.8 is exactly 1280 x 720 in doubles.
    if (screenwidth == 1280 && screenHeight == 720) device.setResolution(1024, 576, true);
    else if (screenwidth == 1920 && screenHeight == 1080) device.setResolution(1600, 900, true);
    else if (screenwidth == 2560 && screenHeight == 1440) device.setResolution(1920, 1080, true);

    const int m = device.memoryMB();
    if (m <= 0) return;  // unknown memory: no key, the menu uses level 0
    // These limits are separate from the 4000 MB scaling rule: 3000 MB gives level 3 at 30 fps,
    // while 3800 MB gives level 5 at 60 fps although its screen size was scaled.
    int quality = 5;
    int fps = 60;
    if (m <= 2600) {
        quality = 1;
        fps = 30;
    } else if (m <= 3600) {
        quality = 3;
        fps = 30;
    }
    world().prefs().setInt(keys::QualitySetting, quality);
    device.setTargetFrameRate(fps);
}

void splash::SetGDPR() {
    startRoutine(AnalyticsConsentCheck(), "AnalyticsConsentCheck");
    startRoutine(AnalyticsPiplCheck(), "AnalyticsPiplCheck");
    if (ConsentFormManager* manager = consentFormManager.get()) manager->ConsentCall();
}

void splash::loadmainMenu() { world().loadScene("MainMenu"); }

ih::Routine splash::AnalyticsConsentCheck() {
    auto initialised = std::make_shared<Answer>();
    auto answer = std::make_shared<Answer>();
    if (!initialise(world(), initialised)) co_return;
    while (!initialised->done) co_await ih::nextFrame();
    requestConsents(world(), answer);
    while (!answer->done) co_await ih::nextFrame();
    // Called for its rethrow alone; with nothing left to do, the result does not matter here.
    swallowConsentCheck(answer->error);
}

ih::Routine splash::AnalyticsPiplCheck() {
    auto initialised = std::make_shared<Answer>();
    auto answer = std::make_shared<Answer>();
    if (!initialise(world(), initialised)) co_return;
    while (!initialised->done) co_await ih::nextFrame();
    requestConsents(world(), answer);
    while (!answer->done) co_await ih::nextFrame();
    if (!swallowConsentCheck(answer->error)) co_return;
    // Only the first entry counts: a list of "pipl" sets the flag, and an empty list leaves both
    // fields unchanged.
    if (!answer->consents.empty()) {
        consentIdentifier = answer->consents.front();
        isOptInConsentRequired = consentIdentifier == "pipl";
    }
}

}  // namespace game
