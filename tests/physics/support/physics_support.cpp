/*
 * Builds a running engine from a JSON list of objects and collects what their recorders hear.
 * Reports from all worlds go into one shared journal that is not emptied here, so a test compares
 * only the lines added during a call.
 */
#include "physics/support/physics_support.h"

#include "engine/core/reflect.h"

namespace physics_test {

std::vector<std::string>& journal() {
    static std::vector<std::string> lines;
    return lines;
}

void PhysicsRecorder::note(const std::string& kind, engine::Collider& other) {
    journal().push_back(gameObject().name() + " " + kind + " " + other.gameObject().name());
    if (destroySelfOn == kind) engine().destroy(gameObject());
    if (disableOtherOn == kind) other.setEnabled(false);
    // Has to stay last: the earlier checks read members of this object.
    if (destroySelfNowOn == kind) engine().destroyImmediate(gameObject()); // this is gone now
}

void PhysicsRecorder::point(const std::string& kind, const engine::PointerEvent& e) {
    // With the flag off, a report leaves no trace in the journal or in events and triggers no
    // destruction.
    if (!pointer) return;
    journal().push_back(gameObject().name() + " " + kind);
    events.push_back(e);
    if (destroySelfOn == kind) engine().destroy(gameObject());
}

SALON_REFLECT(PhysicsRecorder, r) {
    r.field("destroySelfOn", &PhysicsRecorder::destroySelfOn);
    r.field("destroySelfNowOn", &PhysicsRecorder::destroySelfNowOn);
    r.field("disableOtherOn", &PhysicsRecorder::disableOtherOn);
    r.field("pointer", &PhysicsRecorder::pointer);
}

World::World(const nlohmann::json& objects) : engine(engine::Engine::Config{}) {
    // The scene must be registered under its name before loadNow can find it.
    engine.scenes().registerScene("fixture", {{"objects", objects}});
    engine.scenes().loadNow("fixture");
}

engine::GameObject& World::at(const std::string& path) {
    auto* o = engine.find(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
}

} // namespace physics_test
