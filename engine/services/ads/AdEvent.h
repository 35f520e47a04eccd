#pragma once
// One event of an ad (opened, closed, loaded, paid, ...). Handlers are attached
// on the main thread and fired from the service's worker thread, so the list is
// locked; a handler runs outside the lock and may attach further handlers.

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace ih {

template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;

    /// Adds a handler; every handler attached so far hears each later fire.
    void connect(Handler handler) {
        std::lock_guard lock(mutex_);
        handlers_.push_back(std::move(handler));
    }
    void disconnectAll() {
        std::lock_guard lock(mutex_);
        handlers_.clear();
    }
    bool empty() const {
        std::lock_guard lock(mutex_);
        return handlers_.empty();
    }
    void fire(const Args&... args) const {
        std::vector<Handler> now;
        {
            std::lock_guard lock(mutex_);
            now = handlers_;
        }
        for (auto& h : now) h(args...);
    }

private:
    mutable std::mutex mutex_;
    std::vector<Handler> handlers_;
};

}  // namespace ih
