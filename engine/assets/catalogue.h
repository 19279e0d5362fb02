// The sprite and sound catalogue: what the art and sound pipeline built. tools/art writes
// build/assets/manifest.json:
//   { "pixelsPerUnit": 100,
//     "pages": [ { "file": "atlas_0.png", "size": [w, h], "format": "rgba8" | "rgb565",
//                  "premultiplied": true, "folder": "washing", "set": "char1" }, ... ],
//     "sprites": { "ui/button": { "page": 0, "rect": [x, y, w, h], "pivot": [0.5, 0.5],
//                                  "ppu": 100 }, ... },
//     "sounds": { "click": "sounds/click.wav", ... } }
// Paths are relative to the manifest. Sprite names are the SVG's path under content/art
// without ".svg"; sound names are the clip's file name without extension.
//
// install() answers engine::assets::exists() from the catalogue, so the scene loader reports
// sprite and sound names that the build does not hold.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine::assets {

struct SpriteInfo {
    std::string name;
    int page = 0;               // atlas page: draw::Quad::texture
    float uv[4] = {0, 0, 1, 1}; // u0, v0 (top left), u1, v1 (bottom right) in the page
    int width = 0, height = 0;  // pixels of the picture
    Vec2 pivot{0.5f, 0.5f};     // fraction of the picture from its left and its bottom
    float pixelsPerUnit = 100;  // pixels per world unit
    Vec2 worldSize() const { return {width / pixelsPerUnit, height / pixelsPerUnit}; }
};

struct PageInfo {
    std::string path; // the atlas page PNG
    int width = 0, height = 0;
    bool rgb565 = false;        // an opaque 16-bit page
    bool premultiplied = false; // the file's colours are already multiplied by alpha
    std::string folder;         // the art folder its pictures come from
    // The set of the folder's pictures it holds (empty: the folder's common pictures). A
    // screen shows one set of a folder at a time, so set pages load when first drawn.
    std::string set;
};

struct ClipInfo {
    std::string name;
    std::string path; // absolute, or as given when the manifest path was relative
};

class Catalogue {
public:
    // Reads a manifest, replacing what was loaded. An unreadable or malformed manifest logs
    // one line naming the file and leaves the catalogue empty; a bad entry logs one line and
    // is skipped.
    bool load(const std::string& manifestPath);
    void clear();

    const SpriteInfo* sprite(const std::string& name) const;
    const ClipInfo* clip(const std::string& name) const;
    // The sprite to draw for a name: the catalogue's, or the placeholder (texture
    // draw::kMissingTexture, one world unit square) after logging once per name.
    const SpriteInfo& spriteOrPlaceholder(const std::string& name,
                                          const std::string& usedBy = "") const;

    // Atlas pages by page index.
    const std::vector<PageInfo>& pages() const { return pages_; }
    // The pages that hold these pictures, sorted, once each (names not in the catalogue
    // hold none).
    std::vector<int> pagesOf(const std::vector<std::string>& spriteNames) const;
    const std::map<std::string, SpriteInfo>& sprites() const { return sprites_; }
    const std::map<std::string, ClipInfo>& clips() const { return clips_; }
    const std::string& manifestPath() const { return manifestPath_; }
    bool loaded() const { return !manifestPath_.empty(); }

    // Also for tests that build a catalogue by hand.
    void addSprite(SpriteInfo info);
    void removeSprite(const std::string& name);
    void addClip(ClipInfo info);
    void setPages(std::vector<PageInfo> pages) { pages_ = std::move(pages); }

    // Makes engine::assets::exists() answer from this catalogue (which must outlive it).
    void install() const;

private:
    std::string manifestPath_;
    std::vector<PageInfo> pages_;
    std::map<std::string, SpriteInfo> sprites_;
    std::map<std::string, ClipInfo> clips_;
    mutable std::map<std::string, bool> reportedMissing_;
};

// The game's catalogue (empty until loaded).
Catalogue& catalogue();

// Where the build put the assets: $SALON_ASSETS if set, else the build folder's assets/.
std::string assetsDir();
std::string defaultManifestPath(); // assetsDir() + "/manifest.json"

// Start-up: loads the build's manifest into catalogue() and installs it for the scene
// loader. Without a manifest (one log line) every name stays accepted and sprites draw as
// placeholders.
bool useGameAssets();

} // namespace engine::assets
