#include "engine/services/ads/PlatformServices.h"

#include "engine/core/World.h"

namespace ih {

SimulatedServicesConfig SimulatedServicesConfig::immediate() {
    SimulatedServicesConfig c;
    c.ads.delaySeconds = 0;
    c.ads.interstitialCountdownSeconds = 0;
    c.consent.delaySeconds = 0;
    c.analytics.delaySeconds = 0;
    c.crashes.delaySeconds = 0;
    return c;
}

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

SimulatedServices installSimulatedServices(World& world, SimulatedServicesConfig config) {
    SimulatedServices s;
    s.network = std::make_shared<SimulatedNetwork>();
    s.ads = std::make_shared<SimulatedAdService>(world, s.network, std::move(config.ads));
    s.consent = std::make_shared<SimulatedConsentService>(world, s.network, std::move(config.consent));
    s.analytics = std::make_shared<SimulatedAnalytics>(s.network, std::move(config.analytics));
    s.crashes = std::make_shared<FileCrashReporter>(std::move(config.crashes));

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
