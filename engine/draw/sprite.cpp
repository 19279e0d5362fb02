#include "engine/draw/sprite.h"

#include <algorithm>

#include "engine/assets/catalogue.h"
#include "engine/physics/physics.h"

namespace engine {

namespace draw {
int drawingOrder(int sortingLayer, int order) {
    // Layers are few and orders small; both are clamped so the sum cannot overflow.
    return std::clamp(sortingLayer, -16000, 16000) * 65536 + std::clamp(order, -32768, 32767);
}
} // namespace draw

Vec2 Sprite::size() const {
    if (sprite.empty()) return {0, 0};
    if (const auto* info = assets::catalogue().sprite(sprite.name)) return info->worldSize();
    return {1, 1}; // drawn as the one-unit placeholder
}

namespace {

// Pointer presses pick the collider drawn on top: tell physics how sprites are ordered.
class SpriteOrder final : public System {
public:
    explicit SpriteOrder(Engine&) {
        physics::setDrawingOrder([](const GameObject& o) {
            const Sprite* s = o.getComponent<Sprite>();
            return s ? draw::drawingOrder(s->sortingLayer, s->order) : 0;
        });
    }
};
SALON_SYSTEM(SpriteOrder);

} // namespace

SALON_REFLECT(Sprite, r) {
    r.field("sprite", &Sprite::sprite);
    r.field("color", &Sprite::color);
    r.field("flipX", &Sprite::flipX);
    r.field("flipY", &Sprite::flipY);
    r.field("sortingLayer", &Sprite::sortingLayer);
    r.field("order", &Sprite::order);
    r.field("maskInteraction", &Sprite::maskInteraction);
    r.field("maskGroup", &Sprite::maskGroup);
}

SALON_REFLECT(SpriteMask, r) {
    r.field("sprite", &SpriteMask::sprite);
    r.field("group", &SpriteMask::group);
}

} // namespace engine
