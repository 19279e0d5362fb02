// The shell's decorations at their busiest: 100 looping tween helpers, 30 breathing
// buttons, 20 blinkers and 4 eye lenses with the finger down, one frame without drawing.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "nlohmann/json.hpp"

namespace {

using nlohmann::json;

// The scene is built as JSON, so its objects take the same loading path as a registered scene.
// Doubled braces matter: a list of string-keyed pairs becomes an object, and one more pair around
// it makes an array, which is the form used for components.
json decorations() {
    json objects = json::array({{{"name", "Camera"}, {"components", {{{"type", "Camera"}}}}}});
    for (int i = 0; i < 100; ++i) {
        const char* type = i % 3 == 0   ? "TweenMoveHelper"
                           : i % 3 == 1 ? "TweenScaleHelper"
                                        : "TweenRotateHelper";
        // Duration and end value grow with i so the loops drift apart: i = 0 runs 0.5 and i = 99
        // runs 1.49. As 33 is a multiple of 3, a helper type meets just 11 of the 33 ease values;
        // the move helpers get 0, 3, up to 30.
        json helper = {{"type", type},
                       {"loopType", 1 + i % 2},
                       {"time", 0.5 + 0.01 * i},
                       {"EaseType", i % 33}};
        // The key must follow the type picked above: remainder 2 is the rotate helper.
        helper[i % 3 == 2 ? "EndingRotation" : "EndPoint"] = {1.0 + i * 0.01, 1.0, 0};
        objects.push_back({{"name", "Deco" + std::to_string(i)}, {"components", {helper}}});
    }
    for (int i = 0; i < 30; ++i)
        objects.push_back(
            {{"name", "Btn" + std::to_string(i)}, {"components", {{{"type", "BtnAnim"}}}}});
    for (int i = 0; i < 20; ++i)
        objects.push_back(
            {{"name", "Eyes" + std::to_string(i)},
             {"components", {{{"type", "Blinking"}}}},
             {"children", {{{"name", "Open"}}, {{"name", "Closed"}, {"active", false}}}}});
    for (int i = 0; i < 4; ++i)
        objects.push_back({{"name", "Lens" + std::to_string(i)},
                           {"position", {i * 0.5, 1, 0}},
                           {"components", {{{"type", "Eye"}}}}});
    return {{"objects", objects}};
}

void BM_ShellDecorationsFrame(benchmark::State& state) {
    engine::log::setEcho(false);
    auto eng = std::make_unique<engine::Engine>(engine::Engine::Config{});
    eng->scenes().registerScene("Deco", decorations());
    eng->scenes().setCatalogue({"Deco"});
    eng->scenes().loadNow("Deco");
    eng->stepFrames(120); // every helper running, blinkers past their first wait
    engine::input::input().pointerDown({100, 100});
    // Run the press itself before timing, so the loop measures a held, moving finger.
    eng->stepFrames(2);
    float x = 100;
    double micros = 0;
    for (auto _ : state) {
        // Sweeps x from 100 to 502 in steps of 3, then jumps back, so the pointer moves in each
        // iteration.
        x = x > 500 ? 100 : x + 3;
        engine::input::input().pointerMove({x, 300});
        eng->step(1.0f / 60);
        // Sums the engine's own update time, reported below as a mean beside the benchmark's wall
        // time.
        micros += eng->lastUpdateMicros();
    }
    state.counters["updateMicros"] = micros / double(state.iterations());
    // Read once after the loop: a count at the last frame, not an average.
    state.counters["tweens"] = double(eng->system<engine::tween::Tweens>().running());
    state.counters["sequences"] = double(eng->coroutineCount());
}
BENCHMARK(BM_ShellDecorationsFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
