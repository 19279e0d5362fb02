// Engine core budgets: a frame of a big idle scene, building a big scene file, a call by
// method name and a weak handle dereference.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scenes.h"
#include "nlohmann/json.hpp"

namespace {

// Does nothing every frame: the common case of a component that only reacts to calls.
class BenchIdle : public engine::Component {
    SALON_COMPONENT(BenchIdle)
public:
    int count = 0;
    float speed = 1;
    engine::Ref<engine::GameObject> target;
    void Poke() { ++count; }
};
SALON_REFLECT(BenchIdle, r) {
    r.field("count", &BenchIdle::count);
    r.field("speed", &BenchIdle::speed);
    r.field("target", &BenchIdle::target);
    r.method("Poke", &BenchIdle::Poke);
}

// Has an update, for comparison: the cost of calling into 5,000 components each frame.
class BenchBusy : public engine::Component {
    SALON_COMPONENT(BenchBusy)
public:
    int frames = 0;
    void update() override { ++frames; }
};
SALON_REFLECT(BenchBusy, r) { r.field("frames", &BenchBusy::frames); }

std::unique_ptr<engine::Engine> makeEngine() {
    engine::log::setEcho(false);
    return std::make_unique<engine::Engine>(engine::Engine::Config{});
}

// 5,000 objects, one component each, in a few parents like a real scene.
nlohmann::json bigScene(const char* type, int objects) {
    using nlohmann::json;
    json roots = json::array();
    const int perGroup = 50;
    for (int g = 0; g < objects / perGroup; ++g) {
        json children = json::array();
        for (int i = 0; i < perGroup - 1; ++i)
            children.push_back({{"name", "Item" + std::to_string(i)},
                                {"position", {i * 0.1, g * 0.1}},
                                {"components",
                                 {{{"type", type},
                                   {"count", i},
                                   {"speed", 0.5},
                                   {"target", i % 2 ? "../Item0" : "."}}}}});
        roots.push_back({{"name", "Group" + std::to_string(g)},
                         {"components", {{{"type", type}}}},
                         {"children", children}});
    }
    return {{"objects", roots}};
}

void frameOf(benchmark::State& state, const char* type) {
    auto e = makeEngine();
    auto file = bigScene(type, 5000);
    if (std::string(type) == "BenchBusy")
        for (auto& g : file["objects"]) {
            g["components"][0].erase("count");
            for (auto& c : g["children"])
                c["components"][0] = {{"type", type}};
        }
    e->scenes().registerScene("Big", file);
    e->scenes().setCatalogue({"Big"});
    e->scenes().loadNow("Big");
    e->step(1.0f / 60); // starts
    state.counters["components"] = static_cast<double>(e->componentCount());
    for (auto _ : state)
        e->step(1.0f / 60);
}

void BM_FrameOf5000IdleComponents(benchmark::State& state) { frameOf(state, "BenchIdle"); }
BENCHMARK(BM_FrameOf5000IdleComponents)->Unit(benchmark::kMicrosecond);

void BM_FrameOf5000UpdatingComponents(benchmark::State& state) { frameOf(state, "BenchBusy"); }
BENCHMARK(BM_FrameOf5000UpdatingComponents)->Unit(benchmark::kMicrosecond);

void BM_Build2000ObjectScene(benchmark::State& state) {
    auto e = makeEngine();
    e->scenes().registerScene("Big", bigScene("BenchIdle", 2000));
    e->scenes().registerScene("Empty", {{"objects", nlohmann::json::array()}});
    e->scenes().setCatalogue({"Big", "Empty"});
    for (auto _ : state) {
        e->scenes().loadNow("Big"); // builds, wakes and enables every object
        state.PauseTiming();
        e->scenes().loadNow("Empty");
        state.ResumeTiming();
    }
    e->scenes().loadNow("Big");
    state.counters["objects"] = static_cast<double>(e->objectCount());
}
BENCHMARK(BM_Build2000ObjectScene)->Unit(benchmark::kMillisecond);

void BM_CallByMethodName(benchmark::State& state) {
    auto e = makeEngine();
    auto& c = e->createObject("Target").addComponent<BenchIdle>();
    const std::string method = "Poke";
    for (auto _ : state)
        benchmark::DoNotOptimize(c.call(method));
    benchmark::DoNotOptimize(c.count);
}
BENCHMARK(BM_CallByMethodName);

// The hot case: one handle read again and again (its slot stays in cache).
void BM_RefDereference(benchmark::State& state) {
    auto e = makeEngine();
    auto& c = e->createObject("Target").addComponent<BenchIdle>();
    for (int i = 0; i < 2000; ++i)
        e->createObject("Filler");
    engine::Ref<BenchIdle> ref = &c;
    for (auto _ : state) {
        ref->count++;
        benchmark::DoNotOptimize(ref->count);
    }
}
BENCHMARK(BM_RefDereference);

// Scattered reads, as a frame's components follow their references: 2,000 handles to
// components made in creation order, read in a shuffled order, one read an iteration.
void BM_RefDereferenceScattered(benchmark::State& state) {
    auto e = makeEngine();
    std::vector<engine::Ref<BenchIdle>> refs;
    for (int i = 0; i < 2000; ++i)
        refs.push_back(&e->createObject("Target").addComponent<BenchIdle>());
    std::vector<size_t> order(refs.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = (i * 7919) % order.size(); // a fixed scatter over the whole table
    size_t k = 0;
    for (auto _ : state) {
        auto& ref = refs[order[k]];
        k = k + 1 == order.size() ? 0 : k + 1;
        ref->count++;
        benchmark::DoNotOptimize(ref->count);
    }
}
BENCHMARK(BM_RefDereferenceScattered);

} // namespace

BENCHMARK_MAIN();
