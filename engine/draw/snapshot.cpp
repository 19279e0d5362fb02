/*
 * Queues requests for pictures of world parts and answers them when the host calls
 * serveSnapshots(). The caller and the queue share one Snapshot, which the caller polls through
 * done. Each request ends either with pixels or, through refuse(), with an error and no pixels.
 */
#include "engine/draw/snapshot.h"

#include <algorithm>

namespace engine::draw {

namespace {

struct Wanted {
    // Held as Refs because the request waits in the queue while the game goes on; empty ones are
    // skipped when it is served.
    std::vector<Ref<GameObject>> roots;
    PartOptions options;
    std::shared_ptr<Snapshot> answer;
};

struct Snapshots {
    SnapshotPainter painter;
    std::vector<Wanted> waiting;
};

Snapshots& snapshots() {
    static Snapshots s;
    return s;
}

// Also wipes size and pixels, so a refused answer carries nothing but its reason.
void refuse(Snapshot& s, std::string why) {
    s.error = std::move(why);
    s.width = s.height = 0;
    s.rgba.clear();
    s.done = true;
}

// Pictures leave as straight alpha, which is what PNG files and decoders expect.
void unpremultiply(std::vector<uint8_t>& rgba) {
    for (size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const int a = rgba[i + 3];
        // Alpha 0 would divide by zero, and at 255 both forms are equal.
        if (a == 0 || a == 255) continue;
        // Half of alpha is added to round to nearest: 64 at alpha 128 becomes (16320 + 64) / 128 =
        // 128. The cap keeps a colour above its alpha from wrapping round in the byte.
        for (size_t c = 0; c < 3; ++c)
            rgba[i + c] = static_cast<uint8_t>(std::min(255, (rgba[i + c] * 255 + a / 2) / a));
    }
}

} // namespace

std::shared_ptr<const Snapshot> takeSnapshot(std::vector<Ref<GameObject>> roots,
                                             const PartOptions& options) {
    auto answer = std::make_shared<Snapshot>();
    if (!snapshots().painter)
        refuse(*answer, "this run draws no pictures");
    else
        snapshots().waiting.push_back({std::move(roots), options, answer});
    return answer;
}

void setSnapshotPainter(SnapshotPainter painter) {
    snapshots().painter = std::move(painter);
    if (snapshots().painter) return;
    // Whoever waits hears why instead of waiting for good.
    auto waiting = std::move(snapshots().waiting);
    snapshots().waiting.clear();
    for (auto& w : waiting)
        refuse(*w.answer, "the pictures' host has gone");
}

bool snapshotsWanted() { return !snapshots().waiting.empty(); }

void serveSnapshots(Engine& engine) {
    Snapshots& s = snapshots();
    if (s.waiting.empty() || !s.painter) return;
    // The queue is emptied before painting, so a request made meanwhile waits for the next call.
    auto waiting = std::move(s.waiting);
    s.waiting.clear();
    DrawList list;
    for (auto& w : waiting) {
        std::vector<GameObject*> roots;
        for (auto& r : w.roots)
            if (r) roots.push_back(r.get());
        const PartFrame frame = fillPart(engine, roots, w.options, list);
        if (frame.width <= 0 || frame.height <= 0) {
            refuse(*w.answer, "nothing of the part is shown");
            continue;
        }
        std::vector<uint8_t> rgba;
        std::string why = s.painter(list, frame.width, frame.height, rgba);
        // Four bytes a pixel: 360 x 480 needs 691200. The cast comes first so that the product is
        // computed in size_t, not int.
        if (why.empty() && rgba.size() < static_cast<size_t>(frame.width) * frame.height * 4)
            why = "the picture read back has no pixels";
        if (!why.empty()) {
            refuse(*w.answer, why);
            continue;
        }
        // The painter hands back premultiplied rows, while Snapshot promises straight alpha.
        unpremultiply(rgba);
        w.answer->width = frame.width;
        w.answer->height = frame.height;
        w.answer->rgba = std::move(rgba);
        w.answer->done = true;
    }
}

} // namespace engine::draw
