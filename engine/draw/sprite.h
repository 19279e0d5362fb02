// Sprites in the world and the masks that cut them.
//
// A Sprite draws its picture at the catalogue's size (pixels / pixels per unit, 100 by
// default) around the picture's pivot, through its object's world transform and the main
// camera. Drawing order is sortingLayer, then order (higher on top), then the greater world z
// first, then hierarchy order. The same order decides which collider the pointer presses
// (installed as engine::physics::drawingOrderOf).
//
// A SpriteMask marks where its picture lies; sprites with maskInteraction VisibleInside show
// only there, VisibleOutside only elsewhere. Masks act in groups: a sprite is cut only by the
// masks whose `group` equals its `maskGroup` (0 for both unless set, so by default all masks of
// the frame act together). A group with no mask shown this frame hides its VisibleInside
// sprites and leaves its VisibleOutside sprites whole. Eight groups can be shown in one frame;
// masks of a ninth and later group share the eighth's stencil (a content error, logged once
// per mask). A mask without a picture is a content error logged once, and masks nothing.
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
    int maskGroup = 0; // the masks that cut it: those of this group

    // World size of the picture (before the transform's scale); zero without a picture.
    Vec2 size() const;
};

class SpriteMask final : public Component {
    SALON_COMPONENT(SpriteMask)
public:
    SpriteAsset sprite;
    int group = 0;
    // True once the missing picture or a shared stencil was reported (internal).
    bool reported = false, reportedShared = false;
};

namespace draw {
// The key sprites and particles sort by: sortingLayer and order in one number.
int drawingOrder(int sortingLayer, int order);
} // namespace draw

} // namespace engine
