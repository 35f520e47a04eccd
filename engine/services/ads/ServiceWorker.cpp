#include "engine/services/ads/ServiceWorker.h"

#include <exception>

#include "engine/core/Log.h"

namespace ih {

ServiceWorker::ServiceWorker() : thread_([this] { run(); }) {}

ServiceWorker::~ServiceWorker() { stop(); }

void ServiceWorker::post(double delaySeconds, std::function<void()> task) {
    const auto due =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(delaySeconds < 0 ? 0 : delaySeconds));
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.emplace(std::make_pair(due, seq_++), std::move(task));
    }
    wake_.notify_one();
}

void ServiceWorker::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return stopping_ || (queue_.empty() && !busy_); });
}

void ServiceWorker::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !thread_.joinable()) return;
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable() && !onWorker()) thread_.join();
    std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(queue_);
    }
    idle_.notify_all();
}

void ServiceWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stopping_) return;
        if (queue_.empty()) {
            idle_.notify_all();
            wake_.wait(lock);
            continue;
        }
        auto first = queue_.begin();
        if (first->first.first > Clock::now()) {
            wake_.wait_until(lock, first->first.first);
            continue;
        }
        auto task = std::move(first->second);
        queue_.erase(first);
        busy_ = true;
        lock.unlock();
        try {
            task();
        } catch (const std::exception& e) {
            logError("service callback failed: {}", e.what());
        } catch (...) {
            logError("service callback failed: unknown error");
        }
        task = nullptr;  // captured handles are released off the lock
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

}  // namespace ih
