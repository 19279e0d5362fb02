// The build catalogue and scene switching. A load replaces the running scene as a whole at
// the end of the frame; objects marked to survive loads stay. A name or position that is not
// in the catalogue is a content error and the running scene stays.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "nlohmann/json_fwd.hpp"

namespace engine {

class Engine;

struct AsyncLoad {
    std::string scene;
    float progress = 0; // reaches 0.9 while activation is held back, 1 when done
    bool allowSceneActivation = true;
    bool isDone = false;
};

class Scenes {
public:
    explicit Scenes(Engine& engine);
    ~Scenes();

    // Reads content/build.json ({"scenes": [names in build order]}).
    void loadCatalogue();
    void setCatalogue(std::vector<std::string> names);
    const std::vector<std::string>& catalogue() const { return catalogue_; }
    int indexOf(const std::string& name) const; // -1 when absent

    // In-memory scene files (tests, fixtures); they win over files of the same name.
    void registerScene(const std::string& name, const nlohmann::json& file);
    void registerPrefab(const std::string& name, const nlohmann::json& file);

    void load(const std::string& name); // switches at the end of the frame
    void load(int index);
    std::shared_ptr<AsyncLoad> loadAsync(const std::string& name);
    std::shared_ptr<AsyncLoad> loadAsync(int index);
    void loadNow(const std::string& name); // builds at once (start-up, tests)

    const std::string& activeName() const { return active_; }
    // The pictures the active scene's file names (what its screen needs drawn), sorted.
    const std::vector<std::string>& activeSprites() const { return activeSprites_; }
    int activeIndex() const;
    bool switchPending() const { return !pending_.empty() || async_ != nullptr; }

    // How much of a scene's downloaded files are there (0..1); without a hook, all of them.
    // A scene switches in only once its files are all there: a load waits for them, and an
    // asynchronous load's progress follows them (the browser fetches later scenes' pictures
    // while the game runs).
    using Readiness = std::function<float(const std::string& scene)>;
    void setReadiness(Readiness readiness) { readiness_ = std::move(readiness); }
    float readiness(const std::string& scene) const;

    // Called after another scene became active (old name, new name), before the new
    // scene's starts run (they come with its first frame). The id ends the subscription.
    int onActiveSceneChanged(std::function<void(const std::string&, const std::string&)> fn);
    void removeActiveSceneChanged(int id);

    // Internal: runs at the end of every frame.
    void afterFrame();
    const nlohmann::json* sceneFile(const std::string& name);
    const nlohmann::json* prefabFile(const std::string& name);

    // Switches that found no scene to build (its file missing or unreadable), and the last
    // one's reason as logged: a caller waiting for a switch stops waiting on it.
    int failedSwitches() const { return failedSwitches_; }
    const std::string& lastSwitchFailure() const { return lastSwitchFailure_; }

private:
    void activate(const std::string& name);
    Engine& engine_;
    std::vector<std::string> catalogue_;
    std::string active_, pending_;
    std::vector<std::string> activeSprites_;
    Readiness readiness_;
    std::shared_ptr<AsyncLoad> async_;
    int asyncFrames_ = 0;
    int failedSwitches_ = 0;
    std::string lastSwitchFailure_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::pair<int, std::function<void(const std::string&, const std::string&)>>>
        listeners_;
    int nextListener_ = 1;
};

} // namespace engine
