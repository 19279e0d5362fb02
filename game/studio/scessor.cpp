/*
 * Turns pointer events on the scissors into blade motion, sound and, once the guide is cut, the
 * next state of the hair and brush. Dragging moves the tool and starts the blades. The guide's
 * finish sets `counter` and prepares the brush's first guide while the scissors are still in hand.
 * A release stops the blades and tweens the tool home, and the end of that tween calls OnComplete,
 * which reads `counter` to decide whether the stage is over.
 */
#include "game/studio/scessor.h"

#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "engine/tween/tween.h"
#include "game/shell/tween_helpers.h"
#include "game/studio/brush.h"
#include "game/studio/guides.h"
#include "game/studio/hair_styles.h"
#include "game/studio/studio_calls.h"

namespace game {

using engine::GameObject;
using studio::need;
using studio::step;

namespace {

// Call this inside a step: its content error then becomes one log line and the rest of the cut
// goes on.
Brush& brush() {
    Brush* b = Brush::instance();
    if (!b) engine::contentError("no Brush in the scene to show its guide");
    return *b;
}

} // namespace

// ---- the pointer -------------------------------------------------------------------------

void Scessor::start() {
    DragTool::start();
    // The rest angles must be saved before the first snip, because snip(false) writes them back. A
    // missing blade is passed over here and reported when the blades are first used.
    for (int i = 0; i < 2 && i < gameObject().childCount(); ++i)
        bladeRest_[i] = gameObject().child(i).transform().localEulerAngles();
}

void Scessor::grabbed(const engine::PointerEvent&) {
    if (auto* sound = gameObject().getComponent<engine::SoundSource>()) sound->play();
}

void Scessor::dragged(const engine::PointerEvent& e) {
    // The blades snip once the scissors move, not while they are merely held.
    if (!snipping_ && (e.delta.x != 0 || e.delta.y != 0)) snip(true);
    follow(e);
}

void Scessor::released(const engine::PointerEvent&) {
    engine::input::input().setSystemPointerVisible(true);
    // The callback is found by name, so this text must match the method registered at the end of
    // the file.
    bounceHome(kHome, 1).onComplete("OnComplete");
    snip(false);
    if (auto* sound = gameObject().getComponent<engine::SoundSource>()) sound->stop();
}

void Scessor::snip(bool on) {
    // Set before the steps, so a blade that fails is logged once per snip and not again on each
    // drag event.
    snipping_ = on;
    // One step per blade: when child 0 is missing or has no helper, child 1 still moves.
    for (int i = 0; i < 2; ++i)
        step(*this, on ? "OnPointerDrag" : "OnPointerUp", [&] {
            if (i >= gameObject().childCount())
                engine::contentError("the scissors have no blade (child " + std::to_string(i) +
                                     ")");
            GameObject& blade = gameObject().child(i);
            auto* helper = blade.getComponent<TweenRotateHelper>();
            if (!helper)
                engine::contentError("blade " + blade.path() + " has no TweenRotateHelper");
            helper->setEnabled(on);
            if (on) {
                // The helper plays when it first starts; later snips play it again.
                if (helper->started()) helper->PlayTween();
            } else {
                // The tween goes first; left running, it could turn the blade away from the
                // restored angle.
                engine::tween::kill(blade);
                blade.transform().setLocalEulerAngles(bladeRest_[i]);
            }
        });
}

// ---- the cut -----------------------------------------------------------------------------

void Scessor::guideFinished(GameObject& guide) {
    const char* m = "OnTriggerEnter";
    // Set before the name test, so a finished guide of another name also counts as cut, though it
    // shows no brush guide.
    counter = kCut;
    if (guide.name() != "LeftToRight") return;

    // The cut look and the first brush guide of the hairstyle.
    switch (studio::savedHairNumber()) {
    case 4:
        step(*this, m, [] {
            Hair4* hair = Hair4::instance();
            if (!hair) engine::contentError("no Hair4 on the shown hairstyle");
            hair->AfterScessor();
        });
        // Kept apart from the hair's step, so the brush guide still appears when no Hair4 is
        // found.
        step(*this, m, [] { need(brush().Left, "the brush's Left").setActive(true); });
        break;
    case 3:
        step(*this, m, [] {
            Hair3* hair = Hair3::instance();
            if (!hair) engine::contentError("no Hair3 on the shown hairstyle");
            hair->AfterScessor();
        });
        step(*this, m, [] { need(brush().Circular, "the brush's Circular").setActive(true); });
        break;
    // Hairstyle 1 has no component to call here; only its brush guide is shown.
    case 1:
        step(*this, m, [] { need(brush().Straight, "the brush's Straight").setActive(true); });
        break;
    default:
        return;
    }
    // Reached for hairstyles 1, 3 and 4 only, since the default case returns. With its box off,
    // that collider can no longer touch a guide.
    step(*this, m, [&] {
        auto* box = gameObject().getComponent<engine::BoxCollider>();
        if (!box) engine::contentError("the scissors have no BoxCollider");
        box->setEnabled(false);
    });
}

void Scessor::OnComplete() {
    // Runs after each return home. Scissors dropped before the cut arrive with `counter` below 7,
    // and the stage stays open for another try.
    if (cut()) completeStage();
}

SALON_REFLECT_DERIVED(Scessor, stations::DragTool, r) {
    r.field("screenPoint", &Scessor::screenPoint);
    r.field("shampo", &Scessor::shampo);
    r.field("counter", &Scessor::counter);
    // This field comes from the second base, GuideTracer, so its value type is spelled out.
    r.field<int>("childNumber", &GuideTracer::childNumber);
    r.field("Hair1", &Scessor::Hair1);
    r.field("afterCutting1", &Scessor::afterCutting1);
    r.method("OnComplete", &Scessor::OnComplete);
}

} // namespace game
