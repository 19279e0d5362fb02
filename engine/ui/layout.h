// Inside the UI: rectangles, canvases in drawing order and the walk over their objects, shared
// by the pointer and the draw-list fill.
#pragma once
#include <array>
#include <vector>

#include "engine/draw/fill.h"
#include "engine/ui/ui.h"

namespace engine::ui::detail {

// An object's rectangle in its own local space (canvas units, y up, pivot at the origin).
struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};
Rect localRect(const GameObject& o);

// Screen clip rectangle (pixels, y down); off when no UiMask lies above.
struct Clip {
    bool on = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(Vec2 p) const {
        return !on || (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1);
    }
};

struct Element {
    GameObject* object;
    Clip clip;
};

// Root canvases that draw, by sortingOrder then hierarchy order.
std::vector<Canvas*> canvasesInOrder(Engine& engine);
// The canvas's shown objects depth first (each before its children), with their clips.
void collect(Canvas& canvas, std::vector<Element>& out);

Vec2 toScreen(const Engine& engine, Vec3 world);
// A point of the local rect, (u, v) in 0..1 from its bottom left, on screen.
struct Mapping {
    Affine toWorld;
    Rect rect;
    float screenHeight;
    Vec2 at(float u, float v) const;
    Vec2 local(float x, float y) const; // a local point on screen
};
Mapping mapping(const GameObject& o);

// Appends the canvases' quads, in drawing order, to the list.
void appendDrawList(Engine& engine, draw::DrawList& list, draw::FillStats& stats);

} // namespace engine::ui::detail
