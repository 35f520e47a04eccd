/*
 * Builds the simulated services around one shared network switch, registers them in a world, and
 * gives the console a JSON way to steer and inspect them. installSimulatedServices has to run
 * first, because configureSimulatedServices finds its targets by their simulated classes and
 * refuses when one is absent. Settings pass through small checking helpers that throw Refused, are
 * gathered in copies, and reach the services only after the whole input has been accepted.
 * simulatedServicesState goes the other way and only reads.
 */
#include "engine/services/ads/PlatformServices.h"

#include <initializer_list>
#include <optional>
#include <stdexcept>

#include "engine/core/World.h"
#include "engine/services/ads/ServiceWorker.h"

namespace ih {

// A delay of 0 still sends ad answers through the worker's queue, so callbacks never run inside
// the call that asked for them. Call waitIdle() before checking results. The countdown of 0 makes
// an interstitial closeable the moment it is shown.
SimulatedServicesConfig SimulatedServicesConfig::immediate() {
    SimulatedServicesConfig c;
    c.ads.delaySeconds = 0;
    c.ads.interstitialCountdownSeconds = 0;
    c.consent.delaySeconds = 0;
    c.analytics.delaySeconds = 0;
    c.crashes.delaySeconds = 0;
    return c;
}

// Null members are skipped, so a default-constructed SimulatedServices can be waited on too. Only
// the workers' queues are drained here: work that a callback hands on with World::post is outside
// this wait.
void SimulatedServices::waitIdle() const {
    // A consent answer may lead to no ad work and vice versa; two rounds settle
    // answers that one service's callback asked of another on the worker.
    for (int round = 0; round < 2; ++round) {
        if (ads) ads->waitIdle();
        if (consent) consent->waitIdle();
        if (analytics) analytics->waitIdle();
        if (crashes) crashes->waitIdle();
    }
}

#if !IH_SERVICE_WORKER_THREAD
namespace {
// Without threads the services' tasks run at the end of each frame; what they
// hand the world arrives at the next frame's start, as from a worker thread.
class PumpServiceWorkers : public FrameHook {
public:
    // Pumps the workers of every live service, not just those of the world whose frame ends.
    void endOfFrame(World&) override { ServiceWorker::pumpMainThread(); }
};
}  // namespace
#endif

SimulatedServices installSimulatedServices(World& world, SimulatedServicesConfig config) {
#if !IH_SERVICE_WORKER_THREAD
    static PumpServiceWorkers pump;  // outlives every world
    // Removing the hook first keeps a second install into the same world from registering it
    // twice, which would pump twice per frame.
    world.removeHook(&pump);
    world.addHook(&pump);
#endif
    SimulatedServices s;
    s.network = std::make_shared<SimulatedNetwork>();
    // The ad, consent and analytics services share this one network object, so a single
    // setReachable() call takes them all offline together. The ad service also keeps a reference
    // to the world for runOnMainThread, so the world must still exist whenever that is called.
    s.ads = std::make_shared<SimulatedAdService>(world, s.network, std::move(config.ads));
    s.consent =
        std::make_shared<SimulatedConsentService>(world, s.network, std::move(config.consent));
    s.analytics = std::make_shared<SimulatedAnalytics>(s.network, std::move(config.analytics));
    s.crashes = std::make_shared<FileCrashReporter>(std::move(config.crashes));

    // Each pair of registrations below stores the same object under two types. A knob turned
    // through the simulated class therefore shows at once to code that holds only the interface.
    world.setService<NetworkStatus>(s.network);
    world.setService<SimulatedNetwork>(s.network);
    world.setService<AdService>(s.ads);
    world.setService<SimulatedAdService>(s.ads);
    world.setService<ConsentService>(s.consent);
    world.setService<SimulatedConsentService>(s.consent);
    world.setService<AnalyticsService>(s.analytics);
    world.setService<SimulatedAnalytics>(s.analytics);
    world.setService<CrashReporter>(s.crashes);
    world.setService<FileCrashReporter>(s.crashes);
    return s;
}

}  // namespace ih

// --- the console's knobs -------------------------------------------------------------------------

namespace ih {

namespace {

using nlohmann::json;

// Carries the message for a rejected setting up to configureSimulatedServices, which turns it into
// its false return. It stays a separate type so that other runtime errors aren't mistaken for bad
// input.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `where` is the path put in front of the key in messages, and it is empty at the top level. A
// stray "speed" is reported as "unknown key speed" there and as "unknown key consent.speed" inside
// the consent section.
void onlyKeys(const json& object, std::initializer_list<const char*> keys,
              const std::string& where) {
    if (!object.is_object()) throw Refused(where + ": expected an object");
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool known = false;
        for (const char* k : keys) known = known || it.key() == k;
        if (!known) throw Refused("unknown key " + where + (where.empty() ? "" : ".") + it.key());
    }
}

// An absent key leaves `into` as it was, and callers preload it with the current value, so a
// partial change keeps everything it doesn't mention. A failed conversion throws before the
// assignment. A text given for the consent delay is refused with "consent.delay: wrong type".
template <class T>
void take(const json& object, const char* key, T& into, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) return;
    try {
        into = it->get<T>();
    } catch (const json::exception&) {
        throw Refused(where + (where.empty() ? "" : ".") + key + ": wrong type");
    }
}

// The key doubles as the path in error messages. Fields are merged one by one: {"interstitial":
// {"fill": false}} turns filling off and keeps the current error text and `empty` flag.
void takeFormat(const json& settings, const char* key, FormatBehaviour& into) {
    auto it = settings.find(key);
    if (it == settings.end()) return;
    onlyKeys(*it, {"fill", "error", "empty"}, key);
    take(*it, "fill", into.fill, key);
    take(*it, "error", into.error, key);
    take(*it, "empty", into.empty, key);
}

json formatState(const HouseCreative& c) { return {{"title", c.title}, {"subtitle", c.subtitle}}; }

}  // namespace

// All five services must be installed, even when the settings name only one of them. `error` is
// written only on failure. Ad tasks that are already queued keep the values they captured, so a
// new configuration affects later calls only.
bool configureSimulatedServices(World& world, const json& settings, std::string& error) {
    auto* ads = world.findService<SimulatedAdService>();
    auto* consent = world.findService<SimulatedConsentService>();
    auto* analytics = world.findService<SimulatedAnalytics>();
    auto* crashes = world.findService<FileCrashReporter>();
    auto* network = world.findService<SimulatedNetwork>();
    if (!ads || !consent || !analytics || !crashes || !network) {
        error = "the simulated services are not installed";
        return false;
    }
    try {
        onlyKeys(
            settings,
            {"network", "delay", "countdown", "showError", "paid", "interstitial", "adaptiveBanner",
             "rectangularBanner", "appOpen", "consent", "analytics", "crash"},
            "");
        // Everything is read into copies first, so a refusal changes nothing.
        bool reachable = network->reachable();
        take(settings, "network", reachable, "");
        SimulatedAdConfig a = ads->config();
        take(settings, "delay", a.delaySeconds, "");
        take(settings, "countdown", a.interstitialCountdownSeconds, "");
        take(settings, "showError", a.showError, "");
        take(settings, "paid", a.paidValueMicros, "");
        takeFormat(settings, "interstitial", a.interstitial);
        takeFormat(settings, "adaptiveBanner", a.adaptiveBanner);
        takeFormat(settings, "rectangularBanner", a.rectangularBanner);
        takeFormat(settings, "appOpen", a.appOpen);

        SimulatedConsentConfig c = consent->config();
        // Without this section `c` remains an exact copy of the current configuration, and writing
        // it back below changes nothing.
        if (auto it = settings.find("consent"); it != settings.end()) {
            onlyKeys(
                *it,
                {"required", "formAvailable", "updateError", "loadError", "showError", "delay"},
                "consent");
            take(*it, "required", c.consentRequired, "consent");
            take(*it, "formAvailable", c.formAvailable, "consent");
            take(*it, "updateError", c.updateError, "consent");
            take(*it, "loadError", c.loadError, "consent");
            take(*it, "showError", c.showError, "consent");
            take(*it, "delay", c.delaySeconds, "consent");
        }
        SimulatedAnalyticsConfig an = analytics->config();
        if (auto it = settings.find("analytics"); it != settings.end()) {
            onlyKeys(*it, {"consents", "failure", "delay"}, "analytics");
            take(*it, "consents", an.requiredConsents, "analytics");
            take(*it, "delay", an.delaySeconds, "analytics");
            // Stays empty when the key is missing, which keeps the current failure mode. Switching
            // a simulated failure off again therefore takes an explicit "none".
            std::string failure;
            take(*it, "failure", failure, "analytics");
            if (failure == "none") {
                an.failure = SimulatedAnalyticsConfig::Failure::None;
            } else if (failure == "consentCheck") {
                an.failure = SimulatedAnalyticsConfig::Failure::ConsentCheck;
            } else if (failure == "other") {
                an.failure = SimulatedAnalyticsConfig::Failure::Other;
            } else if (!failure.empty()) {
                throw Refused("analytics.failure: one of none, consentCheck, other");
            }
        }
        // The reporter has no getter for its current dependency answer, so there is no value to
        // preload as with the other services. The empty optional means the answer was not
        // mentioned and must be left alone.
        std::optional<DependencyStatus> deps;
        if (auto it = settings.find("crash"); it != settings.end()) {
            onlyKeys(*it, {"dependencies"}, "crash");
            std::string d;
            take(*it, "dependencies", d, "crash");
            if (d == "available") {
                deps = DependencyStatus::Available;
            } else if (d == "unavailable") {
                deps = DependencyStatus::Unavailable;
            } else if (!d.empty()) {
                throw Refused("crash.dependencies: available or unavailable");
            }
        }
        // Every refusal raised by this function lies above this point. A new setting has to be
        // read and checked before it, or a rejected input could leave the services half changed.
        network->setReachable(reachable);
        ads->setConfig(std::move(a));
        consent->setConfig(std::move(c));
        analytics->setConfig(std::move(an));
        if (deps) crashes->setDependencies(*deps);
        return true;
    } catch (const Refused& e) {
        error = e.what();
        return false;
    }
}

// A service that isn't installed simply leaves its section out, so this also works on a world with
// only some of them.
json simulatedServicesState(World& world) {
    json out = json::object();
    if (auto* network = world.findService<SimulatedNetwork>())
        out["network"] = network->reachable();
    if (auto* ads = world.findService<SimulatedAdService>()) {
        const HouseAds h = ads->houseAds();
        json house = json::object();
        // Ads that are not on screen get no key at all, so a reader tests for presence. An
        // interstitial with a countdown of 5 that has been up for 2 seconds gives a "closeIn" of
        // about 3.
        if (h.fullScreenVisible) {
            house["fullScreen"] = formatState(h.fullScreen);
            house["fullScreen"]["format"] = adFormatName(h.fullScreenFormat);
            house["fullScreen"]["closeIn"] = h.closeInSeconds;
        }
        if (h.topBannerVisible) house["topBanner"] = formatState(h.topBanner);
        if (h.rectangleVisible) house["rectangle"] = formatState(h.rectangle);
        out["houseAds"] = house;
        json requests = json::object();
        // Starting each format at 0 makes formats that were never requested appear in the output.
        // Two interstitial requests then count 0, 1, 2 while the others stay at 0.
        for (AdFormat f : {AdFormat::Interstitial, AdFormat::AdaptiveBanner,
                           AdFormat::RectangularBanner, AdFormat::AppOpen})
            requests[adFormatName(f)] = 0;
        for (const RecordedRequest& r : ads->requests()) {
            json& n = requests[adFormatName(r.format)];
            n = n.get<int>() + 1;
        }
        out["requests"] = requests;
        out["initialized"] = ads->initialized();
    }
    if (auto* consent = world.findService<SimulatedConsentService>()) {
        out["consent"] = {{"status", consent->consentStatus()},
                          {"formVisible", consent->formView().visible},
                          {"answer", consent->storedAnswer()}};
    }
    if (auto* crashes = world.findService<FileCrashReporter>()) {
        out["crash"] = {{"nonFatal", crashes->nonFatalReports().size()},
                        {"fatalOn", crashes->fatalReportsOn()}};
    }
    return out;
}

}  // namespace ih
