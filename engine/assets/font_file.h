// Baking a font into a coverage atlas, private to engine/assets (font.h is the interface).
//
// stb_truetype trusts the file: an offset or count it reads from the font is followed
// without a bounds check. So bakeFontFile() first walks everything the bake will read for
// the code points asked for (the table directory, cmap, metrics, every outline with its
// components or charstring subroutines) with checked reads, and refuses the file, with one
// reason, when any of it lies outside the file or would drive stb_truetype out of its
// depth (a composite that contains itself, an outline outside its own box, a charstring
// that runs for ever). Only a file that passed is handed to stb_truetype.
//
// bakeBuiltInFont() needs no file: a small pixel font for ASCII, drawn when the game's
// font cannot be read, so text still shows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine::assets::detail {

struct BakedGlyph {
    float x0, y0, x1, y1; // atlas pixels
    float xoff, yoff;     // bake-size pixels from pen to the box's top left
    float xoff2, yoff2;   // ... to its bottom right
    float advance;        // bake-size pixels
};

struct BakedFont {
    float ascent = 0, descent = 0, lineGap = 0; // bake-size pixels (descent negative)
    std::vector<uint8_t> atlas;                 // 8-bit coverage
    int atlasWidth = 0, atlasHeight = 0;
    std::vector<uint32_t> codepoints; // sorted, parallel to glyphs
    std::vector<BakedGlyph> glyphs;
};

constexpr size_t kMaxFontFileBytes = 16u << 20;

// The check alone (tests, fuzzing): "" when stb_truetype may read the file for these code
// points, otherwise what is wrong, in a few words. Every table must lie in the file and,
// with `checksums`, match its checksum, so a damaged file is refused even where the bake
// would not read it (fuzzing turns that off to reach further).
std::string checkFontFile(const uint8_t* data, size_t size, const std::vector<int>& codepoints,
                          bool checksums = true);

// Checks, then bakes every code point at bakeSize pixels (ascent to descent). False with the
// reason in `why` when the file is refused or its glyphs do not fit a 4096 pixel atlas.
bool bakeFontFile(const uint8_t* data, size_t size, float bakeSize,
                  const std::vector<int>& codepoints, BakedFont& out, std::string& why,
                  bool checksums = true);

// Printable ASCII as 5x7 pixel letters scaled to bakeSize.
BakedFont bakeBuiltInFont(float bakeSize);

} // namespace engine::assets::detail
