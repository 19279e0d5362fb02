// The level activities' tool drag: a tool picked up by the finger, carried, and let go.
//
//   start    Pos := local position, Sort := the sprite's drawing order (a drag component
//            added later records the place and order the tool has at that moment).
//   press    offset := tool position - pointer point; a random click; drawing order 50;
//            onPress(); ActionDownEvent. A press ends a jump home still under way, so the
//            tool stays under the finger.
//   drag     follow(pointer point), by default local position := point + offset;
//            ActionMoveEvent.
//   release  onRelease(), by default jumpHome(); ActionUpEvent.
//   jumpHome a jump of the local position to Pos (power 1, one jump, 0.2 s); when it lands
//            the position is exactly Pos and the drawing order Sort again.
//   OnEnableFalse()  retires the tool: its drag component and box collider are destroyed.
//
// A tool is a sprite with a box collider that takes the pointer; tools sit where local and
// world coordinates coincide (the offset is taken in world space and applied locally). A
// tool lacking its sprite or collider is logged once when the component starts and stays
// inert. The three events are hooks for code: subscribe from any thread, raised on the main
// thread at the end of each handler.
//
// Members: HairCuttingDrag (scissors, straightener, grower), SpaDrag (sponge, shower,
// dryer), BraidDecorDrag (braid decorations). Each overrides only its differences.
#pragma once
#include "engine/core/engine.h"
#include "engine/core/signal.h"
#include "engine/tween/tween.h"

namespace engine {
class Sprite;
}

namespace game {

class ToolDrag : public engine::Component {
    SALON_COMPONENT(ToolDrag)
public:
    static constexpr int kHeldOrder = 50;
    static constexpr float kJumpSeconds = 0.2f;

    engine::Vec3 offset{0, 0, 0};
    engine::Vec3 Pos{0, 0, 0};
    int Sort = 0;
    engine::Signal ActionDownEvent, ActionMoveEvent, ActionUpEvent;

    void start() override;
    void onPointerDown(const engine::PointerEvent& e) override;
    void onPointerDrag(const engine::PointerEvent& e) override;
    void onPointerUp(const engine::PointerEvent& e) override;

    // Retires the tool: its drag component and box collider go (at the end of the frame).
    // A missing collider is logged; the drag component goes all the same.
    void OnEnableFalse();

    bool held() const { return held_; }
    bool inert() const { return inert_; }
    const engine::tween::Tween& jump() const { return jump_; }

    // The pointer's screen position at depth 0 through the main camera.
    static engine::Vec3 pointerPoint();

protected:
    virtual void onPress() {}
    virtual void follow(engine::Vec3 point);
    virtual void onRelease() { jumpHome(); }
    // What the tool must carry besides its sprite and collider (a first child, say); a
    // non-empty answer names what is missing, and the tool stays inert.
    virtual std::string missingParts() const { return {}; }

    void jumpHome();
    engine::Sprite* sprite() const;

private:
    engine::tween::Tween jump_;
    bool held_ = false;
    bool inert_ = false;
    bool retired_ = false;
};

} // namespace game
