// Fixture scenes and a component that writes down every report it hears.
#pragma once
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/physics/physics.h"
#include "nlohmann/json.hpp"

namespace physics_test {

// Lines "Receiver kind Other", in the order heard, for every engine of the test.
std::vector<std::string>& journal();

// Writes every contact and pointer report of its object into the journal. With
// `destroySelfOn` or `hideOtherOn` naming a report ("enter", "exit", "down"...), it destroys
// its own object, or switches the other collider off, when it hears that report.
class PhysicsRecorder final : public engine::Component {
    SALON_COMPONENT(PhysicsRecorder)
public:
    std::string destroySelfOn, destroySelfNowOn, disableOtherOn;
    bool pointer = true;

    void onTriggerEnter(engine::Collider& o) override { note("enter", o); }
    void onTriggerStay(engine::Collider& o) override { note("stay", o); }
    void onTriggerExit(engine::Collider& o) override { note("exit", o); }
    void onCollisionEnter(engine::Collider& o) override { note("hit", o); }
    void onCollisionExit(engine::Collider& o) override { note("part", o); }
    void onPointerDown(const engine::PointerEvent& e) override { point("down", e); }
    void onPointerDrag(const engine::PointerEvent& e) override { point("drag", e); }
    void onPointerUp(const engine::PointerEvent& e) override { point("up", e); }
    void onPointerClick(const engine::PointerEvent& e) override { point("click", e); }
    void onPointerOver(const engine::PointerEvent& e) override { point("over", e); }

    std::vector<engine::PointerEvent> events; // pointer reports, in order

private:
    void note(const std::string& kind, engine::Collider& other);
    void point(const std::string& kind, const engine::PointerEvent& e);
};

// An engine with a 540 x 960 screen running the given objects as scene "fixture".
struct World {
    explicit World(const nlohmann::json& objects);
    engine::Engine engine;
    engine::GameObject& at(const std::string& path);
    template <class T> T& get(const std::string& path) {
        auto* c = at(path).getComponent<T>();
        if (!c) throw std::runtime_error(path + " has no " + T::staticTypeName());
        return *c;
    }
    // Journal lines written during the call.
    template <class F> std::vector<std::string> during(F&& fn) {
        const size_t from = journal().size();
        fn();
        return {journal().begin() + long(from), journal().end()};
    }
    std::vector<std::string> step() {
        return during([&] { engine.step(1.0f / 60); });
    }
};

} // namespace physics_test
