// Fills one frame's draw list from the scene, back to front: world sprites and particles by
// drawing order through the main camera, then the UI canvases on top, then the black bars
// around a letterboxed view. Sprite masks go to maskShapes; UiMasks become clip rectangles
// on the quads below them.
#pragma once
#include "engine/core/engine.h"
#include <vector>

#include "engine/draw/drawlist.h"

namespace engine::draw {

struct FillStats {
    int sprites = 0;   // world sprites drawn
    int particles = 0; // live particles drawn
    int masks = 0;     // sprite masks in maskShapes
    int uiImages = 0;  // UI images drawn (a radial fill may take several quads)
    int uiTexts = 0;   // UI texts drawn
    int glyphs = 0;    // glyph quads of those texts
    int quads = 0;     // total quads in the list
};

// Clears the list and fills it for the engine's present screen size.
FillStats fill(Engine& engine, DrawList& list);

// A part of the world alone, for a picture of it: the shown sprites, masks and particles of
// `roots` and everything under them, in drawing order, framed to their bounds with `margin`
// (a share of the larger side) around them and scaled to fit maxWidth x maxHeight keeping
// their shape. The list is in the picture's pixels (top left origin), cleared to
// `background`; nothing else of the scene (no UI, no other object) is in it.
struct PartOptions {
    int maxWidth = 512, maxHeight = 512;
    float margin = 0.05f;
    Color background{0, 0, 0, 0};
};
struct PartFrame {
    int width = 0, height = 0;     // 0 when nothing of the part is shown
    float world[4] = {0, 0, 0, 0}; // x, y (bottom left), width, height in world units
    int quads = 0;
};
PartFrame fillPart(Engine& engine, const std::vector<GameObject*>& roots,
                   const PartOptions& options, DrawList& list);

} // namespace engine::draw
