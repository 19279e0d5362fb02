// A draggable tool. The kit does the mechanics every station shares; a tool type adds its
// own steps in the hooks and picks how it goes home.
//
// - Grab: the pointer's press ends every tween of the tool (its way home, a slide-in still
//   running), so it stays under the finger; `offset` := tool position - pointer point, and
//   the sprite's drawing order is noted in `orderAtGrab`.
// - Drag: by default the tool follows the pointer at `offset` (world position).
// - Release: the tool type starts its way home: bounceHome (a move to a fixed world point,
//   ease out-bounce) or jumpHome (a jump back to the local position and drawing order noted
//   when the component started, `homePosition` and `homeOrder`). A grab during the return
//   ends it; every return that runs to its end arrives.
// - Stage: beginStage binds the tool to its target set and sets what the stage needs;
//   completeStage is the check on arrival: it ends the stage only after it began, only once,
//   and only when the target set's progress has reached the count. stageEnd() opens then;
//   the station's sequence waits on it.
// - acceptsPointer() gates all three pointer reactions (a hidden tool, a global lock).
#pragma once
#include "engine/core/engine.h"
#include "engine/tween/tween.h"
#include "game/stations/target_set.h"

namespace game::stations {

class DragTool : public engine::Component {
    SALON_COMPONENT(DragTool)
public:
    engine::Vec3 offset{0, 0, 0};       // tool position minus pointer point, at the grab
    int orderAtGrab = 0;                // the sprite's drawing order at the grab
    engine::Vec3 homePosition{0, 0, 0}; // local position when the component started
    int homeOrder = 0;                  // drawing order when the component started

    void start() override;
    void onPointerDown(const engine::PointerEvent& e) final;
    void onPointerDrag(const engine::PointerEvent& e) final;
    void onPointerUp(const engine::PointerEvent& e) final;

    // ---- the stage ----
    void beginStage(TargetSet& targets, int needed);
    bool completeStage(); // true when the stage ended now
    bool stageStarted() const { return started_; }
    bool stageEnded() const { return ended_.isOpen(); }
    engine::Latch& stageEnd() { return ended_; }
    TargetSet* targets() const { return targets_.get(); }
    // What the running stage needs (0 before it began).
    int needed() const;

    const engine::tween::Tween& returnTween() const { return return_; }

    // Stops the way home where it is (no arrival).
    void endReturn() { return_.kill(); }
    // The tool is done: its BoxCollider off (a content error without one), sent off to a
    // world point with an out-bounce. The latch opens when it has arrived there; a station
    // that waits for the leave awaits it.
    engine::Latch& leave(engine::Vec2 worldPoint, float seconds);

protected:
    virtual bool acceptsPointer() const { return gameObject().activeInHierarchy(); }
    virtual void grabbed(const engine::PointerEvent&) {}
    virtual void dragged(const engine::PointerEvent& e) { follow(e); }
    virtual void released(const engine::PointerEvent&) {}
    // A jumpHome that ran to its end; the position and order are home again.
    virtual void arrivedHome() {}

    void follow(const engine::PointerEvent& e); // world position := pointer + offset
    void setOrder(int order);                   // the sprite's drawing order, if it has one
    // Move to a world point over `seconds`, ease out-bounce; the tween is the tool's return,
    // chain its callback: bounceHome(kHome, 1).onComplete("OnComplete").
    engine::tween::Tween& bounceHome(engine::Vec2 worldPoint, float seconds);
    // Jump back to homePosition (one arc `power` high); at the end the position is set
    // exactly, the drawing order goes back to homeOrder and arrivedHome() runs.
    engine::tween::Tween& jumpHome(float power = 1, float seconds = 0.2f);

private:
    engine::tween::Tween return_;
    engine::Ref<TargetSet> targets_;
    bool started_ = false;
    engine::Latch ended_, left_;
};

} // namespace game::stations
