// The members of the washing tool design. Their differences are rows of data (wash_tools.cpp);
// only the towel, the oil dropper and the comb add fields and steps of their own.
#pragma once
#include "game/washing/wash_tool.h"

namespace game {

class ShampoDrag final : public WashTool {
    SALON_COMPONENT(ShampoDrag)
public:
    const washing::ToolSteps& steps() const override;
};

// The pump bottle: its next tool is `sponge`, and its stage end asks for an interstitial.
class ShampooDrag_vorla final : public WashTool {
    SALON_COMPONENT(ShampooDrag_vorla)
public:
    const washing::ToolSteps& steps() const override;
};

class spongeDrage final : public WashTool {
    SALON_COMPONENT(spongeDrage)
public:
    const washing::ToolSteps& steps() const override;
};

class showerDrag final : public WashTool {
    SALON_COMPONENT(showerDrag)
public:
    const washing::ToolSteps& steps() const override;
};

// The towel: its stage end pops the lice up on the head and, once they are all out, slides
// the comb in and opens the comb's goal.
class TowelDrag final : public WashTool {
    SALON_COMPONENT(TowelDrag)
public:
    ObjectList Lices; // only its length counts: the lice total and the comb's arrival
    engine::Ref<engine::GameObject> liceCollider;

    const washing::ToolSteps& steps() const override;
    engine::Task LicesPopUps();

protected:
    void handOver() override;
    void onStageStart() override;
};

// The oil dropper opens the scene; while `interactable` is false it ignores the pointer.
class Drag final : public WashTool {
    SALON_COMPONENT(Drag)
public:
    static inline bool interactable = false;

    const washing::ToolSteps& steps() const override;
    void start() override;
    void SetFillBarValueForOil(); // the oil stage's start

protected:
    bool acceptsPointer() const override;
};

// The comb: dragged onto its goal ("combCollider", tag "comb") it pops the lice board up;
// then the lice are tapped away, and the 19th kill slides the making button in.
class Combdrag final : public WashTool {
    SALON_COMPONENT(Combdrag)
public:
    static constexpr int kKillsToFinish = 19;
    static inline engine::Ref<Combdrag> Instance;
    engine::Ref<engine::GameObject> LaceBoard;
    int laceCounter = 0;
    engine::Ref<engine::GameObject> liceParent;
    engine::Ref<engine::GameObject> makingBtn;

    static Combdrag* instance() { return Instance.get(); }
    const washing::ToolSteps& steps() const override;
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void OnComplete1(); // 1 s after the goal: the comb leaves, the counter and voice come
    void KillLace();    // one louse tapped
};

} // namespace game
