// Sprites in the world and the masks that cut them.
//
// A Sprite draws its picture at the catalogue's size (pixels / pixels per unit, 100 by
// default) around the picture's pivot, through its object's world transform and the main
// camera. Drawing order is sortingLayer, then order (higher on top), then the greater world z
// first, then hierarchy order. The same order decides which collider the pointer presses
// (installed as engine::physics::drawingOrderOf).
//
// A SpriteMask marks where its picture lies; sprites with maskInteraction VisibleInside show
// only there, VisibleOutside only elsewhere. All masks of the frame act together. A mask
// without a picture is a content error logged once, and masks nothing.
#pragma once
#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/draw/drawlist.h"

namespace engine {

class Sprite final : public Component {
    SALON_COMPONENT(Sprite)
public:
    SpriteAsset sprite; // empty: draws nothing
    Color color;
    bool flipX = false, flipY = false;
    int sortingLayer = 0;
    int order = 0;
    draw::MaskMode maskInteraction = draw::MaskMode::None;

    // World size of the picture (before the transform's scale); zero without a picture.
    Vec2 size() const;
};

class SpriteMask final : public Component {
    SALON_COMPONENT(SpriteMask)
public:
    SpriteAsset sprite;
    // True once the missing picture was reported (internal).
    bool reported = false;
};

namespace draw {
// The key sprites and particles sort by: sortingLayer and order in one number.
int drawingOrder(int sortingLayer, int order);
} // namespace draw

} // namespace engine
