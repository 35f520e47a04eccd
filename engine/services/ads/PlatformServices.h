#pragma once
// Puts the simulated platform services into a world, each under its interface
// (AdService, ConsentService, AnalyticsService, CrashReporter, NetworkStatus)
// and under its simulated class, so that the game finds the interface and the
// front end, the console and tests find the knobs.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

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

/// The console's way to steer the simulated services of `world`. Every key is
/// optional; an unknown key or a value of the wrong type refuses the whole
/// change (false, `error` says which key) and nothing is applied:
///   {"network": false, "delay": 0.5, "countdown": 5, "showError": "", "paid": 1500,
///    "interstitial": {"fill": false, "error": "No fill.", "empty": false},
///    "adaptiveBanner": {...}, "rectangularBanner": {...}, "appOpen": {...},
///    "consent": {"required": true, "formAvailable": true, "updateError": "",
///                "loadError": "", "showError": "", "delay": 0.2},
///    "analytics": {"consents": ["pipl"], "failure": "none" | "consentCheck" | "other",
///                  "delay": 0.2},
///    "crash": {"dependencies": "available" | "unavailable"}}
bool configureSimulatedServices(World& world, const nlohmann::json& settings, std::string& error);

/// What the simulated services of `world` show and know: the house ads on
/// screen, the consent form, the requests so far by format, the network.
nlohmann::json simulatedServicesState(World& world);

}  // namespace ih
