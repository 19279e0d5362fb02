// The level activities' tool drag: the kit's draggable tool (game/stations) with the steps
// every level tool shares.
//
//   start    the kit notes the home: Pos (local position) and Sort (the sprite's drawing
//            order) as they are when the component starts; a drag component added later
//            notes the place and order the tool has at that moment.
//   press    the kit ends any tween of the tool (a jump home still under way: the tool stays
//            under the finger) and takes offset := tool position - pointer point; then a
//            random click, drawing order 50, onPress(), ActionDownEvent.
//   drag     carry(pointer), by default the tool follows at offset; ActionMoveEvent.
//   release  onRelease(), by default jumpHome(): the kit's jump to Pos (power 1, one jump,
//            0.2 s) that lands exactly on Pos with the drawing order Sort; ActionUpEvent.
//   OnEnableFalse()  retires the tool: its drag component and box collider are destroyed
//            (a missing collider is logged; the drag goes all the same).
//
// A tool is a sprite with a box collider that takes the pointer, where local and world
// coordinates coincide. A tool lacking its sprite, its collider or a part its type needs
// (missingParts) is logged once when its first drag component starts and stays inert. The
// three events are hooks for code: handlers are added and removed from any thread and
// raised on the main thread at the end of each handler.
//
// Members: HairCuttingDrag (scissors, straightener, grower), SpaDrag (sponge, shower,
// dryer), BraidDecorDrag (braid decorations, braid_decor.h: no tool step on press, a release
// that keeps or discards the decoration). Each overrides only its differences:
//
//   class BraidDecorDrag : public ToolDrag {
//       SALON_COMPONENT(BraidDecorDrag)
//   protected:
//       void onRelease() override { if (inHairArea(...)) setOrder(homeOrder); else discard(); }
//   };
//
// A drag component added during a frame (a decoration that just landed, a tool back from its
// work) starts in the next frame, after its input: until then it takes no press.
#pragma once
#include <string>

#include "engine/core/signal.h"
#include "game/stations/drag_tool.h"

namespace game {

class ToolDrag : public stations::DragTool {
    SALON_COMPONENT(ToolDrag)
public:
    static constexpr int kHeldOrder = 50;
    static constexpr float kJumpPower = 1, kJumpSeconds = 0.2f;

    engine::Signal ActionDownEvent, ActionMoveEvent, ActionUpEvent;

    void start() override;
    // Retires the tool: its drag component and box collider go (at the end of the frame).
    void OnEnableFalse();

    bool held() const { return held_; }
    bool inert() const { return inert_; }
    bool retired() const { return retired_; }

protected:
    virtual void onPress() {}
    virtual void carry(const engine::PointerEvent& e) { follow(e); }
    virtual void onRelease() { jumpHome(); }
    // What the tool must carry besides its sprite and collider (a first child, say): a
    // non-empty answer names what is missing, and the tool stays inert.
    virtual std::string missingParts() const { return {}; }

    engine::tween::Tween& jumpHome() { return DragTool::jumpHome(kJumpPower, kJumpSeconds); }

private:
    bool acceptsPointer() const override;
    void grabbed(const engine::PointerEvent& e) final;
    void dragged(const engine::PointerEvent& e) final;
    void released(const engine::PointerEvent& e) final;
    bool held_ = false;
    bool inert_ = false;
    bool retired_ = false;
};

} // namespace game
