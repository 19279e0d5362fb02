// Every scene of the build drawn headless with the game's atlases, as a player sees it: a
// character and a hairstyle chosen (so washing shows its character and tools), the pages
// the scene names held as the game holds them. Frame time (fill + GL + glFinish on
// llvmpipe), draw calls and quads per frame after the scene has run a second, and the
// process's peak resident memory once every scene has been drawn.
//
//   ./build/bench/bench_render_scenes [--benchmark_filter=menu]
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "engine/assets/catalogue.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/fill.h"
#include "engine/render/frame.h"
#include "platform/platform.h"

namespace {

using engine::render::Frame;

const std::string kContent = std::string(SALON_SOURCE_DIR) + "/content";

Frame* frame() {
    static Frame* f = [] {
        std::string error;
        auto made = Frame::create({.headless = true}, &error);
        if (!made) std::fprintf(stderr, "%s\n", error.c_str());
        return made.release(); // lives to the end, like the game's
    }();
    return f;
}

long peakRssKB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
    std::fclose(f);
    return kb;
}

void drawScene(benchmark::State& state, const std::string& scene) {
    Frame* f = frame();
    if (!f || !engine::assets::catalogue().loaded()) {
        state.SkipWithError("no headless GL context or no built assets (salon_assets)");
        return;
    }
    engine::Engine::Config config;
    config.contentDir = kContent;
    engine::Engine eng(config);
    platform::configure({kContent, "", true});
    eng.prefs().setInt("CharacterNumber", 3);
    eng.prefs().setInt("HairNumber", 2);
    eng.scenes().loadCatalogue();
    eng.scenes().loadNow(scene);
    f->renderer().textures().usePages(
        engine::assets::catalogue().pagesOf(eng.scenes().activeSprites()));
    eng.stepFrames(60);
    engine::draw::DrawList list;
    for (auto _ : state) {
        eng.step(1.0f / 60);
        engine::draw::fill(eng, list);
        f->render(list);
        glFinish();
    }
    state.counters["drawCalls"] = f->stats().drawCalls;
    state.counters["quads"] = static_cast<double>(list.quads.size());
    state.counters["peakRssMB"] = static_cast<double>(peakRssKB()) / 1024.0;
    platform::reset();
}

// One benchmark per scene that has a file, in build order.
[[maybe_unused]] const bool registered = [] {
    std::ifstream in(kContent + "/build.json");
    auto build = nlohmann::json::parse(in, nullptr, false);
    if (!build.is_object() || !build.contains("scenes")) return false;
    for (const auto& name : build["scenes"]) {
        if (!name.is_string()) continue;
        const std::string scene = name.get<std::string>();
        if (!std::ifstream(kContent + "/scenes/" + scene + ".json")) continue;
        benchmark::RegisterBenchmark(("BM_DrawScene/" + scene).c_str(), [scene](
                                                                            benchmark::State& s) {
            drawScene(s, scene);
        })->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace

int main(int argc, char** argv) {
    engine::log::setEcho(false);
    engine::assets::useGameAssets();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
