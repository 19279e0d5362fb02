#include "app/web/downloads.h"

#include <emscripten.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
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

struct Plan {
    std::string dir;
    std::map<std::string, long long> bytes;                // later file -> size
    std::map<std::string, std::vector<std::string>> files; // scene -> its later files
};

bool present(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

} // namespace

void follow(engine::Engine& engine, const char* assetsDir) {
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
        if (f.is_object() && f.value("path", "") != "")
            plan->bytes[f["path"].get<std::string>()] = f.value("bytes", 1LL);
    for (auto& [scene, entry] : j["scenes"].items())
        if (entry.is_object() && entry.contains("files") && entry["files"].is_array())
            for (auto& f : entry["files"])
                if (f.is_string() && plan->bytes.count(f.get<std::string>()))
                    plan->files[scene].push_back(f.get<std::string>());
    // Files arrive whole (the page writes each under its final name once complete).
    engine.scenes().setReadiness([plan](const std::string& scene) {
        auto it = plan->files.find(scene);
        if (it == plan->files.end()) return 1.0f;
        long long have = 0, total = 0;
        for (const auto& f : it->second) {
            const long long b = plan->bytes[f];
            total += b;
            if (present(plan->dir + "/" + f)) have += b;
        }
        return total ? static_cast<float>(have) / static_cast<float>(total) : 1.0f;
    });
    engine.scenes().onActiveSceneChanged(
        [](const std::string&, const std::string& scene) { jsSceneChanged(scene.c_str()); });
}

} // namespace web::downloads
