// What one frame draws, as plain data: the scene's sprites, particles and UI reduced to
// textured quads in screen pixels (origin top left, y down), back to front. The scene side
// fills it from the drawing state; the renderer turns it into batched GL calls.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/math.h"

namespace engine::draw {

enum class MaskMode { None, VisibleInside, VisibleOutside };

// Texture pages: atlas pages of the sprite catalogue by index; these are special.
constexpr int kWhiteTexture = -1;   // solid colour quads
constexpr int kFontTexture = -2;    // the baked font atlas
constexpr int kMissingTexture = -3; // placeholder for a picture that is missing: magenta

struct Quad {
    Vec2 corners[4]; // top-left, top-right, bottom-right, bottom-left
    Vec2 uv[4];      // same order, in [0, 1] of the page
    int texture = kWhiteTexture;
    Color color; // multiplied with the texel; alpha fades live here
    MaskMode mask = MaskMode::None;
    // Stencil bits: a mask shape writes them, a masked quad is tested against them (one bit
    // per mask group of the frame).
    uint8_t maskBits = 1;
    bool clipped = false; // UI masks: only inside clip (x, y, w, h)
    float clip[4] = {0, 0, 0, 0};
};

// True when no corner of the quad lies on a screen of w x h pixels, nor does it span it.
inline bool offScreen(const Quad& q, float w, float h) {
    float x0 = q.corners[0].x, x1 = x0, y0 = q.corners[0].y, y1 = y0;
    for (const auto& c : q.corners) {
        x0 = c.x < x0 ? c.x : x0;
        x1 = c.x > x1 ? c.x : x1;
        y0 = c.y < y0 ? c.y : y0;
        y1 = c.y > y1 ? c.y : y1;
    }
    return x1 < 0 || y1 < 0 || x0 > w || y0 > h;
}

struct DrawList {
    Color clearColor{0.1f, 0.1f, 0.15f, 1};
    std::vector<Quad> maskShapes; // sprite masks: their texels' alpha marks the stencil
    std::vector<Quad> quads;      // everything visible, in drawing order
    void clear() {
        maskShapes.clear();
        quads.clear();
    }
};

} // namespace engine::draw
