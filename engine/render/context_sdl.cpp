// The game window: SDL2 with an OpenGL ES 2 context, resizable, vsync, sized to the
// requested portrait shape and shrunk to fit the screen.
#include <SDL2/SDL.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/context.h"
#include "engine/render/gl.h"

namespace engine::render {

namespace {

// Opens an SDL window with an OpenGL ES 2 context and presents it as a Context. open() does the
// work in a fixed order: hints, video subsystem, GL attributes, window, context, swap interval.
// Each step that fails fills the error text and returns, and the destructor undoes just the steps
// that were reached. The framebuffer size is not stored but asked of SDL on each call.
class WindowContext final : public Context {
public:
    // The GL context goes before its window. SDL counts subsystem starts, so the quit is made only
    // if this object's own start succeeded.
    ~WindowContext() override {
        if (gl_) SDL_GL_DeleteContext(gl_);
        if (window_) SDL_DestroyWindow(window_);
        if (ownsVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool open(const WindowOptions& o, std::string* error) {
        // Reads SDL_GetError() at the moment of failure, before the destructor's SDL calls can
        // replace the message.
        auto failed = [&](const std::string& what) {
            if (error)
                *error = "No window with OpenGL ES 2 (" + what + " : " + SDL_GetError() +
                         "); run on a desktop or under xvfb-run with Mesa installed "
                         "(libgl1-mesa-dri), or use --headless.";
            return false;
        };
        SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return failed("no video display");
        ownsVideo_ = true;
        // With no display SDL falls back to its invisible drivers; a game window nobody can
        // see is a failure unless someone asked for that driver by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        // A variable that is set but empty counts as not asked.
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if (driver && (!std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy")) &&
            !(asked && *asked)) {
            // No SDL call has failed here, so the reason is set by hand for failed() to pick up.
            SDL_SetError("only SDL's invisible '%s' video driver is available", driver);
            return failed("no video display");
        }
        // SDL takes these into account when it creates the window and context, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

        // Keep the requested shape but leave room for the desktop's panels.
        int w = o.width, h = o.height;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
            // One factor for both sides keeps the shape, and the 1.0 stops enlargement. For
            // 540x960 on a usable 1366x728, the height gives 0.95 * 728 / 960 = 0.72, the
            // smallest, so the window becomes 389x692.
            double s = std::min({1.0, 0.95 * usable.w / w, 0.95 * usable.h / h});
            w = std::max(1, static_cast<int>(std::lround(w * s)));
            h = std::max(1, static_cast<int>(std::lround(h * s)));
        }
        window_ =
            SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) return failed("cannot open a window");
        gl_ = SDL_GL_CreateContext(window_);
        if (!gl_) return failed("cannot create an ES 2 context");
        SDL_GL_MakeCurrent(window_, gl_);
        // The interval applies to the current context, so this follows SDL_GL_MakeCurrent. If
        // plain vsync is refused, adaptive vsync (-1) is tried; if that fails too, the window
        // still opens.
        if (o.vsync && SDL_GL_SetSwapInterval(1) != 0) SDL_GL_SetSwapInterval(-1);
        return true;
    }

    bool headless() const override { return false; }
    // On a high-DPI display the drawable can have more pixels than the window's nominal size, so
    // the window size would not do here.
    int width() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return w;
    }
    int height() const override {
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return h;
    }
    void present() override { SDL_GL_SwapWindow(window_); }
    bool resize(int, int) override { return false; }
    SDL_Window* window() const override { return window_; }

private:
    SDL_Window* window_ = nullptr;
    SDL_GLContext gl_ = nullptr;
    bool ownsVideo_ = false;
};

} // namespace

// A failed open() returns null, and destroying the object releases the window and subsystem if
// they were reached.
std::unique_ptr<Context> createWindowContext(const WindowOptions& options, std::string* error) {
    auto c = std::make_unique<WindowContext>();
    if (!c->open(options, error)) return nullptr;
    return c;
}

} // namespace engine::render
