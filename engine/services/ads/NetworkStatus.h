#pragma once
// Whether the device can reach the network at all. The ad manager and the
// consent flow skip their requests without it; the simulated services fail
// their loads and updates without it.

#include <atomic>

namespace ih {

class NetworkStatus {
public:
    virtual ~NetworkStatus() = default;
    virtual bool reachable() const = 0;
};

/// Reachable unless told otherwise (tests, the console's "no network").
class SimulatedNetwork : public NetworkStatus {
public:
    bool reachable() const override { return reachable_.load(); }
    void setReachable(bool reachable) { reachable_.store(reachable); }

private:
    std::atomic<bool> reachable_{true};
};

}  // namespace ih
