#pragma once
// The analytics service and its consent identifiers.
//
// THREADS. Callbacks arrive on the service's worker thread; a component hands
// its work to the main thread (World::post). A routine that "waits" for an
// answer polls a flag it set from the callback, once per frame.

#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/services/ads/NetworkStatus.h"
#include "engine/services/ads/ServiceWorker.h"

namespace ih {

/// The error the consent check fails with; callers that expect it swallow it.
class ConsentCheckError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// `error` is empty on success; otherwise a ConsentCheckError or another error,
/// to be rethrown (std::rethrow_exception) by whoever tells them apart.
using ConsentsAnswer =
    std::function<void(std::vector<std::string> consents, std::exception_ptr error)>;

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void initialize(std::function<void()> done) = 0;
    /// The consent identifiers (such as "pipl") the player's region requires.
    virtual void requiredConsents(ConsentsAnswer done) = 0;
    virtual void setConsent(const std::string& identifier, bool granted) = 0;
};

struct SimulatedAnalyticsConfig {
    std::vector<std::string> requiredConsents;
    enum class Failure { None, ConsentCheck, Other } failure = Failure::None;
    std::string failureMessage = "The consent check could not be completed.";
    double delaySeconds = 0.2;
    /// Without a network the consent check never answers (it waits inside the
    /// service, as a real one may).
    bool hangWhenOffline = true;
};

class SimulatedAnalytics : public AnalyticsService {
public:
    explicit SimulatedAnalytics(std::shared_ptr<NetworkStatus> network = nullptr,
                                SimulatedAnalyticsConfig config = {});
    ~SimulatedAnalytics() override;

    void initialize(std::function<void()> done) override;
    void requiredConsents(ConsentsAnswer done) override;
    void setConsent(const std::string& identifier, bool granted) override;

    SimulatedAnalyticsConfig config() const;
    void setConfig(SimulatedAnalyticsConfig config);
    bool initialized() const;
    /// Consents set so far, as "identifier=1" / "identifier=0", in order.
    std::vector<std::string> consentsSet() const;
    void waitIdle() { worker_.waitIdle(); }

private:
    std::shared_ptr<NetworkStatus> network_;
    mutable std::mutex mutex_;
    SimulatedAnalyticsConfig config_;
    bool initialized_ = false;
    std::vector<std::string> consentsSet_;
    ServiceWorker worker_;  // last: stopped first
};

}  // namespace ih
