#pragma once
// The thread on which the simulated platform services deliver their answers,
// as a real platform kit delivers them from its own threads. Tasks run in the
// order they fall due (ties in posting order). Work for the game must be handed
// to the main thread from inside a task (World::post): nothing here touches the
// world.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace ih {

class ServiceWorker {
public:
    ServiceWorker();
    ~ServiceWorker();
    ServiceWorker(const ServiceWorker&) = delete;
    ServiceWorker& operator=(const ServiceWorker&) = delete;

    /// Runs `task` on the worker thread `delaySeconds` (real time) from now.
    /// After stop() the task is dropped.
    void post(double delaySeconds, std::function<void()> task);
    /// Blocks until no task is queued or running, including tasks that tasks post
    /// (tests and the console use it to wait for every pending answer).
    void waitIdle();
    /// Drops every queued task and joins the thread; a running task finishes first.
    void stop();
    /// True on the worker thread itself.
    bool onWorker() const { return std::this_thread::get_id() == thread_.get_id(); }

private:
    using Clock = std::chrono::steady_clock;
    void run();

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>> queue_;
    uint64_t seq_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace ih
