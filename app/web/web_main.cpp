// The game in the browser. The page (page/salon.js) turns its address into arguments:
//
//   index.html                  the game, in real time
//   index.html?drive            the clock moves only by Module.drive commands, as --headless
//   ?seed=N ?scene=NAME ?size=WxH ?content=fixtures (the browser tests' scenes)
// The data folder (--data, under /data) holds the store the page keeps in local storage.
//
// Module.drive(line) answers one driver line (docs/driver.md) through the same dispatcher
// as `salon --drive`. The browser's animation frame is the main loop.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/driver/driver.h"
#include "app/web/downloads.h"
#include "app/web/page_bridge.h"
#include "app/web/web_host.h"
#include "app/web/web_ping.h"
#include "engine/assets/catalogue.h"
#include "engine/audio/openal/openal_output.h"
#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/draw/particles.h"
#include "engine/sound/sound.h"
#include "platform/events.h"
#include "platform/platform.h"

namespace {

const std::string kGameContent = std::string(SALON_SOURCE_DIR) + "/content";

struct Options {
    engine::Engine::Config config;
    bool drive = false;
    std::string scene;
};

bool parse(int argc, char** argv, Options& o, std::string& problem) {
    o.config.contentDir = kGameContent;
    o.config.dataDir = "/data/game"; // the page fills it from the browser's storage
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--drive") {
            o.drive = true;
        } else if (a == "--seed" && hasValue) {
            o.config.seed = std::strtoull(argv[++i], nullptr, 10);
        } else if (a == "--scene" && hasValue) {
            o.scene = argv[++i];
        } else if (a == "--data" && hasValue) {
            o.config.dataDir = argv[++i];
        } else if (a == "--content" && hasValue) {
            o.config.contentDir = argv[++i];
        } else if (a == "--size" && hasValue) {
            int w = 0, h = 0;
            char tail = 0;
            if (std::sscanf(argv[++i], "%dx%d%c", &w, &h, &tail) != 2 || w <= 0 || h <= 0 ||
                w > 16384 || h > 16384) {
                problem = "size must be WIDTHxHEIGHT in pixels";
                return false;
            }
            o.config.screenWidth = w;
            o.config.screenHeight = h;
        } else {
            problem = "the page's address has an unknown setting (" + a + ")";
            return false;
        }
    }
    return true;
}

// Scene loads, sound requests and particle plays leave the game through the one event sink,
// as in the executable.
void connectEvents(engine::Engine& eng) {
    eng.scenes().onActiveSceneChanged([](const std::string&, const std::string& scene) {
        platform::events::emit("scene_load", {{"scene", scene}});
    });
    engine::sound::setListener([](const engine::sound::Notice& n) {
        platform::events::emit("sound", {{"clip", n.clip}, {"source", n.source}, {"mode", n.mode}});
    });
    engine::draw::setParticlesListener([](const std::string& source, const char* mode) {
        platform::events::emit("particles", {{"source", source}, {"mode", mode}});
    });
}

struct Game {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<web::WebHost> host;
    std::unique_ptr<driver::Driver> driver;
    bool firstFrameShown = false;
    bool stopped = false;
    std::string answer;
};
Game game;

void stop(const std::string& why) {
    game.stopped = true;
    emscripten_cancel_main_loop();
    if (!why.empty()) web::page::fail(why);
}

void animationFrame() {
    if (game.stopped) return;
    try {
        game.host->animationFrame();
        web::page::sync();
        if (!game.firstFrameShown && game.host->drawnOnce()) {
            game.firstFrameShown = true;
            web::page::firstFrameDrawn();
        }
        if (game.engine->quitRequested()) {
            game.engine->prefs().flush();
            web::page::sync();
            stop("");
        }
    } catch (const std::exception& e) {
        stop(std::string("The game stopped: ") + e.what());
    }
}

} // namespace

extern "C" {

// One driver line in, its answer out (valid until the next call).
EMSCRIPTEN_KEEPALIVE const char* salon_drive(const char* line) {
    if (!game.driver) {
        game.answer = R"({"ok": false, "error": "the game has not started yet"})";
        return game.answer.c_str();
    }
    const size_t n = std::strlen(line);
    game.answer = n > driver::Driver::kMaxLineBytes ? driver::Driver::tooLongAnswer()
                                                    : game.driver->handle({line, n});
    web::page::sync();
    if (game.driver->quitRequested() && !game.stopped) stop("");
    return game.answer.c_str();
}

// The work of the last real-time frame (step and draw) in milliseconds, for measurements.
EMSCRIPTEN_KEEPALIVE double salon_last_frame_ms() {
    return game.host ? game.host->lastFrameMs() : 0;
}

// The page is going away (closed, reloaded, left): the store is written and kept.
EMSCRIPTEN_KEEPALIVE void salon_page_hidden() {
    if (!game.engine) return;
    game.engine->prefs().flush();
    web::page::sync();
}
}

int main(int argc, char** argv) {
    Options o;
    std::string problem;
    if (!parse(argc, argv, o, problem)) {
        web::page::fail("The game cannot start: " + problem + ".");
        return 1;
    }
    // The game's own content draws from the built atlases; fixture content keeps every
    // asset name accepted.
    if (o.config.contentDir == kGameContent) engine::assets::useGameAssets();
    game.engine = std::make_unique<engine::Engine>(o.config);
    auto& eng = *game.engine;
    platform::configure({o.config.contentDir, o.config.dataDir, o.drive});
    connectEvents(eng);
    if (o.config.contentDir == kGameContent)
        web::downloads::follow(eng, engine::assets::assetsDir().c_str(), !o.drive);
    if (!o.drive) {
        // A driven page keeps the recording output and the simulated ping, as --headless.
        engine::audio::useDeviceOutput();
        platform::setPingService(std::make_unique<web::RequestPingService>());
    }
    std::string error;
    game.host = web::WebHost::create(eng, o.drive, &error);
    if (!game.host) {
        web::page::fail(error);
        return 1;
    }
    web::page::start(eng, o.drive);
    try {
        if (o.scene.empty() && !eng.scenes().catalogue().empty())
            o.scene = eng.scenes().catalogue()[0];
        if (!o.scene.empty()) eng.scenes().loadNow(o.scene);
        // The game launches as on a device: its first frame runs before anything else.
        game.host->frame();
    } catch (const std::exception& e) {
        web::page::fail(std::string("The game cannot start: ") + e.what());
        return 1;
    }
    game.driver = std::make_unique<driver::Driver>(eng, *game.host);
    web::page::sync();
    emscripten_set_main_loop(animationFrame, 0, false);
    return 0;
}
