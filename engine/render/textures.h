// GL textures for draw::Quad::texture ids: atlas pages of the sprite catalogue, the font
// atlas, white and the magenta placeholder. A page that is missing or does not decode draws
// magenta and logs one content error naming the file.
//
// Pages follow the screen: usePages() names the pages a newly loaded scene needs; they start
// decoding at once on worker threads (straight into the buffer GL takes, 16-bit where the
// page is RGB565), and the catalogue pages outside that set are dropped. Set pages (one
// character of seven, see engine/assets/catalogue.h) are not decoded ahead: a scene that
// names seven shows one, so a set page loads when it is first drawn and goes again once it
// has not been drawn for kIdleSetFrames frames. Before a frame draws, prepare() starts the
// decodes of every page it needs and does not hold, so they decode side by side. A page drawn
// without having been asked for (an object that survived the load) loads on the spot.
// Where the platform decoded a page file itself (the browser, see png.h), that copy is
// uploaded and no decode runs here. A page decoded whole is held twice while GL copies it; a page
// larger than kStreamedPageBytes never is: it is not decoded ahead but streamed when first drawn,
// its texture made first and the file decoded into it band by band. Beyond that, loading one more
// page than the memory budget holds drops the page unused for longest, never one drawn in the last
// two frames.
#pragma once
#include <cstdint>
#include <future>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/png.h"

namespace engine::assets {
struct PageInfo;
}

namespace engine::render {

// Decodes of catalogue pages started ahead of their use, also before any GL context exists
// (the app starts them while the context comes up). One per process, like the catalogue.
class PageDecodes {
public:
    // Starts decoding these catalogue pages ahead where not started yet, except set pages
    // and streamed ones (see Textures).
    void start(const std::vector<int>& pages);
    // The same for pages a frame is about to draw: set pages too.
    void startDrawn(const std::vector<int>& pages);
    // The pixels of a started decode (waiting for it), or none when it was never started or
    // belongs to another manifest.
    bool take(int id, PagePixels& out);
    void forget(int id); // a decode no longer wanted (the page came another way)
    void cancel();       // forgets every decode (waits for those in flight)
    bool pending(int id) const { return decodes_.count(id) != 0; }

private:
    struct Decode {
        std::string path;
        std::future<PagePixels> pixels;
    };
    std::map<int, Decode> decodes_;
};
PageDecodes& pageDecodes();

class Textures {
public:
    static constexpr size_t kDefaultPageBudget = 64u << 20; // four full 2048 pages
    static constexpr long long kIdleSetFrames = 120;        // two seconds at 60 frames
    static constexpr size_t kStreamedPageBytes = 8u << 20;  // larger pages are streamed

    ~Textures();
    // The GL texture for a quad's texture id (needs a current context).
    unsigned get(int id);
    // Starts a frame: pages used from now on count as recently drawn; textures of pictures
    // removed since the last frame (engine/assets/pictures.h) are freed.
    void beginFrame();
    // The pages the screen needs from now on (see the top of this file).
    void usePages(const std::vector<int>& pages);
    // The textures a frame is about to draw: starts decoding the catalogue pages among them
    // that are neither held nor decoding yet.
    void prepare(const std::vector<int>& ids);
    // Whether a texture was deleted since the last call.
    bool takeDropped() { return std::exchange(dropped_, false); }
    // Decodes and uploads every page of the catalogue now (memory figures, tools).
    void preloadAll();
    // Replaces a page with pixels in memory (tests, generated pictures). RGBA, straight alpha.
    // Such pages are never dropped for the budget.
    void setPage(int id, int w, int h, const std::vector<uint8_t>& rgba);
    void release(); // drops every texture; the catalogue's pages load again on next use

    void setPageBudget(size_t bytes) { budget_ = bytes; }
    size_t bytes() const { return bytes_; } // texture memory held now
    bool loaded(int id) const { return textures_.count(id) != 0; }
    int pagesLoaded() const; // catalogue pages held now

private:
    struct Entry {
        unsigned tex = 0;
        size_t bytes = 0;
        long long lastUsed = 0;
        bool evictable = false;   // a catalogue page, loadable again
        bool setPage = false;     // released when not drawn for kIdleSetFrames
        std::string platformPath; // the file, where the platform decoded it (see png.h)
    };
    Entry upload(int w, int h, const uint8_t* data, unsigned format, unsigned type, size_t bytes);
    Entry uploadPage(int id, PagePixels& pixels);
    bool uploadDecoded(int id, const assets::PageInfo& info, Entry& out);
    Entry streamPage(int id, const assets::PageInfo& info);
    Entry magenta();
    Entry solid(uint8_t r, uint8_t g, uint8_t b);
    void drop(std::map<int, Entry>::iterator it);
    void makeRoom(size_t bytes);
    void syncManifest();
    std::map<int, Entry> textures_;
    std::string catalogueManifest_; // pages belong to this manifest
    size_t bytes_ = 0, budget_ = kDefaultPageBudget;
    bool dropped_ = false; // a texture was deleted since takeDropped()
    long long frame_ = 1;
};

} // namespace engine::render
