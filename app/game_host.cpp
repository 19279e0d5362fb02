#include "app/game_host.h"

#include "app/replay.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "engine/assets/catalogue.h"
#include "engine/assets/font.h"
#include "engine/core/engine.h"
#include "engine/core/scenes.h"

#if SALON_HAVE_RENDER
#include <SDL2/SDL.h>

#include "engine/draw/drawlist.h"
#include "engine/render/frame.h"
#include "engine/render/png.h"
#include "engine/render/sdl_pointer.h"
#endif
#include "engine/draw/fill.h"
#include "engine/draw/snapshot.h"
#include "engine/input/input.h"
#include "platform/platform.h"
#include "platform/screen_capture.h"

namespace app {

namespace {
constexpr float kHeadlessStep = 1.0f / 60.0f;
constexpr float kLongestStep = 0.1f; // a stalled window must not throw the game far ahead
} // namespace

GameHost::GameHost(engine::Engine& engine, bool headless) : engine_(engine), headless_(headless) {
    // Ads lie over everything the game draws and take the pointer first.
    engine::input::addPointerLayer(engine_, platform::adScreen(), engine::input::kOverlayLayer);
}
GameHost::~GameHost() {
    if (fontBaked_.valid()) fontBaked_.wait();
    engine::input::removePointerLayer(engine_, platform::adScreen());
    platform::setFrameReader(nullptr);
    engine::draw::setSnapshotPainter(nullptr);
#if SALON_HAVE_RENDER
    if (headless_) engine::render::finishPreparingHeadlessContext();
#endif
}

std::unique_ptr<GameHost> GameHost::create(engine::Engine& engine, bool headless,
                                           std::string* error) {
    std::unique_ptr<GameHost> host(new GameHost(engine, headless));
    host->last_ = std::chrono::steady_clock::now();
    engine.scenes().onActiveSceneChanged(
        [raw = host.get()](const std::string&, const std::string&) { raw->followScene(); });
    // The game's screen captures are read from the frames this host draws.
    platform::setFrameReader([h = host.get()](std::vector<uint8_t>& rgba, int& w, int& ht) {
        return h->readFrame(rgba, w, ht);
    });
    // Pictures of parts of the world are painted off screen by this host's renderer.
    engine::draw::setSnapshotPainter(
        [h = host.get()](const engine::draw::DrawList& list, int w, int ht,
                         std::vector<uint8_t>& rgba) { return h->paint(list, w, ht, rgba); });
#if SALON_HAVE_RENDER
    // The first frame's text needs the font: it bakes on a decode worker while the GL driver
    // loads. The workers are made here, before the driver: its load holds the dynamic
    // loader's lock, and no thread can start until it lets go. Headless, the driver loads
    // after the first frame (frame()).
    engine::render::startDecodeWorkers();
    host->fontBaked_ = engine::render::runOnDecodeWorker([] { engine::assets::font(); });
#endif
    if (headless) return host;
#if SALON_HAVE_RENDER
    // The scene's pages decode on worker threads while the window and its context come up.
    engine::render::pageDecodes().start(host->scenePages());
    engine::render::FrameOptions options;
    options.headless = false;
    options.screenWidth = engine.screenWidth();
    options.screenHeight = engine.screenHeight();
    options.window.width = engine.screenWidth();
    options.window.height = engine.screenHeight();
    host->frame_ = engine::render::Frame::create(options, error);
    if (!host->frame_) return nullptr;
    host->followScene();
    host->pointer_ = std::make_unique<engine::render::SdlPointer>();
    return host;
#else
    if (error) *error = "this build has no renderer: run with --headless";
    return nullptr;
#endif
}

std::vector<int> GameHost::scenePages() const {
    return engine::assets::catalogue().pagesOf(engine_.scenes().activeSprites());
}

void GameHost::followScene() {
#if SALON_HAVE_RENDER
    // Headless runs that never take a picture decode nothing.
    if (frame_) frame_->renderer().textures().usePages(scenePages());
#endif
}

void GameHost::frame() {
    if (headless_) {
        engine_.step(stepSource_ ? stepSource_() : kHeadlessStep);
        serveFrameRequests(); // draws this frame when a picture was asked for
#if SALON_HAVE_RENDER
        // Headless runs draw only for pictures, but most runs take one: the GL driver loads on
        // a worker from now on, so the first picture does not wait for all of it. Not
        // before the first frame: that frame starts the game's own threads, and no thread can
        // start while the driver's libraries load (the dynamic loader holds its lock).
        if (!driverLoading_) {
            driverLoading_ = true;
            engine::render::prepareHeadlessContext();
        }
#endif
        return;
    }
    auto& input = engine_.system<engine::input::Input>();
    const size_t queuedBefore = input.queued().size();
    pollWindow();
    // No faster than 60 frames a second, also where the display does not sync.
    const auto due = last_ + std::chrono::microseconds(16667);
    if (std::chrono::steady_clock::now() < due) std::this_thread::sleep_until(due);
    const auto now = std::chrono::steady_clock::now();
    float dt = std::clamp(std::chrono::duration<float>(now - last_).count(), 0.0f, kLongestStep);
    last_ = now;
    if (stepSource_) {
        dt = stepSource_();
    } else if (recorder_) {
        const long long frame = engine_.time().frame;
        const auto& queued = input.queued();
        for (size_t i = queuedBefore; i < queued.size(); ++i)
            recorder_->touch(frame, queued[i].action, queued[i].screen);
        recorder_->step(frame, dt);
    }
    engine_.step(dt);
    draw();
    serveFrameRequests();
}

void GameHost::serveFrameRequests() {
    if (platform::captureWanted()) platform::serveCaptures();
    if (engine::draw::snapshotsWanted()) engine::draw::serveSnapshots(engine_);
}

void GameHost::pollWindow() {
#if SALON_HAVE_RENDER
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) {
            closed_ = true;
            engine_.requestQuit();
            continue;
        }
        // A replay's touches are the recording's, not the mouse's.
        if (!stepSource_) pointer_->handle(ev, *frame_, engine_.system<engine::input::Input>());
    }
#endif
}

void GameHost::fillFrame(engine::draw::DrawList& list) const {
    engine::draw::fill(engine_, list);
    platform::adScreen().appendQuads(list, engine_.screenWidth(), engine_.screenHeight());
    platform::device().appendToastQuads(list, engine_.screenWidth(), engine_.screenHeight());
}

std::vector<int> GameHost::drawnPages() const {
    engine::draw::DrawList list;
    fillFrame(list);
    std::vector<int> pages;
    const int count = static_cast<int>(engine::assets::catalogue().pages().size());
    for (const auto* quads : {&list.maskShapes, &list.quads})
        for (const engine::draw::Quad& q : *quads)
            if (q.texture >= 0 && q.texture < count) pages.push_back(q.texture);
    std::sort(pages.begin(), pages.end());
    pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
    return pages;
}

void GameHost::draw() {
#if SALON_HAVE_RENDER
    if (!frame_) return;
    engine::draw::DrawList list;
    fillFrame(list);
    frame_->setScreenSize(engine_.screenWidth(), engine_.screenHeight());
    frame_->render(list);
    if (!headless_) frame_->present();
#endif
}

std::string GameHost::ensureOffscreen() {
#if SALON_HAVE_RENDER
    if (headless_ && !frame_) {
        // Headless frames are not drawn; the first picture asked for brings up an
        // off-screen surface. The pages this picture shows decode on worker threads while
        // the context comes up; the scene's others (popups) only once the picture is taken
        // (afterFirstPicture()), so they compete neither with the GL driver's load, the
        // longest step before it, nor with its drawing and writing.
        engine::render::pageDecodes().startDrawn(drawnPages());
        engine::render::FrameOptions options;
        options.headless = true;
        options.screenWidth = engine_.screenWidth();
        options.screenHeight = engine_.screenHeight();
        std::string error;
        frame_ = engine::render::Frame::create(options, &error);
        if (!frame_) return "screenshot cannot draw: " + error;
        scenePagesPending_ = true;
    }
    return "";
#else
    return "screenshot needs the renderer, which this build does not have";
#endif
}

void GameHost::afterFirstPicture() {
    if (!std::exchange(scenePagesPending_, false)) return;
    followScene();
}

std::string GameHost::screenshot(const std::string& file, int& width, int& height) {
#if SALON_HAVE_RENDER
    if (std::string why = ensureOffscreen(); !why.empty()) return why;
    // The frame as it stands now (windowed: the one on screen, drawn again for the read).
    if (headless_) draw();
    std::string error;
    const bool written = frame_->screenshot(file, &width, &height, &error);
    afterFirstPicture();
    if (!written) return "screenshot: " + error;
    return "";
#else
    (void)file;
    (void)width;
    (void)height;
    return ensureOffscreen();
#endif
}

std::string GameHost::readFrame(std::vector<uint8_t>& rgba, int& width, int& height) {
#if SALON_HAVE_RENDER
    if (std::string why = ensureOffscreen(); !why.empty()) return why;
    if (headless_) draw();
    const bool captured = frame_->capture(rgba, width, height);
    afterFirstPicture();
    if (!captured) return "no frame has been drawn yet";
    return "";
#else
    (void)rgba;
    (void)width;
    (void)height;
    return ensureOffscreen();
#endif
}

std::string GameHost::paint(const engine::draw::DrawList& list, int width, int height,
                            std::vector<uint8_t>& rgba) {
#if SALON_HAVE_RENDER
    if (std::string why = ensureOffscreen(); !why.empty()) return why;
    std::string why = frame_->paint(list, width, height, rgba);
    afterFirstPicture();
    return why;
#else
    (void)list;
    (void)width;
    (void)height;
    (void)rgba;
    return ensureOffscreen();
#endif
}

driver::Host::Presses GameHost::presses() const {
#if SALON_HAVE_RENDER
    if (pointer_) return {pointer_->mousePresses(), pointer_->touchPresses()};
#endif
    return {};
}

int GameHost::drawCalls() const {
#if SALON_HAVE_RENDER
    if (frame_) return frame_->stats().drawCalls;
#endif
    return 0;
}

} // namespace app
