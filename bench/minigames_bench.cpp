// The mini-games' busiest frames, without drawing, on the shipped scenes.
//
// Covering: "CardMiniGame" from 1.5 s to 1.95 s, the frame that starts the sixteen cover
// tweens and the frames they run in. End: the frame whose tick notices the last pair (stars,
// the coin award, the sound, the delayed Next) and the half second after it (Next shown);
// for "DiffFindGame" the tick that decides a win. One iteration is one play of that stretch
// on a fresh load; the counters give the frames' median and the busiest frame's median and
// 95th percentile. The store is kept in memory, except in BM_Cards_End_StoreOnDisk, which is
// the same end with the coin award written to a data folder (the engine writes a changed
// store at the end of the frame, with fsync) to show what that write adds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "game/minigames/cards_obj.h"
#include "game/minigames/diff_obj.h"

namespace {

const std::string kContent = std::string(SALON_SOURCE_DIR) + "/content";

struct Run {
    std::filesystem::path data;
    std::unique_ptr<engine::Engine> engine;
    explicit Run(const char* scene, bool storeOnDisk = false) {
        engine::log::setEcho(false);
        engine::Engine::Config config;
        if (storeOnDisk) {
            data = std::filesystem::temp_directory_path() / "salon_bench_minigames";
            std::filesystem::remove_all(data);
            std::filesystem::create_directories(data);
            config.dataDir = data.string();
        }
        config.contentDir = kContent;
        config.seed = 7;
        engine = std::make_unique<engine::Engine>(config);
        engine->scenes().loadCatalogue();
        engine->scenes().loadNow(scene);
        engine->stepFrames(1); // the starts
    }
    ~Run() {
        engine.reset();
        if (!data.empty()) std::filesystem::remove_all(data);
    }
    double frame() {
        const auto t0 = std::chrono::steady_clock::now();
        engine->step(1.0f / 60);
        return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
            .count();
    }
    template <class T> T& controller() { return *engine->find("Game")->getComponent<T>(); }
};

struct Frames {
    std::vector<double> all, busiest; // every timed frame; each iteration's busiest
    void add(const std::vector<double>& us) {
        all.insert(all.end(), us.begin(), us.end());
        busiest.push_back(*std::max_element(us.begin(), us.end()));
    }
    void report(benchmark::State& state) {
        std::sort(all.begin(), all.end());
        std::sort(busiest.begin(), busiest.end());
        state.counters["median_us"] = all[all.size() / 2];
        state.counters["busiest_median_us"] = busiest[busiest.size() / 2];
        state.counters["busiest_p95_us"] =
            busiest[std::min(busiest.size() - 1, busiest.size() * 95 / 100)];
    }
};

// Times the frames from `from` while `timing` holds, on a fresh load each iteration.
void stretch(benchmark::State& state, const char* scene, const std::function<void(Run&)>& setUp,
             const std::function<bool(Run&, int)>& timing) {
    Frames f;
    for (auto _ : state) {
        Run run(scene);
        setUp(run);
        std::vector<double> us;
        for (int i = 0; timing(run, i); ++i)
            us.push_back(run.frame());
        double total = 0;
        for (double u : us)
            total += u;
        state.SetIterationTime(total / 1e6);
        f.add(us);
    }
    f.report(state);
}

bool startedBefore(Run& run, double seconds) { return run.engine->time().time < seconds; }

void BM_Cards_Covering(benchmark::State& state) {
    stretch(
        state, "CardMiniGame",
        [](Run& run) {
            while (startedBefore(run, 1.48))
                run.engine->step(1.0f / 60);
        },
        [](Run& run, int) { return startedBefore(run, 1.97); });
}
BENCHMARK(BM_Cards_Covering)->UseManualTime()->Iterations(200);

// The deciding tick's frame, then the 0.5 s after it (the stars, Next shown), timed; the
// iteration's time is the deciding frame's.
void ending(benchmark::State& state, const char* scene, const std::function<void(Run&)>& decide,
            const std::function<bool(Run&)>& over, bool storeOnDisk = false) {
    Frames f;
    for (auto _ : state) {
        Run run(scene, storeOnDisk);
        decide(run);
        double deciding = 0;
        while (!over(run))
            deciding = run.frame();
        std::vector<double> us{deciding};
        for (int i = 0; i < 30; ++i)
            us.push_back(run.frame());
        state.SetIterationTime(deciding / 1e6);
        f.add(us);
    }
    f.report(state);
}

void lastPair(Run& run) {
    auto& cards = run.controller<game::CardsObj>();
    while (cards.num < 1)
        run.engine->step(1.0f / 60);
    cards.completeCounter = cards.pairsInPlay(); // the last pair just found
}
bool cardsOver(Run& run) { return run.controller<game::CardsObj>().over(); }

void BM_Cards_End(benchmark::State& state) { ending(state, "CardMiniGame", lastPair, cardsOver); }
BENCHMARK(BM_Cards_End)->UseManualTime()->Iterations(200);

void BM_Cards_End_StoreOnDisk(benchmark::State& state) {
    ending(state, "CardMiniGame", lastPair, cardsOver, true);
}
BENCHMARK(BM_Cards_End_StoreOnDisk)->UseManualTime()->Iterations(50);

void BM_Diff_Win(benchmark::State& state) {
    ending(
        state, "DiffFindGame",
        [](Run&) { game::DiffObj::completionBool = true; }, // the odd piece just tapped
        [](Run& run) { return run.controller<game::DiffObj>().over(); });
}
BENCHMARK(BM_Diff_Win)->UseManualTime()->Iterations(200);

} // namespace

BENCHMARK_MAIN();
