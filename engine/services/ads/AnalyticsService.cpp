/*
 * Simulates an analytics backend whose answers come from a worker after a configured delay.
 * Settings and recorded state sit behind mutex_, because the caller's thread and the worker both
 * use them; callbacks run with the lock released.
 */
#include "engine/services/ads/AnalyticsService.h"

namespace ih {

SimulatedAnalytics::SimulatedAnalytics(std::shared_ptr<NetworkStatus> network,
                                       SimulatedAnalyticsConfig config)
    : network_(std::move(network)), config_(std::move(config)) {}

// The initialize task uses this object's members, so the worker is stopped while they still exist.
SimulatedAnalytics::~SimulatedAnalytics() { worker_.stop(); }

void SimulatedAnalytics::initialize(std::function<void()> done) {
    worker_.post(config().delaySeconds, [this, done = std::move(done)] {
        {
            std::lock_guard lock(mutex_);
            initialized_ = true;
        }
        // Called outside the lock: the mutex is not recursive, and a callback that asks
        // initialized() would otherwise deadlock.
        if (done) done();
    });
}

void SimulatedAnalytics::requiredConsents(ConsentsAnswer done) {
    // One snapshot decides the whole answer; a later setConfig does not alter a check already
    // under way.
    const SimulatedAnalyticsConfig cfg = config();
    // Nothing is posted here, so `done` never fires and a caller that polls for it needs its own
    // way out.
    if (network_ && !network_->reachable() && cfg.hangWhenOffline) return;
    worker_.post(cfg.delaySeconds, [cfg, done = std::move(done)] {
        if (!done) return;
        std::exception_ptr error;
        if (cfg.failure == SimulatedAnalyticsConfig::Failure::ConsentCheck) {
            error = std::make_exception_ptr(ConsentCheckError(cfg.failureMessage));
        } else if (cfg.failure == SimulatedAnalyticsConfig::Failure::Other) {
            error = std::make_exception_ptr(std::runtime_error(cfg.failureMessage));
        }
        done(error ? std::vector<std::string>{} : cfg.requiredConsents, error);
    });
}

void SimulatedAnalytics::setConsent(const std::string& identifier, bool granted) {
    std::lock_guard lock(mutex_);
    consentsSet_.push_back(identifier + (granted ? "=1" : "=0"));
}

SimulatedAnalyticsConfig SimulatedAnalytics::config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

void SimulatedAnalytics::setConfig(SimulatedAnalyticsConfig config) {
    std::lock_guard lock(mutex_);
    config_ = std::move(config);
}

bool SimulatedAnalytics::initialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

std::vector<std::string> SimulatedAnalytics::consentsSet() const {
    std::lock_guard lock(mutex_);
    return consentsSet_;
}

}  // namespace ih
