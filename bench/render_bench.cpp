// Headless render cost (EGL on Mesa's llvmpipe): a full 540 x 960 screen of sprites from one
// atlas page, the same with pages alternating, masks, and text layout. Each iteration draws
// the list and waits for the GPU (glFinish), so the time is the whole frame's.
#include <benchmark/benchmark.h>

#include <GLES2/gl2.h>
#include <cstdio>
#include <memory>

#include "engine/assets/catalogue.h"
#include "engine/assets/font.h"
#include "engine/render/frame.h"

namespace {

namespace draw = engine::draw;
using engine::render::Frame;

Frame* frame() {
    static std::unique_ptr<Frame> f = [] {
        std::string error;
        auto made = Frame::create({.headless = true}, &error);
        if (!made) std::fprintf(stderr, "%s\n", error.c_str());
        return made;
    }();
    return f.get();
}

std::vector<uint8_t> checker(int size) {
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4);
    for (int i = 0; i < size * size; ++i) {
        const bool on = ((i % size) / 8 + (i / size) / 8) % 2;
        px[i * 4 + 0] = on ? 250 : 40;
        px[i * 4 + 1] = 120;
        px[i * 4 + 2] = on ? 60 : 200;
        px[i * 4 + 3] = (i % 7) ? 255 : 128;
    }
    return px;
}

draw::Quad quad(float x, float y, float w, float h, int page, float u0) {
    draw::Quad q;
    q.corners[0] = {x, y};
    q.corners[1] = {x + w, y};
    q.corners[2] = {x + w, y + h};
    q.corners[3] = {x, y + h};
    q.uv[0] = {u0, 0};
    q.uv[1] = {u0 + 0.25f, 0};
    q.uv[2] = {u0 + 0.25f, 0.25f};
    q.uv[3] = {u0, 0.25f};
    q.texture = page;
    q.color = {1, 1, 1, 0.9f};
    return q;
}

// Layers of overlapping sprites covering the whole screen `layers` times over.
draw::DrawList screenOfSprites(int layers, int pages, int cell) {
    draw::DrawList list;
    int n = 0;
    for (int l = 0; l < layers; ++l)
        for (int y = 0; y < 960; y += cell)
            for (int x = 0; x < 540; x += cell, ++n)
                list.quads.push_back(quad(float(x + l * 7), float(y + l * 5), float(cell),
                                          float(cell), pages > 1 ? n % pages : 0,
                                          float(n % 4) * 0.25f));
    return list;
}

void run(benchmark::State& state, const draw::DrawList& list) {
    Frame* f = frame();
    if (!f) {
        state.SkipWithError("no headless GL context");
        return;
    }
    f->renderer().textures().setPage(0, 256, 256, checker(256));
    f->renderer().textures().setPage(1, 256, 256, checker(256));
    for (auto _ : state) {
        f->render(list);
        glFinish();
    }
    state.counters["drawCalls"] = f->stats().drawCalls;
    state.counters["quads"] = static_cast<double>(list.quads.size());
    state.counters["cpuMicros"] = f->stats().frameMicros;
}

// A background plus cell-sized sprites, one page: the common case.
void BM_FullScreenOnePage(benchmark::State& state) {
    auto list =
        screenOfSprites(static_cast<int>(state.range(0)), 1, static_cast<int>(state.range(1)));
    run(state, list);
}
BENCHMARK(BM_FullScreenOnePage)
    ->Args({1, 540})
    ->Args({1, 60})
    ->Args({3, 60})
    ->Args({1, 20})
    ->Unit(benchmark::kMillisecond);

// Two pages alternating quad by quad: the worst order for batching.
void BM_FullScreenPagesAlternating(benchmark::State& state) {
    auto list = screenOfSprites(1, 2, static_cast<int>(state.range(0)));
    run(state, list);
}
BENCHMARK(BM_FullScreenPagesAlternating)->Arg(60)->Unit(benchmark::kMillisecond);

// A masked layer: mask shapes into the stencil, then masked and unmasked sprites.
void BM_FullScreenMasked(benchmark::State& state) {
    auto list = screenOfSprites(2, 1, 60);
    for (size_t i = 0; i < list.quads.size(); i += 2)
        list.quads[i].mask = draw::MaskMode::VisibleInside;
    list.maskShapes.push_back(quad(100, 200, 340, 500, 0, 0));
    run(state, list);
}
BENCHMARK(BM_FullScreenMasked)->Unit(benchmark::kMillisecond);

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

// The game's own atlases (build/assets): decode and upload every page, as a loading screen
// would. Reports the texture bytes and the process's peak resident memory afterwards.
void BM_LoadGameAtlases(benchmark::State& state) {
    Frame* f = frame();
    auto& cat = engine::assets::catalogue();
    if (!f || !cat.load(engine::assets::defaultManifestPath()) || cat.pages().empty()) {
        state.SkipWithError("no headless GL context or no built assets");
        return;
    }
    for (auto _ : state) {
        f->renderer().textures().release();
        f->renderer().textures().preloadAll();
        glFinish();
    }
    state.counters["pages"] = static_cast<double>(cat.pages().size());
    state.counters["textureMB"] = static_cast<double>(f->renderer().textures().bytes()) / 1e6;
    state.counters["peakRssMB"] = static_cast<double>(peakRssKB()) / 1024.0;
    f->renderer().textures().release();
    cat.clear();
}
BENCHMARK(BM_LoadGameAtlases)->Unit(benchmark::kMillisecond)->Iterations(1);

// Text layout alone (no GL): a paragraph of UI text.
void BM_TextLayout(benchmark::State& state) {
    const auto& font = engine::assets::font();
    std::vector<draw::Quad> quads;
    for (auto _ : state) {
        quads.clear();
        font.layout("Wash the hair, then pick a lovely style for the show!", {.size = 36},
                    {20, 100, 500, 300}, {}, quads);
        benchmark::DoNotOptimize(quads.data());
    }
    state.counters["glyphs"] = static_cast<double>(quads.size());
}
BENCHMARK(BM_TextLayout);

} // namespace

BENCHMARK_MAIN();
