// The game's executable. Until the window and the driver arrive, `--headless` runs a
// scene for a number of frames and exits.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/scenes.h"

namespace {
void usage() {
    std::fprintf(stderr,
                 "usage: salon [--headless] [--data DIR] [--seed N] [--size WxH] [--scene NAME] "
                 "[--frames N] [--content DIR]\n");
}
} // namespace

int main(int argc, char** argv) {
    engine::Engine::Config config;
    config.contentDir = std::string(SALON_SOURCE_DIR) + "/content";
    config.dataDir = "salon-data";
    std::string scene;
    long frames = 60;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--headless")
            continue;
        else if (a == "--data")
            config.dataDir = next();
        else if (a == "--content")
            config.contentDir = next();
        else if (a == "--seed")
            config.seed = std::strtoull(next().c_str(), nullptr, 10);
        else if (a == "--scene")
            scene = next();
        else if (a == "--frames")
            frames = std::strtol(next().c_str(), nullptr, 10);
        else if (a == "--size") {
            std::string s = next();
            if (std::sscanf(s.c_str(), "%dx%d", &config.screenWidth, &config.screenHeight) != 2) {
                usage();
                return 2;
            }
        } else {
            usage();
            return 2;
        }
    }
    engine::Engine eng(config);
    try {
        if (scene.empty() && !eng.scenes().catalogue().empty()) scene = eng.scenes().catalogue()[0];
        if (!scene.empty()) eng.scenes().loadNow(scene);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "salon: %s\n", e.what());
        return 1;
    }
    eng.stepFrames(static_cast<int>(frames));
    eng.prefs().flush();
    return 0;
}
