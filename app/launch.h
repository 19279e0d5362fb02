// The game's start as a device makes it: the engine on its content and data folder, the
// platform stand-ins, the events the driver reports, the first scene built before the
// window opens, the host, and the first frame. main() and the replay share it.
#pragma once
#include <memory>
#include <string>

#include "app/game_host.h"
#include "engine/core/engine.h"

namespace app {

struct LaunchOptions {
    engine::Engine::Config config;
    bool headless = false;
    std::string scene; // empty: build position 0
};

struct Game {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<GameHost> host;
};

// The game's own content folder (this build's source tree).
std::string gameContentDir();

// Builds the engine, loads the first scene and opens the host, without running a frame.
// False with one sentence in *error.
bool launch(const LaunchOptions& options, Game& game, std::string* error);

} // namespace app
