// The services' frames as a player meets them, without drawing, on the shipped scenes:
//  - the menu's busiest frame from its first frame to the promotion card appearing (a cached
//    descriptor and two 512 x 512 pictures; pictures decode on a worker, as in real time);
//  - the menu's busiest frame when it is entered offline and the popup appears;
//  - the ad test scene's busiest frame of a screenshot share, from the press to the share
//    sheet, with the frame's read-back (draw, read pixels, to RGB) measured apart.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/fill.h"
#include "engine/render/frame.h"
#include "game/services/screenshot_share.h"
#include "nlohmann/json.hpp"
#include "platform/events.h"
#include "platform/jobs.h"
#include "platform/picture.h"
#include "platform/platform.h"
#include "platform/screen_capture.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string kContent = std::string(SALON_SOURCE_DIR) + "/content";

// A data folder holding a promotion cache: descriptor and pictures.
fs::path cachedPromotion() {
    fs::path dir =
        fs::temp_directory_path() / ("salon_services_bench_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    json apps = json::array();
    for (int i = 0; i < 2; ++i) {
        std::vector<uint8_t> px(512 * 512 * 4);
        for (size_t k = 0; k < px.size(); k += 4) {
            px[k] = static_cast<uint8_t>(k * 7 + i * 90);
            px[k + 1] = static_cast<uint8_t>(k / 2048);
            px[k + 2] = static_cast<uint8_t>(200 - i * 100);
            px[k + 3] = 255;
        }
        auto bytes = platform::encodePng(px.data(), 512, 512, 4);
        std::ofstream(dir / ("SelfCrossPromo_" + std::to_string(i) + ".png"), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
        apps.push_back({{"AppTitle", "Game"},
                        {"IconUrl", "https://example.com/" + std::to_string(i) + ".png"},
                        {"Id", "com.studio.game" + std::to_string(i)}});
    }
    std::ofstream(dir / "Oxbay_SelfCrossPromo.json")
        << json{{"Version", 1}, {"AppsList-Android", apps}}.dump();
    return dir;
}

std::unique_ptr<engine::Engine> startGame(const fs::path& data) {
    engine::log::setEcho(false);
    engine::Engine::Config config;
    config.contentDir = kContent;
    config.dataDir = data.string();
    auto eng = std::make_unique<engine::Engine>(config);
    platform::configure({kContent, data.string(), true});
    platform::jobs::setDeterministic(false); // real time: frames never wait for the workers
    // The launch scene's ad manager stays for the run, as in the game.
    eng->scenes().loadNow("Launch");
    eng->stepFrames(2);
    return eng;
}

// One frame, then the workers' jobs finish outside it (a real frame's time would pass).
double frameMicros(engine::Engine& eng) {
    eng.step(1.0f / 60);
    while (platform::jobs::inFlight() > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    return eng.lastUpdateMicros();
}

bool shown(engine::Engine& eng, const char* path) {
    engine::GameObject* o = eng.find(path);
    return o && o->activeSelf();
}

// Frames until `path` shows (at most `limit`): the cost of the frame it appeared in, and of
// the scene's first frame.
struct Appearing {
    double appeared = -1, first = 0;
};
Appearing untilShown(engine::Engine& eng, const char* path, int limit) {
    Appearing a;
    for (int i = 0; i < limit; ++i) {
        const double f = frameMicros(eng);
        if (i == 0) a.first = f;
        if (shown(eng, path)) {
            a.appeared = f;
            break;
        }
    }
    return a;
}

void BM_MenuFrameTheCardAppears(benchmark::State& state) {
    const fs::path data = cachedPromotion();
    auto eng = startGame(data);
    double first = 0;
    for (auto _ : state) {
        eng->scenes().loadNow("menu");
        const Appearing a = untilShown(*eng, "Canvas/CrossPromo/PromoImage", 30);
        if (a.appeared < 0) {
            // The run's last lines say where the promotion stopped.
            const size_t lines = engine::log::count();
            for (auto& l : engine::log::since(lines > 10 ? lines - 10 : 0))
                std::fprintf(stderr, "%s\n", l.c_str());
            state.SkipWithError("no card");
        }
        first += a.first;
        state.SetIterationTime(a.appeared / 1e6);
    }
    state.counters["menuFirstFrameMicros"] = first / double(state.iterations());
    eng.reset();
    platform::reset();
    fs::remove_all(data);
}
BENCHMARK(BM_MenuFrameTheCardAppears)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_MenuFrameThePopupAppears(benchmark::State& state) {
    const fs::path data = cachedPromotion();
    auto eng = startGame(data);
    eng->stepSeconds(3.2f); // the popup waits out a run's first 3 s
    platform::device().setOnline(false);
    double first = 0;
    for (auto _ : state) {
        eng->scenes().loadNow("menu");
        const Appearing a = untilShown(*eng, "OfflinePopup/Popup", 10);
        if (a.appeared < 0) state.SkipWithError("no popup");
        first += a.first;
        state.SetIterationTime(a.appeared / 1e6);
    }
    state.counters["menuFirstFrameMicros"] = first / double(state.iterations());
    eng.reset();
    platform::reset();
    fs::remove_all(data);
}
BENCHMARK(BM_MenuFrameThePopupAppears)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ShareFrames(benchmark::State& state) {
    const fs::path data =
        fs::temp_directory_path() / ("salon_services_bench_share_" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    auto eng = startGame(data);
    std::string error;
    auto frame = engine::render::Frame::create(
        {.headless = true, .screenWidth = eng->screenWidth(), .screenHeight = eng->screenHeight()},
        &error);
    if (!frame) {
        state.SkipWithError(("no headless GL: " + error).c_str());
        return;
    }
    platform::setFrameReader([&](std::vector<uint8_t>& rgba, int& w, int& h) {
        engine::draw::DrawList list;
        engine::draw::fill(*eng, list);
        frame->render(list);
        return frame->capture(rgba, w, h) ? std::string() : std::string("no frame");
    });
    eng->scenes().loadNow("AdTest");
    eng->stepFrames(5);
    // One share first: the run's first reads of the settings and the time zone are not a
    // share's own cost.
    eng->find("Sharer")->getComponent<game::ShareScreenScript_LR>()->ShareScreenShot();
    for (int i = 0; i < 30 && game::ShareSlot::taken(); ++i) {
        frameMicros(*eng);
        if (platform::captureWanted()) platform::serveCaptures();
    }
    double busiest = 0, readBack = 0;
    for (auto _ : state) {
        const size_t shares = platform::events::count();
        auto* sharer = eng->find("Sharer")->getComponent<game::ShareScreenScript_LR>();
        double worst = 0;
        sharer->ShareScreenShot();
        for (int i = 0; i < 30 && game::ShareSlot::taken(); ++i) {
            worst = std::max(worst, frameMicros(*eng));
            if (platform::captureWanted()) {
                const auto t0 = std::chrono::steady_clock::now();
                platform::serveCaptures();
                readBack +=
                    std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0)
                        .count();
            }
        }
        if (platform::events::count() == shares) state.SkipWithError("nothing was shared");
        busiest = std::max(busiest, worst);
        state.SetIterationTime(worst / 1e6);
    }
    state.counters["busiestMicros"] = busiest;
    state.counters["readBackMicros"] = readBack / double(state.iterations());
    platform::setFrameReader(nullptr);
    frame.release(); // Mesa is left loaded to the end of the process
    eng.reset();
    platform::reset();
    fs::remove_all(data);
}
BENCHMARK(BM_ShareFrames)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();
