#pragma once
// Puts the simulated platform services into a world, each under its interface
// (AdService, ConsentService, AnalyticsService, CrashReporter, NetworkStatus)
// and under its simulated class, so that the game finds the interface and the
// front end, the console and tests find the knobs.

#include <memory>

#include "engine/services/ads/AnalyticsService.h"
#include "engine/services/ads/ConsentService.h"
#include "engine/services/ads/CrashReporter.h"
#include "engine/services/ads/NetworkStatus.h"
#include "engine/services/ads/SimulatedAdService.h"

namespace ih {

class World;

struct SimulatedServicesConfig {
    SimulatedAdConfig ads;
    SimulatedConsentConfig consent;
    SimulatedAnalyticsConfig analytics;
    FileCrashReporterConfig crashes;

    /// Every answer as soon as the worker gets to it and no close countdown
    /// (tests and scripted console runs).
    static SimulatedServicesConfig immediate();
};

struct SimulatedServices {
    std::shared_ptr<SimulatedNetwork> network;
    std::shared_ptr<SimulatedAdService> ads;
    std::shared_ptr<SimulatedConsentService> consent;
    std::shared_ptr<SimulatedAnalytics> analytics;
    std::shared_ptr<FileCrashReporter> crashes;

    /// Waits until every service has delivered what it has queued.
    void waitIdle() const;
};

SimulatedServices installSimulatedServices(World& world, SimulatedServicesConfig config = {});

}  // namespace ih
