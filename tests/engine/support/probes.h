// Small component types and a fixture shared by the engine tests. Probes write what happened
// to them into one journal so a test can compare the whole order of calls at once.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/scenes.h"
#include "nlohmann/json.hpp"

namespace probes {

// "label:event" lines, in call order.
std::vector<std::string>& journal();
void note(const std::string& line);
// The journal lines that end with ":event" (or all of them when event is empty).
std::vector<std::string> notes(const std::string& event = "");

// Log lines that start with "content error:".
std::vector<std::string> contentErrors();

// Records every lifecycle call as "label:awake", "label:enable", ...
class TProbe : public engine::Component {
    SALON_COMPONENT(TProbe)
public:
    std::string label = "?";
    int value = 0;
    void awake() override { note(label + ":awake"); }
    void onEnable() override { note(label + ":enable"); }
    void start() override { note(label + ":start"); }
    void update() override { note(label + ":update"); }
    void lateUpdate() override { note(label + ":late"); }
    void onDisable() override { note(label + ":disable"); }
    void onDestroy() override { note(label + ":destroy"); }
    void onApplicationPause(bool paused) override { note(label + (paused ? ":pause" : ":resume")); }
    void Poke() { note(label + ":poke"); }
    void PokeWith(int n) { note(label + ":poke" + std::to_string(n)); }
    void Fail() { engine::contentError("poked too hard"); }
};

// The same calls, with an earlier and a later execution order.
class TEarly : public TProbe {
    SALON_COMPONENT(TEarly)
};
class TLate : public TProbe {
    SALON_COMPONENT(TLate)
};

// References of every kind, for the loader and deep copies.
class TLinker : public engine::Component {
    SALON_COMPONENT(TLinker)
public:
    engine::Ref<engine::GameObject> target;
    engine::Ref<TProbe> probe;
    std::vector<engine::Ref<engine::GameObject>> list;
    engine::Event onPoke;
    int number = 0;
    float speed = 0;
    bool flag = false;
    std::string text;
    engine::Vec3 offset;
    engine::Color tint;
    engine::SpriteAsset picture;
    engine::SoundAsset sound;
    std::vector<int> numbers;
    void Fire() {
        note("fire");
        onPoke.invoke();
    }
};

// Overrides update out of sight (private): the frame must still call it.
class TQuiet : public engine::Component {
    SALON_COMPONENT(TQuiet)
    void update() override { note("quiet:update"); }
};

// Keeps the one instance of its type in a static handle.
class TSingleton : public engine::Component {
    SALON_COMPONENT(TSingleton)
public:
    static engine::Ref<TSingleton> instance;
    void awake() override { instance = this; }
};

// Runs whatever the test gives it at each stage; also offers calls and sequences by name.
class TScript : public engine::Component {
    SALON_COMPONENT(TScript)
public:
    std::function<void(TScript&)> onStart, onUpdate, onLate, onDestroyed;
    int ticks = 0;
    void start() override {
        if (onStart) onStart(*this);
    }
    void update() override {
        if (onUpdate) onUpdate(*this);
    }
    void lateUpdate() override {
        if (onLate) onLate(*this);
    }
    void onDestroy() override {
        if (onDestroyed) onDestroyed(*this);
    }
    void Tick() {
        ++ticks;
        note(stamp("tick"));
    }
    void Once() { note(stamp("once")); }
    engine::Task Blink();      // notes "blink@frame" every quarter second, forever
    engine::Task Count(int n); // notes "count@frame" n times, a frame apart

    static std::string stamp(const std::string& what);
};

// Every engine test runs its own engine with nothing on disk, a fixed seed and a quiet log.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();
    ~EngineTest() override;
    engine::Engine& eng() { return *engine_; }
    // Registers a scene, makes it the only one in the build (plus `others`) and loads it now.
    void loadScene(const std::string& name, const nlohmann::json& file,
                   std::vector<std::string> others = {});
    engine::GameObject& object(const std::string& path);
    template <class T> T& component(const std::string& path) {
        auto* c = object(path).getComponent<T>();
        if (!c) throw std::runtime_error("no component at " + path);
        return *c;
    }

    std::unique_ptr<engine::Engine> engine_;
};

} // namespace probes
