// The studio's scissors, a tool of the drag-and-apply kit: they cut along the guide
// "LeftToRight" for hairstyles 1, 3 and 4, through the GuidePoints beside them. Pressed, they
// play their snip; dragged, the blades snip; released, they bounce home to (0, -3) in 1 s.
// Cutting through the guide gives the hair its cut look and shows the hairstyle's first brush
// guide at once; the scissors' stage ends at the end of the next return home (once), when the
// studio's stages send them away, give `Hair1` its cut picture, slide the brush in and play
// the celebration.
#pragma once
#include "engine/core/engine.h"
#include "engine/draw/sprite.h"
#include "game/stations/drag_tool.h"
#include "game/studio/guides.h"

namespace game {

class Scessor : public stations::DragTool, public GuideTracer {
    SALON_COMPONENT(Scessor)
public:
    static constexpr engine::Vec2 kHome{0, -3};
    static constexpr engine::Vec2 kAway{-5, -3};
    static constexpr int kCut = 7; // `counter` once a guide is cut through

    engine::Vec3 screenPoint{0, 0, 0};      // its depth (0) is where the pointer meets the world
    engine::Ref<engine::GameObject> shampo; // the brush, slid in by its TweenMoveHelper
    int counter = 0;
    engine::Ref<engine::Sprite> Hair1; // the hair picture that gets the cut look
    engine::SpriteAsset afterCutting1; // its cut look

    void start() override;
    void guideFinished(engine::GameObject& guide) override;
    void OnComplete(); // the return home ended: the stage ends once the guide is cut

    bool cut() const { return counter >= kCut; }
    bool snipping() const { return snipping_; }

protected:
    void grabbed(const engine::PointerEvent& e) override;
    void dragged(const engine::PointerEvent& e) override;
    void released(const engine::PointerEvent& e) override;

private:
    void snip(bool on); // the blades' rotate helpers, children 0 and 1
    bool snipping_ = false;
    engine::Vec3 bladeRest_[2];
};

} // namespace game
