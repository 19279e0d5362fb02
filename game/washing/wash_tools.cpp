/*
 * Tells how each tool's stage ends and hands over to the next. A Stage waits for its count, then
 * sends the tool away, slides in the object held in shampo, makes the targets the next tool
 * touches countable again and calls that tool's InitValue. The towel breaks the chain: it starts
 * the lice pop-ups, and the comb follows after a wait. The comb counts no contacts; its goal
 * collider ends the combing, and calls to KillLace end the lice stage.
 */
#include "game/washing/wash_tools.h"

#include "engine/draw/sprite.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/sound/sound.h"
#include "game/washing/checked.h"
#include "game/washing/shell_calls.h"
#include "game/washing/target_counters.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using stations::steps;

namespace {
const char* kEnd = "OnComplete"; // the stage ends run inside the return's OnComplete
} // namespace

// Needs no return value because contentError does not come back. The comb's release leaves out
// OnComplete, so its way home does not ask for a counter.
stations::TargetSet& Combdrag::counter() const {
    engine::contentError("the comb has no counted stage");
}

// ---- 1 oil -------------------------------------------------------------------------------

void Drag::start() {
    // Oil is the first stage, with no earlier tool to call its InitValue, so it starts itself.
    WashTool::start();
    SetFillBarValueForOil();
    interactable = true;
}

void Drag::SetFillBarValueForOil() { InitValue(); }

engine::Task Drag::Stage() {
    co_await stageEnd();
    // The order matters: the bar is hidden before the next tool starts, because that tool's
    // InitValue shows it again at 0. The other way round, the next stage would run with no bar.
    // The tool retires last, once the steps that need it are done.
    steps(*this, kEnd,
          {
              [&] { leave(); },
              [&] { slideInNext(); },
              [&] { hideBar(); },
              [&] {
                  // The shampoo's stage, whichever tool follows.
                  startNext<ShampoDrag>();
                  // The calls try different tool types on the same object, and startNext passes
                  // over a type the object does not carry.
                  startNext<spongeDrage>();
                  startNext<ShampooDrag_vorla>();
              },
              [&] { hint(); },
              [&] { praise(); },
              [&] { retire(); },
          });
}

// ---- 2 shampoo ---------------------------------------------------------------------------

void ShampooTool::endShampooStage(const char* nextField) {
    // Counting a shampoo drop switched its collider off. The drops are made countable again here
    // so that the sponge can meet them and wipe them away, though it counts bubbles. A step that
    // fails, such as a missing next tool, does not keep the others from running.
    steps(*this, kEnd,
          {
              [&] { leave(); },
              [&] { slideInNext(nextField); },
              [&] { readyForNext(TargetList::ShampoDrops); },
              [&] { hideBar(); },
              [&] { startNext<spongeDrage>(); },
              [&] { hint(); },
              [&] { praise(); },
              [&] { retire(); },
          });
}

engine::Task ShampoDrag::Stage() {
    co_await stageEnd();
    endShampooStage("shampo");
}

engine::Task ShampooDrag_vorla::Stage() {
    co_await stageEnd();
    endShampooStage("sponge");
    // The tool has already retired by now, so the coroutine is started on the hub. It has its own
    // guard because it stands outside the shared steps.
    engine().guarded(this, kEnd, [&] { hub().startCoroutine("AdsCall"); });
}

// ---- 3 sponge ----------------------------------------------------------------------------

engine::Task spongeDrage::Stage() {
    co_await stageEnd();
    // The bar is not hidden here, as the shower's start sets it back to 0 at once. The bubbles the
    // sponge has counted are made countable again, since the shower counts the same ones while
    // rinsing them off.
    steps(*this, kEnd,
          {
              [&] { leave(); },
              [&] { slideInNext(); },
              [&] { readyForNext(TargetList::shampoBubbles); },
              [&] { startNext<showerDrag>(); },
              [&] { hint(); },
              [&] { praise(); },
              [&] { retire(); },
              [&] { washing::updateCoins(10); },
          });
}

// ---- 4 shower ----------------------------------------------------------------------------

void showerDrag::grabbed(const engine::PointerEvent& e) {
    WashTool::grabbed(e);
    if (auto* source = gameObject().getComponent<engine::SoundSource>()) source->play();
}

void showerDrag::dragged(const engine::PointerEvent& e) {
    WashTool::dragged(e);
    // Repeated on every drag event, which is harmless. A shower without a child can still be
    // dragged; the missing stream is reported on release.
    if (gameObject().childCount() > 0) gameObject().child(0).setActive(true);
}

void showerDrag::released(const engine::PointerEvent& e) {
    // Guarded so that a missing stream is reported but the tool still bounces home. Without that
    // return OnComplete would not be called and the stage could not end.
    engine().guarded(this, "OnPointerUp", [&] { showStream(false); });
    WashTool::released(e);
    if (auto* source = gameObject().getComponent<engine::SoundSource>()) source->stop();
}

void showerDrag::showStream(bool shown) {
    if (gameObject().childCount() == 0)
        engine::contentError("the tool has no first child (its water stream)");
    gameObject().child(0).setActive(shown);
}

engine::Task showerDrag::Stage() {
    co_await stageEnd();
    steps(*this, kEnd,
          {
              [&] { leave(); },
              [&] { slideInNext(); },
              [&] { readyForNext(TargetList::waterDrops); },
              [&] {
                  // Outside characters 1 to 7 there are no targets and so no oily layer to hide.
                  if (CharacterTargets* t = hub().targetsOf(character()))
                      t->oilyLayer->setActive(false);
              },
              [&] { startNext<TowelDrag>(); },
              [&] { hint(); },
              [&] { praise(); },
              [&] {
                  retire();
                  if (auto* source = gameObject().getComponent<engine::SoundSource>())
                      source->setEnabled(false);
              },
              [&] { washing::updateCoins(10); },
          });
}

// ---- 5 towel -----------------------------------------------------------------------------

void TowelDrag::onStageStart() { hub().totalInsect = static_cast<int>(Lices.size()); }

engine::Task TowelDrag::Stage() {
    co_await stageEnd();
    // There is no retire step: the towel must live on to run its own LicesPopUps, which brings in
    // the comb. For the same reason there is no startNext.
    steps(*this, kEnd,
          {
              [&] { leave(); },
              // Without its first object the comb still comes: the goal is found by name.
              [&] { liceCollider->setActive(true); },
              [&] { startCoroutine(LicesPopUps(), "LicesPopUps"); },
              [&] {
                  // This is the hub's coroutine of the same name, which pops up the character's
                  // lice while the towel's own one only keeps time.
                  const int n = character();
                  if (ObjectList* lice = hub().listOf(n, TargetList::lices))
                      hub().startCoroutine(
                          hub().LicesPopUps(*lice, References::listName(TargetList::lices, n)),
                          "LicesPopUps");
              },
              [&] { hideBar(); },
              [&] { praise(); },
              [&] { washing::updateCoins(10); },
          });
}

// The comb comes once the towel's lice have popped up, 0.2 s each.
engine::Task TowelDrag::LicesPopUps() {
    // Waits without touching the lice: 5 entries give 1 second, and an empty list brings the comb
    // at once. The length is that of the towel's own list, not the hub's.
    for (size_t i = 0; i < Lices.size(); ++i)
        co_await engine::wait(0.2f);
    steps(*this, "LicesPopUps",
          {
              [&] { slideInNext(); },
              [&] {
                  // Only a shown object is found, which is why the stage end switched liceCollider
                  // on beforehand. The result replaces that reference, and its box collider is
                  // enabled only after the waits.
                  GameObject* goal = engine().findByName("combCollider", false);
                  if (!goal) engine::contentError("no shown object named combCollider");
                  liceCollider = goal;
                  washing::needOn<engine::BoxCollider>(*goal, "combCollider").setEnabled(true);
              },
          });
}

// ---- 7 comb, 8 lice ----------------------------------------------------------------------

void Combdrag::start() {
    WashTool::start();
    Instance = this;
    laceCounter = 0;
}

void Combdrag::released(const engine::PointerEvent&) {
    engine::input::input().setSystemPointerVisible(true);
    bounceHome(kHome, kBounceSeconds); // home only: the goal ends the comb's stage
    setOrder(orderAtGrab);
    turn(0);
}

void Combdrag::onTriggerEnter(engine::Collider& other) {
    // The tag is on the goal, not on the tool; contacts with anything else are ignored.
    if (!other.gameObject().compareTag("comb")) return;
    // The goal counts once: a second report of it in the same frame finds it switched off.
    if (!other.enabled()) return;
    // Guarded on its own, so a missing board does not stop the comb from finishing.
    engine().guarded(this, "OnTriggerEnter", [&] { washing::popUp(*LaceBoard, "LaceBoard"); });
    // Order and angle are put back here because the goal can be reached in mid-drag, before any
    // release has restored them.
    setOrder(orderAtGrab);
    turn(0);
    other.setEnabled(false);
    invoke("OnComplete1", 1); // runs though the comb is hidden next
    gameObject().setActive(false);
}

void Combdrag::OnComplete1() {
    endReturn(); // still bouncing home from the release: the leave takes over
    // The counter is shown before its text is set to 0 kills, and each step runs even if another
    // fails.
    steps(*this, "OnComplete1",
          {
              [&] { leave(); },
              [&] { hub().insectCounter->setActive(true); },
              [&] { hub().UpdateInsectKillerText(0); },
              [&] { hub().Play_V0(); },
          });
}

// Each call is one kill. The text is updated before the check, so the last kill shows too, and its
// guard keeps a missing text from blocking the finish.
void Combdrag::KillLace() {
    ++laceCounter;
    engine().guarded(this, "KillLace", [&] { hub().UpdateInsectKillerText(laceCounter); });
    if (laceCounter < kKillsToFinish) return;
    // DisableLices gets character 1's list whoever is being washed, which is enough because it
    // also hides the lice of every character. OnLiceCleared is raised last, when the board, the
    // lice and the counter have been put away.
    steps(*this, "KillLace",
          {
              [&] { LaceBoard->setActive(false); },
              [&] { liceParent->setActive(false); },
              [&] { washing::slideIn(*makingBtn, "makingBtn"); },
              [&] { hub().DisableLices(hub().targets[0].lices); },
              [&] { hub().insectCounter->setActive(false); },
              [&] { OnLiceCleared.invoke(); },
          });
}

// ---- reflection --------------------------------------------------------------------------

namespace {
// The next tool and the needed count under the names the member's content uses.
template <class T>
void reflectTool(engine::TypeBuilder<T>& r, const char* nextName, const char* neededName) {
    // A null nextName skips the field, for a tool that registers shampo itself.
    if (nextName) r.template field<Ref<GameObject>>(nextName, &WashTool::shampo);
    r.template property<int>(
        neededName, [](const T* t) { return t->neededCount(); },
        [](T* t, int v) {
            // A written value goes straight into the counter's progress, the number the stage end
            // is measured against. Without a target set the write does nothing.
            if (stations::TargetSet* s = t->targets()) s->progress.needed = v;
        });
    // The return home calls OnComplete by this name, so it has to be registered for each counting
    // tool.
    r.template method<void>("OnComplete", &WashTool::OnComplete);
    r.template method<void>("InitValue", &WashTool::InitValue);
}
} // namespace

SALON_REFLECT_DERIVED(Drag, WashTool, r) {
    reflectTool(r, "shampo", "OilCounter");
    r.staticField("interactable", &Drag::interactable);
    r.method("SetFillBarValueForOil", &Drag::SetFillBarValueForOil);
}
SALON_REFLECT_DERIVED(ShampoDrag, WashTool, r) { reflectTool(r, "shampo", "shampoDropCounter"); }
SALON_REFLECT_DERIVED(ShampooDrag_vorla, WashTool, r) {
    reflectTool(r, "sponge", "spongeDropCounter");
}
SALON_REFLECT_DERIVED(spongeDrage, WashTool, r) { reflectTool(r, "shampo", "BubbleCounter"); }
SALON_REFLECT_DERIVED(showerDrag, WashTool, r) { reflectTool(r, "shampo", "BubbleCounter"); }
SALON_REFLECT_DERIVED(TowelDrag, WashTool, r) {
    r.field<Ref<GameObject>>("shampo", &WashTool::shampo);
    r.field("Lices", &TowelDrag::Lices);
    r.field("liceCollider", &TowelDrag::liceCollider);
    reflectTool(r, nullptr, "BubbleCounter");
    r.method("LicesPopUps", &TowelDrag::LicesPopUps);
}
// Does without reflectTool, since the comb has no needed count to offer and its return home calls
// nothing by name.
SALON_REFLECT_DERIVED(Combdrag, WashTool, r) {
    r.field<Ref<GameObject>>("shampo", &WashTool::shampo);
    r.staticField("Instance", &Combdrag::Instance);
    r.field("LaceBoard", &Combdrag::LaceBoard);
    r.field("laceCounter", &Combdrag::laceCounter);
    r.field("liceParent", &Combdrag::liceParent);
    r.field("makingBtn", &Combdrag::makingBtn);
    r.field("OnLiceCleared", &Combdrag::OnLiceCleared);
    // Registered because the goal's delayed invoke finds the method by this name.
    r.method("OnComplete1", &Combdrag::OnComplete1);
    r.method("KillLace", &Combdrag::KillLace);
}

} // namespace game
