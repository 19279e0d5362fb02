/*
 * Moves a tool with the pointer, tweens it home or away, and keeps the one-way state of its stage.
 * Pointer events pass the acceptsPointer() gate and then reach the hooks of the derived type,
 * which choose the return. That return's arrival is where the derived type is expected to call
 * completeStage().
 */
#include "game/stations/drag_tool.h"

#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"

namespace game::stations {

using engine::tween::Ease;

void DragTool::start() {
    homePosition = transform().localPosition();
    if (auto* sprite = gameObject().getComponent<engine::Sprite>()) homeOrder = sprite->order;
}

void DragTool::onPointerDown(const engine::PointerEvent& e) {
    if (!acceptsPointer()) return;
    engine::tween::kill(gameObject());
    // With the tool at (2, 1) and the press at (1.5, 1) the offset is (0.5, 0), so a drag to (3,
    // 4) puts the tool at (3.5, 4) and it does not jump to the pointer. Measured after the kill,
    // when no tween moves the tool any more.
    offset = transform().position() - e.world;
    auto* sprite = gameObject().getComponent<engine::Sprite>();
    if (sprite)
        orderAtGrab = sprite->order;
    else
        engine().reportContentError(this, "OnPointerDown",
                                    "the tool (" + gameObject().path() + ") has no Sprite");
    grabbed(e);
}

void DragTool::onPointerDrag(const engine::PointerEvent& e) {
    if (acceptsPointer()) dragged(e);
}

void DragTool::onPointerUp(const engine::PointerEvent& e) {
    if (acceptsPointer()) released(e);
}

void DragTool::follow(const engine::PointerEvent& e) { transform().setPosition(e.world + offset); }

void DragTool::setOrder(int order) {
    if (auto* sprite = gameObject().getComponent<engine::Sprite>()) sprite->order = order;
}

engine::tween::Tween& DragTool::bounceHome(engine::Vec2 worldPoint, float seconds) {
    // No arrival is handled here; the caller chains its own onto the returned reference. That
    // reference is to return_ itself, so the next return replaces what it shows.
    return_ = engine::tween::moveXY(gameObject(), worldPoint, seconds).ease(Ease::OutBounce);
    return return_;
}

engine::tween::Tween& DragTool::jumpHome(float power, float seconds) {
    // The landing belongs to the tool's object: the component may be retired mid-jump (a
    // level tool loses its drag when another is grabbed), and the tool still lands home.
    const engine::Ref<DragTool> self = this;
    const engine::Ref<engine::GameObject> object = &gameObject();
    // Home position and order are copied into the callback because the component that holds them
    // may be gone when it runs.
    return_ = engine::tween::localJump(gameObject(), homePosition, power, 1, seconds)
                  .onComplete([self, object, home = homePosition, order = homeOrder] {
                      if (!object) return;
                      object->transform().setLocalPosition(home);
                      if (auto* sprite = object->getComponent<engine::Sprite>())
                          sprite->order = order;
                      if (DragTool* tool = self.get()) tool->arrivedHome();
                  });
    return return_;
}

engine::Latch& DragTool::leave(engine::Vec2 worldPoint, float seconds) {
    auto* box = gameObject().getComponent<engine::BoxCollider>();
    // box is used unchecked below, which relies on contentError not returning.
    if (!box) engine::contentError("the tool (" + gameObject().path() + ") has no BoxCollider");
    box->setEnabled(false);
    const engine::Ref<DragTool> self = this;
    engine::tween::moveXY(gameObject(), worldPoint, seconds)
        .ease(Ease::OutBounce)
        .onComplete([self] {
            if (DragTool* tool = self.get()) tool->left_.open();
        });
    return left_;
}

// ---- the stage ---------------------------------------------------------------------------

void DragTool::beginStage(TargetSet& targets, int needed) {
    targets_ = &targets;
    // Only the need is written; a count already in the set stays. With 3 counted and 12 needed, 9
    // more finish the stage.
    targets.progress.needed = needed;
    started_ = true;
}

int DragTool::needed() const {
    const TargetSet* t = targets_.get();
    return started_ && t ? t->progress.needed : 0;
}

bool DragTool::completeStage() {
    // Tested before the target set, so an arrival before the stage began, or after it ended, is a
    // plain false and not a content error.
    if (!started_ || ended_.isOpen()) return false;
    const TargetSet* t = targets_.get();
    if (!t) engine::contentError("the stage's target set is gone");
    if (!t->progress.reached()) return false;
    // A sequence waiting on the latch resumes inside this call, so its next steps can run before
    // the caller gets its true.
    ended_.open();
    return true;
}

SALON_REFLECT(DragTool, r) { r.field("offset", &DragTool::offset); }

} // namespace game::stations
