#include "app/launch.h"

#include <exception>

#include "engine/assets/catalogue.h"
#include "engine/core/scenes.h"
#include "engine/draw/particles.h"
#include "engine/sound/sound.h"
#include "platform/events.h"
#include "platform/platform.h"
#if SALON_HAVE_RENDER
#include "engine/audio/openal/openal_output.h"
#endif

namespace app {

namespace {

// Scene loads, sound requests and particle plays leave the game through the one event sink.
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

} // namespace

std::string gameContentDir() { return std::string(SALON_SOURCE_DIR) + "/content"; }

bool launch(const LaunchOptions& options, Game& game, std::string* error) {
    // The game's own content draws from the built atlases; fixture content (--content) keeps
    // every asset name accepted.
    if (options.config.contentDir == gameContentDir()) engine::assets::useGameAssets();
    game.engine = std::make_unique<engine::Engine>(options.config);
    engine::Engine& eng = *game.engine;
    // A window's frames never wait for the store's writes; stepped runs do, after each frame.
    eng.prefs().setDeterministic(options.headless);
    eng.prefs().startWriter();
    platform::configure({options.config.contentDir, options.config.dataDir, options.headless});
    connectEvents(eng);
#if SALON_HAVE_RENDER
    // Headless runs keep the recording output: no sound card is needed or touched.
    if (!options.headless) engine::audio::useDeviceOutput();
#endif
    // The first scene is built before the window opens, so its pages can decode while the
    // GL context comes up.
    try {
        std::string scene = options.scene;
        if (scene.empty() && !eng.scenes().catalogue().empty()) scene = eng.scenes().catalogue()[0];
        if (!scene.empty()) eng.scenes().loadNow(scene);
    } catch (const std::exception& e) {
        if (error) *error = e.what();
        return false;
    }
    game.host = GameHost::create(eng, options.headless, error);
    return game.host != nullptr;
}

} // namespace app
