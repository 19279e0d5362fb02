// The level line's busiest frames and its scene loads, on the shipped scenes.
//
// Frames (one iteration is one frame without drawing; median and 95th percentile counters):
// - Map_Walk: the map after 120 s of drifting clouds, the dress-up level chosen: the frames
//   of its 11-footprint walk (the load at its end is left out; the map is opened again).
// - Spa_Foam: the sponge held still on the hair, a bubble a frame up to the 90th.
// - Spa_ShowerDetach: the shower's first treating frame, which detaches the 90 bubbles.
// - Cut_DragOverGroups: the scissors carried to and fro over every hair group and the top
//   hair, one pointer move a frame (contacts entering and leaving).
// Loads: each level scene built from its file, as the map opens it (the first load in a
// fresh engine reads the file; `first_ms` reports it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/camera.h"
#include "engine/input/input.h"
#include "game/levels/spa.h"
#include "game/selection/selection_obj.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using Clock = std::chrono::steady_clock;

const std::string kContent = std::string(SALON_SOURCE_DIR) + "/content";

struct Frames {
    std::vector<double> micros;
    void report(benchmark::State& state) {
        if (micros.empty()) return;
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p95_us"] = micros[std::min(micros.size() - 1, micros.size() * 95 / 100)];
        state.counters["max_us"] = micros.back();
    }
};

struct Level {
    std::unique_ptr<engine::Engine> engine;
    explicit Level(const std::string& scene) {
        engine::log::setEcho(false);
        engine::Engine::Config config;
        config.contentDir = kContent;
        config.seed = 9;
        engine = std::make_unique<engine::Engine>(config);
        engine->scenes().loadCatalogue();
        open(scene);
    }
    void open(const std::string& scene) {
        engine->scenes().loadNow(scene);
        engine->stepFrames(2);
    }
    // A benchmark that has lost its object stops with its path, not a crash.
    engine::GameObject& at(const std::string& path) {
        engine::GameObject* o = engine->find(path);
        if (!o) {
            std::fprintf(stderr, "bench_levels: no object at %s in the scene\n", path.c_str());
            std::exit(1);
        }
        return *o;
    }
    engine::input::Input& input() { return engine->system<engine::input::Input>(); }
    Vec2 screen(Vec2 world) { return engine::worldToScreen(*engine, Vec3(world)); }
    // One frame, timed.
    double frame() {
        const auto t0 = Clock::now();
        engine->step(1.0f / 60);
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    }
};

void BM_Map_Walk(benchmark::State& state) {
    Level map("2.Selection");
    map.engine->stepSeconds(120);
    Frames f;
    int left = 0;
    for (auto _ : state) {
        if (left == 0) {
            state.PauseTiming();
            map.open("2.Selection");
            map.engine->stepSeconds(120);
            map.engine->findComponent<game::SelectionObj>()->BtnClick(4);
            left = 96; // the walk's frames before the load
            state.ResumeTiming();
        }
        const double us = map.frame();
        state.SetIterationTime(us / 1e6);
        f.micros.push_back(us);
        --left;
    }
    f.report(state);
    state.counters["objects"] = double(map.engine->objectCount());
}
BENCHMARK(BM_Map_Walk)->UseManualTime()->Iterations(960);

// The spa with the sponge in play, held on the hair from the next frame on.
void holdSpongeOnHair(Level& spa) {
    spa.open("3.HairSPA");
    spa.engine->findComponent<game::SpaObj>()->ToolClick(0);
    spa.engine->stepSeconds(0.8f);
    spa.input().pointerDown(spa.screen(spa.at("Sponge").transform().position().xy()));
    spa.engine->stepFrames(1);
    spa.input().pointerMove(spa.screen(spa.at("HairCol").transform().position().xy()));
}

void BM_Spa_Foam(benchmark::State& state) {
    Level spa("3.HairSPA");
    Frames f;
    int bubbles = 90;
    for (auto _ : state) {
        if (bubbles == 90) {
            state.PauseTiming();
            holdSpongeOnHair(spa);
            bubbles = 0;
            state.ResumeTiming();
        }
        const double us = spa.frame();
        state.SetIterationTime(us / 1e6);
        f.micros.push_back(us);
        ++bubbles;
    }
    f.report(state);
}
BENCHMARK(BM_Spa_Foam)->UseManualTime()->Iterations(900);

void BM_Spa_ShowerDetach(benchmark::State& state) {
    Level spa("3.HairSPA");
    Frames f;
    for (auto _ : state) {
        state.PauseTiming();
        holdSpongeOnHair(spa);
        spa.engine->stepFrames(95);
        spa.input().pointerUp(spa.input().pointerScreen());
        spa.engine->stepFrames(1);
        spa.engine->findComponent<game::SpaObj>()->ToolClick(1);
        spa.engine->stepSeconds(0.8f);
        const Vec2 shower = spa.at("Shower").transform().position().xy();
        spa.input().pointerDown(spa.screen(shower));
        spa.engine->stepFrames(1);
        spa.input().pointerMove(spa.screen({0, 3.2f}));
        spa.engine->stepFrames(1); // the first step only sees the tool move
        const size_t before = spa.at("Character/Bubbles").childCount();
        state.ResumeTiming();
        const double us = spa.frame();
        state.SetIterationTime(us / 1e6);
        f.micros.push_back(us);
        if (before != 90 || spa.at("Character/Bubbles").childCount() != 0)
            state.SkipWithError("the shower did not detach the 90 bubbles in one frame");
    }
    f.report(state);
}
BENCHMARK(BM_Spa_ShowerDetach)->UseManualTime()->Iterations(60);

void BM_Cut_DragOverGroups(benchmark::State& state) {
    Level cut("5.HairCutting");
    // To and fro across the six groups' lengths, then over the top hair.
    std::vector<Vec2> path;
    for (int i = 0; i <= 60; ++i)
        path.push_back({-2.2f + 4.4f * float(i) / 60, -0.1f});
    for (int i = 0; i <= 30; ++i)
        path.push_back({2.2f - 4.4f * float(i) / 30, 2.4f});
    const Vec2 tip{0, 0.66f};
    Frames f;
    size_t i = 0;
    cut.input().pointerDown(cut.screen(cut.at("Scissor").transform().position().xy()));
    cut.engine->stepFrames(1);
    for (auto _ : state) {
        const Vec2 p = path[i % path.size()];
        cut.input().pointerMove(cut.screen({p.x - tip.x, p.y - tip.y}));
        const double us = cut.frame();
        state.SetIterationTime(us / 1e6);
        f.micros.push_back(us);
        ++i;
    }
    f.report(state);
}
BENCHMARK(BM_Cut_DragOverGroups)->UseManualTime()->Iterations(2000);

void BM_LoadLevel(benchmark::State& state, const char* scene) {
    engine::log::setEcho(false);
    engine::Engine::Config config;
    config.contentDir = kContent;
    engine::Engine e(config);
    e.scenes().loadCatalogue();
    const auto t0 = Clock::now();
    e.scenes().loadNow(scene); // reads the file
    state.counters["first_ms"] =
        std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    for (auto _ : state)
        e.scenes().loadNow(scene);
    state.counters["objects"] = double(e.objectCount());
}
BENCHMARK_CAPTURE(BM_LoadLevel, Map, "2.Selection")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLevel, HairCutting, "5.HairCutting")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LoadLevel, Spa, "3.HairSPA")->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
