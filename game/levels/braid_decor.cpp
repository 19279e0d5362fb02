/*
 * Runs the scene where decorations are thrown onto the finished braid and moved about by hand.
 * start shows the braid, and a decoration button throws a copy of its item to a random spot. On
 * landing, the copy gets a BraidDecorDrag, and from then on a release either leaves it in place or
 * shrinks it away. waiting is the gate between throws: it is false from an accepted click until
 * the jump ends. OnDecorationPlaced fires on landing and again on a release inside the hair area.
 */
#include "game/levels/braid_decor.h"

#include <cstdio>

#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween.h"
#include "game/levels/braiding.h"
#include "game/shell/keys.h"
#include "game/shell/sound_managers.h"
#include "platform/platform.h"

namespace game {

using engine::GameObject;
using engine::Ref;
using engine::Vec3;
namespace tw = engine::tween;

// ---- the scene ----------------------------------------------------------------------------

int BraidDecorObj::chosenHairstyle(engine::Engine& e) {
    // lastBraided wins over the saved choice; 0 in it means there is none to use.
    if (Braid1Obj::lastBraided != 0) return Braid1Obj::lastBraided;
    return e.prefs().getInt(keys::HairNumber);
}

void BraidDecorObj::start() {
    waiting = true;
    showBraid();
    if (NextBtn)
        tw::scale(*NextBtn, {1, 1, 0}, kNextGrow).delay(kNextDelay);
    else
        engine().reportContentError(this, "NextBtn", "not set: the scene cannot be left by Next");
}

void BraidDecorObj::showBraid() {
    const int hairstyle = chosenHairstyle(engine());
    const int n = hairstyle - kFirstBraidStyle;
    engine::log::info("Selected Hairs : " + std::to_string(n));
    // Hairstyle kFirstBraidStyle maps to entry 0. A lower number gives a negative n, which has to
    // be caught before the cast to size_t turns it into a huge index.
    const bool listed = n >= 0 && n < static_cast<int>(All_Braids.size());
    if (listed && All_Braids[static_cast<size_t>(n)]) {
        All_Braids[static_cast<size_t>(n)]->setActive(true);
        return;
    }
    engine().reportContentError(
        this, "All_Braids",
        "no braid for hairstyle " + std::to_string(hairstyle) + " (entry " + std::to_string(n) +
            (listed ? " is not set" : " of " + std::to_string(All_Braids.size())) +
            "): none shown");
}

void BraidDecorObj::DecorBtnClick(int i) {
    if (!waiting) return; // a throw is under way; this click is not queued
    const bool listed = i >= 0 && i < static_cast<int>(All_DecorItems.size());
    GameObject* item = listed ? All_DecorItems[static_cast<size_t>(i)].get() : nullptr;
    if (!item) {
        engine().reportContentError(
            this, "All_DecorItems",
            listed ? "entry " + std::to_string(i) + " is not set: no decoration"
                   : "index " + std::to_string(i) + " outside the " +
                         std::to_string(All_DecorItems.size()) + " decorations");
        return;
    }
    // Checked on the original while waiting is still true, so a refused item does not lock the
    // other buttons.
    if (!item->getComponent<engine::Sprite>() || !item->getComponent<engine::BoxCollider>()) {
        engine().reportContentError(this, "All_DecorItems",
                                    item->path() +
                                        " lacks a sprite or a box collider: it is not thrown");
        return;
    }
    waiting = false;
    GameObject& copy = engine().instantiate(*item, item->parent());
    objj = &copy;
    auto& random = engine().random();
    const float x = random.range(kThrowMinX, kThrowMaxX);
    const float y = random.range(kThrowMinY, kThrowMaxY);
    // The jump ends later, when the scene or the copy may be gone, so the callback holds Refs and
    // tests each before use.
    const Ref<BraidDecorObj> self = this;
    const Ref<GameObject> thrown = &copy;
    tw::localJump(copy, {x, y, 0}, kThrowPower, 1, kThrowSeconds).onComplete([self, thrown] {
        // The drag comes only after landing, so the hand and the jump do not both move the copy.
        if (thrown) thrown->addComponent<BraidDecorDrag>();
        if (self) {
            // Reopens the buttons even if the copy is gone; otherwise no further throw could
            // start.
            self->waiting = true;
            if (thrown) self->OnDecorationPlaced.invoke();
        }
    });
    playRandomClick(*this, "DecorBtnClick");
}

SALON_REFLECT(BraidDecorObj, r) {
    r.field("All_Braids", &BraidDecorObj::All_Braids);
    r.field("All_DecorItems", &BraidDecorObj::All_DecorItems);
    r.field("NextBtn", &BraidDecorObj::NextBtn);
    r.field("objj", &BraidDecorObj::objj);
    r.field("waiting", &BraidDecorObj::waiting);
    r.field("OnDecorationPlaced", &BraidDecorObj::OnDecorationPlaced);
    r.staticField("instance", &BraidDecorObj::instance);
    r.method("DecorBtnClick", &BraidDecorObj::DecorBtnClick);
}

// ---- a decoration -------------------------------------------------------------------------

bool BraidDecorDrag::inHairArea(Vec3 p) {
    // The edges themselves lie outside the area, and z plays no part. onRelease passes the local
    // position, so the limits are in the parent's coordinates.
    return p.x > kAreaMinX && p.x < kAreaMaxX && p.y > kAreaMinY && p.y < kAreaMaxY;
}

void BraidDecorDrag::onRelease() {
    const Vec3 p = transform().localPosition();
    char line[96];
    std::snprintf(line, sizeof line, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    engine::log::info(line);
    if (inHairArea(p)) {
        setOrder(homeOrder); // it stays where it was let go
        if (BraidDecorObj::instance) BraidDecorObj::instance->OnDecorationPlaced.invoke();
    } else
        discard();
}

void BraidDecorDrag::discard() {
    playRandomClick(*this, "OnPointerUp");
    GameObject& decoration = gameObject();
    OnEnableFalse();
    const Ref<GameObject> gone = &decoration;
    // The Ref covers a decoration that something else destroys before the shrink ends.
    tw::scale(decoration, {0, 0, 0}, kShrinkSeconds).onComplete([gone] {
        if (gone) engine::destroy(*gone); // before the turn ends
    });
    tw::rotateZ(decoration, kTurnTo, kTurnSeconds);
    platform::device().vibrate();
}

SALON_REFLECT_DERIVED(BraidDecorDrag, ToolDrag, r) {}

} // namespace game
