// The braid activity's busiest frames, on the shipped scenes; one iteration is one frame
// without drawing (median and 95th percentile counters).
// - Frame_DecorationBusiest: "7.BraidDecoration" with 30 decorations placed on the braid, one
//   dragged by the finger (it moves every frame), one flying in from its button and one
//   spinning away after a drop outside the hair.
// - Frame_BraidCheckpoint: "6.HairBraided1" with the finger held on the second checkpoint of
//   the first arrow after pressing the first (one hears its drag, the other the over report).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/camera.h"
#include "engine/input/input.h"
#include "game/levels/braid_decor.h"
#include "game/levels/braiding.h"

namespace {

using engine::GameObject;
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

struct Scene {
    std::unique_ptr<engine::Engine> engine;
    explicit Scene(const std::string& name) {
        engine::log::setEcho(false);
        engine::Engine::Config config;
        config.contentDir = kContent;
        config.seed = 9;
        engine = std::make_unique<engine::Engine>(config);
        engine->prefs().setInt("HairNumber", 6);
        engine->scenes().loadCatalogue();
        engine->scenes().loadNow(name);
        engine->stepFrames(2);
    }
    GameObject& at(const std::string& path) { return *engine->find(path); }
    engine::input::Input& input() { return engine->system<engine::input::Input>(); }
    Vec2 screen(const GameObject& o) {
        return engine::worldToScreen(*engine, o.transform().position());
    }
    double frame() {
        const auto t0 = Clock::now();
        engine->step(1.0f / 60);
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    }
};

// A decoration thrown and landed, its drag started.
GameObject& landed(Scene& s, game::BraidDecorObj& decor, int button) {
    decor.waiting = true;
    decor.DecorBtnClick(button);
    GameObject& thrown = *decor.objj;
    s.engine->stepSeconds(0.55f);
    return thrown;
}

void BM_Frame_DecorationBusiest(benchmark::State& state) {
    Scene s("7.BraidDecoration");
    s.engine->stepSeconds(4.5f);
    auto& decor = *s.engine->findComponent<game::BraidDecorObj>();
    GameObject* held = nullptr;
    for (int k = 0; k < 30; ++k) {
        GameObject& placed = landed(s, decor, k % 6);
        placed.transform().setLocalPosition(
            {-1.75f + 0.7f * float(k % 6), -1.2f + 0.8f * float(k / 6), 0});
        if (!held) held = &placed;
    }
    // The ones that will spin away, one every 12 frames: landed, then hidden until their turn.
    const int refreshEvery = 12, frames = static_cast<int>(state.max_iterations);
    std::vector<GameObject*> spares;
    for (int k = 0; k <= frames / refreshEvery; ++k) {
        spares.push_back(&landed(s, decor, k % 6));
        spares.back()->setActive(false);
    }
    // The finger takes the first placed one and keeps moving it.
    s.input().pointerDown(s.screen(*held));
    s.engine->stepFrames(1);
    const Vec2 a = s.screen(*held), b{a.x + 40, a.y - 30};
    Frames f;
    GameObject* flyer = nullptr;
    size_t nextSpare = 0;
    int i = 0;
    for (auto _ : state) {
        if (i % refreshEvery == 0) {
            state.PauseTiming();
            if (flyer) s.engine->destroyImmediate(*flyer);
            decor.waiting = true;
            decor.DecorBtnClick(i % 6);
            flyer = decor.objj.get();
            GameObject& spinner = *spares[nextSpare++];
            spinner.setActive(true);
            auto* drag = spinner.getComponent<game::BraidDecorDrag>();
            const engine::PointerEvent at{spinner.transform().position(), {}, {}};
            drag->onPointerDown(at);
            spinner.transform().setLocalPosition({0, -2.9f, 0}); // onto the tray
            drag->onPointerUp(at);
            state.ResumeTiming();
        }
        s.input().pointerMove(i % 2 ? a : b);
        const double us = s.frame();
        state.SetIterationTime(us / 1e6);
        f.micros.push_back(us);
        ++i;
    }
    f.report(state);
    state.counters["decorations"] = double(s.engine->findComponents<game::BraidDecorDrag>().size());
    state.counters["objects"] = double(s.engine->objectCount());
}
BENCHMARK(BM_Frame_DecorationBusiest)->UseManualTime()->Iterations(1200);

void BM_Frame_BraidCheckpoint(benchmark::State& state) {
    Scene s("6.HairBraided1");
    GameObject& first = s.at("Arrows/Arrow1/Coll1");
    GameObject& second = s.at("Arrows/Arrow1/Coll2");
    s.input().pointerDown(s.screen(first));
    s.engine->stepFrames(1);
    const Vec2 on = s.screen(second);
    s.input().pointerMove(on);
    s.engine->stepFrames(1);
    if (!s.at("Arrows/Arrow1/Coll3").activeSelf())
        state.SkipWithError("the finger on the second checkpoint revealed nothing");
    Frames f;
    int i = 0;
    for (auto _ : state) {
        s.input().pointerMove({on.x + float(i % 3), on.y}); // a finger is never quite still
        const double us = s.frame();
        state.SetIterationTime(us / 1e6);
        f.micros.push_back(us);
        ++i;
    }
    f.report(state);
}
BENCHMARK(BM_Frame_BraidCheckpoint)->UseManualTime()->Iterations(1200);

} // namespace
BENCHMARK_MAIN();
