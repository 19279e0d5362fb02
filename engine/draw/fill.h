// Fills one frame's draw list from the scene, back to front: world sprites and particles by
// drawing order through the main camera, then the UI canvases on top, then the black bars
// around a letterboxed view. Sprite masks go to maskShapes; UiMasks become clip rectangles
// on the quads below them.
#pragma once
#include "engine/core/engine.h"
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

} // namespace engine::draw
