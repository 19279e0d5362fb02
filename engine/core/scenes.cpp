#include "engine/core/scenes.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/core/engine.h"
#include "engine/core/loader.h"
#include "nlohmann/json.hpp"

namespace engine {

struct Scenes::Impl {
    std::map<std::string, nlohmann::json> registeredScenes, registeredPrefabs;
    std::map<std::string, nlohmann::json, std::less<>> fileCache;      // "scenes/x" or "prefabs/x"
    std::map<std::string, std::string, std::less<>> unreadable;        // key -> why
    std::map<std::string, const nlohmann::json*, std::less<>> prefabs; // read, by name
};

Scenes::Scenes(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {}
Scenes::~Scenes() = default;

void Scenes::loadCatalogue() {
    const std::string file = engine_.config().contentDir + "/build.json";
    std::ifstream in(file);
    if (!in) {
        log::warn("content error: build catalogue " + file + " is missing");
        return;
    }
    try {
        auto j = nlohmann::json::parse(in);
        std::vector<std::string> names;
        for (auto& n : j.at("scenes"))
            names.push_back(n.get<std::string>());
        catalogue_ = std::move(names);
    } catch (const std::exception& e) {
        log::warn("content error: " + file + ": " + e.what());
    }
}

void Scenes::setCatalogue(std::vector<std::string> names) { catalogue_ = std::move(names); }

int Scenes::indexOf(const std::string& name) const {
    for (size_t i = 0; i < catalogue_.size(); ++i)
        if (catalogue_[i] == name) return static_cast<int>(i);
    return -1;
}

int Scenes::activeIndex() const { return indexOf(active_); }

void Scenes::registerScene(const std::string& name, const nlohmann::json& file) {
    impl_->registeredScenes[name] = file;
}
void Scenes::registerPrefab(const std::string& name, const nlohmann::json& file) {
    impl_->registeredPrefabs[name] = file;
}

// The parsed file under `key` ("scenes/x" or "prefabs/x"), read from contentDir on first use.
// A file that cannot be read is noted with why ("<path>: malformed file: ..."); the line that
// reports it is the use's (a scene switch, a prefab's place in a scene), naming both.
static const nlohmann::json* readCached(std::map<std::string, nlohmann::json, std::less<>>& cache,
                                        std::map<std::string, std::string, std::less<>>& unreadable,
                                        const std::string& contentDir, const std::string& key) {
    auto it = cache.find(key);
    if (it != cache.end()) return &it->second;
    if (unreadable.count(key)) return nullptr;
    const std::string path = contentDir + "/" + key + ".json";
    // Read whole in one call, then parsed from memory: the parser reads a stream a character
    // at a time.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        unreadable[key] = path + " is missing";
        return nullptr;
    }
    std::string text(static_cast<size_t>(std::max<std::streamoff>(0, in.tellg())), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    try {
        auto& slot = cache[key];
        slot = nlohmann::json::parse(text.data(), text.data() + text.size());
        if (!slot.is_object()) throw std::runtime_error("it holds no JSON object");
        return &slot;
    } catch (const std::exception& e) {
        cache.erase(key);
        unreadable[key] = path + ": malformed file: " + e.what();
        return nullptr;
    }
}

const nlohmann::json* Scenes::sceneFile(const std::string& name) {
    auto it = impl_->registeredScenes.find(name);
    if (it != impl_->registeredScenes.end()) return &it->second;
    if (engine_.config().contentDir.empty()) return nullptr;
    return readCached(impl_->fileCache, impl_->unreadable, engine_.config().contentDir,
                      "scenes/" + name);
}

const nlohmann::json* Scenes::prefabFile(const std::string& name) {
    auto it = impl_->registeredPrefabs.find(name);
    if (it != impl_->registeredPrefabs.end()) return &it->second;
    if (engine_.config().contentDir.empty()) return nullptr;
    // Asked once per instance: the parsed prefab by its name, without building its key.
    if (auto p = impl_->prefabs.find(name); p != impl_->prefabs.end()) return p->second;
    const nlohmann::json* file = readCached(impl_->fileCache, impl_->unreadable,
                                            engine_.config().contentDir, "prefabs/" + name);
    if (file) impl_->prefabs.emplace(name, file);
    return file;
}

void Scenes::load(const std::string& name) {
    if (indexOf(name) < 0) contentError("scene \"" + name + "\" is not in the build");
    pending_ = name;
}

void Scenes::load(int index) {
    if (index < 0 || index >= static_cast<int>(catalogue_.size()))
        contentError("build position " + std::to_string(index) + " is not in the build (" +
                     std::to_string(catalogue_.size()) + " scenes)");
    pending_ = catalogue_[static_cast<size_t>(index)];
}

std::shared_ptr<AsyncLoad> Scenes::loadAsync(const std::string& name) {
    if (indexOf(name) < 0) contentError("scene \"" + name + "\" is not in the build");
    async_ = std::make_shared<AsyncLoad>();
    async_->scene = name;
    asyncFrames_ = 0;
    return async_;
}

std::shared_ptr<AsyncLoad> Scenes::loadAsync(int index) {
    if (index < 0 || index >= static_cast<int>(catalogue_.size()))
        contentError("build position " + std::to_string(index) + " is not in the build (" +
                     std::to_string(catalogue_.size()) + " scenes)");
    return loadAsync(catalogue_[static_cast<size_t>(index)]);
}

void Scenes::loadNow(const std::string& name) {
    if (indexOf(name) < 0 && !sceneFile(name))
        contentError("scene \"" + name + "\" is not in the build");
    pending_.clear();
    activate(name);
}

int Scenes::onActiveSceneChanged(std::function<void(const std::string&, const std::string&)> fn) {
    listeners_.emplace_back(nextListener_, std::move(fn));
    return nextListener_++;
}

void Scenes::removeActiveSceneChanged(int id) {
    std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

float Scenes::readiness(const std::string& scene) const {
    if (!readiness_) return 1;
    return std::clamp(readiness_(scene), 0.0f, 1.0f);
}

void Scenes::afterFrame() {
    if (async_) {
        // Reading happens over a few frames and waits for the scene's files; activation waits
        // for permission at 0.9.
        ++asyncFrames_;
        const float ready = readiness(async_->scene);
        async_->progress = std::min({0.9f, 0.3f * static_cast<float>(asyncFrames_), 0.9f * ready});
        if (async_->progress >= 0.9f && ready >= 1 && async_->allowSceneActivation) {
            auto op = std::move(async_);
            async_.reset();
            pending_.clear();
            activate(op->scene);
            op->progress = 1;
            op->isDone = true;
            return;
        }
    }
    if (!pending_.empty()) {
        if (readiness(pending_) < 1) return; // the running scene stays until the files are in
        std::string name = std::move(pending_);
        pending_.clear();
        activate(name);
    }
}

void Scenes::activate(const std::string& name) {
    const nlohmann::json* file = sceneFile(name);
    if (!file) {
        // Nothing to build: tearing the running scene down would leave an empty screen.
        auto why = impl_->unreadable.find("scenes/" + name);
        lastSwitchFailure_ =
            "scene " + name + ": " +
            (why != impl_->unreadable.end() ? why->second
                                            : std::string("scene file is missing or unreadable"));
        ++failedSwitches_;
        log::warn("content error: " + lastSwitchFailure_);
        return;
    }
    const std::string old = active_;
    engine_.unloadSceneObjects();
    active_ = name;
    SceneLoader loader(engine_, [this](const std::string& p) { return prefabFile(p); });
    loader.explainMissingPrefabs([this](const std::string& p) {
        auto it = impl_->unreadable.find("prefabs/" + p);
        return it == impl_->unreadable.end() || it->second.ends_with(" is missing") ? std::string()
                                                                                    : it->second;
    });
    LoadResult r = loader.build(*file, "scenes/" + name + ".json");
    // A scene's parsed file goes once its objects are built: kept, every scene visited in a
    // run would stay in memory as parsed JSON. A second visit reads the file again, as the
    // first did. Prefab files, which many scenes share, stay parsed.
    impl_->fileCache.erase("scenes/" + name);
    for (auto& e : r.errors)
        log::warn("content error: " + e);
    activeSprites_ = std::move(r.sprites);
    engine_.runSceneAwake(r.roots);
    // A copy: listeners may subscribe or leave while they are told. One that left during
    // this round is not told any more.
    auto listeners = listeners_;
    for (auto& [id, l] : listeners) {
        const bool still = std::any_of(listeners_.begin(), listeners_.end(),
                                       [id = id](const auto& x) { return x.first == id; });
        if (!still) continue;
        try {
            l(old, name);
        } catch (const std::exception& e) {
            engine_.reportContentError(nullptr, "active scene changed", e.what());
        }
    }
}

} // namespace engine
