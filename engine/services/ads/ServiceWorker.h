#pragma once
// The thread on which the simulated platform services deliver their answers,
// as a real platform kit delivers them from its own threads. Tasks run in the
// order they fall due (ties in posting order). Work for the game must be handed
// to the main thread from inside a task (World::post): nothing here touches the
// world.
//
// A build without threads (the browser's, unless the page is cross-origin
// isolated) runs the tasks on the main thread instead: pumpMainThread() runs
// every due task of every worker, once per frame (installSimulatedServices
// hooks it into the world's frame), and waitIdle() runs them until none is left.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Threads exist everywhere but in a WebAssembly build made without them.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define IH_SERVICE_WORKER_THREAD 0
#else
#define IH_SERVICE_WORKER_THREAD 1
#endif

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
#if IH_SERVICE_WORKER_THREAD
    /// True on the worker thread itself.
    bool onWorker() const { return std::this_thread::get_id() == thread_.get_id(); }
    /// Nothing to do: the worker's own thread runs the tasks.
    static void pumpMainThread() {}
#else
    /// True while one of this worker's tasks runs.
    bool onWorker() const { return busy_; }
    /// Runs the due tasks of every worker (those they post meanwhile included).
    static void pumpMainThread();
#endif

private:
    using Clock = std::chrono::steady_clock;
    void run();
#if !IH_SERVICE_WORKER_THREAD
    /// Runs this worker's due tasks; false when none was due.
    bool runDue();
    static std::vector<ServiceWorker*>& live();
#endif

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>> queue_;
    uint64_t seq_ = 0;
    bool busy_ = false;
    bool stopping_ = false;
#if IH_SERVICE_WORKER_THREAD
    std::thread thread_;
#endif
};

}  // namespace ih
