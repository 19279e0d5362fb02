/*
 * Turns a font file into a ready Font, and UTF-8 text into glyph quads. Both load paths end in
 * use(), which resets the object and fills it from the file's bake or, when a reason for refusal
 * is passed, from the built-in one. Afterwards measuring, line breaking and layout only read that
 * state: layout() takes its rows from lines(), and both rest on measure(). Metrics stay in
 * bake-size pixels and are scaled by size / bakeSize_ on use. font() holds one shared instance
 * that is baked on first use.
 */
#include "engine/assets/font.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "engine/assets/font_file.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::assets {

namespace {

// Decodes one code point and advances i; malformed bytes give U+FFFD.
uint32_t nextCodepoint(std::string_view s, size_t& i) {
    // Plain char may be signed, so a byte such as 0xC3 has to become unsigned before the range
    // tests below.
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i++);
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    // The lead byte is already consumed here, so the caller's loop moves on even over bad input.
    if (extra < 0 || c >= 0xF8) return 0xFFFD;
    // Keeps the payload bits of the lead byte: C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed: E2 41 yields U+FFFD and then 'A'.
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

// The whole file, or "" in `why` naming what stopped the read.
bool readFile(const std::string& path, std::vector<uint8_t>& out, std::string& why) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        why = "cannot be opened";
        return false;
    }
    const std::streamoff size = in.tellg();
    // Tested before the resize, so an oversized file never costs its memory.
    if (size < 0 || static_cast<uint64_t>(size) > detail::kMaxFontFileBytes) {
        why = "is larger than 16 MB";
        return false;
    }
    in.seekg(0);
    out.resize(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(out.data()), size)) {
        why = "cannot be read";
        return false;
    }
    return true;
}

} // namespace

// Printable ASCII, Latin-1, and the punctuation that shows up in friendly texts.
const std::vector<int>& bakedCodepoints() {
    // Holds 95 + 96 + 9 = 200 code points. It has to include '?', which glyph() falls back to.
    static const std::vector<int> cps = [] {
        std::vector<int> v;
        for (int c = 32; c < 127; ++c)
            v.push_back(c);
        for (int c = 160; c < 256; ++c)
            v.push_back(c);
        for (int c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC})
            v.push_back(c);
        return v;
    }();
    return cps;
}

// A failed read still goes through use() with an empty bake, so the font ends up drawable either
// way.
bool Font::load(const std::string& path, float bakeSize) {
    std::vector<uint8_t> data;
    std::string why;
    if (readFile(path, data, why)) return loadBytes(data.data(), data.size(), path, bakeSize);
    detail::BakedFont none;
    use(path, bakeSize, why, none);
    return false;
}

// An empty `why` is the sign of success, both for use() and for the result.
bool Font::loadBytes(const uint8_t* data, size_t size, const std::string& name, float bakeSize) {
    std::string why;
    detail::BakedFont baked;
    if (size == 0)
        why = "is empty";
    else
        detail::bakeFontFile(data, size, bakeSize, bakedCodepoints(), baked, why);
    use(name, bakeSize, why, baked);
    return why.empty();
}

namespace {

// A software GL driver (Mesa's llvmpipe) builds a fragment shader for each texture format
// and for whether each side is a power of two. Atlas pages never are, so one empty column
// and row more keep the font on the pages' shader: the first frame with text compiles one
// shader less (about 30 ms on a cold shader cache). Glyphs keep their pixel places.
bool powerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// The row stride changes from w to nw, so rows are copied one by one: a 512 x 1024 atlas becomes
// 513 x 1025 and pixel (x, y) stays at (x, y).
void widenPowerOfTwoSides(std::vector<uint8_t>& atlas, int& w, int& h) {
    if (atlas.empty() || (!powerOfTwo(w) && !powerOfTwo(h))) return;
    const int nw = powerOfTwo(w) ? w + 1 : w, nh = powerOfTwo(h) ? h + 1 : h;
    std::vector<uint8_t> wide(static_cast<size_t>(nw) * nh, 0);
    for (int y = 0; y < h; ++y)
        std::copy_n(atlas.begin() + static_cast<long>(y) * w, w,
                    wide.begin() + static_cast<long>(y) * nw);
    atlas = std::move(wide);
    w = nw;
    h = nh;
}

} // namespace

// The reset matters because glyphs_ is appended to below; without it a second load would keep the
// old glyphs and shift the pairing with codepoints_.
void Font::use(const std::string& name, float bakeSize, const std::string& why,
               detail::BakedFont& baked) {
    *this = Font();
    if (!why.empty()) {
        log::warn("content error: font " + name + ": " + why +
                  "; text is drawn in the built-in pixel font");
        baked = detail::bakeBuiltInFont(bakeSize);
        builtIn_ = true;
    }
    // Keeps the requested name even when the built-in font stands in; builtIn_ tells the two
    // apart.
    path_ = name;
    bakeSize_ = bakeSize;
    ascent_ = baked.ascent;
    descent_ = baked.descent;
    lineGap_ = baked.lineGap;
    atlas_ = std::move(baked.atlas);
    atlasW_ = baked.atlasWidth;
    atlasH_ = baked.atlasHeight;
    widenPowerOfTwoSides(atlas_, atlasW_, atlasH_);
    codepoints_ = std::move(baked.codepoints);
    for (const detail::BakedGlyph& g : baked.glyphs)
        glyphs_.push_back({g.x0, g.y0, g.x1, g.y1, g.xoff, g.yoff, g.xoff2, g.yoff2, g.advance});
}

// Falls back to '?' by one recursive call; the test against '?' ends it, giving null when the font
// has no '?' either.
const Font::Glyph* Font::glyph(uint32_t codepoint) const {
    auto it = std::lower_bound(codepoints_.begin(), codepoints_.end(), codepoint);
    if (it != codepoints_.end() && *it == codepoint) return &glyphs_[it - codepoints_.begin()];
    if (codepoint != '?') return glyph('?');
    return nullptr;
}

// Descent is negative, so subtracting it adds: 50, -14 and a gap of 6 baked at 64 give 35 at size
// 32.
float Font::lineHeight(float size) const {
    return (ascent_ - descent_ + lineGap_) * size / bakeSize_;
}

float Font::measure(std::string_view utf8, float size) const {
    float width = 0;
    for (size_t i = 0; i < utf8.size();) {
        uint32_t cp = nextCodepoint(utf8, i);
        if (cp == '\n' || cp == '\r') continue;
        if (auto* g = glyph(cp)) width += g->advance;
    }
    return width * size / bakeSize_;
}

std::vector<std::string> Font::lines(std::string_view utf8, const TextStyle& style,
                                     float width) const {
    std::vector<std::string> out;
    size_t start = 0;
    // With <= an empty text still gives one empty line, and "a\n" gives "a" and "".
    while (start <= utf8.size()) {
        size_t end = utf8.find('\n', start);
        if (end == std::string_view::npos) end = utf8.size();
        std::string_view para = utf8.substr(start, end - start);
        if (!para.empty() && para.back() == '\r') para.remove_suffix(1);
        if (!style.wrap || measure(para, style.size) <= width) {
            out.emplace_back(para);
        } else {
            // Greedy: add words while the line fits; a lone long word keeps its own line.
            std::string line;
            size_t w = 0;
            while (w <= para.size()) {
                size_t space = para.find(' ', w);
                if (space == std::string_view::npos) space = para.size();
                std::string_view word = para.substr(w, space - w);
                std::string candidate =
                    line.empty() ? std::string(word) : line + " " + std::string(word);
                // The first word is taken however wide it is. If "to the" fits but "to the sea"
                // does not, "to the" is pushed and "sea" starts the next line; the space at the
                // break is dropped.
                if (!line.empty() && measure(candidate, style.size) > width) {
                    out.push_back(line);
                    line = std::string(word);
                } else {
                    line = candidate;
                }
                w = space + 1;
            }
            out.push_back(line);
        }
        start = end + 1;
    }
    return out;
}

int Font::layout(std::string_view utf8, const TextStyle& style, const TextRect& rect,
                 const draw::Quad& proto, std::vector<draw::Quad>& out) const {
    if (!loaded() || style.size <= 0) return 0;
    const float k = style.size / bakeSize_;
    const std::vector<std::string> rows = lines(utf8, style, rect.w);
    const float advance = lineHeight(style.size) * style.lineSpacing;
    // One line's height plus an advance for each further row, so no gap is counted after the last.
    // lines() returns at least one row, so the factor is never negative.
    const float blockH = (ascent_ - descent_) * k + advance * static_cast<float>(rows.size() - 1);
    float top = rect.y;
    if (style.valign == VAlign::Middle) top = rect.y + (rect.h - blockH) * 0.5f;
    if (style.valign == VAlign::Bottom) top = rect.y + rect.h - blockH;

    const float iw = 1.0f / static_cast<float>(atlasW_), ih = 1.0f / static_cast<float>(atlasH_);
    for (size_t r = 0; r < rows.size(); ++r) {
        const std::string& row = rows[r];
        float width = measure(row, style.size);
        float pen = rect.x;
        if (style.align == HAlign::Center) pen = rect.x + (rect.w - width) * 0.5f;
        if (style.align == HAlign::Right) pen = rect.x + rect.w - width;
        const float baseline = top + ascent_ * k + advance * static_cast<float>(r);
        for (size_t i = 0; i < row.size();) {
            const Glyph* g = glyph(nextCodepoint(row, i));
            if (!g) continue;
            // A glyph with an empty box, such as a space, adds no quad but still moves the pen.
            if (g->x1 > g->x0 && g->y1 > g->y0) {
                draw::Quad q = proto;
                q.texture = draw::kFontTexture;
                float x0 = pen + g->xoff * k, x1 = pen + g->xoff2 * k;
                float y0 = baseline + g->yoff * k, y1 = baseline + g->yoff2 * k;
                // Corners run top left, top right, bottom right, bottom left, and the uv entries
                // must keep that order.
                q.corners[0] = {x0, y0};
                q.corners[1] = {x1, y0};
                q.corners[2] = {x1, y1};
                q.corners[3] = {x0, y1};
                q.uv[0] = {g->x0 * iw, g->y0 * ih};
                q.uv[1] = {g->x1 * iw, g->y0 * ih};
                q.uv[2] = {g->x1 * iw, g->y1 * ih};
                q.uv[3] = {g->x0 * iw, g->y1 * ih};
                out.push_back(q);
            }
            pen += g->advance * k;
        }
    }
    return static_cast<int>(rows.size());
}

std::string defaultFontPath() {
    const std::string own = "/fonts/ComicNeue-Bold.otf";
    // An empty contentDir would turn the path into one at the file system's root.
    if (const Engine* e = Engine::currentOrNull(); e && !e->config().contentDir.empty()) {
        const std::string path = e->config().contentDir + own;
        if (std::ifstream(path).good()) return path;
    }
    return std::string(SALON_SOURCE_DIR) + "/content" + own;
}

Font& font() {
    // Baked once, by whichever thread asks first (the host bakes it ahead on a worker);
    // another thread asking meanwhile waits for that bake.
    static Font f = [] {
        Font baked;
        // The result can be ignored: a failed load leaves the built-in font in place.
        baked.load(defaultFontPath());
        return baked;
    }();
    return f;
}

} // namespace engine::assets
