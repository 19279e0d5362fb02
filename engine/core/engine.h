// The engine: the frame loop, time, scenes, systems and the services every component uses.
//
// Frame order (Engine::step):
//   input -> physics -> starts and update -> delayed calls and timed sequences -> tweens ->
//   late update -> late hooks (main-thread queue) -> render -> end-of-frame waits ->
//   deferred destroys -> store save (to its background writer) -> pending scene switch.
// The loop is stepped by its owner: the window's clock, or explicit steps in tests and in
// the driver, so every run is deterministic.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/prefs.h"
#include "engine/core/random.h"
#include "engine/core/reflect.h"

namespace engine {

struct Time {
    double time = 0;         // scaled seconds since launch
    double unscaledTime = 0; // unscaled seconds since launch (real time when windowed)
    float deltaTime = 0;
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    long long frame = 0; // frames run so far
};

enum class Stage { Input, Physics, Tweens, Late, Render, EndOfFrame, AfterScene };

// A per-engine subsystem (physics, input, tweens, renderer...). Created with the engine when
// registered with SALON_SYSTEM, or on first use through Engine::system<T>().
class System {
public:
    virtual ~System() = default;
};

class Scenes;

class Engine {
public:
    struct Config {
        std::string contentDir; // holds build.json, scenes/, prefabs/
        std::string dataDir;    // the preference store lives here; empty: memory only
        uint64_t seed = 1;
        int screenWidth = 540, screenHeight = 960;
    };
    explicit Engine(Config config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current(); // the engine that runs (content error if none)
    static Engine* currentOrNull();

    const Config& config() const { return config_; }
    Time& time() { return time_; }
    Random& random() { return random_; }
    Prefs& prefs() { return prefs_; }
    Scenes& scenes() { return *scenes_; }
    int screenWidth() const { return config_.screenWidth; }
    int screenHeight() const { return config_.screenHeight; }
    void setScreenSize(int w, int h);

    // One frame of dt unscaled seconds.
    void step(float dt);
    void stepFrames(int frames, float dt = 1.0f / 60.0f);
    void stepSeconds(float seconds, float dt = 1.0f / 60.0f);

    // Hooks that run at a stage of every frame, in the order they were added.
    int addHook(Stage stage, std::function<void()> fn);
    void removeHook(int id);

    template <class T> T& system();
    template <class T> T* findSystem() const;

    // Objects.
    GameObject& createObject(const std::string& name, GameObject* parent = nullptr);
    void destroy(GameObject& object); // deferred to the end of the frame
    void destroy(Component& component);
    void destroyImmediate(GameObject& object);
    void dontDestroyOnLoad(GameObject& root);
    // Roots of the running scene, then the roots kept across loads.
    std::vector<GameObject*> roots() const;
    GameObject* find(const std::string& path) const; // "Root/Child[1]/Leaf"
    GameObject* findByName(const std::string& name, bool includeInactive = true) const;
    template <class T> T* findComponent(bool includeInactive = false) const;
    template <class T> std::vector<T*> findComponents(bool includeInactive = false) const;
    std::vector<Component*> findComponents(const TypeInfo& type, bool includeInactive) const;
    // Deep copy with references inside the copy pointing into the copy.
    GameObject& instantiate(const GameObject& original, GameObject* parent = nullptr);

    // Application pause and quit. While paused, frames advance real time only: scaled time,
    // and with it every clock, delayed call, sequence and tween on it, stands still.
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }
    void requestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Counts for the driver's stats.
    size_t objectCount() const;
    size_t componentCount() const;
    size_t coroutineCount() const;
    size_t delayedCallCount() const;
    // The last frame's own work without drawing. A stepped run's frame also waits for the
    // background work it handed off (jobs, the store's writer), which a real-time frame never
    // does: whoever waits reports it with addWaitMicros and it is left out.
    double lastUpdateMicros() const { return lastUpdateMicros_; }
    void addWaitMicros(double micros) { waitMicros_ += micros; }

    // Logs a content error caught at a component call's boundary:
    // "content error: scene S, object P, component C, method M: what".
    void reportContentError(const Component* c, const std::string& member, const std::string& what);
    // Runs fn, catching content errors at that boundary.
    template <class F> void guarded(Component* c, const char* member, F&& fn);

    // Internal: lifecycle plumbing used by objects, components and the scene loader.
    void activateTree(GameObject& object);   // wake/enable after becoming active
    void deactivateTree(GameObject& object); // disable after becoming inactive
    void componentAdded(Component& c);
    void markStructureChanged() { structureDirty_ = true; }
    void adoptRoot(std::unique_ptr<GameObject> root, bool persistent);
    std::unique_ptr<GameObject> detachRoot(GameObject& root);
    void unloadSceneObjects();
    void runSceneAwake(const std::vector<GameObject*>& newRoots);
    bool isLive(const GameObject& o) const;
    // While building, new objects run no lifecycle until runSceneAwake.
    void beginBuild() { ++loading_; }
    void endBuild() { --loading_; }

    // Scheduler (delayed calls and sequences), used through Component.
    struct Scheduler;
    Scheduler& scheduler() { return *scheduler_; }

private:
    void callStarts();
    void callUpdates(bool late);
    void runHooks(Stage stage);
    void flushDestroys();
    void rebuildOrder();
    void componentSequence(Component& c);
    void sortByOrder(std::vector<Handle>& components) const;
    void wakeAndEnable(const std::vector<GameObject*>& roots);
    void unloadRoots(std::vector<std::unique_ptr<GameObject>>& roots);
    int loading_ = 0;

    Config config_;
    Time time_;
    Random random_;
    Prefs prefs_;
    std::unique_ptr<Scenes> scenes_;
    std::unique_ptr<Scheduler> scheduler_;
    std::vector<std::unique_ptr<GameObject>> sceneRoots_, persistentRoots_;
    std::vector<Component*> ordered_; // every component by execution order, then creation
    std::vector<Component*> updaters_, lateUpdaters_; // the ones whose type has the hook
    std::vector<Handle> passHandles_;                 // snapshot of one update pass
    bool structureDirty_ = true;
    std::vector<Handle> pendingStart_; // handles: a queued component may be destroyed first
    std::vector<Handle> pendingDestroyObjects_, pendingDestroyComponents_;
    struct Hook {
        int id;
        Stage stage;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks_;
    int nextHookId_ = 1;
    std::unordered_map<std::type_index, std::unique_ptr<System>> systems_;
    std::vector<System*> systemOrder_;
    bool paused_ = false, quitRequested_ = false;
    double lastUpdateMicros_ = 0, waitMicros_ = 0;
    Engine* previous_ = nullptr;
};

// Shortcuts to the running engine, for game code.
inline Engine& engine() { return Engine::current(); }
inline Time& time() { return Engine::current().time(); }
inline Random& random() { return Engine::current().random(); }
inline Prefs& prefs() { return Engine::current().prefs(); }
void destroy(GameObject& object);
void destroy(Component& component);

namespace systems {
using Factory = std::function<std::unique_ptr<System>(Engine&)>;
void add(std::type_index type, Factory factory);
const std::vector<std::pair<std::type_index, Factory>>& all();
} // namespace systems

template <class T> T& Engine::system() {
    auto it = systems_.find(typeid(T));
    if (it != systems_.end()) return static_cast<T&>(*it->second);
    auto sys = std::make_unique<T>(*this);
    T& ref = *sys;
    systemOrder_.push_back(sys.get());
    systems_.emplace(typeid(T), std::move(sys));
    return ref;
}
template <class T> T* Engine::findSystem() const {
    auto it = systems_.find(typeid(T));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
}
template <class T> T* Engine::findComponent(bool includeInactive) const {
    auto all = findComponents(T::staticType(), includeInactive);
    return all.empty() ? nullptr : static_cast<T*>(all.front());
}
template <class T> std::vector<T*> Engine::findComponents(bool includeInactive) const {
    std::vector<T*> out;
    for (auto* c : findComponents(T::staticType(), includeInactive))
        out.push_back(static_cast<T*>(c));
    return out;
}
template <class F> void Engine::guarded(Component* c, const char* member, F&& fn) {
    try {
        fn();
    } catch (const std::exception& e) {
        reportContentError(c, member, e.what());
    }
}

} // namespace engine

// Registers a System type to be created with every engine.
#define SALON_SYSTEM(T)                                                                            \
    [[maybe_unused]] static const bool salonSystem_##T =                                           \
        (::engine::systems::add(                                                                   \
             typeid(T),                                                                            \
             [](::engine::Engine& e) { return std::unique_ptr<::engine::System>(new T(e)); }),     \
         true)
