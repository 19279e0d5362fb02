/*
 * Folds mouse and touch events into one stream of Down, Move and Up actions. mouseDown_ and
 * fingerDown_ carry the state between events: while one source holds the pointer, a press from the
 * other is dropped. An Up is queued only after that source's own accepted Down.
 */
#include "engine/render/sdl_pointer.h"

#include "engine/render/frame.h"

namespace engine::render {

bool SdlPointer::handle(const SDL_Event& e, const Frame& frame, input::Input& input) {
    using input::PointerAction;
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return true; // made up from a touch
        if (e.button.button != SDL_BUTTON_LEFT) return true;
        const bool down = e.type == SDL_MOUSEBUTTONDOWN;
        if (down && fingerDown_) return true; // a finger has the pointer
        // The press was dropped, as when the button went down during a touch, so its release must
        // not end anything.
        if (!down && !mouseDown_) return true;
        mouseDown_ = down;
        if (down) ++mousePresses_;
        input.queue(down ? PointerAction::Down : PointerAction::Up,
                    frame.windowToScreen({float(e.button.x), float(e.button.y)}));
        return true;
    }
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || fingerDown_) return true;
        input.queue(PointerAction::Move,
                    frame.windowToScreen({float(e.motion.x), float(e.motion.y)}));
        return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        // Finger positions are fractions of the window.
        const Vec2 window = frame.windowSize();
        // A touch at (0.5, 0.25) in an 800 x 600 window becomes (400, 150) before the same mapping
        // the mouse uses.
        const Vec2 at = frame.windowToScreen({e.tfinger.x * window.x, e.tfinger.y * window.y});
        if (e.type == SDL_FINGERDOWN) {
            if (fingerDown_ || mouseDown_) return true; // one pointer: later fingers are ignored
            fingerDown_ = true;
            finger_ = e.tfinger.fingerId;
            ++touchPresses_;
            input.queue(PointerAction::Down, at);
        } else if (fingerDown_ && e.tfinger.fingerId == finger_) {
            const bool up = e.type == SDL_FINGERUP;
            input.queue(up ? PointerAction::Up : PointerAction::Move, at);
            // finger_ keeps the old id, so it means something only while fingerDown_ is set.
            if (up) fingerDown_ = false;
        }
        return true;
    }
    default:
        return false;
    }
}

} // namespace engine::render
