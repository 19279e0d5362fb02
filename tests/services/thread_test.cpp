// Callbacks that cross threads: SDK callbacks arriving while the game drains, and adapters
// destroyed while their callbacks are still on the way. Run under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "game/services/ads/thread_dispatcher.h"
#include "platform/sim_thread.h"
#include "services/support/ads_fixture.h"

using namespace adtest;

namespace {

class Threads : public AdsFixture {};

TEST_F(Threads, AdapterDestroyedWithCallbacksPendingIgnoresThem) {
    primaryDouble();
    mediationDouble();
    loadManagerScene();
    startNetworks();
    primaryDouble().onInitialized();
    mediationDouble().onInitialized();
    frames(1);
    auto inter = primaryDouble().interstitials.back();
    auto mediation = mediationDouble().interstitialEvents;
    // The object goes, with SDK callbacks already queued and more to come from other threads.
    std::thread early([&] { inter->listener.onFailedToLoad("no fill"); });
    early.join();
    eng().destroy(*eng().find("Ads"));
    frames(1);
    std::thread late([&] {
        inter->listener.onClosed();
        mediation.onHidden("max-inter", {});
        primaryDouble().onInitialized();
    });
    late.join();
    frames(2);
    EXPECT_EQ(game::AdsManager::Instance(), nullptr);
    EXPECT_EQ(game::ThreadDispatcher::Pending(), 0u);
    EXPECT_TRUE(logLines("Dispatcher : ").empty());
    EXPECT_TRUE(logLines("content error").empty());
}

TEST_F(Threads, SimulatedSdkThreadsDeliverDuringTheGamesFrames) {
    // The real stand-ins: every load completes on an SDK thread and is handed over.
    loadManagerScene();
    startNetworks();
    for (int i = 0; i < 20; ++i) {
        manager().ShowBanner();
        manager().HasInterstitial();
        frames(3);
        manager().HideBanner();
        admob().DestroyBanner();
    }
    step(2);
    EXPECT_GE(events("ad_loaded").size(), 5u);
    EXPECT_TRUE(logLines("Dispatcher : ").empty());
}

TEST_F(Threads, WorkerJobsRunOnTheirThreadByTheFrameClock) {
    platform::SimThread worker("test worker");
    std::atomic<int> ran{0};
    std::thread::id where;
    worker.post(1.0, [&] {
        where = std::this_thread::get_id();
        ++ran;
    });
    worker.post(0.5, [&] { ran += 10; });
    platform::frameSync::deliverDue(0.4);
    EXPECT_EQ(ran.load(), 0);
    platform::frameSync::deliverDue(0.5);
    EXPECT_EQ(ran.load(), 10) << "due jobs are done when deliverDue returns";
    platform::frameSync::deliverDue(2);
    EXPECT_EQ(ran.load(), 11);
    EXPECT_NE(where, std::this_thread::get_id());
    EXPECT_EQ(worker.pending(), 0u);
}

} // namespace
