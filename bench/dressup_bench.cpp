// The dress-up scene's final show as a player meets it, without drawing (each scene's first
// load is in bench_loads, its draw calls in bench_render_scenes):
// - FinalShowFrame: the frame in which a tap on Next starts the final show (interstitial
//   request, menus away, three bursts, the cheer);
// - BurstFrames: every frame of the 1.8 s that the three bursts live, the show's busiest
//   (no interstitial fills, so they play in sight with the game's time running); median,
//   95th percentile and the worst frame.
//
//   ./build/bench/bench_dressup
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "engine/assets/catalogue.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/particles.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "game/dressup/dressup_obj.h"
#include "game/services/ads/ad_constants.h"
#include "platform/platform.h"

namespace {

const std::string kContent = std::string(SALON_SOURCE_DIR) + "/content";

// A run as on a device: the launch (policy accepted earlier) on to the menu, ads started.
struct Run {
    std::unique_ptr<engine::Engine> engine;
    // fullScreenAds false: the networks fill no interstitial or app-open ad, so nothing
    // pauses the game over the show.
    explicit Run(bool fullScreenAds = true) {
        engine::log::setEcho(false);
        static const bool catalogue = [] {
            auto& cat = engine::assets::catalogue();
            if (cat.load(engine::assets::defaultManifestPath())) cat.install();
            return true;
        }();
        (void)catalogue;
        platform::configure({kContent, "", true});
        if (!fullScreenAds)
            for (const char* network : {"primary", "mediation"})
                for (const char* format : {"Interstitial", "AppOpen"})
                    platform::adFill().set(network, format, "", false, std::nullopt);
        engine::Engine::Config config;
        config.contentDir = kContent;
        config.seed = 5;
        engine = std::make_unique<engine::Engine>(config);
        game::AdConstants::AcceptPolicy();
        engine->scenes().loadCatalogue();
        engine->scenes().loadNow("Launch");
        engine->stepSeconds(8);
    }
    ~Run() {
        engine.reset();
        platform::reset();
    }
    game::DressUpObj& dressUp() {
        return *engine->find("DressUp")->getComponent<game::DressUpObj>();
    }
    // Opens the scene and closes its opening interstitial, which holds the game's time.
    void open(const std::string& scene) {
        engine->scenes().load(scene);
        engine->stepSeconds(2);
        if (platform::adScreen().fullScreenShowing()) platform::adScreen().close();
        engine->stepSeconds(5); // Next has grown in
    }
};

// Closes a full-screen ad, as the player's tap on its box would (the show's interstitial
// pauses the game while it is up).
void closeAd() {
    if (platform::adScreen().fullScreenShowing()) platform::adScreen().close();
}

// Puts the scene back to before the show: menus up, popup down, bursts gone, Next grown.
void rewind(Run& run) {
    closeAd();
    game::DressUpObj& d = run.dressUp();
    d.cancelInvoke();
    d.mainGrid->setActive(true);
    d.AllGrids[0]->setActive(true);
    d.finalPopup->setActive(false);
    for (const char* name : {"abc1", "abc2", "abc3"})
        run.engine->findByName(name)->getComponent<engine::Particles>()->clear();
}

// Presses Next; the release comes in the next frame, the one that starts the show.
void pressNext(Run& run) {
    auto& in = run.engine->system<engine::input::Input>();
    const auto at = *engine::ui::screenCenter(*run.dressUp().Nextbtn);
    in.pointerDown(at);
    run.engine->step(1.0f / 60);
    in.pointerUp(at);
}

void BM_FinalShowFrame(benchmark::State& state) {
    Run run;
    run.open("DressUp");
    double update = 0;
    long long n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rewind(run);
        run.engine->stepFrames(2);
        pressNext(run);
        state.ResumeTiming();
        run.engine->step(1.0f / 60);
        state.PauseTiming();
        update += run.engine->lastUpdateMicros();
        ++n;
        if (run.dressUp().mainGrid->activeSelf()) {
            state.SkipWithError("the tap on Next did not start the show");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["updateMicros"] = update / double(std::max(1LL, n));
}
BENCHMARK(BM_FinalShowFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_BurstFrames(benchmark::State& state) {
    Run run(false);
    run.open("DressUp");
    std::vector<double> micros;
    std::vector<double> worstAt(108, 0); // per frame of the show, the worst seen
    int alive = 0;
    for (auto _ : state) {
        rewind(run);
        run.engine->stepFrames(2);
        pressNext(run);
        run.engine->step(1.0f / 60);
        closeAd();                      // the bursts play in sight
        for (int f = 0; f < 108; ++f) { // the bursts' 1.8 s
            const auto t0 = std::chrono::steady_clock::now();
            run.engine->step(1.0f / 60);
            const auto t1 = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            worstAt[f] = std::max(worstAt[f], micros.back());
            int now = 0;
            for (const char* name : {"abc1", "abc2", "abc3"})
                now +=
                    run.engine->findByName(name)->getComponent<engine::Particles>()->aliveCount();
            alive = std::max(alive, now);
        }
    }
    std::sort(micros.begin(), micros.end());
    state.counters["median_us"] = micros[micros.size() / 2];
    state.counters["p95_us"] = micros[micros.size() * 95 / 100];
    state.counters["max_us"] = micros.back();
    state.counters["particles"] = alive;
    int left = 0; // the bursts have run their course: game time went on under them
    for (const char* name : {"abc1", "abc2", "abc3"})
        left += run.engine->findByName(name)->getComponent<engine::Particles>()->aliveCount();
    if (left != 0) state.SkipWithError("the bursts did not run out: the game's time stood still");
    // The frame of the show where the worst one fell (the popup comes at about frame 58).
    state.counters["worst_frame"] =
        double(std::max_element(worstAt.begin(), worstAt.end()) - worstAt.begin());
}
BENCHMARK(BM_BurstFrames)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
