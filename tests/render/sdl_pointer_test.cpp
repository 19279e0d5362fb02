// The window's mouse and touch, as SDL delivers them, reach the input system as one primary
// pointer: the first finger (in window fractions) or the left button, never both, and a
// touch is one press (SDL's mouse events made up from it are dropped).
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/sdl_pointer.h"
#include "render_support.h"

namespace {

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.which = which;
    }
    return e;
}

class SdlPointerTest : public ::testing::Test {
protected:
    SdlPointerTest() {
        engine::Engine::Config config;
        config.screenWidth = rtest::kW;
        config.screenHeight = rtest::kH;
        engine_ = std::make_unique<engine::Engine>(config);
    }
    engine::input::Input& input() { return engine_->system<engine::input::Input>(); }
    // Feeds the events, then runs a frame so the input applies them.
    void feed(std::initializer_list<SDL_Event> events) {
        for (const SDL_Event& e : events)
            EXPECT_TRUE(pointer_.handle(e, rtest::frame(), input()));
        engine_->stepFrames(1);
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::render::SdlPointer pointer_;
};

TEST_F(SdlPointerTest, TheFirstFingerIsThePointerAtItsPlaceOnScreen) {
    feed({finger(SDL_FINGERDOWN, 7, 0.25f, 0.75f)});
    EXPECT_TRUE(input().pointerHeld());
    EXPECT_NEAR(input().pointerScreen().x, 50, 0.5f);
    EXPECT_NEAR(input().pointerScreen().y, 150, 0.5f);
    // A second finger, and the mouse events SDL makes up from the touch, change nothing.
    feed({finger(SDL_FINGERDOWN, 8, 0.9f, 0.1f),
          mouse(SDL_MOUSEBUTTONDOWN, 50, 150, SDL_TOUCH_MOUSEID),
          mouse(SDL_MOUSEMOTION, 180, 20, SDL_TOUCH_MOUSEID),
          finger(SDL_FINGERMOTION, 8, 0.9f, 0.2f)});
    EXPECT_NEAR(input().pointerScreen().x, 50, 0.5f);
    feed({finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f)});
    EXPECT_NEAR(input().pointerScreen().x, 100, 0.5f);
    EXPECT_TRUE(input().pointerHeld());
    feed({finger(SDL_FINGERUP, 8, 0.9f, 0.2f)});
    EXPECT_TRUE(input().pointerHeld()) << "the other finger's lift is not the pointer's";
    feed({finger(SDL_FINGERUP, 7, 0.5f, 0.5f),
          mouse(SDL_MOUSEBUTTONUP, 100, 100, SDL_TOUCH_MOUSEID)});
    EXPECT_FALSE(input().pointerHeld());
    EXPECT_EQ(pointer_.touchPresses(), 1) << "one press, by the first finger";
    EXPECT_EQ(pointer_.mousePresses(), 0);
}

TEST_F(SdlPointerTest, TheLeftMouseButtonIsThePointerWhenNoFingerIsDown) {
    feed({mouse(SDL_MOUSEBUTTONDOWN, 30, 40)});
    EXPECT_TRUE(input().pointerHeld());
    EXPECT_NEAR(input().pointerScreen().x, 30, 0.5f);
    feed({finger(SDL_FINGERDOWN, 1, 0.9f, 0.9f)}); // the mouse has it: the finger is ignored
    EXPECT_NEAR(input().pointerScreen().y, 40, 0.5f);
    feed({mouse(SDL_MOUSEMOTION, 60, 70), mouse(SDL_MOUSEBUTTONUP, 60, 70)});
    EXPECT_FALSE(input().pointerHeld());
    EXPECT_NEAR(input().pointerScreen().x, 60, 0.5f);
    EXPECT_EQ(pointer_.mousePresses(), 1);
    EXPECT_EQ(pointer_.touchPresses(), 0);
    SDL_Event other{};
    other.type = SDL_KEYDOWN;
    EXPECT_FALSE(pointer_.handle(other, rtest::frame(), input())) << "not pointer input";
}

} // namespace
