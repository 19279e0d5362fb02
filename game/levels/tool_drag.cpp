#include "game/levels/tool_drag.h"

#include <set>

#include "engine/draw/camera.h"
#include "engine/draw/sprite.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "game/shell/sound_managers.h"

namespace game {

namespace tw = engine::tween;

namespace {
// Tools already reported as lacking a part: a tool re-armed after each work says it once.
bool firstReport(const engine::GameObject& tool) {
    static std::set<std::pair<uint32_t, uint32_t>> reported;
    const engine::Handle h = tool.handle();
    return reported.insert({h.index, h.generation}).second;
}
} // namespace

engine::Vec3 ToolDrag::pointerPoint() { return engine::input::input().pointerWorld(); }

engine::Sprite* ToolDrag::sprite() const { return gameObject().getComponent<engine::Sprite>(); }

void ToolDrag::start() {
    Pos = transform().localPosition();
    engine::Sprite* s = sprite();
    if (s) Sort = s->order;
    std::string missing;
    if (!s) missing = "a sprite";
    if (!gameObject().getComponent<engine::BoxCollider>())
        missing += std::string(missing.empty() ? "" : ", ") + "a box collider";
    if (const std::string more = missingParts(); !more.empty())
        missing += (missing.empty() ? "" : ", ") + more;
    if (missing.empty()) return;
    inert_ = true;
    if (firstReport(gameObject()))
        engine().reportContentError(this, "start",
                                    "the tool lacks " + missing + ": it cannot be picked up");
}

void ToolDrag::onPointerDown(const engine::PointerEvent& e) {
    if (inert_ || retired_) return;
    // A grab ends the jump home: the tool stays under the finger.
    tw::kill(gameObject());
    held_ = true;
    offset = transform().position() - e.world;
    playRandomClick(*this, "OnPointerDown");
    if (engine::Sprite* s = sprite()) s->order = kHeldOrder;
    onPress();
    ActionDownEvent.raise();
}

void ToolDrag::onPointerDrag(const engine::PointerEvent& e) {
    if (inert_ || retired_ || !held_) return;
    follow(e.world);
    ActionMoveEvent.raise();
}

void ToolDrag::follow(engine::Vec3 point) { transform().setLocalPosition(point + offset); }

void ToolDrag::onPointerUp(const engine::PointerEvent&) {
    if (inert_ || retired_ || !held_) return;
    held_ = false;
    onRelease();
    ActionUpEvent.raise();
}

void ToolDrag::jumpHome() {
    // The landing belongs to the tool, not to this component: another tool's press may take
    // this drag component away while the jump is under way.
    engine::Ref<engine::GameObject> tool = &gameObject();
    jump_ = tw::localJump(gameObject(), Pos, 1, 1, kJumpSeconds)
                .onComplete([tool, home = Pos, order = Sort] {
                    if (!tool) return;
                    tool->transform().setLocalPosition(home);
                    if (auto* s = tool->getComponent<engine::Sprite>()) s->order = order;
                });
}

void ToolDrag::OnEnableFalse() {
    retired_ = true;
    held_ = false;
    if (auto* box = gameObject().getComponent<engine::BoxCollider>())
        engine::destroy(*box);
    else
        engine().reportContentError(this, "OnEnableFalse",
                                    "the tool has no box collider to remove; its drag goes");
    engine::destroy(*this);
}

SALON_REFLECT(ToolDrag, r) {
    r.field("offset", &ToolDrag::offset);
    r.field("Pos", &ToolDrag::Pos);
    r.field("Sort", &ToolDrag::Sort);
    r.method("OnEnableFalse", &ToolDrag::OnEnableFalse);
}

} // namespace game
