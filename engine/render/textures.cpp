#include "engine/render/textures.h"

#include <algorithm>
#include <cstring>

#include "engine/assets/catalogue.h"
#include "engine/assets/font.h"
#include "engine/assets/pictures.h"
#include "engine/core/log.h"
#include "engine/draw/drawlist.h"
#include "engine/render/gl.h"

namespace engine::render {

namespace {

const assets::PageInfo* pageInfo(int id) {
    const auto& pages = assets::catalogue().pages();
    return id >= 0 && static_cast<size_t>(id) < pages.size() ? &pages[static_cast<size_t>(id)]
                                                             : nullptr;
}

PagePixels decodeCataloguePage(const assets::PageInfo& info) {
    return decodePage(info.path, info.rgb565 ? PixelFormat::Rgb565 : PixelFormat::Rgba8,
                      info.premultiplied, info.width, info.height);
}

bool isSetPage(int id) {
    const assets::PageInfo* info = pageInfo(id);
    return info && !info->set.empty();
}

size_t pageBytes(const assets::PageInfo& info) {
    return static_cast<size_t>(info.width) * info.height * (info.rgb565 ? 2 : 4);
}

bool isStreamed(const assets::PageInfo& info) {
    return pageBytes(info) > Textures::kStreamedPageBytes;
}

// The rows a streamed page's band carries.
constexpr size_t kBandBytes = 256 * 1024;

} // namespace

void PageDecodes::start(const std::vector<int>& pages) {
    std::vector<int> ahead;
    for (int id : pages)
        if (!isSetPage(id)) ahead.push_back(id);
    startDrawn(ahead);
}

void PageDecodes::startDrawn(const std::vector<int>& pages) {
    for (int id : pages) {
        const assets::PageInfo* info = pageInfo(id);
        if (!info || info->path.empty() || isStreamed(*info)) continue;
        auto it = decodes_.find(id);
        if (it != decodes_.end() && it->second.path == info->path) continue;
        decodes_[id] = {info->path,
                        decodePageAsync([copy = *info] { return decodeCataloguePage(copy); })};
    }
}

bool PageDecodes::take(int id, PagePixels& out) {
    auto it = decodes_.find(id);
    if (it == decodes_.end()) return false;
    Decode d = std::move(it->second);
    decodes_.erase(it);
    const assets::PageInfo* info = pageInfo(id);
    PagePixels pixels = d.pixels.get();
    if (!info || info->path != d.path) return false; // the manifest changed meanwhile
    out = std::move(pixels);
    return true;
}

// A deferred decode that goes unasked never runs; a running one is waited for as it goes.
void PageDecodes::forget(int id) { decodes_.erase(id); }

void PageDecodes::cancel() {
    for (auto& [id, d] : decodes_)
        if (d.pixels.valid()) d.pixels.wait();
    decodes_.clear();
}

PageDecodes& pageDecodes() {
    static PageDecodes decodes;
    return decodes;
}

Textures::~Textures() { release(); }

void Textures::release() {
    for (auto& [id, e] : textures_) {
        glDeleteTextures(1, &e.tex);
        if (!e.platformPath.empty()) platformDecodedReleased(e.platformPath);
    }
    textures_.clear();
    bytes_ = 0;
}

void Textures::drop(std::map<int, Entry>::iterator it) {
    glDeleteTextures(1, &it->second.tex);
    if (!it->second.platformPath.empty()) platformDecodedReleased(it->second.platformPath);
    dropped_ = true;
    bytes_ -= it->second.bytes;
    textures_.erase(it);
}

void Textures::beginFrame() {
    ++frame_;
    for (int id : assets::takeRetiredPictures())
        if (auto it = textures_.find(id); it != textures_.end()) drop(it);
    for (auto it = textures_.begin(); it != textures_.end();) {
        auto next = std::next(it);
        if (it->second.setPage && it->second.lastUsed < frame_ - kIdleSetFrames) drop(it);
        it = next;
    }
}

int Textures::pagesLoaded() const {
    int n = 0;
    for (auto& [id, e] : textures_)
        n += e.evictable;
    return n;
}

Textures::Entry Textures::upload(int w, int h, const uint8_t* data, unsigned format, unsigned type,
                                 size_t bytes) {
    Entry e;
    GL_CHECK(glGenTextures(1, &e.tex));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, e.tex));
    GL_CHECK(glPixelStorei(GL_UNPACK_ALIGNMENT, type == GL_UNSIGNED_BYTE ? 1 : 2));
    GL_CHECK(
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, format, type, data));
    // Atlas pages need not be powers of two: ES 2 allows that with clamping and no mipmaps.
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    e.bytes = bytes;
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
    textures_[id] = upload(w, h, pm.data(), GL_RGBA, GL_UNSIGNED_BYTE, pm.size());
}

// Every id owns its texture, so releasing one never pulls another's away.
Textures::Entry Textures::magenta() { return solid(255, 0, 255); }

// One opaque colour, 3x3: Mesa's software driver builds a fragment shader for each texture
// format and for whether each side is a power of two; pages and the font are RGBA with
// sides that are not, so solid colours use that shader too and none is built for them.
Textures::Entry Textures::solid(uint8_t r, uint8_t g, uint8_t b) {
    uint8_t pixels[3 * 3 * 4];
    for (size_t i = 0; i < sizeof pixels; i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    return upload(3, 3, pixels, GL_RGBA, GL_UNSIGNED_BYTE, sizeof pixels);
}

Textures::Entry Textures::uploadPage(int id, PagePixels& pixels) {
    if (!pixels.data) {
        const assets::PageInfo* info = pageInfo(id);
        log::warn("content error: atlas page " + std::to_string(id) +
                  (info && !info->path.empty() ? " \"" + info->path + "\" " + pixels.error
                                               : std::string(" is not in the asset manifest")) +
                  "; its sprites draw magenta");
        return magenta(); // kept: trying the file again would only log again
    }
    const bool rgb565 = pixels.format == PixelFormat::Rgb565;
    const unsigned format = rgb565 ? GL_RGB : GL_RGBA;
    const unsigned type = rgb565 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE;
    Entry e = upload(pixels.width, pixels.height, pixels.data.get(), format, type, pixels.bytes());
    e.evictable = true;
    e.setPage = isSetPage(id);
    pixels.data.reset(); // GL holds its own copy now
    return e;
}

// The platform's own decode of the page's file, when it has one (the browser's).
bool Textures::uploadDecoded(int id, const assets::PageInfo& info, Entry& out) {
    const PixelFormat format = info.rgb565 ? PixelFormat::Rgb565 : PixelFormat::Rgba8;
    Entry e;
    GL_CHECK(glGenTextures(1, &e.tex));
    GL_CHECK(glBindTexture(GL_TEXTURE_2D, e.tex));
    if (!uploadPlatformDecoded(info.path, format, info.width, info.height)) {
        glDeleteTextures(1, &e.tex);
        return false;
    }
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
    GL_CHECK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    e.bytes = pageBytes(info);
    bytes_ += e.bytes;
    e.evictable = true;
    e.setPage = isSetPage(id);
    e.platformPath = info.path;
    pageDecodes().forget(id);
    out = e;
    return true;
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

void Textures::usePages(const std::vector<int>& pages) {
    syncManifest();
    for (auto it = textures_.begin(); it != textures_.end();) {
        auto next = std::next(it);
        if (it->second.evictable && !std::binary_search(pages.begin(), pages.end(), it->first))
            drop(it);
        it = next;
    }
    std::vector<int> missing;
    for (int id : pages)
        if (!textures_.count(id) && !isSetPage(id)) missing.push_back(id);
    pageDecodes().start(missing);
}

void Textures::prepare(const std::vector<int>& ids) {
    syncManifest();
    std::vector<int> missing;
    for (int id : ids)
        if (id >= 0 && pageInfo(id) && !textures_.count(id) && !pageDecodes().pending(id))
            missing.push_back(id);
    pageDecodes().startDrawn(missing);
}

// The texture first, then the file decoded into it band by band: the page is never in
// memory beside its texture.
Textures::Entry Textures::streamPage(int id, const assets::PageInfo& info) {
    const PixelFormat px = info.rgb565 ? PixelFormat::Rgb565 : PixelFormat::Rgba8;
    const unsigned format = info.rgb565 ? GL_RGB : GL_RGBA;
    const unsigned type = info.rgb565 ? GL_UNSIGNED_SHORT_5_6_5 : GL_UNSIGNED_BYTE;
    Entry e;
    int width = 0;
    const std::string why = render::streamPage(
        info.path, px, info.premultiplied, kBandBytes,
        [&](int w, int h) {
            e = upload(w, h, nullptr, format, type,
                       static_cast<size_t>(w) * h * (info.rgb565 ? 2 : 4));
            width = w;
            return true;
        },
        [&](const PageBand& band) {
            GL_CHECK(glTexSubImage2D(GL_TEXTURE_2D, 0, 0, band.y, width, band.rows, format, type,
                                     band.pixels));
        },
        info.width, info.height);
    if (why.empty()) {
        e.evictable = true;
        e.setPage = isSetPage(id);
        return e;
    }
    if (e.tex) { // a file that broke off halfway: no half picture
        glDeleteTextures(1, &e.tex);
        bytes_ -= e.bytes;
    }
    PagePixels failed;
    failed.error = why;
    return uploadPage(id, failed);
}

unsigned Textures::get(int id) {
    syncManifest();
    if (auto it = textures_.find(id); it != textures_.end()) {
        it->second.lastUsed = frame_;
        return it->second.tex;
    }
    Entry e;
    if (id == draw::kWhiteTexture) {
        e = solid(255, 255, 255);
    } else if (id == draw::kFontTexture) {
        const assets::Font& f = assets::font();
        if (f.loaded()) {
            // Coverage as premultiplied white, in RGBA like the pages: a driver that builds a
            // shader per texture format then has one fewer to build (see solid()).
            std::vector<uint8_t> rgba(f.atlas().size() * 4);
            for (size_t i = 0; i < f.atlas().size(); ++i)
                std::memset(&rgba[4 * i], f.atlas()[i], 4);
            e = upload(f.atlasWidth(), f.atlasHeight(), rgba.data(), GL_RGBA, GL_UNSIGNED_BYTE,
                       rgba.size());
        } else {
            e = magenta();
        }
    } else if (const assets::Pixels* p = assets::pictureTexture(id)) {
        // Premultiplied already.
        e = upload(p->width, p->height, p->rgba.data(), GL_RGBA, GL_UNSIGNED_BYTE, p->rgba.size());
    } else if (id >= 0) {
        const assets::PageInfo* info = pageInfo(id);
        // Room first: GL copies the pixels, so a page decoded whole is held twice for a moment.
        if (info) makeRoom(pageBytes(*info));
        PagePixels pixels;
        if (info && !info->path.empty() && (info->premultiplied || info->rgb565) &&
            uploadDecoded(id, *info, e)) {
            // decoded by the platform
        } else if (pageDecodes().take(id, pixels)) {
            e = uploadPage(id, pixels);
        } else if (info && isStreamed(*info)) {
            e = streamPage(id, *info);
        } else {
            if (info)
                pixels = decodeCataloguePage(*info);
            else
                pixels.error = "is not in the asset manifest";
            e = uploadPage(id, pixels);
        }
    } else {
        e = magenta(); // kMissingTexture, or an id nobody defined
    }
    e.lastUsed = frame_;
    textures_[id] = e;
    return e.tex;
}

void Textures::preloadAll() {
    // One page at a time: memory is the tighter budget on phones.
    const size_t n = assets::catalogue().pages().size();
    for (size_t i = 0; i < n; ++i)
        get(static_cast<int>(i));
    get(draw::kFontTexture);
}

} // namespace engine::render
