// Fuzz target: arbitrary bytes as one of the game's settings files, read by the code that
// reads it in the game. The first byte picks the file: the asset manifest, the build
// catalogue, the ad fill table, the services settings, the remote configuration settings and
// its fetched document, the packaged ad settings, the animation controller, the store
// links. A file that cannot be read must leave the reader's defaults and say so in one line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "engine/assets/catalogue.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/animation.h"
#include "game/services/ads/ads_remote_settings.h"
#include "game/services/services_settings.h"
#include "game/shell/mainmenu.h"
#include "nlohmann/json.hpp"
#include "platform/ads/ad_fill.h"
#include "platform/remote_config.h"

namespace fs = std::filesystem;

namespace {

const fs::path& dir() {
    static const fs::path d =
        fs::temp_directory_path() / ("salon_fuzz_settings_" + std::to_string(::getpid()));
    return d;
}

std::string write(const std::string& name, const std::string& text) {
    const fs::path p = dir() / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
}

// The fetched document's reader, as the remote configuration sources use it.
struct Document : platform::RemoteConfig {
    using platform::RemoteConfig::parseDocument;
};

// Every line the reader logged is one line.
void oneLineEach(size_t from) {
    for (const std::string& line : engine::log::since(from))
        if (line.find('\n') != std::string::npos) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    engine::log::setEcho(false);
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t from = engine::log::count();
    switch (data[0] % 8) {
    case 0: { // the asset manifest
        engine::assets::Catalogue c;
        const bool ok = c.load(write("manifest.json", text));
        for (auto& [name, s] : c.sprites())
            if (s.page < 0 || static_cast<size_t>(s.page) >= c.pages().size()) std::abort();
        if (!ok && !c.sprites().empty()) std::abort();
        break;
    }
    case 1: { // the build catalogue
        write("content/build.json", text);
        engine::Engine::Config config;
        config.contentDir = (dir() / "content").string();
        engine::Engine e(config);
        for (const std::string& name : e.scenes().catalogue())
            if (e.scenes().indexOf(name) < 0) std::abort();
        break;
    }
    case 2: { // the ad fill table
        platform::ads::FillTable t;
        t.loadFile(write("ad_fill.json", text));
        break;
    }
    case 3: { // the services settings, packaged and in the data folder
        const auto s = game::ServicesSettings::read(write("services.json", text),
                                                    write("data/services.json", text));
        if (s.shareSubFolder.empty() || s.shareSubFolder.find('/') != std::string::npos)
            std::abort();
        break;
    }
    case 4: { // the remote configuration's settings, and a fetched document
        auto rc = platform::makeRemoteConfig(write("remote_config.json", text),
                                             (dir() / "data").string());
        if (!rc) std::abort();
        std::map<std::string, std::string> values;
        std::string error;
        if (!Document::parseDocument(text, values, error) && error.empty()) std::abort();
        break;
    }
    case 5: { // the packaged ad settings
        game::AdsRemoteSettings s;
        const game::AdsRemoteSettings before = s;
        std::string error;
        if (!s.Overwrite(text, error)) {
            if (error.empty() || s.AdmobPings != before.AdmobPings ||
                s.NextInterstitialDelay != before.NextInterstitialDelay)
                std::abort(); // all or nothing
        }
        break;
    }
    case 6: { // an animation controller, played on an object
        engine::anim::clearRegistered();
        write("content/animations/fuzzed.json", text);
        engine::Engine::Config config;
        config.contentDir = (dir() / "content").string();
        engine::Engine e(config);
        e.scenes().registerScene(
            "Moves", nlohmann::json::parse(R"({"objects": [{"name": "Dancer", "components":
                [{"type": "Animation", "controller": "fuzzed"}], "children": [{"name": "Arm"}]}]})"));
        e.scenes().setCatalogue({"Moves"});
        e.scenes().loadNow("Moves");
        for (int i = 0; i < 4; ++i)
            e.step(0.4f);
        break;
    }
    default: { // the store links
        write("content/settings/store.json", text);
        engine::Engine::Config config;
        config.contentDir = (dir() / "content").string();
        engine::Engine e(config);
        std::string why;
        const std::string id = game::MainmenuObj::developerId(&why);
        if (id.empty() == why.empty()) std::abort();
        break;
    }
    }
    oneLineEach(from);
    engine::log::clear();
    return 0;
}
