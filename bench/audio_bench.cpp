// A sound's first play on the sound device, as a player meets it: the frame's part of it (the
// play() call and the update() calls until the clip sounds, which take its decoded samples
// into the device) for every clip of the build never played in the run, beside the whole
// decode that the output's worker does off the frame. OpenAL Soft's null back end stands in
// for the sound card.
//
//   ./build/release/bench/bench_audio
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "engine/assets/catalogue.h"
#include "engine/audio/clip.h"
#include "engine/audio/openal/openal_output.h"
#include "engine/core/log.h"

namespace {

using Clock = std::chrono::steady_clock;

bool builtClips() {
    static const bool loaded = [] {
        engine::log::setEcho(false);
        auto& cat = engine::assets::catalogue();
        return cat.load(engine::assets::defaultManifestPath()) && !cat.clips().empty();
    }();
    return loaded;
}

std::unique_ptr<engine::audio::AudioOutput> nullDevice() {
    static const bool configured = [] {
        const std::string conf = "/tmp/salon_bench_alsoft_" + std::to_string(::getpid());
        std::ofstream(conf) << "[general]\ndrivers=null\n";
        return ::setenv("ALSOFT_CONF", conf.c_str(), 1) == 0;
    }();
    return configured ? engine::audio::openOpenAL() : nullptr;
}

void setMicros(benchmark::State& state, const std::vector<double>& us) {
    double sum = 0;
    for (double u : us)
        sum += u;
    state.counters["mean_us"] = us.empty() ? 0 : sum / static_cast<double>(us.size());
    state.counters["max_us"] = us.empty() ? 0 : *std::max_element(us.begin(), us.end());
    state.counters["clips"] = static_cast<double>(engine::assets::catalogue().clips().size());
}

// Each clip's first play() and the costliest update() of the frames while the worker decodes
// them all (a second of frames, one a millisecond: the decodes end well within it).
void BM_FirstPlayFrames(benchmark::State& state) {
    if (!builtClips()) return state.SkipWithError("no built assets (salon_assets)");
    std::vector<double> plays, updates;
    for (auto _ : state) {
        auto out = nullDevice();
        if (!out) return state.SkipWithError("OpenAL Soft's null back end did not open");
        for (const auto& [name, info] : engine::assets::catalogue().clips()) {
            const auto t0 = Clock::now();
            out->play(out->newVoice(), name, 0, false);
            plays.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
        for (const auto end = Clock::now() + std::chrono::seconds(1); Clock::now() < end;) {
            const auto t0 = Clock::now();
            out->update();
            updates.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    setMicros(state, plays);
    state.counters["update_max_us"] = *std::max_element(updates.begin(), updates.end());
}
BENCHMARK(BM_FirstPlayFrames)->Iterations(3)->Unit(benchmark::kMillisecond);

// The whole decode of each clip: what a first play used to cost inside the frame.
void BM_ClipDecode(benchmark::State& state) {
    if (!builtClips()) return state.SkipWithError("no built assets (salon_assets)");
    std::vector<double> decodes;
    for (auto _ : state)
        for (const auto& [name, info] : engine::assets::catalogue().clips()) {
            engine::audio::Clip clip;
            const auto t0 = Clock::now();
            engine::audio::loadClip(info.path, clip);
            decodes.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    setMicros(state, decodes);
}
BENCHMARK(BM_ClipDecode)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
