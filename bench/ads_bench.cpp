// The ad plumbing's per-frame costs: the main-thread queue and a frame of the launch scene's
// ad manager object with both simulated networks running.
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "game/services/ads/ad_constants.h"
#include "game/services/ads/ads_manager.h"
#include "game/services/ads/thread_dispatcher.h"
#include "nlohmann/json.hpp"
#include "platform/platform.h"
#include "platform/sim_thread.h"

using game::ThreadDispatcher;

// The queue is filled and drained inside the timed loop, so the reported time covers both halves
// for 100 actions; divide by 100 for the cost of one.
static void BM_DrainHundredActions(benchmark::State& state) {
    int sink = 0;
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i)
            ThreadDispatcher::Enqueue([&sink] { ++sink; });
        ThreadDispatcher::Drain();
    }
    // Keeps the count observable, so the optimiser cannot discard the increments.
    benchmark::DoNotOptimize(sink);
    state.SetLabel("enqueue and drain of 100 actions");
}
BENCHMARK(BM_DrainHundredActions);

// Enqueues nothing and creates neither an engine nor the ad SDKs, which makes it the baseline for
// the same call with the SDK threads up.
static void BM_EmptyQueueCheck(benchmark::State& state) {
    for (auto _ : state)
        ThreadDispatcher::Drain();
}
BENCHMARK(BM_EmptyQueueCheck);

static void BM_EmptyQueueCheckWithSdkThreads(benchmark::State& state) {
    platform::reset();
    engine::Engine eng(engine::Engine::Config{}); // the drain syncs the SDK threads to its clock
    platform::primaryAds();                       // both simulated SDK threads up, nothing due
    platform::mediationAds();
    for (auto _ : state)
        ThreadDispatcher::Drain();
    platform::reset();
}
BENCHMARK(BM_EmptyQueueCheckWithSdkThreads);

// The frame's handshake with the two SDK threads when nothing is due (most frames).
static void BM_SdkSyncNothingDue(benchmark::State& state) {
    platform::reset();
    platform::primaryAds();
    platform::mediationAds();
    // The same time is passed on every iteration, so the clock stands still and no later event
    // comes due during the run.
    for (auto _ : state)
        platform::frameSync::deliverDue(1.0);
    platform::reset();
}
BENCHMARK(BM_SdkSyncNothingDue);

// Builds a one-object scene in memory, brings the ads up in simulated time before the timed loop,
// then measures whole engine frames with the banner requested.
static void BM_LaunchSceneAdsFrame(benchmark::State& state) {
    engine::log::setEcho(false);
    platform::reset();
    engine::Engine::Config config;
    config.contentDir = std::string(SALON_SOURCE_DIR) + "/content";
    engine::Engine eng(config);
    // The "Ads" values name the scene object declared below, which carries this manager and the
    // four components it refers to.
    nlohmann::json manager = {{"type", "AdsManager"},    {"Admob", "Ads"},
                              {"Applovin", "Ads"},       {"InternetSpeed", "Ads"},
                              {"RemoteSettings", "Ads"}, {"BannerIDs", {"b0", "b1"}},
                              {"MrecIDs", {"m0"}},       {"InterstitialIDs", {"i0", "i1"}},
                              {"RewardedIDs", {"r0"}},   {"AppOpenIDs", {"a0"}},
                              {"MaxBanner", "mb"},       {"MaxInterstitial", "mi"},
                              {"MaxRewarded", "mr"}};
    nlohmann::json scene = {{"objects",
                             {{{"name", "Ads"},
                               {"components",
                                {manager,
                                 {{"type", "AdNetworkAdmob"}},
                                 {{"type", "AdNetworkAppLovin"}},
                                 {{"type", "InternetSpeedTest"}},
                                 {{"type", "FetchAdsRemoteSettings"}}}}}}}};
    // The scene has to be registered under its name before loadNow() can find it, as it is not
    // read from the content folder.
    eng.scenes().registerScene("Launch", scene);
    eng.scenes().setCatalogue({"Launch"});
    eng.scenes().loadNow("Launch");
    game::AdConstants::AcceptPolicy();
    game::AdsManager::Instance()->Initialize_AdNetworks();
    eng.stepSeconds(10); // start-up done, ads loaded
    game::AdsManager::Instance()->ShowBanner();
    eng.stepSeconds(2);
    // Each iteration advances the game by 1/60 s, so 600 iterations play 10 simulated seconds, and
    // periodic work that falls due in them is part of the average.
    for (auto _ : state)
        eng.step(1.0f / 60);
    // Read once after the loop, so this counter describes the last frame alone, unlike the
    // benchmark's own time, which is averaged over the iterations.
    state.counters["updateMicros"] = eng.lastUpdateMicros();
    platform::reset();
}
BENCHMARK(BM_LaunchSceneAdsFrame);

BENCHMARK_MAIN();
