// What the app calls to show frames: a GL context (window or headless) with its renderer.
//
//   std::string error;
//   auto frame = render::Frame::create({.headless = true}, &error);
//   if (!frame) { std::fprintf(stderr, "%s\n", error.c_str()); return 1; }
//   frame->render(drawList);        // the list's screen is screenWidth x screenHeight
//   frame->present();
//   frame->screenshot("shot.png", &w, &h);
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/draw/drawlist.h"
#include "engine/render/context.h"
#include "engine/render/png.h"
#include "engine/render/renderer.h"

namespace engine::render {

struct FrameOptions {
    bool headless = false;
    int screenWidth = 540, screenHeight = 960; // the game's logical screen
    WindowOptions window;                      // windowed only
};

class Frame {
public:
    // Null with one sentence in *error when no context can be made.
    static std::unique_ptr<Frame> create(const FrameOptions& options, std::string* error);

    void setScreenSize(int w, int h); // the logical screen (headless: the surface follows)
    void render(const draw::DrawList& list);
    void present();
    // Writes the last rendered frame as PNG (the picture area, without window bars). The
    // frame is drawn again for the read, so it works after present() too. The picture goes
    // to a temporary file beside `path`, renamed into place once written in full, so a
    // failed write leaves no cut-off picture under the name. False, with the reason naming
    // the file in *error and one log line, when there is no frame yet or the file cannot
    // be written (a missing folder, a full disk).
    bool screenshot(const std::string& path, int* w = nullptr, int* h = nullptr,
                    std::string* error = nullptr);
    // The last rendered frame as top-down RGBA rows.
    bool capture(std::vector<uint8_t>& rgba, int& w, int& h);
    // Draws the list into an off-screen picture of w x h (render to texture) and reads it
    // back as top-down RGBA rows, premultiplied; the frame on screen is untouched. "" or why
    // not.
    std::string paint(const draw::DrawList& list, int w, int h, std::vector<uint8_t>& rgba);

    const RenderStats& stats() const { return stats_; } // of the last render()
    Renderer& renderer() { return renderer_; }
    Context& context() { return *context_; }
    // A window pixel (top-down) -> the logical screen point (pointer input).
    Vec2 windowToScreen(Vec2 p) const;
    // The window's size in its own pixels (the context's size when there is no window).
    Vec2 windowSize() const;

private:
    Frame() = default;
    void target();
    std::unique_ptr<Context> context_;
    Renderer renderer_;
    std::unique_ptr<RenderTarget> picture_; // paint()'s, made on first use
    draw::DrawList last_;
    RenderStats stats_;
    bool haveFrame_ = false;
    bool presented_ = false; // the back buffer no longer holds the last frame
    int screenW_ = 540, screenH_ = 960;
};

} // namespace engine::render
