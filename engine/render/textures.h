// GL textures for draw::Quad::texture ids: atlas pages of the sprite catalogue (decoded with
// stb_image on first use), the font atlas, white and the magenta placeholder. A page that is
// missing or does not decode draws magenta and logs one content error naming the file.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine::render {

struct Decoded; // a decoded page on its way to GL

class Textures {
public:
    ~Textures();
    // The GL texture for a quad's texture id (needs a current context).
    unsigned get(int id);
    // Decodes and uploads every page of the catalogue now (loading screens, memory figures).
    void preloadAll();
    // Replaces a page with pixels in memory (tests, generated pictures). RGBA, straight alpha.
    void setPage(int id, int w, int h, const std::vector<uint8_t>& rgba);
    void release(); // drops every texture; the catalogue's pages load again on next use
    size_t bytes() const { return bytes_; } // texture memory uploaded

private:
    unsigned upload(int w, int h, const uint8_t* data, bool luminanceAlpha);
    unsigned uploadPage(int id, Decoded& d);
    unsigned magenta();
    void syncManifest();
    std::map<int, unsigned> textures_;
    std::string catalogueManifest_; // pages belong to this manifest
    size_t bytes_ = 0;
};

} // namespace engine::render
