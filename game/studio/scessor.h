// The studio's scissors: they cut along the guide "LeftToRight" for hairstyles 1, 3 and 4.
// The blades snip while the scissors are dragged. Cutting through the guide gives the hair its
// cut look and shows the hairstyle's first brush guide at once; the scissors leave, the brush
// slides in and the celebration plays at the end of the next return home.
#pragma once
#include "engine/core/engine.h"
#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"

namespace game {

class Scessor : public engine::Component {
    SALON_COMPONENT(Scessor)
public:
    static constexpr int kCut = 7; // `counter` once a guide is cut through

    engine::Vec3 screenPoint{0, 0, 0};      // its depth (0) is where the pointer meets the world
    engine::Vec3 offset{0, 0, 0};           // scissors position minus pointer, taken on the press
    engine::Ref<engine::GameObject> shampo; // the brush, slid in by its TweenMoveHelper
    int counter = 0;
    int childNumber = 0;               // 1 + the index of the point passed last
    engine::Ref<engine::Sprite> Hair1; // the hair picture that gets the cut look
    engine::SpriteAsset afterCutting1; // its cut look

    void onTriggerEnter(engine::Collider& other) override;
    void OnComplete();

    bool cut() const { return counter >= kCut; }
};

} // namespace game
