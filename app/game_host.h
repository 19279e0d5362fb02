// What runs the game's frames for the executable: a fixed 1/60 s step headless, or the real
// clock with the window (drawing, presenting and feeding the window's pointer to the input).
#pragma once
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/driver/driver.h"

namespace engine {
class Engine;
namespace draw {
struct DrawList;
}
namespace render {
class Frame;
class SdlPointer;
} // namespace render
} // namespace engine

namespace app {

class Recorder;

class GameHost final : public driver::Host {
public:
    // Windowed: null with the reason in *error when no window can be made.
    static std::unique_ptr<GameHost> create(engine::Engine& engine, bool headless,
                                            std::string* error);
    ~GameHost() override;

    bool headless() const override { return headless_; }
    void frame() override;
    std::string screenshot(const std::string& file, int& width, int& height) override;
    int drawCalls() const override;
    Presses presses() const override;

    bool windowClosed() const { return closed_; }

    // Recording (app/replay.h): a window's frames tell it their steps and touches.
    void setRecorder(Recorder* recorder) { recorder_ = recorder; }
    // Replaying: every frame takes its step from here, and the window's own touches are
    // ignored (the recording's come through the input queue).
    void setStepSource(std::function<float()> next) { stepSource_ = std::move(next); }

private:
    GameHost(engine::Engine& engine, bool headless);
    void pollWindow();
    void draw();
    std::vector<int> scenePages() const; // the atlas pages the active scene names
    std::vector<int> drawnPages() const; // the atlas pages the frame as it stands would draw
    void fillFrame(engine::draw::DrawList& list) const; // what a frame draws now
    void followScene();                                 // after a scene load: hold just its pages
    void afterFirstPicture();      // headless: the scene's other pages once the first is taken
    std::string ensureOffscreen(); // headless: the surface pictures are drawn on
    std::string readFrame(std::vector<uint8_t>& rgba, int& width, int& height);
    // Off-screen pictures of parts of the world (engine/draw/snapshot.h).
    std::string paint(const engine::draw::DrawList& list, int width, int height,
                      std::vector<uint8_t>& rgba);
    void serveFrameRequests(); // screen captures and snapshots asked for in the last frame

    engine::Engine& engine_;
    bool headless_;
    bool closed_ = false;
    std::unique_ptr<engine::render::Frame> frame_;
    std::unique_ptr<engine::render::SdlPointer> pointer_; // windowed only
    std::chrono::steady_clock::time_point last_;
    Recorder* recorder_ = nullptr;
    std::function<float()> stepSource_;
    std::future<void> fontBaked_;    // the font bakes ahead of the first frame
    bool driverLoading_ = false;     // headless: the GL driver loads ahead of a first picture
    bool scenePagesPending_ = false; // headless: the first picture holds only what it shows
};

} // namespace app
