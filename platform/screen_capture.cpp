/*
 * Hands out screen captures that are filled in later, when the frames' host serves them.
 * captureScreen queues a shared entry, or answers it at once with an error if no reader is
 * installed; serveCaptures reads one frame back and gives it to the whole queue. Removing the
 * reader answers those still waiting with an error. The queue and reader are shared without a
 * lock.
 */
#include "platform/screen_capture.h"

namespace platform {

namespace {
struct Captures {
    FrameReader reader;
    std::vector<std::shared_ptr<PendingCapture>> waiting;
};

Captures& captures() {
    static Captures c;
    return c;
}

void answer(PendingCapture& p, ScreenPicture picture) {
    p.picture = std::move(picture);
    p.done = true;
}
} // namespace

std::shared_ptr<const PendingCapture> captureScreen() {
    auto p = std::make_shared<PendingCapture>();
    if (!captures().reader) {
        ScreenPicture none;
        none.error = "this run draws no frames to capture";
        answer(*p, std::move(none));
    } else {
        captures().waiting.push_back(p);
    }
    return p;
}

void setFrameReader(FrameReader reader) {
    captures().reader = std::move(reader);
    if (!captures().reader) {
        // Whoever waits hears why instead of waiting for good.
        auto waiting = std::move(captures().waiting);
        captures().waiting.clear();
        for (auto& p : waiting) {
            ScreenPicture none;
            none.error = "the frames' host has gone";
            answer(*p, std::move(none));
        }
    }
}

bool captureWanted() { return !captures().waiting.empty(); }

void serveCaptures() {
    Captures& c = captures();
    if (c.waiting.empty() || !c.reader) return;
    // Takes the queue before the reader runs, so a capture asked for meanwhile waits for the next
    // round.
    auto waiting = std::move(c.waiting);
    c.waiting.clear();
    std::vector<uint8_t> rgba;
    ScreenPicture picture;
    picture.error = c.reader(rgba, picture.width, picture.height);
    // Widened before multiplying, so a large frame does not overflow int.
    const size_t pixels = static_cast<size_t>(picture.width) * picture.height;
    if (picture.ok() && (picture.width <= 0 || picture.height <= 0 || rgba.size() < pixels * 4))
        picture.error = "the frame read back has no pixels";
    if (picture.ok()) {
        picture.rgb.resize(pixels * 3);
        for (size_t i = 0; i < pixels; ++i) {
            // Drops alpha: pixel 1 goes from bytes 4 to 6 into bytes 3 to 5.
            picture.rgb[i * 3] = rgba[i * 4];
            picture.rgb[i * 3 + 1] = rgba[i * 4 + 1];
            picture.rgb[i * 3 + 2] = rgba[i * 4 + 2];
        }
    } else {
        picture.width = picture.height = 0;
    }
    // Each waiter gets its own copy, except the last, which takes the original.
    for (size_t i = 0; i < waiting.size(); ++i)
        answer(*waiting[i], i + 1 == waiting.size() ? std::move(picture) : picture);
}

} // namespace platform
