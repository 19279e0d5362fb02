// The washing tools, in the order the scene plays them. Each says how it differs from the
// shampoo bottle and lists its stage end as the steps it takes.
#pragma once
#include "game/washing/target_counters.h"
#include "game/washing/wash_tool.h"

namespace game {

// A tool whose stage counts the character's `List` on its `Counter`, with the `S` row of
// needed counts; `Base` is WashTool or a shared kind of tool.
template <washing::Stage S, TargetList List, class Counter, class Base = WashTool>
class CountedTool : public Base {
protected:
    washing::Stage stageRow() const override { return S; }
    TargetList countedList() const override { return List; }
    stations::TargetSet& counter() const override { return *Counter::Instance; }
};

// The oil dropper opens the scene; while `interactable` is false it ignores the pointer.
class Drag final : public CountedTool<washing::Stage::Oil, TargetList::OilMask, OilBottle> {
    SALON_COMPONENT(Drag)
public:
    static inline bool interactable = false;
    void start() override;
    void SetFillBarValueForOil(); // the oil stage's start

protected:
    bool acceptsPointer() const override { return interactable && WashTool::acceptsPointer(); }
    engine::Task Stage() override;
};

// Both shampoo bottles end their stage alike; their next tool's field has its own name.
class ShampooTool : public WashTool {
protected:
    void endShampooStage(const char* nextField);
};

class ShampoDrag final : public CountedTool<washing::Stage::Shampoo, TargetList::ShampoDrops,
                                            ShampoBottle, ShampooTool> {
    SALON_COMPONENT(ShampoDrag)
protected:
    engine::Task Stage() override;
};

// The pump bottle: its next tool is `sponge`, and its stage end asks for an interstitial.
class ShampooDrag_vorla final
    : public CountedTool<washing::Stage::ShampooVorla, TargetList::ShampoDrops, Shampoo_Vorla,
                         ShampooTool> {
    SALON_COMPONENT(ShampooDrag_vorla)
protected:
    engine::Task Stage() override;
};

class spongeDrage final
    : public CountedTool<washing::Stage::Sponge, TargetList::shampoBubbles, sponge> {
    SALON_COMPONENT(spongeDrage)
protected:
    engine::Task Stage() override;
};

// The shower plays its sound while held and shows its water stream while dragged.
class showerDrag final
    : public CountedTool<washing::Stage::Shower, TargetList::shampoBubbles, shower> {
    SALON_COMPONENT(showerDrag)
protected:
    bool turns() const override { return false; }
    void grabbed(const engine::PointerEvent& e) override;
    void dragged(const engine::PointerEvent& e) override;
    void released(const engine::PointerEvent& e) override;
    engine::Task Stage() override;

private:
    void showStream(bool shown);
};

// The towel: its stage end pops the lice up on the head and, once its own lice are out,
// slides the comb in and opens the comb's goal.
class TowelDrag final : public CountedTool<washing::Stage::Towel, TargetList::waterDrops, towel> {
    SALON_COMPONENT(TowelDrag)
public:
    ObjectList Lices; // only its length counts: the lice total and the comb's arrival
    engine::Ref<engine::GameObject> liceCollider;
    engine::Task LicesPopUps();

protected:
    bool turns() const override { return false; }
    void onStageStart() override;
    engine::Task Stage() override;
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
    engine::Event OnLiceCleared; // raised with the end steps of the last louse

    static Combdrag* instance() { return Instance.get(); }
    void start() override;
    void onTriggerEnter(engine::Collider& other) override;
    void OnComplete1(); // 1 s after the goal: the comb leaves, the counter and voice come
    void KillLace();    // one louse tapped

protected:
    // The comb has no counted stage: it ends by reaching its goal.
    washing::Stage stageRow() const override { return washing::Stage::Oil; }
    TargetList countedList() const override { return TargetList::lices; }
    stations::TargetSet& counter() const override;
    engine::Task Stage() override { co_return; }
    void grabbed(const engine::PointerEvent&) override {} // the hint stays
    void released(const engine::PointerEvent& e) override;
};

} // namespace game
