// The dress-up scenes as a player meets them, without drawing:
// - FirstLoad: each scene's first load from its file (a fresh engine, the ad manager already
//   up from the launch, the built catalogue installed) up to the end of its first frame;
// - FinalShowFrame: the frame in which a tap on Next starts the final show (interstitial
//   request, menus away, three bursts, the cheer);
// - BurstFrames: every frame of the 1.8 s that the three bursts live, the show's busiest
//   (the show's interstitial closed at once, so they play in sight); median, 95th
//   percentile and the worst frame.
//
//   ./build/bench/bench_dressup
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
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
    Run() {
        engine::log::setEcho(false);
        static const bool catalogue = [] {
            auto& cat = engine::assets::catalogue();
            if (cat.load(engine::assets::defaultManifestPath())) cat.install();
            return true;
        }();
        (void)catalogue;
        platform::configure({kContent, "", true});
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
    void open(const std::string& scene) {
        engine->scenes().load(scene);
        engine->stepFrames(2);
    }
};

void firstLoad(benchmark::State& state, const char* scene) {
    for (auto _ : state) {
        state.PauseTiming();
        auto run = std::make_unique<Run>();
        state.ResumeTiming();
        run->engine->scenes().loadNow(scene); // parses the file: this engine never read it
        run->engine->step(1.0f / 60);
        state.PauseTiming();
        state.counters["objects"] = double(run->engine->objectCount());
        run.reset();
        state.ResumeTiming();
    }
}
void BM_FirstLoad_MakeUpDressUp(benchmark::State& s) { firstLoad(s, "MakeUp&DressUp"); }
void BM_FirstLoad_DressUp(benchmark::State& s) { firstLoad(s, "DressUp"); }
void BM_FirstLoad_MapDressUp(benchmark::State& s) { firstLoad(s, "4.DressUp"); }
BENCHMARK(BM_FirstLoad_MakeUpDressUp)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstLoad_DressUp)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_FirstLoad_MapDressUp)->Unit(benchmark::kMillisecond)->Iterations(20);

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
    run.engine->stepSeconds(5); // Next has grown in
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
        if (run.dressUp().mainGrid->activeSelf()) state.SkipWithError("the show did not start");
        state.ResumeTiming();
    }
    state.counters["updateMicros"] = update / double(std::max(1LL, n));
}
BENCHMARK(BM_FinalShowFrame)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_BurstFrames(benchmark::State& state) {
    Run run;
    run.open("DressUp");
    run.engine->stepSeconds(5);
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
    // The frame of the show where the worst one fell (the popup comes at about frame 58).
    state.counters["worst_frame"] =
        double(std::max_element(worstAt.begin(), worstAt.end()) - worstAt.begin());
}
BENCHMARK(BM_BurstFrames)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
