// Screen capture: the game asks for the frame being made; the host that draws the frames
// answers once that frame is drawn, with its picture right way up (top row first).
//
//   auto shot = platform::captureScreen();
//   co_await engine::waitUntil([&] { return shot->done; });
//   if (shot->picture.ok()) save(shot->picture);
//
// A host sets a frame reader when it starts and calls serveCaptures() after each frame it
// ran (a headless host draws that frame inside its reader). Without a reader a capture is
// answered at once with the reason. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ScreenPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb; // 24-bit, top row first
    std::string error;        // empty when captured
    bool ok() const { return error.empty(); }
};

struct PendingCapture {
    bool done = false;
    ScreenPicture picture;
};

std::shared_ptr<const PendingCapture> captureScreen();

// Hosts. The reader fills top-down RGBA rows of the frame just drawn; "" or why not.
using FrameReader = std::function<std::string(std::vector<uint8_t>& rgba, int& w, int& h)>;
void setFrameReader(FrameReader reader); // null: this run draws no frames
bool captureWanted();
void serveCaptures(); // answers every capture asked for until now from one read

} // namespace platform
