#include "game/levels/braiding.h"

#include <cmath>

#include "engine/core/scenes.h"
#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"
#include "game/shell/sound_managers.h"

namespace game {

using engine::GameObject;
using engine::Ref;
namespace tw = engine::tween;

// ---- the selection screen -----------------------------------------------------------------

void BraidSelection::awake() { _instance = this; }

void BraidSelection::start() { restoreCoinLocks(); }

void BraidSelection::BraidSelect(int i) {
    if (i < 1 || i > kBraids) {
        engine().reportContentError(this, "BraidSelect",
                                    "braid " + std::to_string(i) +
                                        " is not one of 1 to 5: nothing opens");
        return;
    }
    playRandomClick(*this, "BraidSelect");
    engine().scenes().load(kFirstBraidPosition - 1 + i);
}

SALON_REFLECT(BraidSelection, r) {
    r.staticField("_instance", &BraidSelection::_instance);
    reflectCoinLock(r);
    r.method("BraidSelect", &BraidSelection::BraidSelect);
}

// ---- a braiding scene ---------------------------------------------------------------------

void Braid1Obj::start() {
    counter = 0;
    lastBraided = BraidStyle;
    if (BraidStyle < 5 || BraidStyle > 9)
        engine().reportContentError(this, "BraidStyle",
                                    "hairstyle " + std::to_string(BraidStyle) +
                                        " is not a braid (5 to 9): the decoration shows none");
    std::string absent;
    for (size_t k = 0; k < AllWorking_Arrows.size(); ++k)
        if (!AllWorking_Arrows[k]) absent += (absent.empty() ? "" : ", ") + std::to_string(k);
    if (AllWorking_Arrows.empty())
        engine().reportContentError(this, "AllWorking_Arrows",
                                    "no arrows: nothing to braid, Next shows at once");
    else if (!absent.empty())
        engine().reportContentError(this, "AllWorking_Arrows",
                                    "entries " + absent +
                                        " are not set or are gone: those steps are left out");
    // The step in play is the first arrow there is.
    const int first = nextArrowAfter(-1);
    if (first < 0) {
        growNext();
        return;
    }
    counter = first;
    AllWorking_Arrows[static_cast<size_t>(first)]->setActive(true);
}

int Braid1Obj::nextArrowAfter(int index) const {
    for (int k = index + 1; k < static_cast<int>(AllWorking_Arrows.size()); ++k)
        if (AllWorking_Arrows[static_cast<size_t>(k)]) return k;
    return -1;
}

engine::Task Braid1Obj::NextArrowActive() {
    playRandomCompletion(*this, "NextArrowActive");
    OnStepDone.invoke();
    const int next = nextArrowAfter(counter); // decided now, before the section plays
    co_await engine::wait(Time_Delay);
    if (next < 0) {
        growNext();
        OnBraidDone.invoke();
        co_return;
    }
    counter = next;
    if (const auto& arrow = AllWorking_Arrows[static_cast<size_t>(next)]) arrow->setActive(true);
}

void Braid1Obj::growNext() {
    if (!NextBtn) {
        engine().reportContentError(this, "NextBtn", "not set: the scene cannot be left by Next");
        return;
    }
    tw::scale(*NextBtn, {1, 1, 0}, kNextGrow);
}

void Braid1Obj::NextClick() {
    if (loadingPanel)
        loadingPanel->setActive(true);
    else
        engine().reportContentError(this, "loadingPanel", "not set: no cover while loading");
    engine().scenes().load(kDecorationScene);
}

SALON_REFLECT(Braid1Obj, r) {
    r.staticField("lastBraided", &Braid1Obj::lastBraided);
    r.field("loadingPanel", &Braid1Obj::loadingPanel);
    r.field("AllWorking_Arrows", &Braid1Obj::AllWorking_Arrows);
    r.field("OnStepDone", &Braid1Obj::OnStepDone);
    r.field("OnBraidDone", &Braid1Obj::OnBraidDone);
    r.field("counter", &Braid1Obj::counter);
    r.field("Time_Delay", &Braid1Obj::Time_Delay);
    r.field("NextBtn", &Braid1Obj::NextBtn);
    r.field("BraidStyle", &Braid1Obj::BraidStyle);
    r.method("NextArrowActive", &Braid1Obj::NextArrowActive);
    r.method("NextClick", &Braid1Obj::NextClick);
}

// ---- checkpoints --------------------------------------------------------------------------

void BraidCheckpoint::onPointerOver(const engine::PointerEvent&) { touched(); }

// The engine tells what lies under a held finger "over", except the object the press began
// on: that one hears its press and its drag, and reacts while the finger is still on it.
void BraidCheckpoint::onPointerDown(const engine::PointerEvent&) { touched(); }

void BraidCheckpoint::onPointerDrag(const engine::PointerEvent& e) {
    const auto* area = gameObject().getComponent<engine::Collider>();
    if (area && area->containsPoint(e.world.xy())) touched();
}

void BraidCheckpoint::touched() {
    if (!passed_) {
        passed_ = true;
        for (const auto& pulse : gameObject().children())
            pulse->setActive(false);
    }
    reached();
}

void BraidCheckpoint::reveal(const Ref<GameObject>& next, const char* field) {
    if (next)
        next->setActive(true);
    else
        reportOnce(field, "not set: the arrow's next checkpoint cannot show");
}

void BraidCheckpoint::reportOnce(const char* member, const std::string& what) {
    if (reported_) return;
    reported_ = true;
    engine().reportContentError(this, member, what);
}

SALON_REFLECT(BraidCheckpoint, r) {
    r.field("Coll1", &BraidCheckpoint::Coll1);
    r.field("Coll2", &BraidCheckpoint::Coll2);
    r.field("Coll3", &BraidCheckpoint::Coll3);
    r.field("Coll4", &BraidCheckpoint::Coll4);
}
SALON_REFLECT_DERIVED(Col1, BraidCheckpoint, r) {}
SALON_REFLECT_DERIVED(Col2, BraidCheckpoint, r) {}
SALON_REFLECT_DERIVED(Col3, BraidCheckpoint, r) {}

// The step's end, as the player sees it: the arrow's drawing goes with its checkpoints, the
// braid section shows, and the controller waits out the section before what comes next.
void Col4::reached() {
    if (done_) return;
    done_ = true; // first: whatever is missing below, the step completes once
    hideArrow();
    if (Braid_To_On)
        Braid_To_On->setActive(true);
    else
        engine().reportContentError(this, "Braid_To_On",
                                    "not set: the step shows no braid section");
    if (Braid1Obj* braid = controller()) {
        braid->Time_Delay = sectionTime();
        braid->startCoroutine(braid->NextArrowActive(), "NextArrowActive");
    }
    gameObject().setActive(false);
}

void Col4::hideArrow() {
    GameObject* arrow = gameObject().parent();
    auto* picture = arrow ? arrow->getComponent<engine::Sprite>() : nullptr;
    if (picture)
        picture->setEnabled(false); // only its drawing: the object holds the checkpoints
    else
        engine().reportContentError(this, "OnPointerOver",
                                    "the checkpoint's parent has no Sprite: the arrow stays drawn");
    const std::pair<const Ref<GameObject>*, const char*> passedOnes[] = {
        {&Coll1, "Coll1"}, {&Coll2, "Coll2"}, {&Coll3, "Coll3"}};
    for (const auto& [checkpoint, field] : passedOnes) {
        if (*checkpoint)
            (*checkpoint)->setActive(false);
        else
            engine().reportContentError(this, field, "not set: that checkpoint stays shown");
    }
}

float Col4::sectionTime() {
    if (std::isfinite(AnimTime) && AnimTime >= 0) return AnimTime;
    engine().reportContentError(this, "AnimTime",
                                std::to_string(AnimTime) + " is not a duration: 0 used");
    return 0;
}

Braid1Obj* Col4::controller() {
    if (Braid_Controller)
        if (auto* braid = Braid_Controller->getComponent<Braid1Obj>()) return braid;
    auto* found = engine().findComponent<Braid1Obj>();
    engine().reportContentError(this, "Braid_Controller",
                                found ? "not set or without Braid1Obj: the scene's Braid1Obj on " +
                                            found->gameObject().path() + " takes the step"
                                      : "not set, and no Braid1Obj in the scene: the braiding "
                                        "stops here");
    return found;
}

SALON_REFLECT_DERIVED(Col4, BraidCheckpoint, r) {
    r.field("Braid_To_On", &Col4::Braid_To_On);
    r.field("Braid_Controller", &Col4::Braid_Controller);
    r.field("AnimTime", &Col4::AnimTime);
}

} // namespace game
