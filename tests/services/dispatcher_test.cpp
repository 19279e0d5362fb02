// The main-thread queue: order, actions that enqueue, failing actions, and SDK threads that
// enqueue while the main thread drains.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "game/services/ads/thread_dispatcher.h"
#include "services/support/ads_fixture.h"

using game::ThreadDispatcher;

namespace {

class Dispatcher : public adtest::AdsFixture {};

TEST_F(Dispatcher, RunsActionsInArrivalOrderOncePerDrain) {
    std::vector<int> ran;
    // Each action copies i but refers to ran: i is gone by the time Drain runs, while ran outlives
    // both drains.
    for (int i = 0; i < 5; ++i)
        ThreadDispatcher::Enqueue([&ran, i] { ran.push_back(i); });
    ThreadDispatcher::Drain();
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 3, 4}));
    // A drain that left its actions queued would run all five again here and bring ran to ten.
    ThreadDispatcher::Drain();
    EXPECT_EQ(ran.size(), 5u) << "each action runs once";
}

TEST_F(Dispatcher, AnActionThatEnqueuesDoesNotDeadlockAndItsActionRunsNextDrain) {
    std::vector<std::string> ran;
    ThreadDispatcher::Enqueue([&] {
        ran.push_back("outer");
        // This enqueues from inside a running Drain, so Drain must not hold a lock that Enqueue
        // needs while it runs an action. The inner action waits its turn: Pending is 1 until the
        // second drain.
        ThreadDispatcher::Enqueue([&] { ran.push_back("inner"); });
    });
    ThreadDispatcher::Drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"outer"}));
    EXPECT_EQ(ThreadDispatcher::Pending(), 1u);
    ThreadDispatcher::Drain();
    EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(Dispatcher, AFailingActionIsLoggedAndTheRestStillRun) {
    std::vector<int> ran;
    ThreadDispatcher::Enqueue([&] { ran.push_back(1); });
    // The throw sits between two good actions, so 1 and 3 in ran show that the exception is caught
    // per action and the drain goes on.
    ThreadDispatcher::Enqueue([] { throw std::runtime_error("banner view gone"); });
    ThreadDispatcher::Enqueue([&] { ran.push_back(3); });
    ThreadDispatcher::Drain();
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(logLines("Dispatcher : banner view gone").size(), 1u);
}

TEST_F(Dispatcher, InitializeMakesOneHiddenObjectThatSurvivesLoads) {
    nlohmann::json empty = {{"objects", nlohmann::json::array()}};
    loadBuild({{"A", empty}, {"B", empty}});
    ThreadDispatcher::Initialize();
    // The second call has to find the object the first one made, otherwise the count below would
    // be 2.
    ThreadDispatcher::Initialize();
    EXPECT_EQ(eng().findComponents<ThreadDispatcher>().size(), 1u);
    eng().scenes().load("B");
    frames(2);
    ASSERT_NE(eng().find("Thread Dispatcher"), nullptr);
    int ran = 0;
    ThreadDispatcher::Enqueue([&] { ++ran; });
    // The test doesn't call Drain here: the object that survived the load has to do it as part of
    // its frame.
    frames(1);
    EXPECT_EQ(ran, 1) << "the frame drains the queue";
}

TEST_F(Dispatcher, ThreadsEnqueueingDuringDrainsLoseNothing) {
    constexpr int kThreads = 4, kEach = 2000;
    std::atomic<int> ran{0};
    // Holds the four threads back until all are created, so that their 8000 calls overlap each
    // other and the drains.
    std::atomic<bool> go{false};
    std::vector<std::thread> sdks;
    for (int t = 0; t < kThreads; ++t)
        sdks.emplace_back([&] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kEach; ++i)
                ThreadDispatcher::Enqueue([&ran] { ++ran; });
        });
    go = true;
    // The main thread drains while the SDK threads are still enqueueing.
    while (ran < kThreads * kEach) {
        ThreadDispatcher::Drain();
        std::this_thread::yield();
    }
    for (auto& t : sdks)
        t.join();
    // With the threads joined nothing more can arrive, so the totals are final: ran above 8000
    // would mean an action ran twice, Pending above 0 that one was left behind.
    ThreadDispatcher::Drain();
    EXPECT_EQ(ran.load(), kThreads * kEach);
    EXPECT_EQ(ThreadDispatcher::Pending(), 0u);
}

} // namespace
