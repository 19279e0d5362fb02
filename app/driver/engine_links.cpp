// Where the driver meets engine subsystems beyond the core: the UI and the camera for screen
// points, the tween system for counts.
#include "app/driver/commands.h"
#include "engine/core/engine.h"
#include "engine/draw/camera.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"

namespace driver {

engine::Vec2 screenPointOf(engine::Engine& e, engine::GameObject& o) {
    // A UI object: the centre of its rectangle as laid out now.
    engine::ui::layout(e);
    if (auto centre = engine::ui::screenCenter(o)) return *centre;
    return engine::worldToScreen(e, o.transform().position());
}

engine::Vec2 toScreen(engine::Engine& e, engine::Vec2 p, const std::string& space) {
    if (space == "screen") return p;
    if (space != "world") fail("\"space\" must be \"world\" or \"screen\"");
    return engine::worldToScreen(e, engine::Vec3(p));
}

json tweenCount(engine::Engine& e) { return e.system<engine::tween::Tweens>().running(); }

} // namespace driver
