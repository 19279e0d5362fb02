// Where the driver meets engine subsystems beyond the core: the camera for screen points and
// the tween system for counts. A subsystem that is not in this build answers "unknown".
#include "app/driver/commands.h"
#include "engine/core/engine.h"

#if SALON_DRIVER_HAVE_CAMERA
#include "engine/draw/camera.h"
#endif

namespace driver {

std::optional<engine::Vec2> screenPointOf(engine::Engine& e, engine::GameObject& o) {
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

json tweenCount(engine::Engine&) { return nullptr; }

} // namespace driver
