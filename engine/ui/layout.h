// Inside the UI: rectangles, canvases in drawing order and the walk over their objects, shared
// by the pointer and the draw-list fill. Walks go top down and hand each object its parent's
// laid-out rectangle, so nothing is measured twice.
#pragma once
#include <array>
#include <vector>

#include "engine/draw/fill.h"
#include "engine/ui/ui.h"

namespace engine::ui::detail {

// The UI components of one object, found in one pass over its components.
struct Node {
    Canvas* canvas = nullptr;
    UiRect* rect = nullptr;
    Image* image = nullptr;
    Text* text = nullptr;
    Button* button = nullptr;
    UiMask* mask = nullptr;
};
Node nodeOf(const GameObject& o);

// The rectangle children lay out in: its size and pivot (a zero-size frame at the origin for
// objects without UiRect or Canvas).
struct Frame {
    Vec2 size{0, 0};
    Vec2 pivot{0, 0};
};
Frame frameOf(const GameObject& o); // measured up through the parents
// The object's own frame, given its parent's; anchorPoint receives where its anchors put
// the pivot before anchoredPosition (UiRects only).
Frame frameIn(const Node& node, const Frame& parent, Vec2* anchorPoint = nullptr);

// An object's rectangle in its own local space (canvas units, y up, pivot at the origin);
// a picture without UiRect is 100 units square around its origin.
struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};
Rect rectOf(const Node& node, const Frame& own);
Rect localRect(const GameObject& o);

// Screen clip rectangle (pixels, y down); off when no UiMask lies above.
struct Clip {
    bool on = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(Vec2 p) const {
        return !on || (p.x >= x0 && p.x <= x1 && p.y >= y0 && p.y <= y1);
    }
};

// A point of the local rect on screen.
struct Mapping {
    Affine toWorld;
    Rect rect;
    float screenHeight;
    Vec2 at(float u, float v) const;    // (u, v) in 0..1 from the rect's bottom left
    Vec2 local(float x, float y) const; // a local point
};
Mapping mapping(const GameObject& o, const Rect& rect);
inline Mapping mapping(const GameObject& o) { return mapping(o, localRect(o)); }

struct Element {
    GameObject* object;
    Node node;
    Rect rect;
    Clip clip;
};

// Root canvases that draw, by sortingOrder then hierarchy order.
std::vector<Canvas*> canvasesInOrder(Engine& engine);
// The canvas's shown objects depth first (each before its children), with their rects and
// clips.
void collect(Canvas& canvas, std::vector<Element>& out);

// Appends the canvases' quads, in drawing order, to the list.
void appendDrawList(Engine& engine, draw::DrawList& list, draw::FillStats& stats);

} // namespace engine::ui::detail
