// Text layout needs no GL: these run anywhere.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/font.h"
#include "engine/core/log.h"

using engine::assets::Font;
using engine::assets::HAlign;
using engine::assets::TextStyle;
using engine::assets::VAlign;
namespace draw = engine::draw;

namespace {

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

const Font& font() {
    const Font& f = engine::assets::font();
    EXPECT_TRUE(f.loaded()) << engine::assets::defaultFontPath();
    return f;
}

} // namespace

TEST(Font, ComicNeueBakesIntoAnAtlas) {
    const Font& f = font();
    EXPECT_GE(f.atlasWidth(), 512);
    EXPECT_EQ(f.atlas().size(), size_t(f.atlasWidth()) * f.atlasHeight());
    EXPECT_GT(std::count_if(f.atlas().begin(), f.atlas().end(), [](uint8_t v) { return v > 128; }),
              10000);
    EXPECT_GT(f.measure("Play", 40), f.measure("Play", 20) * 1.9f);
}

TEST(Font, AlignmentPlacesTheLineInTheRectangle) {
    struct Case {
        HAlign h;
        VAlign v;
    };
    const engine::assets::TextRect r{100, 50, 300, 200};
    for (Case c : {Case{HAlign::Left, VAlign::Top}, Case{HAlign::Center, VAlign::Middle},
                   Case{HAlign::Right, VAlign::Bottom}}) {
        std::vector<draw::Quad> quads;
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
    const float width = font().measure("Hello there", 30) + 1;
    auto lines = font().lines("Hello there little friend", style, width);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Hello there");
    for (auto& l : lines)
        EXPECT_LE(font().measure(l, 30), width);
    EXPECT_EQ(font().lines("Supercalifragilistic", style, 10),
              std::vector<std::string>{"Supercalifragilistic"});
    EXPECT_EQ(font().lines("one\ntwo", style, 1000), (std::vector<std::string>{"one", "two"}));
    style.wrap = false;
    EXPECT_EQ(font().lines("Hello there little friend", style, width).size(), 1u);
}

TEST(Font, LinesStackDownwards) {
    std::vector<draw::Quad> quads;
    EXPECT_EQ(
        font().layout("A\nA", {.size = 40, .valign = VAlign::Top}, {0, 0, 200, 400}, {}, quads), 2);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_NEAR(quads[1].corners[0].y - quads[0].corners[0].y, font().lineHeight(40), 0.01);
}

TEST(Font, UnknownCharactersDrawAsQuestionMarksAndBadBytesDoNotCrash) {
    std::vector<draw::Quad> a, b;
    font().layout("\xE4\xB8\xAD", {.size = 40}, {0, 0, 200, 100}, {}, a); // a CJK character
    font().layout("?", {.size = 40}, {0, 0, 200, 100}, {}, b);
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0].uv[0], b[0].uv[0]);
    std::vector<draw::Quad> c;
    font().layout(std::string("ok\xC3", 3), {.size = 40}, {0, 0, 200, 100}, {}, c);
    EXPECT_EQ(c.size(), 3u); // 'o', 'k', and the broken sequence as '?'
    std::vector<draw::Quad> d;
    font().layout("caf\xC3\xA9 \xE2\x82\xAC", {.size = 40}, {0, 0, 400, 100}, {}, d);
    EXPECT_EQ(d.size(), 5u); // é and € are baked
}

TEST(Font, MissingFontFileFailsWithOneLine) {
    Font f;
    const size_t before = engine::log::count();
    EXPECT_FALSE(f.load("/nonexistent/font.ttf"));
    EXPECT_FALSE(f.loaded());
    EXPECT_EQ(engine::log::count(), before + 1);
    std::vector<draw::Quad> quads;
    EXPECT_EQ(f.layout("x", {}, {0, 0, 10, 10}, {}, quads), 0);
    EXPECT_TRUE(quads.empty());
    // A file that is no font.
    EXPECT_FALSE(f.load(std::string(SALON_TEST_DIR) + "/render/fixtures/red_square.svg"));
    EXPECT_EQ(engine::log::count(), before + 2);
}
