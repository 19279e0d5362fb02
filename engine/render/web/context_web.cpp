// The browser's context: WebGL 1 (OpenGL ES 2.0 to the renderer) on the page's <canvas
// id="canvas">. The page sizes the canvas with CSS; its drawing buffer follows that size
// times the device's pixel ratio, checked on every width()/height().
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "engine/render/context.h"

namespace engine::render {

namespace {

constexpr const char* kCanvas = "#canvas";

class CanvasContext final : public Context {
public:
    ~CanvasContext() override {
        if (gl_) emscripten_webgl_destroy_context(gl_);
    }

    bool open(std::string* error) {
        EmscriptenWebGLContextAttributes a;
        emscripten_webgl_init_context_attributes(&a);
        a.alpha = false; // the game covers its screen; an opaque canvas composites cheaper
        a.depth = false;
        a.stencil = true; // masks
        a.antialias = false;
        a.premultipliedAlpha = true;
        a.preserveDrawingBuffer = false; // screenshots draw the frame again before reading
        // The renderer uses WebGL 1 as it is: turning every extension on costs the start
        // 70 ms of the main thread.
        a.enableExtensionsByDefault = false;
        a.majorVersion = 1;
        a.minorVersion = 0;
        gl_ = emscripten_webgl_create_context(kCanvas, &a);
        if (gl_ <= 0) {
            if (error)
                *error = "This browser cannot draw with WebGL (the canvas gave no WebGL 1 "
                         "context); turn on hardware acceleration or try another browser.";
            return false;
        }
        emscripten_webgl_make_context_current(gl_);
        follow();
        return true;
    }

    bool headless() const override { return false; }
    int width() const override {
        follow();
        return w_;
    }
    int height() const override {
        follow();
        return h_;
    }
    // The browser shows the frame when the animation frame callback returns.
    void present() override {}
    bool resize(int, int) override { return false; }

private:
    // The drawing buffer matches the canvas's CSS size in device pixels, so the picture is
    // sharp on high-density screens.
    void follow() const {
        double cssW = 0, cssH = 0;
        emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
        const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
        const int w = std::max(1, static_cast<int>(std::lround(cssW * ratio)));
        const int h = std::max(1, static_cast<int>(std::lround(cssH * ratio)));
        if (w != w_ || h != h_) {
            emscripten_set_canvas_element_size(kCanvas, w, h);
            w_ = w;
            h_ = h;
        }
    }

    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE gl_ = 0;
    mutable int w_ = 0, h_ = 0;
};

} // namespace

std::unique_ptr<Context> createWindowContext(const WindowOptions&, std::string* error) {
    auto c = std::make_unique<CanvasContext>();
    if (!c->open(error)) return nullptr;
    return c;
}

// The page's canvas is the only surface; the driver's screenshots read it.
std::unique_ptr<Context> createHeadlessContext(int, int, std::string* error) {
    return createWindowContext({}, error);
}

} // namespace engine::render
