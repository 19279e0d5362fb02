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
    float width, height;
};

View viewOf(Engine& e, const Camera* cam) {
    View v{{0, 0},
           Camera::kDefaultSize,
           float(std::max(1, e.screenWidth())),
           float(std::max(1, e.screenHeight()))};
    if (cam) {
        v.centre = cam->transform().position().xy();
        v.halfHeight = cam->orthographicSize;
    }
    // A zero or broken size would turn every pointer position into NaN.
    if (!(v.halfHeight > 0) || !isFinite(v.halfHeight)) v.halfHeight = Camera::kDefaultSize;
    return v;
}

Vec3 toWorld(const View& v, Vec2 s) {
    const float halfWidth = v.halfHeight * v.width / v.height;
    return {v.centre.x + (s.x / v.width * 2 - 1) * halfWidth,
            v.centre.y + (1 - s.y / v.height * 2) * v.halfHeight, 0};
}

Vec2 toScreen(const View& v, Vec3 w) {
    const float halfWidth = v.halfHeight * v.width / v.height;
    return {((w.x - v.centre.x) / halfWidth + 1) * 0.5f * v.width,
            (1 - (w.y - v.centre.y) / v.halfHeight) * 0.5f * v.height};
}

} // namespace

SALON_SYSTEM(Cameras);

float Camera::aspect() const {
    const Engine& e = engine();
    return float(std::max(1, e.screenWidth())) / float(std::max(1, e.screenHeight()));
}

Vec3 Camera::screenToWorld(Vec2 screen) const { return toWorld(viewOf(engine(), this), screen); }
Vec2 Camera::worldToScreen(Vec3 world) const { return toScreen(viewOf(engine(), this), world); }

void Camera::onEnable() { engine().system<Cameras>().enabled.push_back(this); }
void Camera::onDisable() {
    auto& list = engine().system<Cameras>().enabled;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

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

SALON_REFLECT(Camera, r) {
    r.field("orthographicSize", &Camera::orthographicSize);
    r.field("background", &Camera::background);
}

} // namespace engine
