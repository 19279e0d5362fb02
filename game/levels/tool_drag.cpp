#include "game/levels/tool_drag.h"

#include <set>

#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "game/shell/sound_managers.h"

namespace game {

namespace {
// Tools already reported as lacking a part: a tool given a new drag after each work says
// it once.
bool firstReport(const engine::GameObject& tool) {
    static std::set<std::pair<uint32_t, uint32_t>> reported;
    const engine::Handle h = tool.handle();
    return reported.insert({h.index, h.generation}).second;
}
} // namespace

void ToolDrag::start() {
    DragTool::start();
    std::string missing;
    auto lacks = [&](const std::string& what) { missing += (missing.empty() ? "" : ", ") + what; };
    if (!gameObject().getComponent<engine::Sprite>()) lacks("a sprite");
    if (!gameObject().getComponent<engine::BoxCollider>()) lacks("a box collider");
    if (const std::string more = missingParts(); !more.empty()) lacks(more);
    if (missing.empty()) return;
    inert_ = true;
    if (firstReport(gameObject()))
        engine().reportContentError(this, "start",
                                    "the tool lacks " + missing + ": it cannot be picked up");
}

// A drag component added during a frame starts in the next one, after that frame's input: a
// press before its start would be taken before its home is noted.
bool ToolDrag::acceptsPointer() const {
    return started() && !inert_ && !retired_ && DragTool::acceptsPointer();
}

void ToolDrag::grabbed(const engine::PointerEvent&) {
    held_ = true;
    playRandomClick(*this, "OnPointerDown");
    setOrder(kHeldOrder);
    onPress();
    ActionDownEvent.raise();
}

void ToolDrag::dragged(const engine::PointerEvent& e) {
    if (!held_) return; // given to the tool while a finger already held it
    carry(e);
    ActionMoveEvent.raise();
}

void ToolDrag::released(const engine::PointerEvent&) {
    if (!held_) return;
    held_ = false;
    onRelease();
    ActionUpEvent.raise();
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

SALON_REFLECT_DERIVED(ToolDrag, stations::DragTool, r) {
    r.field("Pos", &stations::DragTool::homePosition);
    r.field("Sort", &stations::DragTool::homeOrder);
    r.method("OnEnableFalse", &ToolDrag::OnEnableFalse);
}

} // namespace game
