// What runs the game's frames in the browser: the page's animation frame calls
// animationFrame(). With a stepped clock (a page opened with ?drive) only the driver moves
// the game, 1/60 s a frame, and the animation frame just shows the latest state; otherwise
// the game runs in real time. Touch and mouse on the canvas feed the pointer; the page being
// hidden is the application pause.
#pragma once
#include <memory>
#include <string>

#include "app/driver/driver.h"
#include "engine/core/math.h"

namespace engine {
class Engine;
namespace render {
class Frame;
}
} // namespace engine

namespace web {

class WebHost final : public driver::Host {
public:
    // Null with one sentence in *error when the canvas gives no WebGL.
    static std::unique_ptr<WebHost> create(engine::Engine& engine, bool steppedClock,
                                           std::string* error);
    ~WebHost() override;

    bool headless() const override { return stepped_; }
    void frame() override;
    std::string screenshot(const std::string& file, int& width, int& height) override;
    int drawCalls() const override;
    Presses presses() const override;

    void animationFrame();
    void setHidden(bool hidden);
    // A point on the canvas in CSS pixels -> the game's screen point.
    engine::Vec2 canvasToScreen(double x, double y) const;
    // Work of the last real-time frame (step and draw), milliseconds.
    double lastFrameMs() const { return lastFrameMs_; }
    bool drawnOnce() const { return drawnFrame_ >= 0; }

private:
    WebHost(engine::Engine& engine, bool steppedClock);
    void draw();
    void listen();
    void serveFrameRequests(); // screen captures and snapshots asked for in the last frame

    engine::Engine& engine_;
    bool stepped_;
    bool hidden_ = false;
    std::unique_ptr<engine::render::Frame> frame_;
    double last_ = 0;           // ms, the previous real-time frame
    long long drawnFrame_ = -1; // the engine frame on the canvas
    double lastFrameMs_ = 0;
};

} // namespace web
