#include "engine/render/textures.h"

#include "engine/assets/catalogue.h"
#include "engine/assets/font.h"
#include "engine/core/log.h"
#include "engine/draw/drawlist.h"
#include "engine/render/gl.h"

#define STBI_ONLY_PNG
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace engine::render {

struct Decoded {
    int w = 0, h = 0;
    stbi_uc* pixels = nullptr; // premultiplied RGBA, or null
    std::string error;
};

namespace {

Decoded decodePage(const std::string& path) {
    Decoded d;
    int n = 0;
    d.pixels = path.empty() ? nullptr : stbi_load(path.c_str(), &d.w, &d.h, &n, 4);
    if (!d.pixels) {
        d.error = path.empty()
                      ? std::string(" is not in the asset manifest")
                      : " \"" + path + "\" cannot be decoded (" + stbi_failure_reason() + ")";
        return d;
    }
    // Premultiplied alpha keeps filtered edges free of dark fringes.
    const size_t count = static_cast<size_t>(d.w) * d.h;
    for (size_t i = 0; i < count; ++i) {
        stbi_uc* p = d.pixels + i * 4;
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<stbi_uc>((p[c] * p[3] + 127) / 255);
    }
    return d;
}

const assets::PageInfo* pageInfo(int id) {
    const auto& pages = assets::catalogue().pages();
    return id >= 0 && static_cast<size_t>(id) < pages.size() ? &pages[static_cast<size_t>(id)]
                                                             : nullptr;
}

} // namespace

Textures::~Textures() { release(); }

void Textures::release() {
    for (auto& [id, e] : textures_)
        glDeleteTextures(1, &e.tex);
    textures_.clear();
    bytes_ = 0;
}

void Textures::drop(std::map<int, Entry>::iterator it) {
    glDeleteTextures(1, &it->second.tex);
    bytes_ -= it->second.bytes;
    textures_.erase(it);
}

int Textures::pagesLoaded() const {
    int n = 0;
    for (auto& [id, e] : textures_)
        n += e.evictable;
    return n;
}

Textures::Entry Textures::upload(int w, int h, const uint8_t* data, bool luminanceAlpha) {
    Entry e;
    GL_CHECK(glGenTextures(1, &e.tex));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, e.tex));
    GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, 1));
    GLenum format = luminanceAlpha ? GL_LUMINANCE_ALPHA : GL_RGBA;
    GL_CHECK(glTexImage2D(GL_TEXTURE_2D, 0, format, w, h, 0, format, GL_UNSIGNED_BYTE, data));
    // Atlas pages need not be powers of two: ES 2 allows that with clamping and no mipmaps.
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    e.bytes = static_cast<size_t>(w) * h * (luminanceAlpha ? 2 : 4);
    bytes_ += e.bytes;
    return e;
}

void Textures::setPage(int id, int w, int h, const std::vector<uint8_t>& rgba) {
    syncManifest();
    if (w <= 0 || h <= 0 || rgba.size() < static_cast<size_t>(w) * h * 4) {
        log::warn("Render : setPage " + std::to_string(id) + " got fewer pixels than its size");
        return;
    }
    if (auto it = textures_.find(id); it != textures_.end()) drop(it);
    std::vector<uint8_t> pm(rgba.begin(), rgba.begin() + static_cast<long>(w) * h * 4);
    for (size_t i = 0; i + 3 < pm.size(); i += 4)
        for (int c = 0; c < 3; ++c)
            pm[i + c] = static_cast<uint8_t>((pm[i + c] * pm[i + 3] + 127) / 255);
    textures_[id] = upload(w, h, pm.data(), false);
}

// Every id owns its texture, so releasing one never pulls another's away.
Textures::Entry Textures::magenta() {
    const uint8_t pixel[4] = {255, 0, 255, 255};
    return upload(1, 1, pixel, false);
}

Textures::Entry Textures::uploadPage(int id, Decoded& d) {
    if (!d.pixels) {
        log::warn("content error: atlas page " + std::to_string(id) + d.error +
                  "; its sprites draw magenta");
        return magenta(); // kept: trying the file again would only log again
    }
    Entry e = upload(d.w, d.h, d.pixels, false);
    e.evictable = true;
    stbi_image_free(d.pixels);
    d.pixels = nullptr;
    return e;
}

// Drops the longest-unused catalogue pages until `bytes` more fit the budget. Pages drawn
// in this frame or the one before stay.
void Textures::makeRoom(size_t bytes) {
    while (bytes_ + bytes > budget_) {
        auto oldest = textures_.end();
        for (auto it = textures_.begin(); it != textures_.end(); ++it)
            if (it->second.evictable && it->second.lastUsed < frame_ - 1 &&
                (oldest == textures_.end() || it->second.lastUsed < oldest->second.lastUsed))
                oldest = it;
        if (oldest == textures_.end()) return;
        drop(oldest);
    }
}

// Pages belong to the manifest they were loaded from; a new manifest starts over.
void Textures::syncManifest() {
    const std::string& manifest = assets::catalogue().manifestPath();
    if (manifest == catalogueManifest_) return;
    for (auto it = textures_.begin(); it != textures_.end();) {
        auto next = std::next(it);
        if (it->first >= 0) drop(it);
        it = next;
    }
    catalogueManifest_ = manifest;
}

unsigned Textures::get(int id) {
    syncManifest();
    if (auto it = textures_.find(id); it != textures_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex;
    }
    Entry e;
    if (id == draw::kWhiteTexture) {
        const uint8_t white[4] = {255, 255, 255, 255};
        e = upload(1, 1, white, false);
    } else if (id == draw::kFontTexture) {
        const assets::Font& f = assets::font();
        if (f.loaded()) {
            // Coverage as premultiplied white: luminance and alpha both carry it.
            std::vector<uint8_t> la(f.atlas().size() * 2);
            for (size_t i = 0; i < f.atlas().size(); ++i)
                la[2 * i] = la[2 * i + 1] = f.atlas()[i];
            e = upload(f.atlasWidth(), f.atlasHeight(), la.data(), true);
        } else {
            e = magenta();
        }
    } else if (id >= 0) {
        const assets::PageInfo* info = pageInfo(id);
        // Room first: the decode itself needs twice the page for a moment.
        if (info) makeRoom(static_cast<size_t>(info->width) * info->height * 4);
        Decoded d = decodePage(info ? info->path : std::string());
        e = uploadPage(id, d);
    } else {
        e = magenta(); // kMissingTexture, or an id nobody defined
    }
    e.lastUsed = frame_;
    textures_[id] = e;
    return e.tex;
}

void Textures::preloadAll() {
    // One page at a time: decoding holds twice a page's pixels, and memory is the tighter
    // budget on phones (a first frame needs one or two pages).
    const size_t n = assets::catalogue().pages().size();
    for (size_t i = 0; i < n; ++i)
        get(static_cast<int>(i));
    get(draw::kFontTexture);
}

} // namespace engine::render
