#include "app/web/downloads.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"

namespace web::downloads {

namespace {

EM_JS(void, jsSceneChanged, (const char* scene), {
    if (Module.salonPage.sceneChanged) Module.salonPage.sceneChanged(UTF8ToString(scene));
});

// Asks the page to decode these pages (file system paths, one a line) with the browser's
// decoder; how many are still decoding.
EM_JS(int, jsDecodeAhead, (const char* paths), {
    var pictures = Module.pictures;
    return pictures ? pictures.decodeAhead(UTF8ToString(paths).split("\n")) : 0;
});

struct Plan {
    std::string dir;
    std::map<std::string, long long> bytes;                // later file -> size
    std::set<std::string> setPages;                        // decoded only when drawn
    std::map<std::string, std::vector<std::string>> files; // scene -> its later files
    std::map<std::string, std::string> pages; // scene -> its pages decoded ahead, one a line
    std::map<std::string, int> decodeWaits;   // scene -> frames it has waited for them
};

// The files' share of a scene's readiness; decoding its pages is the rest.
constexpr float kFilesShare = 0.95f;
// A switch waits at most this many frames for the browser's decodes (half a second in real
// time); then the game decodes what is not there yet itself.
constexpr int kMaxDecodeWaitFrames = 30;

bool present(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

void follow(engine::Engine& engine, const char* assetsDir, bool decodeAhead) {
    auto plan = std::make_shared<Plan>();
    plan->dir = assetsDir;
    std::ifstream in(plan->dir + "/web_assets.json");
    if (!in) return;
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object() || !j.contains("later") || !j.contains("scenes")) {
        engine::log::warn("Web : " + plan->dir +
                          "/web_assets.json is malformed; scenes load "
                          "without waiting for their files");
        return;
    }
    for (auto& f : j["later"])
        if (f.is_object() && f.value("path", "") != "") {
            const std::string path = f["path"].get<std::string>();
            plan->bytes[path] = f.value("bytes", 1LL);
            if (f.value("set", false)) plan->setPages.insert(path);
        }
    for (auto& [scene, entry] : j["scenes"].items())
        if (entry.is_object() && entry.contains("files") && entry["files"].is_array())
            for (auto& f : entry["files"]) {
                if (!f.is_string() || !plan->bytes.count(f.get<std::string>())) continue;
                const std::string path = f.get<std::string>();
                plan->files[scene].push_back(path);
                const bool png = path.size() > 4 && path.compare(path.size() - 4, 4, ".png") == 0;
                if (png && !plan->setPages.count(path)) {
                    std::string& pages = plan->pages[scene];
                    pages += (pages.empty() ? "" : "\n") + plan->dir + "/" + path;
                }
            }
    // Files arrive whole (the page writes each under its final name once complete); then the
    // browser decodes the scene's pages off the main thread before it switches in, so the
    // switch does not stop the game to decode them.
    engine.scenes().setReadiness([plan, decodeAhead](const std::string& scene) {
        auto it = plan->files.find(scene);
        if (it == plan->files.end()) return 1.0f;
        long long have = 0, total = 0;
        for (const auto& f : it->second) {
            const long long b = plan->bytes[f];
            total += b;
            if (present(plan->dir + "/" + f)) have += b;
        }
        if (have < total) return kFilesShare * static_cast<float>(have) / static_cast<float>(total);
        auto pages = plan->pages.find(scene);
        if (!decodeAhead || pages == plan->pages.end()) return 1.0f;
        int& waited = plan->decodeWaits[scene];
        if (jsDecodeAhead(pages->second.c_str()) == 0 || ++waited > kMaxDecodeWaitFrames) {
            waited = 0;
            return 1.0f;
        }
        return kFilesShare;
    });
    engine.scenes().onActiveSceneChanged(
        [](const std::string&, const std::string& scene) { jsSceneChanged(scene.c_str()); });
}

} // namespace web::downloads
