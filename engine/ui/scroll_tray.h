// A scrolling tray: a viewport (this object, usually with a UiMask to clip what lies
// outside it) and a content rectangle under it that the finger drags along one axis.
//
// - A press on anything inside the tray (a button, or an image that takes the pointer) stays
//   a tap until the pointer has moved dragThreshold canvas units along the tray's axis; then
//   the tray takes the press: the button under it lets go and will not click, and the
//   content follows the finger from there on.
// - On release the content coasts on with the finger's speed, losing speed so that
//   decelerationRate of it is left after a second, until it stops (a flick). A new press
//   inside the tray stops it where it is.
// - The content never leaves the viewport: its edges stop at the viewport's, and a content
//   shorter than the viewport stays at its start (left or top). The content's own rect
//   (its size set to hold its items) is what counts, not its children.
// - Times are unscaled, so the tray scrolls while the game's time is slowed or stopped.
#pragma once
#include "engine/core/engine.h"
#include "engine/core/reflect.h"
#include "engine/ui/ui.h"

namespace engine {

class ScrollTray final : public Component {
    SALON_COMPONENT(ScrollTray)
public:
    Ref<UiRect> content;
    bool vertical = false;           // false: scrolls left and right
    float dragThreshold = 12;        // canvas units before a press becomes a drag
    float decelerationRate = 0.135f; // share of the speed left after one second of coasting

    bool dragging() const { return dragging_; }
    float velocity() const { return velocity_; } // canvas units per second along the axis
    // How far the content has scrolled from its start, in canvas units (0 at the start).
    float scrolled() const;
    // The content's travel: how far it can scroll from its start.
    float travel() const;
    // Where it is between the start (0) and the end (1); 0 when it cannot scroll.
    float normalizedPosition() const;
    // Scrolls to a place between the start (0) and the end (1), stopping any coast.
    void scrollTo(float normalized);

    void update() override;
    void onDisable() override;

    // Internal: the UI pointer's press inside the tray, its moves and its release. moved()
    // answers true from the move that turned the press into a drag.
    void pressed(Vec2 screen);
    bool moved(Vec2 screen);
    void released();

private:
    struct Range {
        float start = 0, end = 0; // the content's local coordinate along the axis
    };
    Range range() const;
    float position() const;
    void setPosition(float p);
    float axisDelta(Vec2 fromScreen, Vec2 toScreen) const; // local units along the axis
    bool held_ = false, dragging_ = false;
    Vec2 pressAt_, lastAt_;
    float movedThisFrame_ = 0, velocity_ = 0;
};

} // namespace engine
