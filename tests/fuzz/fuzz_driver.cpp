// libFuzzer target: the driver's line parser and command dispatcher on the e2e fixture scene.
// Each input is split into lines; every line is answered and the answer must be one JSON
// object with "ok" (and "error" on failure).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/driver/driver.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "nlohmann/json.hpp"
#include "platform/events.h"

namespace {

// Headless frames, with a budget per input so a `step` of an hour stays cheap.
class FuzzHost final : public driver::Host {
public:
    explicit FuzzHost(engine::Engine& e) : engine_(e) {}
    bool headless() const override { return true; }
    void frame() override {
        if (budget_ <= 0) return;
        --budget_;
        engine_.step(1.0f / 60.0f);
    }
    std::string screenshot(const std::string&, int&, int&) override {
        return "no pictures in the fuzz run";
    }
    int drawCalls() const override { return 0; }
    int budget_ = 0;

private:
    engine::Engine& engine_;
};

struct World {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<FuzzHost> host;
    std::unique_ptr<driver::Driver> driver;

    void start() {
        driver.reset();
        host.reset();
        engine.reset();
        engine::Engine::Config config;
        config.contentDir = std::string(SALON_SOURCE_DIR) + "/tests/e2e/fixtures/content";
        config.dataDir = ""; // memory only: nothing is written
        engine = std::make_unique<engine::Engine>(config);
        engine->scenes().loadNow("driver_start");
        host = std::make_unique<FuzzHost>(*engine);
        host->budget_ = 1;
        host->frame();
        driver = std::make_unique<driver::Driver>(*engine, *host);
    }
};

// Never destroyed: the engine must not outlive the handle table at exit.
World& world() {
    static World* w = new World;
    return *w;
}

void check(const std::string& answer) {
    auto j = nlohmann::json::parse(answer, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("ok") || !j["ok"].is_boolean())
        std::abort();
    if (!j["ok"].get<bool>() && !(j.contains("error") && j["error"].is_string())) std::abort();
    if (answer.find('\n') != std::string::npos) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::log::setEcho(false);
    world().start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = world();
    // A quit, or a game grown by earlier inputs, starts afresh so runs stay independent-ish.
    if (w.driver->quitRequested() || w.engine->objectCount() > 5000) w.start();
    w.host->budget_ = 600;
    std::string_view all(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= all.size()) {
        size_t nl = all.find('\n', start);
        std::string_view line =
            all.substr(start, nl == std::string_view::npos ? all.npos : nl - start);
        check(line.size() > driver::Driver::kMaxLineBytes ? driver::Driver::tooLongAnswer()
                                                          : w.driver->handle(line));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    engine::log::clear();
    platform::events::clear();
    return 0;
}
