/*
 * Runs posted callbacks one at a time per worker, taken from a queue sorted by due time and then
 * by posting number. With threads, run() sleeps until the next task is due; without them,
 * pumpMainThread() and waitIdle() call runDue() on the main thread. Stopping is final: the queue
 * is emptied and later posts are ignored.
 */
#include "engine/services/ads/ServiceWorker.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace ih {

namespace {

// An exception leaving the worker's thread function would end the process, so it is logged and the
// next task still runs.
void runTask(std::function<void()>& task) {
    try {
        task();
    } catch (const std::exception& e) {
        logError("service callback failed: {}", e.what());
    } catch (...) {
        logError("service callback failed: unknown error");
    }
}

}  // namespace

#if IH_SERVICE_WORKER_THREAD

ServiceWorker::ServiceWorker() : thread_([this] { run(); }) {}

#else

ServiceWorker::ServiceWorker() { live().push_back(this); }

std::vector<ServiceWorker*>& ServiceWorker::live() {
    static std::vector<ServiceWorker*> workers;
    return workers;
}

bool ServiceWorker::runDue() {
    if (stopping_ || busy_ || queue_.empty()) return false;
    auto first = queue_.begin();
    if (first->first.first > Clock::now()) return false;
    auto task = std::move(first->second);
    queue_.erase(first);
    busy_ = true;
    runTask(task);
    // Captured objects are released while the worker still counts as busy, so a destructor that
    // calls back can't start another task.
    task = nullptr;
    busy_ = false;
    return true;
}

void ServiceWorker::pumpMainThread() {
    // A task may post to another worker or start and stop one: the list is
    // read afresh after every task.
    for (bool ran = true; ran;) {
        ran = false;
        const auto workers = live();
        for (ServiceWorker* w : workers) {
            // An earlier task may have destroyed this worker. The pointer is only compared until
            // it is found in the live list.
            if (std::find(live().begin(), live().end(), w) == live().end()) continue;
            while (w->runDue()) ran = true;
        }
    }
}

void ServiceWorker::run() {}

#endif

ServiceWorker::~ServiceWorker() { stop(); }

void ServiceWorker::post(double delaySeconds, std::function<void()> task) {
    const auto due =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(delaySeconds < 0 ? 0 : delaySeconds));
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        // The sequence number keeps keys unique: two tasks due at the same instant run in posting
        // order.
        queue_.emplace(std::make_pair(due, seq_++), std::move(task));
    }
    wake_.notify_one();
}

#if IH_SERVICE_WORKER_THREAD

// Must not be called from one of this worker's own tasks, since `busy_` would then never clear.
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
    // A thread cannot join itself, so a stop() from inside a task skips this.
    if (thread_.joinable() && !onWorker()) thread_.join();
    // Dropped tasks are destroyed after the lock is released, because their captures may call
    // post() on the way out.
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
        // Unlocked so that the task can post further work.
        lock.unlock();
        runTask(task);
        task = nullptr;  // captured handles are released off the lock
        lock.lock();
        busy_ = false;
        if (queue_.empty()) idle_.notify_all();
    }
}

#else

void ServiceWorker::waitIdle() {
    // Called from inside one of this worker's tasks, the rest runs after it.
    if (busy_) return;
    while (!stopping_ && !queue_.empty()) {
        if (!runDue()) std::this_thread::sleep_until(queue_.begin()->first.first);
    }
}

void ServiceWorker::stop() {
    stopping_ = true;
    auto& workers = live();
    workers.erase(std::remove(workers.begin(), workers.end(), this), workers.end());
    std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>> dropped;
    dropped.swap(queue_);
}

#endif

}  // namespace ih
