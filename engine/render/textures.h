// GL textures for draw::Quad::texture ids: atlas pages of the sprite catalogue (decoded with
// stb_image on first use), the font atlas, white and the magenta placeholder. A page that is
// missing or does not decode draws magenta and logs one content error naming the file.
//
// Catalogue pages are kept within a memory budget: loading one more page than fits drops
// the page unused for longest, never one drawn in the last two frames (a scene that needs
// more than the budget goes over it rather than reloading pages every frame).
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine::render {

struct Decoded; // a decoded page on its way to GL

class Textures {
public:
    static constexpr size_t kDefaultPageBudget = 64u << 20; // four full 2048 pages

    ~Textures();
    // The GL texture for a quad's texture id (needs a current context).
    unsigned get(int id);
    // Starts a frame: pages used from now on count as recently drawn.
    void beginFrame() { ++frame_; }
    // Decodes and uploads every page of the catalogue now (loading screens, memory figures).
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
        bool evictable = false; // a catalogue page, loadable again
    };
    Entry upload(int w, int h, const uint8_t* data, bool luminanceAlpha);
    Entry uploadPage(int id, Decoded& d);
    Entry magenta();
    void drop(std::map<int, Entry>::iterator it);
    void makeRoom(size_t bytes);
    void syncManifest();
    std::map<int, Entry> textures_;
    std::string catalogueManifest_; // pages belong to this manifest
    size_t bytes_ = 0, budget_ = kDefaultPageBudget;
    long long frame_ = 1;
};

} // namespace engine::render
