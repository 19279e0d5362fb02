/*
 * Gives a dragged brooch a random picture and, once it overlaps the spot, pins it there and
 * schedules the studio's turn to the front. Brouch runs the drag; the spot takes over by
 * destroying that component on a stay report. Both look the MakingManager up at each use and do
 * not keep it, so either works with whichever controller the scene has at that moment.
 */
#include "game/studio/brouch.h"

#include "engine/input/input.h"
#include "engine/tween/tween.h"
#include "game/studio/making_manager.h"
#include "game/studio/studio_calls.h"

namespace game {

using engine::GameObject;
using studio::need;
using studio::step;

namespace {

MakingManager* studioController() { return engine::engine().findComponent<MakingManager>(); }

void showReference(engine::Component& self, const char* m, bool shown) {
    // Without a MakingManager there is no reference picture to switch, and this passes silently;
    // BrouchCollider::controller() is what reports the lack.
    if (MakingManager* studio = studioController())
        step(self, m,
             [&] { need(studio->ref_brouch, "the studio's ref_brouch").setActive(shown); });
}

} // namespace

// ---- the brooch --------------------------------------------------------------------------

void Brouch::start() {
    DragTool::start();
    if (brouches.empty()) engine::contentError("brouches is empty: the brooch keeps its picture");
    // The pick indexes the list directly, so the upper bound has to be exclusive: three pictures
    // give 0, 1 or 2. The empty list is turned away above because it has no valid index.
    const int pick = engine().random().range(0, static_cast<int>(brouches.size()));
    const engine::SpriteAsset& picture = brouches[static_cast<size_t>(pick)];
    step(*this, "Start", [&] { studio::setPicture(gameObject(), picture); });
    if (MakingManager* studio = studioController())
        step(*this, "Start", [&] {
            studio::setPicture(need(studio->ref_brouch, "the studio's ref_brouch"), picture);
        });
}

void Brouch::grabbed(const engine::PointerEvent&) { showReference(*this, "OnPointerDown", true); }

void Brouch::released(const engine::PointerEvent&) {
    engine::input::input().setSystemPointerVisible(true);
    // Home is the fixed world point kHome, not the homePosition noted at start. No callback is
    // chained, as no stage check follows the arrival.
    bounceHome(kHome, 1);
    showReference(*this, "OnPointerUp", false);
}

SALON_REFLECT_DERIVED(Brouch, stations::DragTool, r) { r.field("brouches", &Brouch::brouches); }

// ---- the spot ----------------------------------------------------------------------------

MakingManager* BrouchCollider::controller(const char* member) {
    MakingManager* studio = studioController();
    // Overlap reports repeat, so the flag holds the error to one per component, whichever of the
    // two callers meets it first.
    if (!studio && !noControllerLogged_) {
        noControllerLogged_ = true;
        engine().reportContentError(this, member,
                                    "no MakingManager in the scene: the brooch cannot turn the "
                                    "character to the front");
    }
    return studio;
}

void BrouchCollider::onTriggerEnter(engine::Collider& other) {
    if (!other.gameObject().compareTag("brouch")) return;
    step(*this, "OnTriggerEnter", [&] { need(FrontSwitchBtn, "FrontSwitchBtn").setActive(true); });
    engine::log::info("Trigger : ");
}

void BrouchCollider::onTriggerStay(engine::Collider& other) {
    GameObject& brooch = other.gameObject();
    if (!brooch.compareTag("brouch")) return;
    const char* m = "OnTriggerStay";
    // The drag has to go, or the next pointer move would pull the brooch off the spot again. Once
    // it is gone, later reports skip this and still place the brooch.
    if (auto* drag = brooch.getComponent<Brouch>()) engine::destroy(*drag);
    if (MakingManager* studio = controller(m))
        step(*this, m,
             [&] { need(studio->ref_brouch, "the studio's ref_brouch").setActive(false); });
    engine::tween::kill(brooch); // a bounce home in flight would carry it off the spot
    brooch.transform().setPosition(transform().position());
    engine::log::info(" Stay : ");
    invoke("ChangeSideOfTheCharacter", kTurnDelay);
}

void BrouchCollider::ChangeSideOfTheCharacter() {
    // Looked up again because the controller seen at the overlap may be gone after the delay.
    if (MakingManager* studio = controller("ChangeSideOfTheCharacter")) studio->FrontSwitch();
}

SALON_REFLECT(BrouchCollider, r) {
    r.field("FrontSwitchBtn", &BrouchCollider::FrontSwitchBtn);
    // invoke() in onTriggerStay asks for the method by this string, so the two must stay equal.
    r.method("ChangeSideOfTheCharacter", &BrouchCollider::ChangeSideOfTheCharacter);
}

} // namespace game
