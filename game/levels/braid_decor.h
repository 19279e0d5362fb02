// The braid decoration scene ("7.BraidDecoration"): the braid just made, and a row of
// decoration buttons. A button throws a copy of its decoration (All_DecorItems[i]) from where
// the template stands onto the hair; once it lands it can be dragged. Let go inside the hair
// area it stays; outside it spins, shrinks and goes. Next grows in 4 s after the start.
//
// The braid shown: All_Braids holds one finished braid per braided hairstyle, 5 to 9 in that
// order. The hairstyle is the one the last braiding scene of this run braided
// (Braid1Obj.lastBraided); with none (the scene opened directly) the saved "HairNumber". A
// number outside the list shows no braid, with one content-error line.
//
// Templates are shown objects with a sprite and a box collider, under the holder whose local
// frame the hair area is measured in; copies go under the same holder.
#pragma once
#include <vector>

#include "engine/core/engine.h"
#include "game/levels/tool_drag.h"

namespace game {

class BraidDecorObj : public engine::Component {
    SALON_COMPONENT(BraidDecorObj)
public:
    static inline engine::Ref<BraidDecorObj> instance;
    static constexpr int kFirstBraidStyle = 5;
    // Where a throw lands, in the holder's local frame (inside the hair area).
    static constexpr float kThrowMinX = -1.73f, kThrowMaxX = 1.82f;
    static constexpr float kThrowMinY = -1.4f, kThrowMaxY = 2.97f;
    static constexpr float kThrowPower = 1.5f, kThrowSeconds = 0.5f;
    static constexpr float kNextDelay = 4, kNextGrow = 0.35f;

    std::vector<engine::Ref<engine::GameObject>> All_Braids;
    std::vector<engine::Ref<engine::GameObject>> All_DecorItems;
    engine::Ref<engine::GameObject> NextBtn;
    engine::Ref<engine::GameObject> objj;
    bool waiting = true;
    // Raised when a decoration lands on the hair from its throw and when one is let go there:
    // the scene's little celebration.
    engine::Event OnDecorationPlaced;

    void awake() override { instance = this; }
    void start() override;
    void DecorBtnClick(int i);

    // The hairstyle whose braid this scene shows: the run's last braided one, else the saved.
    static int chosenHairstyle(engine::Engine& engine);

private:
    void showBraid();
};

// A thrown decoration, draggable from its landing on: the level tools' drag without a home.
class BraidDecorDrag : public ToolDrag {
    SALON_COMPONENT(BraidDecorDrag)
public:
    // The hair area (strict), in the decoration's local frame.
    static constexpr float kAreaMinX = -2.33f, kAreaMaxX = 2.5f;
    static constexpr float kAreaMinY = -1.46f, kAreaMaxY = 3.78f;
    static constexpr float kShrinkSeconds = 0.25f, kTurnSeconds = 0.3f, kTurnTo = 180;

    static bool inHairArea(engine::Vec3 local);

protected:
    void onRelease() override;

private:
    void discard();
};

} // namespace game
