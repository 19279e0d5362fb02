// Text layout needs no GL: these run anywhere.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/assets/font.h"
#include "engine/core/log.h"

using engine::assets::Font;
using engine::assets::HAlign;
using engine::assets::TextStyle;
using engine::assets::VAlign;
namespace draw = engine::draw;

namespace {

// Starts inside out, so the first corner sets all four sides. With no quads it stays that way,
// with x0 greater than x1.
struct Box {
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Box bounds(const std::vector<draw::Quad>& quads) {
    Box b;
    for (auto& q : quads)
        for (auto& c : q.corners) {
            b.x0 = std::min(b.x0, c.x);
            b.y0 = std::min(b.y0, c.y);
            b.x1 = std::max(b.x1, c.x);
            b.y1 = std::max(b.y1, c.y);
        }
    return b;
}

// A failed check here marks the calling test as failed but does not stop it; the font is returned
// either way.
const Font& font() {
    const Font& f = engine::assets::font();
    EXPECT_TRUE(f.loaded()) << engine::assets::defaultFontPath();
    return f;
}

} // namespace

TEST(Font, ComicNeueBakesIntoAnAtlas) {
    const Font& f = font();
    EXPECT_GE(f.atlasWidth(), 512);
    // One byte for each pixel, with no padding between rows.
    EXPECT_EQ(f.atlas().size(), size_t(f.atlasWidth()) * f.atlasHeight());
    EXPECT_GT(std::count_if(f.atlas().begin(), f.atlas().end(), [](uint8_t v) { return v > 128; }),
              10000);
    // Twice the size should give about twice the width; 1.9 leaves room for rounding.
    EXPECT_GT(f.measure("Play", 40), f.measure("Play", 20) * 1.9f);
}

TEST(Font, AlignmentPlacesTheLineInTheRectangle) {
    struct Case {
        HAlign h;
        VAlign v;
    };
    const engine::assets::TextRect r{100, 50, 300, 200};
    // Three pairs cover each horizontal and each vertical setting once, not all nine combinations.
    for (Case c : {Case{HAlign::Left, VAlign::Top}, Case{HAlign::Center, VAlign::Middle},
                   Case{HAlign::Right, VAlign::Bottom}}) {
        std::vector<draw::Quad> quads;
        // layout copies the colour of this quad to every letter and sets the font texture itself.
        draw::Quad proto;
        proto.color = {1, 0, 0, 0.5f};
        EXPECT_EQ(
            font().layout("Salon", {.size = 40, .align = c.h, .valign = c.v}, r, proto, quads), 1);
        ASSERT_EQ(quads.size(), 5u);
        EXPECT_EQ(quads[0].texture, draw::kFontTexture);
        EXPECT_EQ(quads[0].color, proto.color);
        Box b = bounds(quads);
        EXPECT_GE(b.x0, r.x);
        EXPECT_LE(b.x1, r.x + r.w);
        EXPECT_GE(b.y0, r.y);
        EXPECT_LE(b.y1, r.y + r.h);
        // Gaps between the ink and the rectangle, which spans 100 to 400 across and 50 to 250
        // down. Ink ending at x = 395 leaves 5 on the right and passes the limit of 8. The
        // vertical limits are wider because a line also keeps room above and below its letters.
        const float left = b.x0 - r.x, right = r.x + r.w - b.x1;
        const float top = b.y0 - r.y, bottom = r.y + r.h - b.y1;
        if (c.h == HAlign::Left) {
            EXPECT_LT(left, 8);
        }
        if (c.h == HAlign::Right) {
            EXPECT_LT(right, 8);
        }
        if (c.h == HAlign::Center) {
            EXPECT_NEAR(left, right, 6);
        }
        if (c.v == VAlign::Top) {
            EXPECT_LT(top, 14);
        }
        if (c.v == VAlign::Bottom) {
            EXPECT_LT(bottom, 14);
        }
        if (c.v == VAlign::Middle) {
            EXPECT_NEAR(top, bottom, 12);
        }
    }
}

TEST(Font, LongTextWrapsAtSpacesAndKeepsLongWordsWhole) {
    TextStyle style{.size = 30};
    // The extra pixel keeps rounding from pushing the second word to the next line.
    const float width = font().measure("Hello there", 30) + 1;
    auto lines = font().lines("Hello there little friend", style, width);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Hello there");
    for (auto& l : lines)
        EXPECT_LE(font().measure(l, 30), width);
    // Ten pixels are far too narrow for the word, which must still come back as one unbroken line.
    EXPECT_EQ(font().lines("Supercalifragilistic", style, 10),
              std::vector<std::string>{"Supercalifragilistic"});
    // A newline breaks the line even where the width would hold both words.
    EXPECT_EQ(font().lines("one\ntwo", style, 1000), (std::vector<std::string>{"one", "two"}));
    style.wrap = false;
    EXPECT_EQ(font().lines("Hello there little friend", style, width).size(), 1u);
}

TEST(Font, LinesStackDownwards) {
    std::vector<draw::Quad> quads;
    EXPECT_EQ(
        font().layout("A\nA", {.size = 40, .valign = VAlign::Top}, {0, 0, 200, 400}, {}, quads), 2);
    ASSERT_EQ(quads.size(), 2u);
    // The same letter on both lines has the same offset within its line, so the distance between
    // the two is exactly one line height, with y growing downwards.
    EXPECT_NEAR(quads[1].corners[0].y - quads[0].corners[0].y, font().lineHeight(40), 0.01);
}

TEST(Font, UnknownCharactersDrawAsQuestionMarksAndBadBytesDoNotCrash) {
    std::vector<draw::Quad> a, b;
    font().layout("\xE4\xB8\xAD", {.size = 40}, {0, 0, 200, 100}, {}, a); // a CJK character
    font().layout("?", {.size = 40}, {0, 0, 200, 100}, {}, b);
    // Three bytes make one character, so one mark is drawn and not three. Equal texture
    // coordinates show that it is the question mark's picture.
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].uv[0], b[0].uv[0]);
    std::vector<draw::Quad> c;
    // The text ends on a byte that announces a second one, so the decoder must stop at the end of
    // the string instead of reading on.
    font().layout(std::string("ok\xC3", 3), {.size = 40}, {0, 0, 200, 100}, {}, c);
    EXPECT_EQ(c.size(), 3u); // 'o', 'k', and the broken sequence as '?'
    std::vector<draw::Quad> d;
    font().layout("caf\xC3\xA9 \xE2\x82\xAC", {.size = 40}, {0, 0, 400, 100}, {}, d);
    // Six characters give five quads, because this font draws nothing for the space.
    EXPECT_EQ(d.size(), 5u); // é and € are baked
}

// A font file that is missing, damaged or built to mislead stb_truetype gives one line that
// names it and why, and the built-in pixel font stands in, so text still shows.
TEST(Font, AFontThatCannotBeReadGivesOneLineAndTheBuiltInFont) {
    namespace fs = std::filesystem;
    const fs::path dir =
        fs::temp_directory_path() / ("salon_font_test_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ifstream in(engine::assets::defaultFontPath(), std::ios::binary);
    const std::string game((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(game.size(), 10000u);
    // The stream is a temporary that closes before the path is returned, so the file is complete
    // when a font loads it.
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    std::string flipped = game;
    // One bit in every 2000th byte from 1000 on, which spreads the damage over the whole file.
    for (size_t i = 1000; i < flipped.size(); i += 2000)
        flipped[i] = static_cast<char>(flipped[i] ^ 0x10);
    struct Case {
        std::string path, reason;
    };
    std::vector<Case> cases = {
        {write("cut.otf", game.substr(0, game.size() * 3 / 10)), "lies outside the file"},
        {write("flipped.otf", flipped), "fails its checksum"},
        {write("empty.otf", ""), "is empty"},
        {(dir / "absent.otf").string(), "cannot be opened"},
        {std::string(SALON_TEST_DIR) + "/render/fixtures/red_square.svg",
         "not a TrueType or OpenType font"},
    };
    // Fonts made to crash, overflow or stall stb_truetype (tests/fuzz/make_font_seeds.py).
    const std::string refused = std::string(SALON_TEST_DIR) + "/render/fixtures/fonts/";
    std::ifstream reasons(refused + "reasons.tsv");
    // Each row holds a file name, a tab and the expected part of the reason.
    for (std::string line; std::getline(reasons, line);)
        cases.push_back(
            {refused + line.substr(0, line.find('\t')), line.substr(line.find('\t') + 1)});
    // Five cases are listed above and five come from the table. Without this check a missing table
    // would quietly skip its fonts; a new row means raising the number.
    ASSERT_EQ(cases.size(), 10u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        engine::log::clear();
        Font f;
        EXPECT_FALSE(f.load(c.path));
        ASSERT_EQ(engine::log::lines().size(), 1u);
        const std::string& line = engine::log::lines()[0];
        // Finding the text at position 0 means that the line starts with it.
        EXPECT_EQ(line.rfind("content error: font " + c.path + ": ", 0), 0u) << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_TRUE(f.loaded());
        EXPECT_TRUE(f.builtIn());
        std::vector<draw::Quad> quads;
        EXPECT_EQ(f.layout("Play 42", {.size = 40}, {0, 0, 300, 100}, {}, quads), 1);
        // Seven characters give seven quads: the built-in font draws a quad for the space too,
        // unlike the baked font above.
        EXPECT_EQ(quads.size(), 7u);
        EXPECT_GT(f.measure("Play", 40), f.measure("Pl", 40));
    }
    fs::remove_all(dir);
}

TEST(Font, TheBuiltInFontDrawsAsciiAndQuestionMarksForTheRest) {
    Font f;
    engine::log::clear();
    // No bytes at all is the shortest way to the built-in font, with no file involved.
    f.loadBytes(nullptr, 0, "nothing");
    ASSERT_TRUE(f.builtIn());
    EXPECT_EQ(f.atlas().size(), size_t(f.atlasWidth()) * f.atlasHeight());
    std::vector<draw::Quad> a, q;
    f.layout("\xC3\xA9", {.size = 40}, {0, 0, 200, 100}, {}, a); // é
    f.layout("?", {.size = 40}, {0, 0, 200, 100}, {}, q);
    // Two bytes, one character, one question mark: this font lacks the é that the baked font has.
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].uv[0], q[0].uv[0]);
    // Letters are lit pixels inside their own cell of the atlas.
    std::vector<draw::Quad> h;
    f.layout("H", {.size = 40}, {0, 0, 200, 100}, {}, h);
    ASSERT_EQ(h.size(), 1u);
    // Corners 0 and 2 are opposite, so they bound the letter's cell. Scaling turns fractions into
    // pixels: 0.25 of an atlas 64 wide is column 16.
    const int x0 = static_cast<int>(h[0].uv[0].x * f.atlasWidth());
    const int y0 = static_cast<int>(h[0].uv[0].y * f.atlasHeight());
    const int x1 = static_cast<int>(h[0].uv[2].x * f.atlasWidth());
    const int y1 = static_cast<int>(h[0].uv[2].y * f.atlasHeight());
    int lit = 0, all = 0;
    for (int y = 0; y < f.atlasHeight(); ++y)
        for (int x = 0; x < f.atlasWidth(); ++x) {
            const bool on = f.atlas()[static_cast<size_t>(y) * f.atlasWidth() + x] != 0;
            all += on;
            lit += on && x >= x0 && x < x1 && y >= y0 && y < y1;
        }
    EXPECT_GT(lit, 0);
    // Other letters must be lit outside this cell; equal counts would mean that the cell covers
    // everything drawn.
    EXPECT_LT(lit, all);
    EXPECT_GT(h[0].corners[2].y - h[0].corners[0].y, 20); // about 7/9 of 40 pixels
}
