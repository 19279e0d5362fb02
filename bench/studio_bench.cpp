// The styling studio ("HairMaking", the shipped scene, every guide loaded): its busiest frames,
// its load, and what its two views cost to draw.
//
//   ./build/bench/bench_studio [--benchmark_filter=Brush]
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/catalogue.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/camera.h"
#include "engine/draw/fill.h"
#include "engine/draw/sprite.h"
#include "engine/input/input.h"
#include "engine/render/frame.h"
#include "game/studio/brush.h"
#include "game/studio/guides.h"
#include "game/studio/hair_styles.h"
#include "game/studio/making_manager.h"
#include "platform/platform.h"

namespace {

using engine::Vec2;
using engine::Vec3;

const std::string kContent = std::string(SALON_SOURCE_DIR) + "/content";
const char* kGuides[] = {"LeftArrow",    "RighttArrow",  "StraightArrow", "circularArrow",
                         "LeftToRight2", "LeftToRight3", "LeftToRight"};

struct StudioRun {
    std::unique_ptr<engine::Engine> engine;
    explicit StudioRun(int hair) {
        engine::log::setEcho(false);
        engine::Engine::Config config;
        config.contentDir = kContent;
        config.seed = 9;
        engine = std::make_unique<engine::Engine>(config);
        engine->prefs().setInt("CharacterNumber", 3);
        engine->prefs().setInt("HairNumber", hair);
        engine->scenes().loadNow("HairMaking");
        engine->stepSeconds(1.2f); // the first tool slides in
    }
    engine::GameObject& at(const std::string& path) { return *engine->find(path); }
    engine::input::Input& input() { return engine->system<engine::input::Input>(); }
    Vec2 screen(Vec2 world) { return engine::worldToScreen(*engine, Vec3(world)); }
    std::string shownGuide() {
        for (const char* g : kGuides)
            if (at(std::string("Guides/") + g).activeInHierarchy()) return g;
        return "";
    }
    // Hairstyle 2 back at its start: every guide armed and hidden but the left one, no piece.
    void restartBrushing() {
        for (const char* g : kGuides) {
            auto& guide = at(std::string("Guides/") + g);
            game::studio::rearm(guide);
            guide.setActive(std::string(g) == "LeftArrow");
        }
        auto& brush = *game::Brush::instance();
        brush.counter = brush.counter2 = 0;
        auto& hair = *game::Hair2::instance();
        hair.hairCounter = 0;
        for (auto& piece : hair.Style2Hair)
            piece->setActive(false);
        hair.Style2Hair.back()->parent()->child(0).setActive(true);
    }
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Frames {
    std::vector<double> micros;
    double update = 0;
    double time(benchmark::State& state, engine::Engine& e) {
        const auto t0 = std::chrono::steady_clock::now();
        e.step(1.0f / 60);
        const double us =
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                .count();
        state.SetIterationTime(us / 1e6);
        micros.push_back(us);
        update += e.lastUpdateMicros();
        return us;
    }
    void report(benchmark::State& state) {
        if (micros.empty()) return;
        std::sort(micros.begin(), micros.end());
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p95_us"] = micros[std::min(micros.size() - 1, micros.size() * 95 / 100)];
        state.counters["max_us"] = micros.back();
        state.counters["updateMicros"] = update / double(micros.size());
    }
};

// One frame without drawing while the brush is carried along the shown guide, five pointer
// moves between two points, through every guide of hairstyle 2 (each finished guide re-arms,
// shows the next and plays the celebration); the hairstyle starts over when it is done.
void BM_Frame_BrushAlongGuides(benchmark::State& state) {
    StudioRun run(2);
    run.input().pointerDown(run.screen({0, -3}));
    run.engine->stepFrames(1);
    std::vector<Vec2> path;
    size_t next = 0;
    std::string guide;
    Frames f;
    std::vector<double> finishing; // frames in which a guide was finished
    long long guidesDone = 0;
    for (auto _ : state) {
        if (game::Brush::instance()->counter == 1) {
            state.PauseTiming();
            run.restartBrushing();
            state.ResumeTiming();
        }
        if (const std::string shown = run.shownGuide(); shown != guide || next >= path.size()) {
            if (!guide.empty() && shown != guide) ++guidesDone;
            guide = shown;
            path.clear();
            Vec2 from = run.at("Brush").transform().position().xy();
            auto& g = run.at("Guides/" + guide);
            for (int k = 1; k < g.childCount(); ++k) {
                const Vec2 to = g.child(k).transform().position().xy();
                for (int s = 1; s <= 5; ++s)
                    path.push_back(from + (to - from) * (float(s) / 5));
                from = to;
            }
            next = 0;
        }
        run.input().pointerMove(run.screen(path[next++]));
        const int pieces = game::Hair2::instance()->hairCounter;
        const double us = f.time(state, *run.engine);
        if (game::Hair2::instance()->hairCounter != pieces) finishing.push_back(us);
    }
    f.report(state);
    state.counters["guide_end_median_us"] = median(finishing);
    state.counters["guides_traced"] = double(guidesDone);
    state.counters["objects"] = double(run.engine->objectCount());
}
BENCHMARK(BM_Frame_BrushAlongGuides)->UseManualTime()->Iterations(3000);

// One frame without drawing as the character turns to the front and the panels slide: the
// switch and the colour panel (a second), the jewellery opening (a second), a list sliding
// in with the other two out (a second); then the scene loads again, untimed.
void BM_Frame_FrontSwitchPanelsSliding(benchmark::State& state) {
    auto run = std::make_unique<StudioRun>(2);
    Frames f;
    int frame = 0;
    for (auto _ : state) {
        auto* studio = run->engine->findComponent<game::MakingManager>();
        switch (frame) {
        case 0:
            studio->FrontSwitch();
            break;
        case 60:
            studio->Jewelary();
            break;
        case 120:
            studio->NoseRing();
            break;
        default:
            break;
        }
        f.time(state, *run->engine);
        if (++frame == 180) {
            state.PauseTiming();
            run.reset(); // an engine restores the one made before it when it goes
            run = std::make_unique<StudioRun>(2);
            frame = 0;
            state.ResumeTiming();
        }
    }
    f.report(state);
}
BENCHMARK(BM_Frame_FrontSwitchPanelsSliding)->UseManualTime()->Iterations(1800);

// Loading the studio as a player meets it: the file read and parsed, the objects built and
// woken, the first frame run (every start). A fresh engine each time, so nothing is cached.
void BM_LoadHairMakingFromFile(benchmark::State& state) {
    engine::log::setEcho(false);
    for (auto _ : state) {
        state.PauseTiming();
        engine::Engine::Config config;
        config.contentDir = kContent;
        auto e = std::make_unique<engine::Engine>(config);
        e->prefs().setInt("CharacterNumber", 3);
        e->prefs().setInt("HairNumber", 4);
        state.ResumeTiming();
        e->scenes().loadNow("HairMaking");
        e->step(1.0f / 60);
        state.PauseTiming();
        state.counters["objects"] = double(e->objectCount());
        e.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadHairMakingFromFile)->Unit(benchmark::kMillisecond)->Iterations(30);

// Both views drawn headless with the game's atlases: the back view with a guide shown, and
// the front view with the jewellery open. Draw calls per frame and the frame's cost.
void drawView(benchmark::State& state, bool front) {
    static engine::render::Frame* frame = [] {
        std::string error;
        auto made = engine::render::Frame::create({.headless = true}, &error);
        return made.release(); // lives to the end, like the game's
    }();
    if (!frame || !engine::assets::catalogue().loaded()) {
        state.SkipWithError("no headless GL context or no built assets (salon_assets)");
        return;
    }
    platform::configure({kContent, "", true});
    StudioRun run(2);
    if (front) {
        auto* studio = run.engine->findComponent<game::MakingManager>();
        studio->FrontSwitch();
        run.engine->stepSeconds(1.2f);
        studio->Jewelary();
        run.engine->stepSeconds(0.2f);
        studio->Crown();
        run.engine->stepSeconds(1.2f);
    }
    engine::draw::DrawList list;
    for (auto _ : state) {
        run.engine->step(1.0f / 60);
        engine::draw::fill(*run.engine, list);
        frame->render(list);
        glFinish();
    }
    state.counters["drawCalls"] = frame->stats().drawCalls;
    state.counters["quads"] = double(list.quads.size());
    platform::reset();
}
void BM_DrawBackView(benchmark::State& state) { drawView(state, false); }
void BM_DrawFrontView(benchmark::State& state) { drawView(state, true); }
BENCHMARK(BM_DrawBackView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawFrontView)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    engine::log::setEcho(false);
    engine::assets::useGameAssets();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
