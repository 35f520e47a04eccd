/*
 * Checks that posted closures run on another thread in order of their due time, that waiting for
 * idle also covers work posted by running work, and that stopping discards what is queued. The
 * closures capture locals by reference, so the tests wait for the worker or stop it before they
 * read those locals.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/services/ads/ServiceWorker.h"

namespace ih {
namespace {

TEST(ServiceWorker, RunsTasksOffTheCallerInDueOrder) {
    ServiceWorker worker;
    std::vector<int> order;  // written by the worker only, read after waitIdle
    std::thread::id ranOn;
    worker.post(0.03, [&] { order.push_back(3); });
    worker.post(0.0, [&] {
        order.push_back(1);
        ranOn = std::this_thread::get_id();
    });
    worker.post(0.0, [&] { order.push_back(2); });
    worker.waitIdle();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(ServiceWorker, WaitIdleCoversTasksPostedByTasks) {
    ServiceWorker worker;
    std::atomic<int> ran{0};
    worker.post(0, [&] {
        ++ran;
        worker.post(0.01, [&] { ++ran; });
    });
    worker.waitIdle();
    EXPECT_EQ(ran.load(), 2);
}

TEST(ServiceWorker, StopDropsWhatIsStillQueued) {
    std::atomic<int> ran{0};
    {
        ServiceWorker worker;
        // A minute's delay keeps this task queued when stop is called.
        worker.post(60, [&] { ++ran; });
        worker.stop();
        worker.post(0, [&] { ++ran; });  // after stop: dropped
    }
    EXPECT_EQ(ran.load(), 0);
}

}  // namespace
}  // namespace ih
