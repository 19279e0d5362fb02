// Where GL draws: a window (SDL2 with a GLES 2 context) or a headless surface (EGL on
// Mesa, no display needed). Everything platform-specific stays behind this interface; the
// renderer only sees a current context and a framebuffer size.
#pragma once
#include <memory>
#include <string>

struct SDL_Window;

namespace engine::render {

class Context {
public:
    virtual ~Context() = default;
    virtual bool headless() const = 0;
    virtual int width() const = 0; // framebuffer pixels
    virtual int height() const = 0;
    virtual void present() = 0;            // show the frame (headless: finish it)
    virtual bool resize(int w, int h) = 0; // headless only; a window follows its user
    virtual SDL_Window* window() const { return nullptr; }
};

struct WindowOptions {
    std::string title = "Salon";
    int width = 540, height = 960; // scaled down to fit the screen, keeping the shape
    bool vsync = true;
};

// Null with one sentence in *error saying what is missing and what to do.
std::unique_ptr<Context> createWindowContext(const WindowOptions& options, std::string* error);
std::unique_ptr<Context> createHeadlessContext(int width, int height, std::string* error);
// Starts bringing up the headless GL driver (loading and initialising it takes most of a
// context's cost) on a worker thread, so a later createHeadlessContext() finds it ready.
// Harmless when no context is ever made; safe to call more than once.
void prepareHeadlessContext();
// Waits for a preparation still in flight (before the process ends: the driver must not be
// half loaded while the process tears down).
void finishPreparingHeadlessContext();

} // namespace engine::render
