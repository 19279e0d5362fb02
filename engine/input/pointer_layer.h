// Layers drawn over the world (the UI, a full-screen ad) take the primary pointer first.
//
// On a press the input system asks the registered layers, highest priority first, whether
// they cover the point. The first that does owns that press: it gets the press, every move
// and the release, and the world below sees nothing of it (no press, drag, release or click
// on colliders). While a layer covers the pointer the world gets no over reports either.
// A press no layer covers goes to the world; its moves and release stay with the world even
// when they pass over a layer.
//
// Layers also answer, without being pressed, what a press at a point would land on
// (objectAt) and, for a layer that is not made of game objects (an ad), what it is
// (describe); the driver uses both to refuse a press a finger could not make.
#pragma once
#include <string>

#include "engine/core/math.h"

namespace engine {

class Engine;
class GameObject;

namespace input {

class PointerLayer {
public:
    virtual ~PointerLayer() = default;
    // True when something that takes the pointer lies under this screen point (pixels from
    // the top left, y down).
    virtual bool covers(Vec2 screen) const = 0;
    // A press this layer took, then each move of it and its release.
    // pointerDown returns the object the press landed on (a button, the ad), or null; the
    // driver reports it as what was hit.
    virtual GameObject* pointerDown(Vec2 screen) = 0;
    virtual void pointerMove(Vec2 /*screen*/) {}
    virtual void pointerUp(Vec2 screen) = 0;
    // The press this layer took was taken over by a layer above (an ad that opened): it ends
    // here, with no click.
    virtual void pointerCancel() {}
    // What pointerDown would return for this point, without pressing.
    virtual GameObject* objectAt(Vec2 /*screen*/) const { return nullptr; }
    // What this layer is, for sentences ("the app-open ad"); "" for a layer of game objects.
    virtual std::string describe() const { return ""; }
};

// Priorities: the UI uses kUiLayer, a full-screen ad kOverlayLayer (asked first).
constexpr int kUiLayer = 0;
constexpr int kOverlayLayer = 100;

// The layer must stay alive until removed. Equal priorities: the one added later is asked first.
void addPointerLayer(Engine& engine, PointerLayer& layer, int priority = kUiLayer);
void removePointerLayer(Engine& engine, PointerLayer& layer);

} // namespace input
} // namespace engine
