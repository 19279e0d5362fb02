// A screen full of decorations: 10,000 endless tweens (bobbing, pulsing, spinning, drifting
// under a parent, shaking) advanced frame after frame. Every heap allocation inside the timed
// loop is counted through the global operator new below; a steady frame must make none.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/core/engine.h"
#include "engine/tween/tween.h"

namespace {
long long g_allocations = 0;
}

// GCC sees these replacements inlined into library code and takes malloc / free for a
// mismatched pair; they are the matching pair.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using engine::GameObject;
using engine::tween::Ease;
using engine::tween::Loop;
namespace tween = engine::tween;

constexpr int kTweens = 10000;

struct Scene {
    engine::Engine engine{engine::Engine::Config{}};
    Scene() {
        auto& tweens = engine.system<tween::Tweens>();
        tweens.reserve(kTweens);
        GameObject* parent = nullptr;
        for (int i = 0; i < kTweens; ++i) {
            GameObject& o = engine.createObject("Deco");
            o.transform().setLocalPosition({float(i % 100), float(i / 100), 0});
            switch (i % 10) {
            case 0:
            case 1:
            case 2:
            case 3: // bobbing, the default ease
                tween::localMoveY(o, 0.3f, 1.0f + 0.001f * i).relative().loops(-1, Loop::Yoyo);
                break;
            case 4:
            case 5: // pulsing
                tween::scaleXY(o, {1.1f, 1.1f}, 0.5f).ease(Ease::InOutSine).loops(-1, Loop::Yoyo);
                break;
            case 6:
            case 7: // spinning
                tween::rotateZ(o, 360, 2.0f).ease(Ease::Linear).loops(-1);
                break;
            case 8: { // drifting in world space under a parent
                if (!parent || i % 100 == 8) parent = &engine.createObject("Group");
                GameObject& child = engine.createObject("Child", parent);
                tween::moveXY(child, {float(i % 7), 2}, 1.5f)
                    .ease(Ease::OutBack)
                    .loops(-1, Loop::Yoyo);
                break;
            }
            case 9: // shaking
                tween::shake(o, 0.4f, 1, 10, 70).ease(Ease::Linear).loops(-1, Loop::Yoyo);
                break;
            }
        }
        engine.stepFrames(3); // every tween has begun
    }
};

void BM_AdvanceTenThousandTweens(benchmark::State& state) {
    Scene scene;
    auto& tweens = scene.engine.system<tween::Tweens>();
    if (tweens.running() != kTweens) state.SkipWithError("not every tween is running");
    const long long before = g_allocations;
    for (auto _ : state)
        tweens.advance();
    const long long allocations = g_allocations - before;
    state.counters["tweens"] = double(tweens.running());
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
    if (allocations != 0) state.SkipWithError("a steady frame allocated on the heap");
}
// The fastest of the repetitions is the figure least disturbed by other work on the machine.
double fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

BENCHMARK(BM_AdvanceTenThousandTweens)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);

// The whole engine frame around them, for scale: 10,000 objects' updates plus the tweens.
void BM_EngineFrameWithTenThousandTweens(benchmark::State& state) {
    Scene scene;
    auto& tweens = scene.engine.system<tween::Tweens>();
    const long long before = g_allocations;
    for (auto _ : state)
        scene.engine.step(1.0f / 60.0f);
    const long long allocations = g_allocations - before;
    state.counters["tweens"] = double(tweens.running());
    state.counters["allocs_per_frame"] = double(allocations) / double(state.iterations());
}
BENCHMARK(BM_EngineFrameWithTenThousandTweens)
    ->Unit(benchmark::kMicrosecond)
    ->ComputeStatistics("min", fastest);

} // namespace

BENCHMARK_MAIN();
