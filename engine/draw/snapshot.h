// Pictures of a part of the world drawn off screen (render to texture): a character alone,
// without the scene, the UI or the ads around her. The game asks; the host that owns the
// renderer paints the part as it stands at the end of that frame and answers.
//
//   auto shot = draw::takeSnapshot({character, wig}, {.maxWidth = 360, .maxHeight = 480});
//   co_await engine::waitUntil([&] { return shot->done; });
//   if (shot->ok()) keep(shot->width, shot->height, shot->rgba);
//
// The part is framed by fillPart (engine/draw/fill.h). A host sets a painter when it starts
// and calls serveSnapshots() after each frame it ran; without a painter a snapshot is
// answered at once with the reason, as is a part with nothing shown. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/draw/fill.h"

namespace engine::draw {

struct Snapshot {
    bool done = false;
    int width = 0, height = 0;
    std::vector<uint8_t> rgba; // straight alpha, top row first
    std::string error;         // empty when painted
    bool ok() const { return done && error.empty(); }
};

std::shared_ptr<const Snapshot> takeSnapshot(std::vector<Ref<GameObject>> roots,
                                             const PartOptions& options);

// Hosts. The painter draws the list into a width x height picture and reads it back as
// top-down RGBA rows, premultiplied as drawn; "" or why not.
using SnapshotPainter = std::function<std::string(const DrawList& list, int width, int height,
                                                  std::vector<uint8_t>& rgba)>;
void setSnapshotPainter(SnapshotPainter painter); // null: this run paints nothing
bool snapshotsWanted();
void serveSnapshots(Engine& engine); // paints every snapshot asked for until now

} // namespace engine::draw
