/*
 * Converts between screen pixels and world points and finds the camera to do it through. Each
 * conversion first builds a View (centre, half height, pixel rectangle) from a camera or from
 * defaults, then hands it to toWorld or toScreen. The View is rebuilt per call, so moved cameras
 * and resized screens take effect at once. Cameras enter a per-engine list when enabled and leave
 * it when disabled, and mainCamera reads that list.
 */
#include "engine/draw/camera.h"

#include <algorithm>

namespace engine {

namespace {

// The enabled cameras of one engine, so finding the main one needs no scene walk.
struct Cameras final : System {
    explicit Cameras(Engine&) {}
    std::vector<Camera*> enabled;
};

struct View {
    Vec2 centre;
    float halfHeight;
    Viewport port;
};

// At least one pixel each way, so the divisions by width and height further down stay finite on a
// screen of size zero.
Viewport screenOf(const Engine& e) {
    return {0, 0, float(std::max(1, e.screenWidth())), float(std::max(1, e.screenHeight()))};
}

// The largest rectangle of the aspect centred on the screen.
Viewport fit(const Viewport& screen, float aspect) {
    // Written as a negation so that NaN, like 0, yields the whole screen.
    if (!(aspect > 0)) return screen;
    Viewport v = screen;
    // A 1920 x 1080 screen (1.78) with aspect 4/3 gets a view 1440 wide starting at x = 240.
    if (screen.width / screen.height > aspect) {
        v.width = screen.height * aspect;
        v.x = (screen.width - v.width) / 2;
    } else {
        v.height = screen.width / aspect;
        v.y = (screen.height - v.height) / 2;
    }
    return v;
}

View viewOf(Engine& e, const Camera* cam) {
    View v{{0, 0}, Camera::kDefaultSize, screenOf(e)};
    if (cam) {
        v.centre = cam->transform().position().xy();
        v.halfHeight = cam->orthographicSize;
        v.port = cam->viewport();
    }
    // A zero or broken size would turn every pointer position into NaN.
    if (!(v.halfHeight > 0) || !isFinite(v.halfHeight)) v.halfHeight = Camera::kDefaultSize;
    return v;
}

// The pixel becomes -1 to 1 across the viewport, with y turned over. With an 800 x 600 viewport,
// half height 5 and centre (0, 0), pixel (800, 0) gives (6.67, 5). Pixels outside the viewport
// extrapolate.
Vec3 toWorld(const View& v, Vec2 s) {
    const Viewport& p = v.port;
    const float halfWidth = v.halfHeight * p.width / p.height;
    return {v.centre.x + ((s.x - p.x) / p.width * 2 - 1) * halfWidth,
            v.centre.y + (1 - (s.y - p.y) / p.height * 2) * v.halfHeight, 0};
}

// The inverse of toWorld; the depth w.z plays no part.
Vec2 toScreen(const View& v, Vec3 w) {
    const Viewport& p = v.port;
    const float halfWidth = v.halfHeight * p.width / p.height;
    return {p.x + ((w.x - v.centre.x) / halfWidth + 1) * 0.5f * p.width,
            p.y + (1 - (w.y - v.centre.y) / v.halfHeight) * 0.5f * p.height};
}

} // namespace

SALON_SYSTEM(Cameras);

float Camera::aspect() const {
    if (aspect_ > 0) return aspect_;
    const Viewport screen = screenOf(engine());
    return screen.width / screen.height;
}

void Camera::setAspect(float ratio) { aspect_ = ratio > 0 && isFinite(ratio) ? ratio : 0; }

Viewport Camera::viewport() const { return fit(screenOf(engine()), aspect_); }

Vec3 Camera::screenToWorld(Vec2 screen) const { return toWorld(viewOf(engine(), this), screen); }
Vec2 Camera::worldToScreen(Vec3 world) const { return toScreen(viewOf(engine(), this), world); }

void Camera::onEnable() { engine().system<Cameras>().enabled.push_back(this); }
void Camera::onDisable() {
    auto& list = engine().system<Cameras>().enabled;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// The list is in order of enabling, which says nothing about the hierarchy, so it settles the
// answer only for zero or one camera.
Camera* mainCamera(Engine& e) {
    auto& list = e.system<Cameras>().enabled;
    if (list.empty()) return nullptr;
    if (list.size() == 1) return list.front();
    return e.findComponent<Camera>(); // several: the first in hierarchy order wins
}

Camera* Camera::main() {
    Engine* e = Engine::currentOrNull();
    return e ? mainCamera(*e) : nullptr;
}

Vec3 screenToWorld(Engine& e, Vec2 screen) { return toWorld(viewOf(e, mainCamera(e)), screen); }
Vec2 worldToScreen(Engine& e, Vec3 world) { return toScreen(viewOf(e, mainCamera(e)), world); }
Viewport viewport(Engine& e) {
    const Camera* cam = mainCamera(e);
    return cam ? cam->viewport() : screenOf(e);
}
bool onLetterboxBar(Engine& e, Vec2 screen) {
    const Camera* cam = mainCamera(e);
    return cam && cam->aspectSetting() > 0 && !cam->viewport().contains(screen);
}

SALON_REFLECT(Camera, r) {
    r.field("orthographicSize", &Camera::orthographicSize);
    r.field("background", &Camera::background);
    // As set (0: follows the screen), so a copy of the camera follows the screen too.
    r.property<float>("aspect", &Camera::aspectSetting, &Camera::setAspect);
}

} // namespace engine
