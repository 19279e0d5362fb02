#include "app/web/web_host.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>

#include "engine/assets/catalogue.h"
#include "engine/audio/output.h"
#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "engine/draw/drawlist.h"
#include "engine/draw/fill.h"
#include "engine/draw/snapshot.h"
#include "engine/input/input.h"
#include "engine/render/frame.h"
#include "platform/platform.h"
#include "platform/screen_capture.h"

namespace web {

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr float kLongestStep = 0.1f; // a tab that stalled must not throw the game far ahead
constexpr const char* kCanvas = "#canvas";

// The canvas's top left in the page's client coordinates.
EM_JS(void, canvasOrigin, (double* x, double* y), {
    var r = document.getElementById("canvas").getBoundingClientRect();
    HEAPF64[x >> 3] = r.left;
    HEAPF64[y >> 3] = r.top;
});

EM_JS(void, showSystemPointer, (int on),
      { document.getElementById("canvas").style.cursor = on ? "" : "none"; });

using engine::input::PointerAction;

struct Pointer {
    WebHost* host = nullptr;
    engine::Engine* engine = nullptr;
    bool mouseDown = false;
    long touch = -1; // the finger that is the pointer, -1 when none
    bool cursorShown = true;
    driver::Host::Presses presses; // that became the pointer

    void queue(PointerAction action, double clientX, double clientY) {
        double ox = 0, oy = 0;
        canvasOrigin(&ox, &oy);
        engine->system<engine::input::Input>().queue(
            action, host->canvasToScreen(clientX - ox, clientY - oy));
    }
};
Pointer pointer;

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        if (e->button != 0 || pointer.touch >= 0) return false;
        pointer.mouseDown = true;
        ++pointer.presses.mouse;
        pointer.queue(PointerAction::Down, e->clientX, e->clientY);
        return true;
    }
    if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        if (e->button != 0 || !pointer.mouseDown) return false;
        pointer.mouseDown = false;
        pointer.queue(PointerAction::Up, e->clientX, e->clientY);
        return false;
    }
    if (pointer.touch < 0) pointer.queue(PointerAction::Move, e->clientX, e->clientY);
    return false;
}

// The first finger down is the pointer until it lifts; handled touches are not turned into
// mouse events by the browser.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void*) {
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (pointer.touch >= 0 || pointer.mouseDown) continue;
            pointer.touch = t.identifier;
            ++pointer.presses.touch;
            pointer.queue(PointerAction::Down, t.clientX, t.clientY);
        } else if (t.identifier == pointer.touch) {
            const bool lifted =
                type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL;
            pointer.queue(lifted ? PointerAction::Up : PointerAction::Move, t.clientX, t.clientY);
            if (lifted) pointer.touch = -1;
        }
    }
    return true;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* host) {
    static_cast<WebHost*>(host)->setHidden(e->hidden);
    return false;
}

} // namespace

WebHost::WebHost(engine::Engine& engine, bool steppedClock)
    : engine_(engine), stepped_(steppedClock) {
    // Ads lie over everything the game draws and take the pointer first.
    engine::input::addPointerLayer(engine_, platform::adScreen(), engine::input::kOverlayLayer);
}

WebHost::~WebHost() {
    pointer = {};
    engine::input::removePointerLayer(engine_, platform::adScreen());
    platform::setFrameReader(nullptr);
    engine::draw::setSnapshotPainter(nullptr);
}

std::unique_ptr<WebHost> WebHost::create(engine::Engine& engine, bool steppedClock,
                                         std::string* error) {
    std::unique_ptr<WebHost> host(new WebHost(engine, steppedClock));
    engine::render::FrameOptions options;
    options.screenWidth = engine.screenWidth();
    options.screenHeight = engine.screenHeight();
    host->frame_ = engine::render::Frame::create(options, error);
    if (!host->frame_) return nullptr;
    // The renderer holds the pages of the scene on screen, and only those.
    auto followScene = [raw = host.get()] {
        raw->frame_->renderer().textures().usePages(
            engine::assets::catalogue().pagesOf(raw->engine_.scenes().activeSprites()));
    };
    engine.scenes().onActiveSceneChanged(
        [followScene](const std::string&, const std::string&) { followScene(); });
    followScene();
    // The launch frame is one frame long and does not wait.
    host->last_ = emscripten_get_now() - 1000.0 * kStep;
    host->listen();
    // The game's screen captures are read from the frame just drawn.
    platform::setFrameReader([h = host.get()](std::vector<uint8_t>& rgba, int& w, int& ht) {
        if (h->stepped_) h->draw();
        return h->frame_->capture(rgba, w, ht) ? std::string() : std::string("nothing drawn yet");
    });
    // Pictures of parts of the world are painted off screen (render to texture).
    engine::draw::setSnapshotPainter([h = host.get()](const engine::draw::DrawList& list, int w,
                                                      int ht, std::vector<uint8_t>& rgba) {
        return h->frame_->paint(list, w, ht, rgba);
    });
    return host;
}

void WebHost::listen() {
    pointer = {};
    pointer.host = this;
    pointer.engine = &engine_;
    emscripten_set_mousedown_callback(kCanvas, nullptr, false, onMouse);
    // Moves and the release are followed outside the canvas too, as a window's are.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, false, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, false, onMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, false, onTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, false, onTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, false, onTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, false, onTouch);
    emscripten_set_visibilitychange_callback(this, false, onVisibility);
    EmscriptenVisibilityChangeEvent v;
    if (emscripten_get_visibility_status(&v) == EMSCRIPTEN_RESULT_SUCCESS && v.hidden)
        setHidden(true);
}

void WebHost::frame() {
    if (stepped_) {
        engine_.step(kStep);
        serveFrameRequests(); // draws this frame when a picture was asked for
        return;
    }
    // Frames asked for by a command come at most 60 a second, as the window's do.
    double now = emscripten_get_now();
    while (now - last_ < 1000.0 * kStep - 0.5)
        now = emscripten_get_now();
    const float dt = static_cast<float>((now - last_) / 1000.0);
    last_ = now;
    engine_.step(std::clamp(dt, 0.0f, kLongestStep));
    draw();
    serveFrameRequests();
}

void WebHost::serveFrameRequests() {
    if (platform::captureWanted()) platform::serveCaptures();
    if (engine::draw::snapshotsWanted()) engine::draw::serveSnapshots(engine_);
}

void WebHost::animationFrame() {
    const auto& input = engine_.system<engine::input::Input>();
    if (input.systemPointerVisible() != pointer.cursorShown) {
        pointer.cursorShown = input.systemPointerVisible();
        showSystemPointer(pointer.cursorShown);
    }
    if (stepped_) {
        // Only commands move the game; show the frame they left.
        if (drawnFrame_ != engine_.time().frame) draw();
        return;
    }
    if (hidden_) return;
    const double start = emscripten_get_now();
    const float dt = static_cast<float>((start - last_) / 1000.0);
    last_ = start;
    engine_.step(std::clamp(dt, 0.0f, kLongestStep));
    draw();
    serveFrameRequests();
    lastFrameMs_ = emscripten_get_now() - start;
}

void WebHost::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    // The pause flushes the store; on return the clock goes on from now, not from the hide.
    engine_.setApplicationPaused(hidden);
    // A hidden tab goes quiet; the sound system's next frame puts back what the game wants.
    if (hidden) engine::audio::output().pauseAll();
    last_ = emscripten_get_now();
}

void WebHost::draw() {
    engine::draw::DrawList list;
    engine::draw::fill(engine_, list);
    platform::adScreen().appendQuads(list, engine_.screenWidth(), engine_.screenHeight());
    platform::device().appendToastQuads(list, engine_.screenWidth(), engine_.screenHeight());
    frame_->setScreenSize(engine_.screenWidth(), engine_.screenHeight());
    frame_->render(list);
    frame_->present();
    drawnFrame_ = engine_.time().frame;
}

engine::Vec2 WebHost::canvasToScreen(double x, double y) const {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    auto& ctx = frame_->context();
    const double sx = cssW > 0 ? ctx.width() / cssW : 1, sy = cssH > 0 ? ctx.height() / cssH : 1;
    return frame_->windowToScreen({static_cast<float>(x * sx), static_cast<float>(y * sy)});
}

std::string WebHost::screenshot(const std::string& file, int& width, int& height) {
    draw();
    std::string error;
    if (!frame_->screenshot(file, &width, &height, &error)) return "screenshot: " + error;
    return "";
}

driver::Host::Presses WebHost::presses() const { return pointer.presses; }

int WebHost::drawCalls() const { return frame_->stats().drawCalls; }

} // namespace web
