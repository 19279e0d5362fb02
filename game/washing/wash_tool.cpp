/*
 * Holds what the washing tools share: the drag, the way home and the start of a stage. InitValue
 * settles the needed count, gives it to the kit with the tool's counter and starts Stage, which
 * then waits. Each release sends the tool home, and its arrival calls OnComplete, where
 * completeStage lets the waiting Stage go on if the count is in. The short functions at the end
 * are steps that the stage ends put together.
 */
#include "game/washing/wash_tool.h"

#include "engine/input/input.h"
#include "game/shell/keys.h"
#include "game/washing/shell_calls.h"

namespace game {

using engine::tween::Ease;

int WashTool::character() const { return engine().prefs().getInt(keys::CharacterNumber); }

// ---- the pointer -------------------------------------------------------------------------

void WashTool::grabbed(const engine::PointerEvent&) {
    if (References* h = References::instance(); h && h->handIndicator)
        h->handIndicator->setActive(false);
}

void WashTool::dragged(const engine::PointerEvent& e) {
    setOrder(kHeldOrder);
    if (turns()) turn(45);
    follow(e);
}

void WashTool::released(const engine::PointerEvent&) {
    engine::input::input().setSystemPointerVisible(true);
    bounceHome(kHome, kBounceSeconds).onComplete("OnComplete");
    setOrder(orderAtGrab);
    if (turns()) turn(0);
}

// ---- the stage ---------------------------------------------------------------------------

void WashTool::InitValue() {
    const int n = character();
    int needed = washing::neededContacts(stageRow(), n);
    // A list shorter than the count would leave the player stuck: count what is there.
    if (References* h = References::instance())
        if (const ObjectList* list = h->listOf(n, countedList())) {
            // With 10 contacts needed and 12 entries of which 8 are usable, the stage needs 8. The
            // bar below takes the lowered number too, so its step is 1/8 and it still fills on the
            // last contact.
            const int usable = References::usableEntries(*list);
            if (usable < needed) {
                engine().reportContentError(
                    this, "InitValue",
                    References::listName(countedList(), n) + " has " + std::to_string(usable) +
                        " usable entries (" + std::to_string(list->size()) + " in all) but the " +
                        washing::stageName(stageRow()) + " stage needs " + std::to_string(needed) +
                        ": it counts " + std::to_string(usable));
                needed = usable;
            }
        }
    // Each step runs on its own, so a failure while starting the stage still leaves the bar reset.
    stations::steps(*this, "InitValue",
                    {
                        [&] { onStageStart(); },
                        [&] {
                            beginStage(counter(), needed);
                            stopCoroutine("Stage"); // started again: one end still
                            startCoroutine(Stage(), "Stage");
                        },
                        [&] { hub().SetFillAmountAddAmount(needed); },
                    });
}

void WashTool::OnComplete() { completeStage(); }

void WashTool::slideInNext(const char* field) { washing::slideIn(*shampo, field); }

void WashTool::readyForNext(TargetList list) {
    // For a character outside 1 to 7 there is no list, and nothing is switched on.
    const int n = character();
    if (ObjectList* targets = hub().listOf(n, list))
        hub().shampoDropsEnableCol(*targets, References::listName(list, n));
}

// The coroutine belongs to the hub, not to the tool, which a stage end usually destroys a few
// steps later.
void WashTool::hint() { hub().startCoroutine("EnableIndicator"); }
void WashTool::praise() { hub().PlayAppreciationSound(); }
void WashTool::hideBar() { hub().progressBar->setActive(false); }

SALON_REFLECT_DERIVED(WashTool, stations::DragTool, r) {
    r.field("screenPoint", &WashTool::screenPoint);
    r.field("_oldSortingOrder", &WashTool::orderAtGrab);
}

} // namespace game
