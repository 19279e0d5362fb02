// A real first load of every scene of the build, as a player meets it: the game is running
// (its catalogue read, a character and hairstyle chosen) and the scene has not been loaded in
// this run, so its file (and its prefabs' files) are read and parsed and its objects built
// and woken.
// One benchmark per scene, in build order; the engine is made fresh for every iteration
// outside the timed part.
//
//   ./build/release/bench/bench_loads [--benchmark_filter=HairWashing]
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "platform/platform.h"

namespace {

const std::string kContent = std::string(SALON_SOURCE_DIR) + "/content";

void firstLoad(benchmark::State& state, const std::string& scene) {
    engine::log::setEcho(false);
    platform::configure({kContent, "", true});
    size_t objects = 0;
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine::Config config;
        config.contentDir = kContent;
        config.seed = 3;
        auto eng = std::make_unique<engine::Engine>(config);
        eng->prefs().setInt("CharacterNumber", 3);
        eng->prefs().setInt("HairNumber", 2);
        eng->scenes().loadCatalogue();
        state.ResumeTiming();
        eng->scenes().loadNow(scene);
        state.PauseTiming();
        objects = eng->objectCount();
        eng.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
    platform::reset();
}

[[maybe_unused]] const bool registered = [] {
    std::ifstream in(kContent + "/build.json");
    auto build = nlohmann::json::parse(in, nullptr, false);
    if (!build.is_object() || !build.contains("scenes")) return false;
    for (const auto& name : build["scenes"]) {
        if (!name.is_string()) continue;
        const std::string scene = name.get<std::string>();
        benchmark::RegisterBenchmark(("BM_FirstLoad/" + scene).c_str(),
                                     [scene](benchmark::State& s) { firstLoad(s, scene); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
