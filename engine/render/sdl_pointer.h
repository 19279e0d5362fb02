// The window's pointer: SDL's mouse and touch events turned into the input system's one
// primary pointer. The left mouse button, or the first finger down until it lifts, is the
// pointer; the mouse events SDL makes up from touches are dropped, so a touch is one press.
//
//   render::SdlPointer pointer;
//   while (SDL_PollEvent(&ev)) pointer.handle(ev, *frame, input);
#pragma once
#include <SDL2/SDL.h>

#include "engine/input/input.h"

namespace engine::render {

class Frame;

class SdlPointer {
public:
    // True when the event was pointer input (fed to `input` or deliberately dropped).
    bool handle(const SDL_Event& event, const Frame& frame, input::Input& input);

    // Presses that became the pointer, by what made them.
    int mousePresses() const { return mousePresses_; }
    int touchPresses() const { return touchPresses_; }

private:
    int mousePresses_ = 0, touchPresses_ = 0;
    bool mouseDown_ = false;
    bool fingerDown_ = false;
    SDL_FingerID finger_ = 0;
};

} // namespace engine::render
