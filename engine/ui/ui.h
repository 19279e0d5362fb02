// The UI: canvases of rectangles drawn over the world, with images, texts, buttons and masks.
//
// A root object with a Canvas is laid out in canvas units: its reference resolution scaled to
// the screen (matchWidthOrHeight 0 keeps the width, 1 the height, between them a blend). The
// engine places the canvas object itself (position and scale), so UI world positions are
// screen pixels with y up and world moves between UI objects work.
//
// Every UI object carries a UiRect: anchors (fractions of the parent's rectangle), a pivot,
// an anchored position (the pivot's offset from the anchor point) and a size (added to the
// anchors' span; the size itself when the anchors meet). The rect owns x and y of its
// object's local position: setting anchoredPosition moves the Transform, and moving the
// Transform (a tween) moves anchoredPosition with it. The Transform's scale and rotation apply
// around the pivot. A parent without UiRect or Canvas counts as a zero-size rect at its origin.
//
// Drawing order: canvases by sortingOrder, then hierarchy order; inside a canvas depth first,
// children over their parent. The pointer goes to the top raycast target under it (an
// enabled Image with raycastTarget, a Text with raycastTarget, or a Button's own rect),
// clipped by UiMasks above it, then up to the nearest Button. UI takes the pointer before the
// world: a press on UI never reaches a collider below, even on a non-interactable button.
// A press inside a ScrollTray (engine/ui/scroll_tray.h) that moves far enough becomes the
// tray's drag, and the button it began on lets go without a click.
#pragma once
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/reflect.h"
#include "engine/input/pointer_layer.h"

namespace engine {

class Canvas final : public Component {
    SALON_COMPONENT(Canvas)
public:
    Vec2 referenceResolution{1080, 1920};
    float matchWidthOrHeight = 0; // 0: width, 1: height
    int sortingOrder = 0;         // higher canvases draw over lower ones

    float scaleFactor() const; // screen pixels per canvas unit
    Vec2 canvasSize() const;   // the screen in canvas units

    void onEnable() override;
    void onDisable() override;
};

class UiRect final : public Component {
    SALON_COMPONENT(UiRect)
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 size{100, 100};

    Vec2 anchoredPosition() const;
    void setAnchoredPosition(Vec2 p);
    Vec2 rectSize() const; // the laid-out size in canvas units

    // Internal: brings the Transform and anchoredPosition in line (layout pass), with the
    // anchor point measured here or handed down by the walk.
    void sync() const;
    void syncAt(Vec2 anchorPoint) const;

private:
    void place(Vec2 anchorPoint) const;
    mutable Vec2 anchored_{0, 0};
    mutable Vec2 lastRef_{0, 0};   // anchor point used by the last placement
    mutable Vec2 lastLocal_{0, 0}; // local x, y written by the last placement
    mutable bool placed_ = false;
    bool anchoredSet_ = false; // content or code set anchoredPosition
};

enum class FillMethod { None, Horizontal, Vertical, Radial };

class Image final : public Component {
    SALON_COMPONENT(Image)
public:
    SpriteAsset sprite; // empty: a plain rectangle in the colour
    Color color;
    bool raycastTarget = true;
    FillMethod fillMethod = FillMethod::None;
    // Horizontal: 0 left, 1 right; vertical: 0 bottom, 1 top; radial: 0 bottom, 1 right,
    // 2 top, 3 left.
    int fillOrigin = 0;
    bool fillClockwise = true; // radial only

    float fill() const { return fill_; } // 0..1, shown when fillMethod is not None
    void setFill(float amount);          // kept within 0..1 (NaN: 0)

private:
    float fill_ = 1;
};

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text final : public Component {
    SALON_COMPONENT(Text)
public:
    std::string text;
    float size = 32; // line height in canvas units
    Color color{0, 0, 0, 1};
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool wrap = true;
    bool raycastTarget = false; // labels let the pointer through to what lies below
};

// A pressable rectangle. While held it shows pressedColor, while not interactable
// disabledColor, as a tint on its target image (the Image on its own object unless set).
// A press makes an interactable button the selected object; a click (press and release over
// the button, interactable at both) then raises onClick and the code listeners. A binding
// whose target or method is missing is a content error logged once with the button's path;
// the others still run. A non-interactable button takes the press and does nothing.
class Button final : public Component {
    SALON_COMPONENT(Button)
public:
    enum class Transition { None, ColorTint };

    bool interactable = true;
    Event onClick;
    Transition transition = Transition::ColorTint;
    Ref<Image> targetGraphic;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    void addListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void removeAllListeners() { listeners_.clear(); } // the code listeners; onClick stays
    // Runs a click as the pointer would (the interactable check included); true when it ran.
    bool click();
    bool pressed() const { return pressed_; }
    Color tint() const; // the colour the transition puts on the target image now

    void start() override;
    void onDisable() override { pressed_ = false; }
    void setPressed(bool on) { pressed_ = on; } // internal: the UI pointer

private:
    void raise();
    bool checkBinding(size_t index);
    std::vector<std::function<void()>> listeners_;
    std::vector<bool> reported_; // bindings already logged as broken
    bool pressed_ = false;
};

// Clips its children (not itself) to its rectangle on screen; nested masks intersect.
class UiMask final : public Component {
    SALON_COMPONENT(UiMask)
};

namespace ui {

// The currently selected UI object: the last button clicked, null when none or gone.
GameObject* selectedObject();
void setSelectedObject(GameObject* object);

// An object's rectangle on screen (pixels, y down): corners top-left, top-right,
// bottom-right, bottom-left. Null when the object is not under a canvas.
std::optional<std::array<Vec2, 4>> screenCorners(const GameObject& object);
std::optional<Vec2> screenCenter(const GameObject& object);

// The top raycast target under the screen point and the object the pointer goes to
// (its nearest Button, or the target itself). Null when no UI lies there.
struct Hit {
    GameObject* target = nullptr;
    GameObject* receiver = nullptr;
    Button* button = nullptr;
};
Hit raycast(Engine& engine, Vec2 screen);

// Lays out every canvas now (the engine does it at the input stage and before drawing).
void layout(Engine& engine);

// The pointer layer the UI registers with the input system (tests may drive it directly).
input::PointerLayer& pointerLayer(Engine& engine);

} // namespace ui
} // namespace engine
