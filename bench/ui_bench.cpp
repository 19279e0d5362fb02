// Drawing state and UI costs per frame: the draw-list fill of a washing-like scene, UI pointer
// hits and layout on a busy canvas, and particle simulation.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/assets/catalogue.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/fill.h"
#include "engine/draw/particles.h"
#include "engine/ui/ui.h"
#include "nlohmann/json.hpp"

using nlohmann::json;

namespace {

// Returns an engine that has loaded one scene made from the given objects and run one frame of it.
// The asset catalogue is shared by the whole process, so it is emptied first and each call starts
// from the same single sprite, whatever an earlier benchmark left there.
std::unique_ptr<engine::Engine> makeEngine(const json& objects) {
    engine::log::setEcho(false);
    auto& cat = engine::assets::catalogue();
    cat.clear();
    engine::assets::SpriteInfo info;
    info.name = "bench/spot";
    info.width = info.height = 40;
    // Added before the scene is loaded, since the scene's Sprite and SpriteMask components refer
    // to this picture by name.
    cat.addSprite(info);
    engine::Engine::Config config;
    auto e = std::make_unique<engine::Engine>(config);
    e->scenes().setCatalogue({"Bench"});
    e->scenes().registerScene("Bench", {{"objects", objects}});
    e->scenes().loadNow("Bench");
    e->step(1.0f / 60);
    return e;
}

// A head of resting targets (sprites, a third of them masks), a sparkle, and a UI bar of
// buttons, texts and a fill bar, as the washing scene has.
json washingLike(int targets, int buttons) {
    json objects = json::array();
    // Targets fill rows of twenty. For i = 45 the column is 5 and the row 2, giving position
    // (-1.5, -2.2), order 3 and, as 45 divides by 3, maskInteraction 1.
    for (int i = 0; i < targets; ++i) {
        // The outer pair of braces makes this an array holding one component object, so a second
        // component can be appended below.
        json comps = {{{"type", "Sprite"},
                       {"sprite", "bench/spot"},
                       {"order", i % 7},
                       {"maskInteraction", i % 3 == 0 ? 1 : 0}}};
        // The remainder by 3 splits the targets: 0 gets maskInteraction 1, 1 also carries a mask,
        // 2 is a plain sprite. With 300 targets that is 100 of each.
        if (i % 3 == 1) comps.push_back({{"type", "SpriteMask"}, {"sprite", "bench/spot"}});
        objects.push_back({{"name", "Spot" + std::to_string(i)},
                           {"position", {-3 + (i % 20) * 0.3, -3 + (i / 20) * 0.4}},
                           {"components", comps}});
    }
    objects.push_back({{"name", "Sparkle"},
                       {"components",
                        {{{"type", "Particles"},
                          {"rate", 100},
                          {"loop", true},
                          {"lifetime", 1},
                          {"playOnAwake", true}}}}});
    json ui = json::array();
    // Buttons stand ten to a row, 100 apart and 80 wide, so neighbours never overlap; button 13 is
    // anchored at (-200, -800).
    for (int i = 0; i < buttons; ++i)
        ui.push_back({{"name", std::to_string(i)},
                      {"components",
                       {{{"type", "UiRect"},
                         {"size", {80, 80}},
                         {"anchoredPosition", {-500 + (i % 10) * 100, -900 + (i / 10) * 100}}},
                        {{"type", "Image"}},
                        {{"type", "Button"}}}},
                      {"children",
                       {{{"name", "Label"},
                         {"components",
                          {{{"type", "UiRect"}, {"size", {80, 40}}},
                           {{"type", "Text"}, {"text", "Go"}, {"size", 30}}}}}}}});
    ui.push_back({{"name", "Bar"},
                  {"components",
                   {{{"type", "UiRect"}, {"size", {600, 40}}},
                    {{"type", "Image"}, {"fillMethod", 1}, {"fill", 0.4}}}}});
    objects.push_back(
        {{"name", "Canvas"}, {"components", {{{"type", "Canvas"}}}}, {"children", ui}});
    return objects;
}

// The list lives outside the loop and is handed to every fill, and no step runs between fills, so
// the scene's simulation stands still while timing.
void BM_FillWashingScene(benchmark::State& state) {
    auto e = makeEngine(washingLike(static_cast<int>(state.range(0)), 20));
    e->stepFrames(60); // the sparkle at its steady count
    engine::draw::DrawList list;
    engine::draw::FillStats stats;
    for (auto _ : state) {
        stats = engine::draw::fill(*e, list);
        benchmark::DoNotOptimize(list.quads.data());
    }
    // Taken from the last fill, not summed over the iterations.
    state.counters["quads"] = stats.quads;
    state.counters["masks"] = stats.masks;
}
BENCHMARK(BM_FillWashingScene)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_UiRaycast(benchmark::State& state) {
    auto e = makeEngine(washingLike(0, static_cast<int>(state.range(0))));
    int hits = 0;
    for (auto _ : state) {
        auto hit = engine::ui::raycast(*e, {20, 930});
        hits += hit.button != nullptr;
        benchmark::DoNotOptimize(hit);
    }
    // A miss may cost less than a hit, so a run in which the point never met a button reports an
    // error instead of a misleading time.
    if (hits == 0) state.SkipWithError("the point hit no button");
}
// Each button brings two UiRects, its own and its label's, and the bar one more: 41 for 20
// buttons, 401 for 200.
BENCHMARK(BM_UiRaycast)->Arg(20)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_UiLayout(benchmark::State& state) {
    auto e = makeEngine(washingLike(0, static_cast<int>(state.range(0))));
    for (auto _ : state)
        engine::ui::layout(*e);
}
BENCHMARK(BM_UiLayout)->Arg(200)->Unit(benchmark::kMicrosecond);

// One frame of a scene whose only busy part is a sparkle of n live particles.
void BM_ParticleFrame(benchmark::State& state) {
    // With a lifetime of 1, a rate of n balances births and deaths at about n particles, which is
    // also the cap.
    const auto n = state.range(0);
    auto e = makeEngine(json::array({{{"name", "Fx"},
                                      {"components",
                                       {{{"type", "Particles"},
                                         {"rate", n},
                                         {"loop", true},
                                         {"lifetime", 1},
                                         {"maxParticles", n},
                                         {"playOnAwake", true},
                                         {"gravity", 1}}}}}}));
    // Warm-up outside the timing: at 1/60 a frame, 70 frames last about 1.17 seconds, longer than
    // one lifetime, so particles are already expiring as new ones appear.
    e->stepFrames(70);
    auto* fx = e->find("Fx")->getComponent<engine::Particles>();
    for (auto _ : state)
        e->step(1.0f / 60);
    // Shows how many particles the last frame really had, to be checked against n.
    state.counters["alive"] = fx->aliveCount();
}
BENCHMARK(BM_ParticleFrame)->Arg(500)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
