// The primary pointer, touch first: it exists while the finger or the mouse button is down.
//
// The window and the driver feed pointerDown / pointerMove / pointerUp; they are queued and
// applied in order at the input stage of the next frame. Then, on world colliders (the top
// one under the point by drawing order, see engine/physics/physics.h), to the enabled
// components of the collider's object:
//   press   -> onPointerDown;
//   held    -> onPointerDrag on the pressed object every later frame of the press, with the
//              world movement since its last report (zero when the pointer rests), even
//              when the pointer has left it;
//   release -> onPointerUp on the pressed object wherever the pointer is, then
//              onPointerClick when the top collider there is still that object's;
//   over    -> onPointerOver every frame the pointer exists over a collider that no layer
//              covers, after that frame's press, drag and release reports: the top one
//              under the point apart from the pressed object and its children, so what
//              lies under a held tool hears it (the tool itself hears its drag).
// Layers over the world (UI, ads; engine/input/pointer_layer.h) take the pointer first.
// A position that is not a number is dropped with a log line.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/input/pointer_layer.h"

namespace engine::input {

enum class PointerAction { Down, Move, Up };

class Input final : public System {
public:
    explicit Input(Engine& engine);
    ~Input() override;

    // Screen pixels from the top left, y down.
    void pointerDown(Vec2 screen);
    void pointerMove(Vec2 screen);
    void pointerUp(Vec2 screen);
    void queue(PointerAction action, Vec2 screen);
    // Events queued and not applied yet, oldest first (a recorder reads what a window added).
    struct Queued {
        PointerAction action;
        Vec2 screen;
    };
    const std::vector<Queued>& queued() const { return queue_; }

    bool pointerHeld() const { return held_; }
    Vec2 pointerScreen() const { return screen_; } // last known position, even after release
    Vec3 pointerWorld() const;                     // the same through the main camera, z = 0
    // What the last press landed on: a collider's object or what a layer reported; null
    // when it landed on nothing.
    GameObject* lastPressTarget() const;
    GameObject* pressedObject() const; // the object holding the current world press
    // The layer that took the last press (null: the world had it, or nothing did).
    PointerLayer* lastPressLayer() const { return lastLayer_; }

    // What a press at this point would land on now, without pressing: the covering layer
    // (null for the world) and the object (null when the layer is no object, or nothing is
    // there).
    struct Hit {
        PointerLayer* layer = nullptr;
        GameObject* object = nullptr;
    };
    Hit hitAt(Vec2 screen) const;

    // The system pointer (mouse cursor) is shown while this is true; the window reads it.
    bool systemPointerVisible() const { return cursorVisible_; }
    void setSystemPointerVisible(bool on) { cursorVisible_ = on; }

    // The press under way, if any, now belongs to `layer` (which must be registered): what
    // held it hears its release at once where the pointer is, with no click, and its moves
    // and release go to `layer`. For something that opens over the game mid-press (an ad).
    void handPressTo(PointerLayer& layer);

    void addLayer(PointerLayer& layer, int priority);
    void removeLayer(PointerLayer& layer);

    // The input stage: applies the queued events and sends this frame's reports.
    void frame();

private:
    struct Layer {
        PointerLayer* layer;
        int priority;
        long long added;
    };
    void press(Vec2 screen);
    void release(Vec2 screen);
    PointerEvent eventAt(Vec2 screen, Vec3 lastWorld) const;
    PointerLayer* coveringLayer(Vec2 screen) const;
    GameObject* worldObjectAt(Vec2 screen) const;
    GameObject* overObjectAt(Vec2 screen, const GameObject* held) const;

    Engine& engine_;
    int hook_ = 0;
    std::vector<Queued> queue_;
    std::vector<Layer> layers_;
    long long layersAdded_ = 0;
    bool held_ = false;
    bool cursorVisible_ = true;
    bool pressedThisFrame_ = false;
    Vec2 screen_;
    PointerLayer* pressLayer_ = nullptr; // the layer that owns the current press
    Ref<GameObject> pressed_;            // the object that owns the current world press
    Vec3 lastReportWorld_;               // pointer world position at the last report
    Ref<GameObject> lastTarget_;
    PointerLayer* lastLayer_ = nullptr;
};

// The running engine's input.
Input& input();

} // namespace engine::input
