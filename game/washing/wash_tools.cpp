#include "game/washing/wash_tools.h"

#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "game/washing/checked.h"
#include "game/washing/shell_calls.h"
#include "game/washing/target_counters.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::tween::Ease;
using washing::Afterwards;
using washing::Handover;
using washing::need;
using washing::needOn;
using washing::Readies;
using washing::Stage;
using washing::step;
using washing::ToolSteps;

namespace {

References& hub() {
    References* h = References::instance();
    if (!h) engine::contentError("no References in the scene");
    return *h;
}

template <class C> const WashCounter* counterOf() { return C::instance(); }

// How each member differs from the shampoo bottle, ShampoDrag.
// clang-format off
const ToolSteps kOilDropper{
    .stage = Stage::Oil, .counted = TargetList::OilMask,
    .counter = counterOf<OilBottle>, .counterName = "OilBottle", .nextField = "shampo",
    .hidesBar = true,
    .startsNext = {"ShampoDrag", "spongeDrage", "ShampooDrag_vorla"},
};
const ToolSteps kShampooBottle{
    .stage = Stage::Shampoo, .counted = TargetList::ShampoDrops,
    .counter = counterOf<ShampoBottle>, .counterName = "ShampoBottle", .nextField = "shampo",
    .readies = Readies::ShampoDrops, .hidesBar = true,
    .startsNext = {"spongeDrage"},
};
const ToolSteps kPumpBottle{
    .stage = Stage::ShampooVorla, .counted = TargetList::ShampoDrops,
    .counter = counterOf<Shampoo_Vorla>, .counterName = "Shampoo_Vorla", .nextField = "sponge",
    .readies = Readies::ShampoDrops, .hidesBar = true,
    .startsNext = {"spongeDrage"},
    .afterwards = Afterwards::AdsCall,
};
const ToolSteps kSponge{
    .stage = Stage::Sponge, .counted = TargetList::shampoBubbles,
    .counter = counterOf<sponge>, .counterName = "sponge", .nextField = "shampo",
    .readies = Readies::shampoBubbles,
    .startsNext = {"showerDrag"},
    .afterwards = Afterwards::Coins,
};
const ToolSteps kShower{
    .stage = Stage::Shower, .counted = TargetList::shampoBubbles,
    .counter = counterOf<shower>, .counterName = "shower", .nextField = "shampo",
    .pressPlaysSound = true, .turns = false, .streamWhileDragged = true,
    .stopsSoundOnRelease = true,
    .readies = Readies::waterDropsAndOilyLayer,
    .startsNext = {"TowelDrag"},
    .disablesSound = true,
    .afterwards = Afterwards::Coins,
};
const ToolSteps kTowel{
    .stage = Stage::Towel, .counted = TargetList::waterDrops,
    .counter = counterOf<towel>, .counterName = "towel", .nextField = "shampo",
    .turns = false,
    .handover = Handover::ShowLiceGoal, .readies = Readies::HeadLice, .hidesBar = true,
    .hint = false, .removesComponent = false,
    .afterwards = Afterwards::Coins,
};
const ToolSteps kComb{
    .counter = nullptr, .counterName = "", .nextField = "shampo",
    .pressHidesHint = false, .returnChecksStage = false,
    .hint = false, .removesComponent = false,
};
// clang-format on

} // namespace

const ToolSteps& ShampoDrag::steps() const { return kShampooBottle; }
const ToolSteps& ShampooDrag_vorla::steps() const { return kPumpBottle; }
const ToolSteps& spongeDrage::steps() const { return kSponge; }
const ToolSteps& showerDrag::steps() const { return kShower; }
const ToolSteps& TowelDrag::steps() const { return kTowel; }
const ToolSteps& Drag::steps() const { return kOilDropper; }
const ToolSteps& Combdrag::steps() const { return kComb; }

// ---- towel -------------------------------------------------------------------------------

void TowelDrag::onStageStart() { hub().totalInsect = static_cast<int>(Lices.size()); }

void TowelDrag::handOver() {
    // Without its first object the comb still comes: the goal is looked up by name later.
    step(*this, "OnComplete", [&] { need(liceCollider, "liceCollider").setActive(true); });
    startCoroutine(LicesPopUps(), "LicesPopUps");
}

// The comb comes once the head lice have popped up, 0.2 s each.
engine::Task TowelDrag::LicesPopUps() {
    const size_t n = Lices.size();
    for (size_t i = 0; i < n; ++i)
        co_await engine::wait(0.2f);
    step(*this, "LicesPopUps", [&] { washing::slideIn(need(shampo, "shampo"), "shampo"); });
    step(*this, "LicesPopUps", [&] {
        GameObject* goal = engine().findByName("combCollider", false);
        if (!goal) engine::contentError("no shown object named combCollider");
        liceCollider = goal;
        needOn<engine::BoxCollider>(*goal, "combCollider").setEnabled(true);
    });
}

// ---- oil dropper -------------------------------------------------------------------------

void Drag::start() {
    SetFillBarValueForOil();
    interactable = true;
}

void Drag::SetFillBarValueForOil() { InitValue(); }

bool Drag::acceptsPointer() const { return interactable && WashTool::acceptsPointer(); }

// ---- comb --------------------------------------------------------------------------------

void Combdrag::start() {
    Instance = this;
    laceCounter = 0;
}

void Combdrag::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("comb")) return;
    // The goal counts once: a second report of it in the same frame finds it switched off.
    if (!other.enabled()) return;
    const char* m = "OnTriggerEnter";
    step(*this, m, [&] { washing::popUp(need(LaceBoard, "LaceBoard"), "LaceBoard"); });
    if (auto* sprite = gameObject().getComponent<engine::Sprite>())
        sprite->order = _oldSortingOrder;
    transform().setLocalEulerAngles({0, 0, 0});
    other.setEnabled(false);
    invoke("OnComplete1", 1); // runs though the comb is hidden next
    gameObject().setActive(false);
}

void Combdrag::OnComplete1() {
    const char* m = "OnComplete1";
    returnTween_.kill();
    step(*this, m, [&] { leave(); });
    step(*this, m, [&] { need(hub().insectCounter, "insectCounter").setActive(true); });
    step(*this, m, [&] { hub().UpdateInsectKillerText(0); });
    step(*this, m, [&] { hub().Play_V0(); });
}

void Combdrag::KillLace() {
    const char* m = "KillLace";
    ++laceCounter;
    step(*this, m, [&] { hub().UpdateInsectKillerText(laceCounter); });
    if (laceCounter < kKillsToFinish) return;
    step(*this, m, [&] { need(LaceBoard, "LaceBoard").setActive(false); });
    step(*this, m, [&] { need(liceParent, "liceParent").setActive(false); });
    step(*this, m, [&] { washing::slideIn(need(makingBtn, "makingBtn"), "makingBtn"); });
    step(*this, m, [&] { hub().DisableLices(hub().targets[0].lices); });
    step(*this, m, [&] { need(hub().insectCounter, "insectCounter").setActive(false); });
}

// ---- reflection --------------------------------------------------------------------------

namespace {
// The next tool and the needed count under the names the member's content uses.
template <class T>
void reflectTool(engine::TypeBuilder<T>& r, const char* nextName, const char* neededName) {
    r.template field<Ref<GameObject>>(nextName, &WashTool::shampo);
    r.template field<int>(neededName, &WashTool::neededCount);
    r.template method<void>("OnComplete", &WashTool::OnComplete);
}
} // namespace

SALON_REFLECT_DERIVED(ShampoDrag, WashTool, r) {
    reflectTool(r, "shampo", "shampoDropCounter");
    r.method<void>("InitValue", &WashTool::InitValue);
}
SALON_REFLECT_DERIVED(ShampooDrag_vorla, WashTool, r) {
    reflectTool(r, "sponge", "spongeDropCounter");
    r.method<void>("InitValue", &WashTool::InitValue);
}
SALON_REFLECT_DERIVED(spongeDrage, WashTool, r) {
    reflectTool(r, "shampo", "BubbleCounter");
    r.method<void>("InitValue", &WashTool::InitValue);
}
SALON_REFLECT_DERIVED(showerDrag, WashTool, r) {
    reflectTool(r, "shampo", "BubbleCounter");
    r.method<void>("InitValue", &WashTool::InitValue);
}
SALON_REFLECT_DERIVED(TowelDrag, WashTool, r) {
    r.field<Ref<GameObject>>("shampo", &WashTool::shampo);
    r.field("Lices", &TowelDrag::Lices);
    r.field("liceCollider", &TowelDrag::liceCollider);
    r.field<int>("BubbleCounter", &WashTool::neededCount);
    r.method<void>("OnComplete", &WashTool::OnComplete);
    r.method<void>("InitValue", &WashTool::InitValue);
    r.method("LicesPopUps", &TowelDrag::LicesPopUps);
}
SALON_REFLECT_DERIVED(Drag, WashTool, r) {
    reflectTool(r, "shampo", "OilCounter");
    r.staticField("interactable", &Drag::interactable);
    r.method("SetFillBarValueForOil", &Drag::SetFillBarValueForOil);
}
SALON_REFLECT_DERIVED(Combdrag, WashTool, r) {
    r.staticField("Instance", &Combdrag::Instance);
    r.field("LaceBoard", &Combdrag::LaceBoard);
    r.field("laceCounter", &Combdrag::laceCounter);
    r.field("liceParent", &Combdrag::liceParent);
    r.field("makingBtn", &Combdrag::makingBtn);
    r.method("OnComplete1", &Combdrag::OnComplete1);
    r.method("KillLace", &Combdrag::KillLace);
}

} // namespace game
