/*
 * Draws small hand-built lists through the real GL renderer and checks the pixels that come back,
 * along with draw-call counts and logged lines. A drawing test takes a list with a clear colour
 * from listOn, adds quads in painting order, renders it and probes a few points a little away from
 * the edges. Positions are screen pixels counted from the top left, y downwards. The tests share
 * one frame(), so textures and the target size outlive a test; whoever changes the target size
 * puts it back.
 */
#include <algorithm>
#include <cmath>

#include "engine/assets/catalogue.h"
#include "engine/assets/font.h"
#include "engine/core/log.h"
#include "engine/render/gl.h"
#include "render_support.h"

using namespace rtest;
using engine::draw::MaskMode;

namespace {

// A page whose texels are opaque inside a centred circle and transparent outside.
std::vector<uint8_t> circlePage(int size) {
    // The zero fill makes each texel transparent, so the loops below need to write only the
    // circle. The cast makes the whole product a size_t.
    std::vector<uint8_t> px(static_cast<size_t>(size) * size * 4, 0);
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Distances are measured from texel centres, hence the 0.5. With size 64, r is 32:
            // texel (0, 0) lies at (-31.5, -31.5), squared distance 1984.5 against 1024, and stays
            // empty; texel (32, 32) lies at (0.5, 0.5) and is filled.
            float dx = x + 0.5f - r, dy = y + 0.5f - r;
            if (dx * dx + dy * dy <= r * r) std::fill_n(&px[(y * size + x) * 4], 4, 255);
        }
    return px;
}

// Takes a unit rect for the fields that rect() fills in, then replaces its corners with a square
// of side 2 * half turned about centre. As y points down, a positive angle turns clockwise on
// screen.
draw::Quad rotated(Vec2 centre, float half, float degrees, Color c) {
    draw::Quad q = rect(0, 0, 1, 1, c);
    const float a = degrees * engine::kDeg2Rad;
    // Corners run round the square from the top left. With half 50 and 45 degrees, (-50, -50)
    // turns to (0, -70.7), the top tip of a diamond.
    const Vec2 local[4] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
    for (int i = 0; i < 4; ++i)
        q.corners[i] = {centre.x + local[i].x * std::cos(a) - local[i].y * std::sin(a),
                        centre.y + local[i].x * std::sin(a) + local[i].y * std::cos(a)};
    return q;
}

} // namespace

TEST(Renderer, ClearColourFillsWhatNothingCovers) {
    auto list = listOn({0, 1, 0, 1});
    list.quads.push_back(rect(0, 0, 50, 50, {1, 0, 0, 1}));
    Picture p = render(list);
    EXPECT_EQ(p.w, kW);
    EXPECT_EQ(p.h, kH);
    EXPECT_TRUE(near(p, 25, 25, kRed));
    EXPECT_TRUE(near(p, 150, 150, kGreen));
    EXPECT_TRUE(near(p, 60, 10, kGreen)); // right of the quad: top-down rows are not flipped
}

// The quads span 20..120 and 70..170, so (90, 90) is in both, (30, 30) only in the first and (160,
// 160) only in the second. Running both colour orders shows that position in the list decides, not
// the colour.
TEST(Renderer, LaterQuadsDrawOverEarlierOnes) {
    struct Case {
        Color first, second;
        std::array<int, 3> overlap;
    };
    for (const Case& c :
         {Case{{1, 0, 0, 1}, {0, 0, 1, 1}, kBlue}, Case{{0, 0, 1, 1}, {1, 0, 0, 1}, kRed}}) {
        auto list = listOn({0, 0, 0, 1});
        list.quads.push_back(rect(20, 20, 100, 100, c.first));
        list.quads.push_back(rect(70, 70, 100, 100, c.second));
        Picture p = render(list);
        EXPECT_TRUE(near(p, 90, 90, c.overlap));
        EXPECT_TRUE(near(p, 30, 30, c.first == Color{1, 0, 0, 1} ? kRed : kBlue));
        EXPECT_TRUE(near(p, 160, 160, c.overlap));
    }
}

TEST(Renderer, AlphaFadesBlendWithWhatLiesBelow) {
    for (float alpha : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f}) {
        auto list = listOn({1, 1, 1, 1});
        list.quads.push_back(rect(0, 0, kW, kH, {0, 0, 0, alpha}));
        Picture p = render(list);
        // Black at this alpha over white leaves 255 * (1 - alpha): 0.25 gives 191, 0.5 gives 128.
        // The tolerance of 3 allows for rounding in the blend.
        const int v = static_cast<int>(std::lround(255 * (1 - alpha)));
        EXPECT_TRUE(near(p, 100, 100, {v, v, v}, 3)) << "alpha " << alpha;
    }
    // Tint: a white texel times a colour gives the colour.
    auto list = listOn({0, 0, 0, 1});
    list.quads.push_back(rect(0, 0, kW, kH, {1, 0.5f, 0, 1}));
    EXPECT_TRUE(near(render(list), 10, 10, {255, 128, 0}, 3));
}

TEST(Renderer, SpriteMaskShowsMaskedQuadsOnlyInsideTheMaskTexels) {
    auto& tex = frame().renderer().textures();
    // Page 7 goes into the shared renderer's textures; the mask quad below stretches its 64 texels
    // over 100 px, which makes the radius 50 px.
    tex.setPage(7, 64, 64, circlePage(64));
    for (MaskMode mode : {MaskMode::VisibleInside, MaskMode::VisibleOutside}) {
        auto list = listOn({0, 0, 0, 1});
        list.maskShapes.push_back(rect(50, 50, 100, 100, {1, 1, 1, 1}, 7)); // circle r=50
        draw::Quad q = rect(0, 0, kW, kH, {1, 0, 0, 1});
        q.mask = mode;
        list.quads.push_back(q);
        list.quads.push_back(rect(0, 180, 20, 20, {0, 0, 1, 1})); // unmasked, always drawn
        Picture p = render(list);
        const bool inside = mode == MaskMode::VisibleInside;
        EXPECT_TRUE(near(p, 100, 100, inside ? kRed : kBlack)); // circle centre
        // (55, 55) is 45 px from the centre on both axes, 63.6 px away: within the mask quad but
        // beyond the circle. It fails if the mask cuts by the quad's shape instead of its texels'
        // alpha.
        EXPECT_TRUE(near(p, 55, 55, inside ? kBlack : kRed));   // mask quad corner, alpha 0
        EXPECT_TRUE(near(p, 10, 10, inside ? kBlack : kRed));   // outside the mask quad
        EXPECT_TRUE(near(p, 10, 190, kBlue));
    }
    // No mask shapes: nothing lies inside a mask.
    auto list = listOn({0, 0, 0, 1});
    draw::Quad q = rect(0, 0, kW, kH, {1, 0, 0, 1});
    q.mask = MaskMode::VisibleInside;
    list.quads.push_back(q);
    EXPECT_TRUE(near(render(list), 100, 100, kBlack));
}

// Two overlapping masks of different groups: each masked quad shows only inside its own
// group's mask, and an outside quad of one group is cut only by that group.
TEST(Renderer, EachMaskGroupCutsOnlyItsOwnQuads) {
    auto& tex = frame().renderer().textures();
    tex.setPage(7, 64, 64, circlePage(64));
    auto list = listOn({0, 0, 0, 1});
    draw::Quad left = rect(20, 50, 100, 100, {1, 1, 1, 1}, 7); // circle centred (70, 100)
    // maskBits ties quads to masks: 1 and 2 have no bit in common, so each shape acts on one group
    // alone.
    left.maskBits = 1;
    draw::Quad right = rect(80, 50, 100, 100, {1, 1, 1, 1}, 7); // circle centred (130, 100)
    right.maskBits = 2;
    list.maskShapes = {left, right};
    draw::Quad red = rect(0, 0, kW, 100, {1, 0, 0, 1});
    red.mask = MaskMode::VisibleInside;
    red.maskBits = 1;
    draw::Quad blue = rect(0, 100, kW, 100, {0, 0, 1, 1});
    blue.mask = MaskMode::VisibleInside;
    blue.maskBits = 2;
    draw::Quad green = rect(0, 0, kW, kH, {0, 1, 0, 1});
    green.mask = MaskMode::VisibleOutside;
    green.maskBits = 2;
    // Green goes first so that red (upper half) and blue (lower half) paint over it where they are
    // visible; where they are masked away, green or the black background shows.
    list.quads = {green, red, blue};
    Picture p = render(list);
    // (40, 90) is 31.6 px from the left circle's centre and 90.6 px from the right one's, so only
    // group 1 covers it. (160, 90) is the mirror case, and (100, 95) is 30.4 px from both centres.
    EXPECT_TRUE(near(p, 40, 90, kRed)) << "red inside its own circle";
    EXPECT_TRUE(near(p, 160, 90, kBlack))
        << "red is not revealed by the other group's circle, which cuts green there";
    EXPECT_TRUE(near(p, 100, 95, kRed)) << "where both overlap, each group sees its own";
    EXPECT_TRUE(near(p, 160, 110, kBlue));
    EXPECT_TRUE(near(p, 40, 110, kGreen)) << "blue not inside the first group's circle";
    EXPECT_TRUE(near(p, 190, 10, kGreen)) << "outside quad of group 2 outside every mask";
}

TEST(Renderer, ClippedUiQuadsStayInsideTheirRectangle) {
    struct Case {
        // Left, top, width and height, followed by one point that must be drawn and one that must
        // not. In the second case rows 0..40 are kept; without the flip rows 160..200 would show
        // instead, and both points would fail.
        float clip[4];
        Vec2 in, out;
    };
    // The clip rectangle counts from the top: the second case checks the flip to GL.
    for (const Case& c : {Case{{50, 50, 100, 100}, {100, 100}, {20, 100}},
                          Case{{0, 0, 200, 40}, {100, 10}, {100, 190}},
                          Case{{150, 120, 50, 80}, {180, 190}, {180, 110}}}) {
        auto list = listOn({0, 0, 0, 1});
        // The quad covers the whole screen, so only the clip rectangle can leave a point black.
        draw::Quad q = rect(0, 0, kW, kH, {0, 1, 0, 1});
        q.clipped = true;
        std::copy(c.clip, c.clip + 4, q.clip);
        list.quads.push_back(q);
        Picture p = render(list);
        EXPECT_TRUE(near(p, int(c.in.x), int(c.in.y), kGreen)) << c.clip[0] << "," << c.clip[1];
        EXPECT_TRUE(near(p, int(c.out.x), int(c.out.y), kBlack)) << c.clip[0] << "," << c.clip[1];
    }
}

TEST(Renderer, RotatedQuadCoversTheTurnedSquare) {
    auto list = listOn({0, 0, 0, 1});
    list.quads.push_back(rotated({100, 100}, 50, 45, {1, 1, 0, 1}));
    Picture p = render(list);
    // A square of side 100 turned 45 degrees: a diamond reaching 70.7 px from the centre
    // along the axes, leaving the corners of its unturned square empty.
    EXPECT_TRUE(near(p, 100, 100, {255, 255, 0}));
    // 65 px above the centre is outside the unturned square, which ends at 50, but inside the tip
    // at 70.7. The point at y 178 is 78 px below the centre, just past the lower tip.
    EXPECT_TRUE(near(p, 100, 35, {255, 255, 0}));
    EXPECT_TRUE(near(p, 165, 100, {255, 255, 0}));
    EXPECT_TRUE(near(p, 100, 178, kBlack));
    EXPECT_TRUE(near(p, 55, 55, kBlack));
    EXPECT_TRUE(near(p, 145, 145, kBlack));
    // A scaled, turned rectangle (2:1, 90 degrees) stands upright.
    list.quads.clear();
    // A square turned 90 degrees covers the same area, 60..140 both ways. Halving the x distances
    // from 100 leaves x 80..120 and y 60..140, so x 125 is just past the right edge.
    draw::Quad q = rotated({100, 100}, 40, 90, {0, 0, 1, 1});
    for (auto& corner : q.corners)
        corner.x = 100 + (corner.x - 100) * 0.5f; // 40 x 80 tall
    list.quads.push_back(q);
    p = render(list);
    EXPECT_TRUE(near(p, 100, 60 + 3, kBlue));
    EXPECT_TRUE(near(p, 100, 140 - 3, kBlue));
    EXPECT_TRUE(near(p, 125, 100, kBlack));
}

TEST(Renderer, QuadsOfOnePageGoOutInOneDrawCall) {
    auto list = listOn({0, 0, 0, 1});
    // Twenty quads to a row and ten rows, each 9 px wide at a 10 px pitch.
    for (int i = 0; i < 200; ++i)
        list.quads.push_back(rect(float(i % 20) * 10, float(i / 20) * 10, 9, 9, {1, 1, 1, 1}));
    render(list);
    // The stats describe the latest render: two triangles per quad make 400, and the 200 quads
    // must be batched rather than sent singly.
    EXPECT_LE(frame().stats().drawCalls, 2);
    EXPECT_EQ(frame().stats().triangles, 400);
    // Pages alternating in drawing order keep that order: one call per run of a page.
    list.quads.clear();
    for (int i = 0; i < 6; ++i)
        list.quads.push_back(rect(0, 0, 10, 10, {1, 1, 1, 1},
                                  i < 2   ? draw::kWhiteTexture
                                  : i < 4 ? draw::kFontTexture
                                          : draw::kWhiteTexture));
    render(list);
    // The runs are white, font, white. Joining the two white runs would give 2 calls but would
    // draw the last quads beneath the font ones.
    EXPECT_EQ(frame().stats().drawCalls, 3);
}

TEST(Renderer, MissingAtlasPageDrawsMagentaAndLogsOnce) {
    auto& cat = engine::assets::catalogue();
    cat.clear();
    // The catalogue's only page, number 0, points at a file that does not exist; the quad below
    // uses that page.
    cat.setPages({{"/nonexistent/atlas_9.png", 64, 64}});
    auto list = listOn({0, 0, 0, 1});
    list.quads.push_back(rect(10, 10, 50, 50, {1, 1, 1, 1}, 0));
    // Counted before the first render, because drawing is what makes the renderer try the page.
    const size_t before = engine::log::count();
    Picture p = render(list);
    render(list); // the page is not tried again
    EXPECT_TRUE(near(p, 30, 30, kMagenta));
    ASSERT_EQ(engine::log::count(), before + 1);
    EXPECT_NE(engine::log::lines().back().find("/nonexistent/atlas_9.png"), std::string::npos);
    // The catalogue is global, so the bad page is taken out again for the tests that follow.
    cat.clear();
}

TEST(Renderer, MissingSpriteNameGetsThePlaceholderAndOneLogLine) {
    // A local catalogue, so the missing name leaves no trace in the global one.
    engine::assets::Catalogue cat;
    const size_t before = engine::log::count();
    const auto& s = cat.spriteOrPlaceholder("hair/none", "Girl/Hair");
    // Asking again for the same name must add no second line, which the count below checks.
    cat.spriteOrPlaceholder("hair/none", "Girl/Hair");
    EXPECT_EQ(s.page, draw::kMissingTexture);
    ASSERT_EQ(engine::log::count(), before + 1);
    EXPECT_NE(engine::log::lines().back().find("\"hair/none\" used by Girl/Hair"),
              std::string::npos);
    auto list = listOn({0, 0, 0, 1});
    list.quads.push_back(rect(0, 0, 40, 40, {1, 1, 1, 1}, s.page));
    EXPECT_TRUE(near(render(list), 20, 20, kMagenta));
}

TEST(Renderer, TextIsDrawnInsideItsRectangle) {
    auto& font = engine::assets::font();
    ASSERT_TRUE(font.loaded());
    auto list = listOn({1, 1, 1, 1});
    draw::Quad proto;
    proto.color = {0, 0, 0, 1};
    // Appends one quad per letter to list.quads, in the black colour set on proto. The rectangle
    // is x, y, width, height, so ink may lie in x 10..190 and y 10..70.
    font.layout(
        "Hello",
        {.size = 40, .align = engine::assets::HAlign::Left, .valign = engine::assets::VAlign::Top},
        {10, 10, 180, 60}, proto, list.quads);
    ASSERT_EQ(list.quads.size(), 5u);
    Picture p = render(list);
    int inkInside = 0, inkOutside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // Black text on white: a pixel counts as ink once its red falls below half, which
            // leaves out the faint edges of letters.
            bool ink = p.at(x, y)[0] < 128;
            bool inside = x >= 10 && x < 190 && y >= 10 && y < 70;
            (inside ? inkInside : inkOutside) += ink;
        }
    EXPECT_GT(inkInside, 200); // five bold letters at 40 px
    EXPECT_EQ(inkOutside, 0);
}

TEST(Renderer, ScreenshotWritesThePictureAsPng) {
    auto list = listOn({0, 0, 1, 1});
    list.quads.push_back(rect(0, 0, 100, 200, {1, 0, 0, 1}));
    frame().render(list);
    frame().present();
    const std::string path = ::testing::TempDir() + "render_shot.png";
    int w = 0, h = 0;
    ASSERT_TRUE(frame().screenshot(path, &w, &h));
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {0};
    EXPECT_EQ(std::fread(sig, 1, 8, f), 8u);
    std::fclose(f);
    // Bytes 1 to 3 of the PNG signature spell the format's name; byte 0 is not a letter.
    EXPECT_EQ(sig[1], 'P');
    EXPECT_EQ(sig[2], 'N');
    EXPECT_EQ(sig[3], 'G');
}

TEST(Renderer, ScreenFitsAWiderFramebufferWithBars) {
    engine::render::Renderer& r = frame().renderer();
    // Draw a 100 x 200 screen into the 200 x 200 surface: 50 px bars left and right.
    r.setTarget(kW, kH, 100, 200);
    auto list = listOn({1, 1, 1, 1});
    list.quads.push_back(rect(0, 0, 50, 200, {1, 0, 0, 1}));
    r.draw(list);
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    // The picture read back is the 100 x 200 screen without its bars, so the probes below use
    // screen positions.
    ASSERT_TRUE(r.readPixels(rgba, w, h));
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 200);
    Picture p{w, h, rgba};
    EXPECT_TRUE(near(p, 25, 100, kRed));
    EXPECT_TRUE(near(p, 75, 100, kWhite));
    // Framebuffer x 60 less the 50 px bar is screen x 10; the scale is 1, so y stays 20.
    Vec2 s = r.framebufferToScreen({60, 20});
    EXPECT_NEAR(s.x, 10, 0.01);
    EXPECT_NEAR(s.y, 20, 0.01);
    // Later tests draw on the same renderer and expect the full-size screen.
    r.setTarget(kW, kH, kW, kH);
}

TEST(Renderer, GlErrorsAreLoggedWithTheCallThatRaisedThem) {
    frame();          // a current context
    // GL holds the error until it is asked for, so the checkGl call below finds it and, by reading
    // it, clears it for the second check.
    glEnable(0x1234); // not a capability: GL_INVALID_ENUM
    const size_t before = engine::log::count();
    // The path is given in full, while the expected line keeps only the file name.
    engine::render::checkGl("glEnable(0x1234)", "/src/engine/render/renderer.cpp", 42);
    ASSERT_EQ(engine::log::count(), before + 1);
    EXPECT_EQ(engine::log::lines().back(),
              "GL : GL_INVALID_ENUM (0x0500) after glEnable(0x1234) at renderer.cpp:42");
    engine::render::checkGl("glFlush()", "x.cpp", 1); // no error pending: silent
    EXPECT_EQ(engine::log::count(), before + 1);
}

TEST(Renderer, ClipRectangleThatIsNotANumberShowsNothing) {
    auto list = listOn({0, 0, 0, 1});
    draw::Quad q = rect(0, 0, kW, kH, {1, 1, 1, 1});
    q.clipped = true;
    // NaN compares false with everything, so a shader testing for "outside" would let each pixel
    // through. Were it taken as 0, x would span 0..100 and (50, 50) could show white.
    q.clip[0] = std::nanf("");
    q.clip[2] = q.clip[3] = 100;
    list.quads.push_back(q);
    EXPECT_TRUE(near(render(list), 50, 50, kBlack));
}
