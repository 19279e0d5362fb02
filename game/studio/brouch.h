// The brooch stage: a brooch dragged onto the hair snaps to its spot as soon as it touches
// it, and half a second later the studio turns the character to the front.
//
// - Brouch (on the brooch, tag "brouch"): a random picture at start, shared with the studio's
//   reference picture `ref_brouch`, which shows while the brooch is held. Let go anywhere but
//   the spot, it bounces home to (0, -3) in 1 s; a press ends that bounce, so the brooch
//   stays under the finger.
// - BrouchCollider (on the spot): a brooch entering shows `FrontSwitchBtn`; every overlap
//   report snaps it: its Brouch goes (no more drags, no release), the reference picture hides,
//   the brooch sits on the spot, and "ChangeSideOfTheCharacter" is called 0.5 s later. The spot
//   keeps reporting until the turn hides the stage; each report snaps again and schedules one
//   more turn, which finds the front view already shown.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/collider.h"
#include "game/stations/drag_tool.h"

namespace game {

class MakingManager;

// Dragged on the kit: the press ends the bounce home and takes `offset`; the drag sets the
// world position (the brooch may sit under any parent); no sound, no change of drawing order.
class Brouch : public stations::DragTool {
    SALON_COMPONENT(Brouch)
public:
    static constexpr engine::Vec2 kHome{0, -3};
    std::vector<engine::SpriteAsset> brouches;

    void start() override;

protected:
    void grabbed(const engine::PointerEvent& e) override;
    void released(const engine::PointerEvent& e) override;
};

class BrouchCollider : public engine::Component {
    SALON_COMPONENT(BrouchCollider)
public:
    static constexpr float kTurnDelay = 0.5f;
    engine::Ref<engine::GameObject> FrontSwitchBtn;

    void onTriggerEnter(engine::Collider& other) override;
    void onTriggerStay(engine::Collider& other) override;
    void ChangeSideOfTheCharacter();

private:
    MakingManager* controller(const char* member);
    bool noControllerLogged_ = false;
};

} // namespace game
