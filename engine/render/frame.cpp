/*
 * Keeps a GL context, a renderer and the last draw list together, so a picture can be drawn, shown
 * and read back afterwards. create() needs the context before the renderer can start and hands out
 * nothing unless both succeed. render() stores the list, present() marks the back buffer as spent,
 * and capture() goes by those two flags to read the buffer or draw the stored list again first.
 * screenshot() builds on capture(), while paint() draws into its own texture.
 */
#include "engine/render/frame.h"

// The browser build has no SDL: its canvas context reports no window.
#ifndef __EMSCRIPTEN__
#include <SDL2/SDL.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/render/gl.h"

namespace engine::render {

std::unique_ptr<Frame> Frame::create(const FrameOptions& options, std::string* error) {
    std::unique_ptr<Frame> f(new Frame());
    f->screenW_ = std::max(1, options.screenWidth);
    f->screenH_ = std::max(1, options.screenHeight);
    f->context_ = options.headless ? createHeadlessContext(f->screenW_, f->screenH_, error)
                                   : createWindowContext(options.window, error);
    if (!f->context_) return nullptr;
    std::string why;
    if (!f->renderer_.init(&why)) {
        if (error) *error = "The OpenGL ES 2 renderer cannot start: " + why;
        return nullptr;
    }
    f->target();
    return f;
}

void Frame::target() {
    renderer_.setTarget(context_->width(), context_->height(), screenW_, screenH_);
}

// For a window this only stores the clamped size: the fit, and with it windowToScreen(), follows
// at the next target() call.
void Frame::setScreenSize(int w, int h) {
    screenW_ = std::max(1, w);
    screenH_ = std::max(1, h);
    if (context_->headless()) context_->resize(screenW_, screenH_);
}

void Frame::render(const draw::DrawList& list) {
    target(); // windows change size under us
    renderer_.draw(list);
    // A copy, so the redraw in capture() and the drawing in paint() leave the reported numbers
    // alone.
    stats_ = renderer_.stats();
    last_ = list;
    haveFrame_ = true;
    presented_ = false;
}

void Frame::present() {
    context_->present();
    presented_ = true;
}

bool Frame::capture(std::vector<uint8_t>& rgba, int& w, int& h) {
    if (!haveFrame_) return false;
    // A swapped back buffer holds nothing defined, so draw the frame again to read it; a
    // frame not presented yet is still there.
    if (presented_) {
        // The window may have been resized since render(), so the fit is worked out again.
        target();
        renderer_.draw(last_);
    }
    return renderer_.readPixels(rgba, w, h);
}

std::string Frame::paint(const draw::DrawList& list, int w, int h, std::vector<uint8_t>& rgba) {
    if (!picture_) picture_ = std::make_unique<RenderTarget>();
    std::string why;
    if (!picture_->resize(w, h, &why)) return why;
    renderer_.drawTo(*picture_, list);
    if (!renderer_.readPixels(*picture_, rgba)) return "the off-screen picture cannot be read";
    return "";
}

bool Frame::screenshot(const std::string& path, int* w, int* h, std::string* error) {
    std::vector<uint8_t> rgba;
    int cw = 0, ch = 0;
    std::string why;
    // In the same folder, since a rename does not cross file systems.
    const std::string temp = path + ".writing";
    if (!capture(rgba, cw, ch)) {
        why = "no frame has been drawn yet for " + path;
    } else {
        // writePng() also fails without a system error, as on a size out of range; a stale errno
        // would then give a false reason.
        errno = 0;
        if (!writePng(temp, cw, ch, rgba)) {
            const int e = errno;
            why = "cannot write " + path + (e ? std::string(": ") + std::strerror(e) : "");
            std::remove(temp.c_str());
        } else if (std::rename(temp.c_str(), path.c_str()) != 0) {
            why = "cannot write " + path + ": " + std::strerror(errno);
            std::remove(temp.c_str());
        }
    }
    if (!why.empty()) {
        log::warn("Render : screenshot: " + why);
        if (error) *error = why;
        return false;
    }
    if (w) *w = cw;
    if (h) *h = ch;
    return true;
}

Vec2 Frame::windowSize() const {
#ifndef __EMSCRIPTEN__
    if (SDL_Window* win = context_->window()) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(win, &ww, &wh);
        if (ww > 0 && wh > 0) return {static_cast<float>(ww), static_cast<float>(wh)};
    }
#endif
    return {static_cast<float>(context_->width()), static_cast<float>(context_->height())};
}

Vec2 Frame::windowToScreen(Vec2 p) const {
#ifndef __EMSCRIPTEN__
    if (SDL_Window* win = context_->window()) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(win, &ww, &wh);
        if (ww > 0 && wh > 0) {
            // On a high-density display a window 540 pixels wide can have a framebuffer of 1080: x
            // 100 becomes 200.
            p.x *= static_cast<float>(context_->width()) / static_cast<float>(ww);
            p.y *= static_cast<float>(context_->height()) / static_cast<float>(wh);
        }
    }
#endif
    return renderer_.framebufferToScreen(p);
}

} // namespace engine::render
