// The game's font: a TrueType/OpenType file baked once into a coverage atlas (stb_truetype,
// after a check of everything it will read: font_file.h), and text layout into glyph quads
// on draw::kFontTexture. Runs without GL: the renderer uploads atlas() when it first draws
// text. A file that cannot be read logs one line and the built-in pixel font stands in.
//
//   std::vector<draw::Quad> quads;
//   draw::Quad proto;                 // colour, mask and clip for every glyph
//   proto.color = {0, 0, 0, 1};
//   font().layout("Play", {.size = 40}, {x, y, w, h}, proto, quads);
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/draw/drawlist.h"

namespace engine::assets {

namespace detail {
struct BakedFont;
}

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    float size = 32; // pixel height of a line (ascent to descent)
    HAlign align = HAlign::Center;
    VAlign valign = VAlign::Middle;
    bool wrap = true;         // break lines at spaces to fit the rectangle's width
    float lineSpacing = 1.0f; // multiple of the font's line advance
};

struct TextRect {
    float x = 0, y = 0, w = 0, h = 0; // screen pixels, top left origin, y down
};

class Font {
public:
    // Bakes the font at bakeSize pixels. False, with one log line naming the file and what
    // is wrong with it, when the file is missing, damaged or no font this build reads; the
    // font is then the built-in pixel font (builtIn() true).
    bool load(const std::string& path, float bakeSize = 64);
    // The same for a file already in memory; `name` is what the log line calls it.
    bool loadBytes(const uint8_t* data, size_t size, const std::string& name, float bakeSize = 64);
    bool loaded() const { return !atlas_.empty(); }
    bool builtIn() const { return builtIn_; }
    const std::string& path() const { return path_; }

    // The 8-bit coverage atlas.
    const std::vector<uint8_t>& atlas() const { return atlas_; }
    int atlasWidth() const { return atlasW_; }
    int atlasHeight() const { return atlasH_; }

    float lineHeight(float size) const; // distance between baselines at that size
    float measure(std::string_view utf8, float size) const; // advance width of one line

    // Appends one quad per visible glyph (texture draw::kFontTexture; colour, mask and clip
    // from proto). Lines break at '\n' and, with wrap, at spaces; a word wider than the
    // rectangle stays whole. Text taller than the rectangle overflows it. Characters the
    // font lacks draw as '?'. Returns the number of lines.
    int layout(std::string_view utf8, const TextStyle& style, const TextRect& rect,
               const draw::Quad& proto, std::vector<draw::Quad>& out) const;

    // Splits text into lines the way layout() does (for tests and best fit).
    std::vector<std::string> lines(std::string_view utf8, const TextStyle& style,
                                   float width) const;

private:
    struct Glyph {
        float x0, y0, x1, y1; // atlas pixels
        float xoff, yoff;     // bake-size pixels from pen to the box's top left
        float xoff2, yoff2;   // ... to its bottom right
        float advance;        // bake-size pixels
    };
    const Glyph* glyph(uint32_t codepoint) const;
    // Takes a bake, or the built-in font after logging why the file was refused.
    void use(const std::string& name, float bakeSize, const std::string& why,
             detail::BakedFont& baked);

    std::string path_;
    bool builtIn_ = false;
    float bakeSize_ = 64;
    float ascent_ = 0, descent_ = 0, lineGap_ = 0; // bake-size pixels (descent negative)
    std::vector<uint8_t> atlas_;
    int atlasW_ = 0, atlasH_ = 0;
    std::vector<uint32_t> codepoints_; // sorted, parallel to glyphs_
    std::vector<Glyph> glyphs_;
};

// The game's font, baked on first use from fonts/ComicNeue-Bold.otf of the running engine's
// content folder when it has one, else of the game's own content.
Font& font();
std::string defaultFontPath();
// The code points every font is baked with.
const std::vector<int>& bakedCodepoints();

} // namespace engine::assets
