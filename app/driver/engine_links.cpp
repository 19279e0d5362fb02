// Where the driver meets engine subsystems beyond the core: the UI and the camera for screen
// points, the tween system for counts. While a subsystem is still missing from the build the
// driver says it cannot tell, rather than guess.
#include "app/driver/commands.h"
#include "engine/core/engine.h"

#if SALON_DRIVER_HAVE_CAMERA
#include "engine/draw/camera.h"
#endif
#if SALON_DRIVER_HAVE_UI
#include "engine/ui/ui.h"
#endif
#if SALON_DRIVER_HAVE_TWEENS
#include "engine/tween/tween.h"
#endif

namespace driver {

std::optional<engine::Vec2> screenPointOf(engine::Engine& e, engine::GameObject& o) {
#if SALON_DRIVER_HAVE_UI
    // A UI object: the centre of its rectangle as laid out now.
    engine::ui::layout(e);
    if (auto centre = engine::ui::screenCenter(o)) return centre;
#endif
#if SALON_DRIVER_HAVE_CAMERA
    return engine::worldToScreen(e, o.transform().position());
#else
    (void)e;
    (void)o;
    return std::nullopt;
#endif
}

engine::Vec2 toScreen(engine::Engine& e, engine::Vec2 p, const std::string& space) {
    if (space == "screen") return p;
    if (space != "world") fail("\"space\" must be \"world\" or \"screen\"");
#if SALON_DRIVER_HAVE_CAMERA
    return engine::worldToScreen(e, engine::Vec3(p));
#else
    (void)e;
    fail("world points need the camera, which is not available yet; give \"space\": \"screen\"");
#endif
}

json tweenCount(engine::Engine& e) {
#if SALON_DRIVER_HAVE_TWEENS
    return e.system<engine::tween::Tweens>().running();
#else
    (void)e;
    return nullptr;
#endif
}

} // namespace driver
