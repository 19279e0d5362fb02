// The camera: orthographic, looking down the z axis at its object's x and y.
//
// orthographicSize is half the visible height in world units. The view's aspect (width /
// height) follows the screen's until a scene sets one: then the view is the largest
// rectangle of that aspect centred on the screen, and the rest of the screen shows bars
// (letterbox or pillarbox), never a stretched picture. World drawing, the UI canvases and
// the pointer all map through that rectangle, the viewport. Screen positions are pixels
// from the top left, y down. The main camera is the first active Camera in hierarchy order;
// without one the view spans the screen, centred on the origin with the default size, so
// pointer input still works in bare test scenes.
#pragma once
#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace engine {

// A rectangle of the screen in pixels from the top left.
struct Viewport {
    float x = 0, y = 0, width = 1, height = 1;
    bool contains(Vec2 screen) const {
        return screen.x >= x && screen.x <= x + width && screen.y >= y && screen.y <= y + height;
    }
    bool operator==(const Viewport&) const = default;
};

class Camera final : public Component {
    SALON_COMPONENT(Camera)
public:
    static constexpr float kDefaultSize = 5;
    float orthographicSize = kDefaultSize;
    Color background{0.1f, 0.1f, 0.15f, 1};

    float aspect() const;        // the view's width / height: the set aspect, else the screen's
    void setAspect(float ratio); // 0 (or anything not positive and finite) follows the screen
    void resetAspect() { setAspect(0); }
    float aspectSetting() const { return aspect_; } // 0 while the view follows the screen
    Viewport viewport() const;

    Vec3 screenToWorld(Vec2 screen) const; // z = 0
    Vec2 worldToScreen(Vec3 world) const;

    static Camera* main(); // of the running engine; null when none is active

    void onEnable() override;
    void onDisable() override;

private:
    float aspect_ = 0;
};

// Through the main camera of the engine, or the default view when it has none.
Vec3 screenToWorld(Engine& engine, Vec2 screen);
Vec2 worldToScreen(Engine& engine, Vec3 world);
Viewport viewport(Engine& engine); // the main camera's, else the whole screen
// True where the main camera letterboxes and the point lies outside its view: on a bar,
// where nothing of the game is shown and so nothing takes the pointer.
bool onLetterboxBar(Engine& engine, Vec2 screen);
Camera* mainCamera(Engine& engine);

} // namespace engine
