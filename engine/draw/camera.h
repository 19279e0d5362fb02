// The camera: orthographic, looking down the z axis at its object's x and y.
//
// orthographicSize is half the visible height in world units; the visible width follows the
// engine's screen aspect. Screen positions are pixels from the top left, y down. The main
// camera is the first active Camera in hierarchy order; without one the view is centred on
// the origin with the default size, so pointer input still works in bare test scenes.
#pragma once
#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace engine {

class Camera final : public Component {
    SALON_COMPONENT(Camera)
public:
    static constexpr float kDefaultSize = 5;
    float orthographicSize = kDefaultSize;
    Color background{0.1f, 0.1f, 0.15f, 1};

    float aspect() const;                  // screen width / height
    Vec3 screenToWorld(Vec2 screen) const; // z = 0
    Vec2 worldToScreen(Vec3 world) const;

    static Camera* main(); // of the running engine; null when none is active

    void onEnable() override;
    void onDisable() override;
};

// Through the main camera of the engine, or the default view when it has none.
Vec3 screenToWorld(Engine& engine, Vec2 screen);
Vec2 worldToScreen(Engine& engine, Vec3 world);
Camera* mainCamera(Engine& engine);

} // namespace engine
