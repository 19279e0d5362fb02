// The draw-list fill: world sprites by drawing order under the UI, flips, masks, fills and
// clip rectangles; and the particle and animation state that feeds it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/output.h"
#include "engine/draw/animation.h"
#include "engine/draw/fill.h"
#include "engine/draw/particles.h"
#include "engine/draw/sprite.h"
#include "engine/physics/physics.h"
#include "engine/ui/ui.h"
#include "ui/support/fixture.h"

using namespace uitest;
using engine::Color;
using engine::Vec2;
using engine::draw::DrawList;
using engine::draw::Quad;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// The frame counts in these tests are steps of this length: 30 of them are half a second.
constexpr float kDt = 1.0f / 60;

// The default view: 10 world units over 960 pixels, centred on the origin.
constexpr float kPxPerUnit = 96;

// Builds the scene entry of an object with one Sprite. The fields are taken by value, so adding
// the type and the fallback picture does not change the caller's JSON.
json sprite(const std::string& name, json fields, json position = {0, 0, 0}) {
    // An argument written as {} arrives as JSON null; this first assignment by key turns it into
    // an object.
    fields["type"] = "Sprite";
    if (!fields.contains("sprite")) fields["sprite"] = "test/square";
    return {{"name", name}, {"position", position}, {"components", {fields}}};
}

float red(const Quad& q) { return q.color.r; }

// Shoelace formula over the corners in order, where % 4 closes the outline. fabs drops the sign,
// so mirrored quads count as positive too, and a quad with two equal neighbouring corners counts
// as the triangle it covers. A square of 96 px gives 9216.
float area(const Quad& q) {
    float a = 0;
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = q.corners[i], n = q.corners[(i + 1) % 4];
        a += p.x * n.y - n.x * p.y;
    }
    return std::fabs(a) / 2;
}

struct Bounds {
    // Starts inside out, so that the first corner replaces all four values. With no quads it stays
    // inside out and says nothing, so something must have been drawn before the result is used.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
};
Bounds bounds(const std::vector<Quad>& quads) {
    Bounds b;
    for (const auto& q : quads)
        for (const auto& c : q.corners) {
            b.x0 = std::min(b.x0, c.x);
            b.y0 = std::min(b.y0, c.y);
            b.x1 = std::max(b.x1, c.x);
            b.y1 = std::max(b.y1, c.y);
        }
    return b;
}

// The canvas is laid out at 1080 x 1920 and shown at half that size around the screen centre (270,
// 480). Sizes in these scenes are therefore twice the pixels: an image of 400 x 200 covers
// 170..370 x 430..530.
json canvas(json children) {
    return {{"name", "Canvas"},
            {"components", {{{"type", "Canvas"}, {"referenceResolution", {1080, 1920}}}}},
            {"children", std::move(children)}};
}

// Both sets of fields end up as components of one object, the rectangle first and then the image
// shown in it. The default size gives 200 x 100 px on screen.
json image(const std::string& name, json imageFields, json rectFields = {{"size", {400, 200}}},
           json children = json::array()) {
    imageFields["type"] = "Image";
    rectFields["type"] = "UiRect";
    return {{"name", name},
            {"components", json::array({rectFields, imageFields})},
            {"children", std::move(children)}};
}

// ---- order -----------------------------------------------------------------------------

TEST_F(UiTest, WorldSpritesDrawByLayerThenOrderThenDepthAndTheUiGoesOnTop) {
    // Each sprite is told apart by its red channel.
    load(json::array({sprite("A", {{"order", 5}, {"color", {0.1, 1, 1, 1}}}),
                      sprite("B", {{"sortingLayer", 1}, {"order", -3}, {"color", {0.2, 1, 1, 1}}}),
                      sprite("C", {{"order", 5}, {"color", {0.3, 1, 1, 1}}}, {0, 0, 1}),
                      sprite("D", {{"order", 0}, {"color", {0.4, 1, 1, 1}}}),
                      sprite("E", {{"order", 5}, {"color", {0.5, 1, 1, 1}}}),
                      sprite("Hidden", {{"order", 9}, {"color", {0.6, 1, 1, 1}}}),
                      canvas({image("Panel", {{"color", {0.9, 1, 1, 1}}})})}));
    // Hidden has the highest order of its layer, so if it were drawn it would show up between E
    // and B.
    find("Hidden").setActive(false);
    engine_->step(kDt);
    DrawList list;
    const auto stats = engine::draw::fill(*engine_, list);
    std::vector<float> order;
    for (const auto& q : list.quads)
        order.push_back(red(q));
    // D (order 0); C, A, E (order 5: the farther C first, then hierarchy); B (layer 1); UI.
    EXPECT_EQ(order, (std::vector<float>{0.4f, 0.3f, 0.1f, 0.5f, 0.2f, 0.9f}));
    // Five of the six sprites are visible, and with the panel they make six quads, one for each
    // picture.
    EXPECT_EQ(stats.sprites, 5);
    EXPECT_EQ(stats.uiImages, 1);
    EXPECT_EQ(stats.quads, 6);

    // Presses pick by the same order.
    EXPECT_GT(engine::physics::drawingOrderOf(find("B")),
              engine::physics::drawingOrderOf(find("E")));
    // A greater value means drawn later and so lying on top. B beats E by its layer although its
    // order is -3; A beats D by order 5 against 0.
    EXPECT_GT(engine::physics::drawingOrderOf(find("A")),
              engine::physics::drawingOrderOf(find("D")));
}

TEST_F(UiTest, ASpriteTakesItsCatalogueSizeAndFlipsAboutItsPivot) {
    // test/wide: 200 x 100 px at 100 px per unit, u 0..0.5, v 0..0.25 of its page.
    load(json::array({sprite("S", {{"sprite", "test/wide"}, {"flipX", true}}, {1, 0, 0}),
                      sprite("Missing", {{"sprite", "test/nothing"}}, {-2, 0, 0})}));
    engine_->step(kDt);
    // 200 x 100 px at 100 px per unit are 2 x 1 world units.
    EXPECT_EQ(get<engine::Sprite>("S").size(), (Vec2{2, 1}));
    DrawList list;
    engine::draw::fill(*engine_, list);
    ASSERT_EQ(list.quads.size(), 2u);
    const Quad& missing = list.quads[1]; // same order: hierarchy order
    // An unknown picture still gives a quad, with a texture of its own, so the object stays
    // visible instead of vanishing.
    EXPECT_EQ(missing.texture, engine::draw::kMissingTexture);
    const Quad& q = list.quads[0];
    EXPECT_EQ(q.texture, 0);
    // Centred on x = 1: 0..2 world units, mirrored in place.
    EXPECT_NEAR(q.corners[0].x, 270 + 0 * kPxPerUnit, 1e-3f);
    // Screen y grows downwards: corner 0 is the top left one at 480 - 48 = 432 and corner 2 the
    // bottom right one at 528. In x they lie at 270 and 270 + 192 = 462.
    EXPECT_NEAR(q.corners[0].y, 480 - 0.5f * kPxPerUnit, 1e-3f);
    EXPECT_NEAR(q.corners[2].x, 270 + 2 * kPxPerUnit, 1e-3f);
    EXPECT_NEAR(q.corners[2].y, 480 + 0.5f * kPxPerUnit, 1e-3f);
    // Flipping swaps the two ends of u, 0 and 0.5, and leaves the corners and v as they were.
    EXPECT_EQ(q.uv[0], (Vec2{0.5f, 0})) << "the left edge shows the picture's right edge";
    EXPECT_EQ(q.uv[2], (Vec2{0, 0.25f}));
    const Lines errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("test/nothing"), std::string::npos);
    EXPECT_NE(errors[0].find("Missing"), std::string::npos);
}

// ---- masks -----------------------------------------------------------------------------

TEST_F(UiTest, SpriteMasksMarkTheirShapeAndMaskedSpritesSayHowTheyShow) {
    load(json::array(
        {{{"name", "Spot"}, {"components", {{{"type", "SpriteMask"}, {"sprite", "test/square"}}}}},
         {{"name", "Blank"}, {"components", {{{"type", "SpriteMask"}}}}},
         sprite("Oil", {{"maskInteraction", 1}}),
         sprite("Hair", {{"maskInteraction", 2}})}));
    DrawList list;
    // Several frames serve two checks: the error about Blank must not repeat although the mask is
    // met in each of them, and fill() must replace the list's contents, as otherwise three shapes
    // would pile up.
    for (int i = 0; i < 3; ++i) {
        engine_->step(kDt);
        const auto stats = engine::draw::fill(*engine_, list);
        EXPECT_EQ(stats.masks, 1);
    }
    ASSERT_EQ(list.maskShapes.size(), 1u);
    // The square is one world unit wide, so its shape covers 96 * 96 = 9216 square pixels.
    EXPECT_NEAR(area(list.maskShapes[0]), kPxPerUnit * kPxPerUnit, 1e-2f);
    // Masks go into their own list and leave no quads here; the two are Oil and Hair.
    ASSERT_EQ(list.quads.size(), 2u);
    EXPECT_EQ(list.quads[0].mask, engine::draw::MaskMode::VisibleInside);
    EXPECT_EQ(list.quads[1].mask, engine::draw::MaskMode::VisibleOutside);
    const Lines errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u) << "the mask without a picture, once";
    EXPECT_NE(errors[0].find("object Blank, component SpriteMask"), std::string::npos) << errors[0];

    // Turning the spot's mask off (the oil stops showing there).
    find("Spot").getComponent<engine::SpriteMask>()->setEnabled(false);
    engine::draw::fill(*engine_, list);
    EXPECT_TRUE(list.maskShapes.empty());
}

// Two guides side by side: each one's masks reveal only its own picture, wherever they overlap.
TEST_F(UiTest, MaskGroupsCutOnlyTheSpritesOfTheirGroup) {
    // Makes an object with a square mask of the given group at the given place.
    auto mask = [](const std::string& name, int group, json at) {
        return json{{"name", name},
                    {"position", at},
                    {"components",
                     {{{"type", "SpriteMask"}, {"sprite", "test/square"}, {"group", group}}}}};
    };
    // B1 stands between the two masks of group 4 on purpose: the shapes must come out sorted by
    // bit as A1, A2, B1 and not in the order of the scene.
    load(json::array({mask("A1", 4, {-1, 0, 0}), mask("B1", 9, {1, 0, 0}), mask("A2", 4, {0, 1, 0}),
                      sprite("PictureA", {{"maskInteraction", 1}, {"maskGroup", 4}}),
                      sprite("PictureB", {{"maskInteraction", 1}, {"maskGroup", 9}}),
                      sprite("Ungrouped", {{"maskInteraction", 1}}),
                      sprite("Around", {{"maskInteraction", 2}})}));
    engine_->step(kDt);
    DrawList list;
    engine::draw::fill(*engine_, list);
    ASSERT_EQ(list.maskShapes.size(), 3u);
    // Group 4 appeared first: bit 0 for both of its masks, batched together; group 9 bit 1.
    EXPECT_EQ(list.maskShapes[0].maskBits, 1);
    EXPECT_EQ(list.maskShapes[1].maskBits, 1);
    // Bits follow the order in which groups first appear, not their numbers: group 4 gets 1 << 0 =
    // 1 and group 9 gets 1 << 1 = 2.
    EXPECT_EQ(list.maskShapes[2].maskBits, 2);
    // Four sprites give three quads. With no mask in its group, an inside sprite has nowhere to
    // show and is left out, while an outside sprite shows everywhere and needs no mask test.
    ASSERT_EQ(list.quads.size(), 3u) << "group 0 shows no mask: its inside sprite is hidden";
    EXPECT_EQ(list.quads[0].maskBits, 1);
    EXPECT_EQ(list.quads[1].maskBits, 2);
    EXPECT_EQ(list.quads[2].mask, engine::draw::MaskMode::None)
        << "outside a group with no mask shown is everywhere";

    // Hiding one group's masks hides only that group's picture.
    find("B1").setActive(false);
    // PictureB is now in the same position as Ungrouped and drops out. PictureA and Around remain,
    // and group 4 still has bit 1.
    engine::draw::fill(*engine_, list);
    ASSERT_EQ(list.quads.size(), 2u);
    EXPECT_EQ(list.quads[0].maskBits, 1);
}

TEST_F(UiTest, MaskGroupsBeyondEightShareTheLastStencilBitAndSaySoOnce) {
    json objects = json::array();
    // Groups 1 to 8 use up the bits 1, 2, 4 and so on to 128. Groups 9 and 10 find none free and
    // join group 8 on 128.
    for (int g = 1; g <= 10; ++g)
        objects.push_back(
            {{"name", "M" + std::to_string(g)},
             {"components", {{{"type", "SpriteMask"}, {"sprite", "test/square"}, {"group", g}}}}});
    objects.push_back(sprite("Tenth", {{"maskInteraction", 1}, {"maskGroup", 10}}));
    load(objects);
    DrawList list;
    // The masks are met three times, so errors logged per frame would make six instead of two.
    for (int i = 0; i < 3; ++i) {
        engine_->step(kDt);
        engine::draw::fill(*engine_, list);
    }
    ASSERT_EQ(list.maskShapes.size(), 10u);
    EXPECT_EQ(list.maskShapes.back().maskBits, 128);
    ASSERT_EQ(list.quads.size(), 1u);
    // The sprite has to carry the same bit as its group's shape, so it gets the shared one. It is
    // then also shown inside the masks of groups 8 and 9.
    EXPECT_EQ(list.quads[0].maskBits, 128);
    const Lines errors = contentErrors();
    ASSERT_EQ(errors.size(), 2u) << "the ninth and tenth groups, once each";
    EXPECT_NE(errors[0].find("object M9, component SpriteMask, field group"), std::string::npos)
        << errors[0];
}

TEST_F(UiTest, AUiMaskClipsItsChildrenButNotItself) {
    // On screen the mask is 100 x 100 px and covers 220..320 x 430..530. Inner is 200 px wide and
    // sticks out on both sides, so it does need clipping.
    load(json::array(
        {canvas({image("Mask", {}, {{"size", {200, 200}}, {"type", "UiRect"}},
                       {image("Inner", {{"color", {0.5, 1, 1, 1}}}, {{"size", {400, 100}}})})})}));
    find("Canvas/Mask").addComponent<engine::UiMask>();
    engine_->step(kDt);
    DrawList list;
    engine::draw::fill(*engine_, list);
    ASSERT_EQ(list.quads.size(), 2u);
    EXPECT_FALSE(list.quads[0].clipped);
    const Quad& inner = list.quads[1];
    // Asserted, because the clip values mean something just when the flag is set.
    ASSERT_TRUE(inner.clipped);
    // The clip is left, top, width and height. The last two are sizes, 100 x 100, and not the
    // right and bottom edges, which would be 320 and 530.
    EXPECT_NEAR(inner.clip[0], 220, 1e-3f);
    EXPECT_NEAR(inner.clip[1], 430, 1e-3f);
    EXPECT_NEAR(inner.clip[2], 100, 1e-3f);
    EXPECT_NEAR(inner.clip[3], 100, 1e-3f);
}

// ---- fills -----------------------------------------------------------------------------

struct FillCase {
    const char* name;
    // method is 1 for horizontal, 2 for vertical and 3 for radial, and origin is read by it: 0 and
    // 1 are left and right for horizontal, bottom and top for vertical, while radial has the
    // bottom at 0 and the top at 2.
    int method, origin;
    bool clockwise;
    float fill;
    Bounds expected; // screen bounds of what is drawn; the full image is 170..370 x 430..530
    // Checked beside the bounds, because a shape need not fill them. The radial eighth is a
    // triangle that covers half of its 100 x 50 px box: 2500 of the image's 20000 square pixels.
    float areaShare; // of the full image
};

TEST_F(UiTest, FillAmountsShrinkTheImage) {
    // Screen y grows downwards, so the lower half is 480..530. Clockwise from the bottom turns to
    // the left first, hence 170..270 for half a turn. The sweep follows the image's proportions:
    // an eighth ends exactly in the corner, where a true 45 degrees would leave the bottom edge 50
    // px from its middle and cover just 1250 square pixels.
    const FillCase cases[] = {
        {"full", 1, 0, true, 1, {170, 430, 370, 530}, 1},
        {"horizontal from the left", 1, 0, true, 0.25f, {170, 430, 220, 530}, 0.25f},
        {"horizontal from the right", 1, 1, true, 0.25f, {320, 430, 370, 530}, 0.25f},
        {"vertical from the bottom", 2, 0, true, 0.5f, {170, 480, 370, 530}, 0.5f},
        {"vertical from the top", 2, 1, true, 0.5f, {170, 430, 370, 480}, 0.5f},
        {"radial half from the bottom, clockwise", 3, 0, true, 0.5f, {170, 430, 270, 530}, 0.5f},
        {"radial half from the bottom, counter-clockwise",
         3,
         0,
         false,
         0.5f,
         {270, 430, 370, 530},
         0.5f},
        {"radial eighth from the bottom, clockwise",
         3,
         0,
         true,
         0.125f,
         {170, 480, 270, 530},
         0.125f},
        {"radial three quarters from the top", 3, 2, true, 0.75f, {170, 430, 370, 530}, 0.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(json::array({canvas({image("Bar", {{"sprite", "test/wide"},
                                                {"fillMethod", c.method},
                                                {"fillOrigin", c.origin},
                                                {"fillClockwise", c.clockwise},
                                                {"fill", c.fill}})})}));
        engine_->step(kDt);
        DrawList list;
        engine::draw::fill(*engine_, list);
        // With nothing drawn, bounds() would return its inside-out box.
        ASSERT_FALSE(list.quads.empty());
        const Bounds b = bounds(list.quads);
        EXPECT_NEAR(b.x0, c.expected.x0, 1e-3f);
        EXPECT_NEAR(b.y0, c.expected.y0, 1e-3f);
        EXPECT_NEAR(b.x1, c.expected.x1, 1e-3f);
        EXPECT_NEAR(b.y1, c.expected.y1, 1e-3f);
        // A radial shape may be put together from several quads. Adding their areas also finds
        // pieces that overlap, which the outer bounds cannot show.
        float drawn = 0;
        for (const auto& q : list.quads)
            drawn += area(q);
        EXPECT_NEAR(drawn, c.areaShare * 200 * 100, 0.5f);
    }
}

TEST_F(UiTest, AFillKeepsItsPictureInPlaceAndStaysWithinRange) {
    load(json::array({canvas({image("Bar", {{"sprite", "test/wide"}, {"fillMethod", 1}})})}));
    engine_->step(kDt);
    auto& bar = get<engine::Image>("Canvas/Bar");
    // Writes by way of the reflected field have to be limited to 0..1 just as setFill() is: 1.5 is
    // kept as 1 and -2 as 0. NAN needs care of its own, since comparisons with it are false and a
    // plain clamp may let it through; it is kept as 0.
    const engine::FieldInfo* fill = bar.type().findField("fill");
    ASSERT_NE(fill, nullptr);
    const std::pair<float, float> writes[] = {{0.25f, 0.25f}, {1.5f, 1}, {-2, 0}, {NAN, 0}};
    for (auto [written, kept] : writes) {
        fill->set(&bar, written);
        EXPECT_EQ(bar.fill(), kept) << written;
    }
    bar.setFill(0.25f);
    DrawList list;
    engine::draw::fill(*engine_, list);
    ASSERT_EQ(list.quads.size(), 1u);
    // The left quarter of the picture (u 0..0.5), not the whole picture squeezed.
    EXPECT_NEAR(list.quads[0].uv[1].x, 0.125f, 1e-6f);
    bar.setFill(0);
    // An empty image leaves no quad at all, not one with zero width.
    engine::draw::fill(*engine_, list);
    EXPECT_TRUE(list.quads.empty());
}

TEST_F(UiTest, TextsLayOutInsideTheirRectWithTheirColour) {
    load(json::array({canvas(
        {{{"name", "Label"},
          {"components",
           {{{"type", "UiRect"}, {"size", {600, 200}}},
            {{"type", "Text"}, {"text", "Hello"}, {"size", 80}, {"color", {1, 0, 0, 1}}}}}}})}));
    engine_->step(kDt);
    DrawList list;
    const auto stats = engine::draw::fill(*engine_, list);
    ASSERT_EQ(stats.uiTexts, 1);
    // One quad for each letter of "Hello". Nothing else is in the scene, so the bounds below are
    // those of the text alone.
    ASSERT_EQ(stats.glyphs, 5);
    const Bounds b = bounds(list.quads);
    // The rect is 300 x 100 px around the centre; the glyphs lie inside it, centred.
    EXPECT_GT(b.x0, 120);
    EXPECT_LT(b.x1, 420);
    EXPECT_GT(b.y0, 430);
    EXPECT_LT(b.y1, 530);
    EXPECT_NEAR((b.x0 + b.x1) / 2, 270, 20);
    for (const auto& q : list.quads) {
        EXPECT_EQ(q.texture, engine::draw::kFontTexture);
        EXPECT_EQ(q.color, (Color{1, 0, 0, 1}));
    }
    // Doubling the object's scale doubles the text.
    find("Canvas/Label").transform().setLocalScale({2, 2, 1});
    // No step is needed in between, as the layout follows the transform at the time of the fill.
    // Widths are compared rather than edges, so the check does not depend on where the text grows
    // from.
    engine::draw::fill(*engine_, list);
    const Bounds big = bounds(list.quads);
    EXPECT_NEAR(big.x1 - big.x0, 2 * (b.x1 - b.x0), 1e-2f);
}

// ---- particles -------------------------------------------------------------------------

struct ParticleCase {
    const char* name;
    json fields;
    // The times count from play() and must rise, because the test steps forward from one entry to
    // the next.
    std::vector<std::pair<float, int>> alive; // seconds after play -> live particles
    // Read right after the last entry of alive, so it describes that moment.
    bool playingAtEnd;
};

TEST_F(UiTest, ParticlesEmitAndDieOnTheClock) {
    // Rate 10 for 1 s gives ten particles, born from 0.1 s to 1 s; living 2 s, they are all there
    // at 1.5 s and gone by 3.1 s. A looping rate settles at rate times lifetime, 10 * 0.5 = 5.
    // Looping bursts outlive the test and add up to 3, 6 and 9. In the capped case 100 are due
    // within a second and 20 are allowed.
    const ParticleCase cases[] = {
        {"a burst",
         {{"burst", 5}, {"rate", 0}, {"lifetime", 1}},
         {{0, 5}, {0.5f, 5}, {1.1f, 0}},
         false},
        {"a rate over one cycle",
         {{"rate", 10}, {"duration", 1}, {"lifetime", 2}},
         {{0.5f, 5}, {1, 10}, {1.5f, 10}, {3.1f, 0}},
         false},
        {"a looping rate settles",
         {{"rate", 10}, {"loop", true}, {"lifetime", 0.5}},
         {{1, 5}, {5, 5}},
         true},
        {"looping bursts",
         {{"burst", 3}, {"rate", 0}, {"loop", true}, {"duration", 1}, {"lifetime", 10}},
         {{0, 3}, {0.5f, 3}, {1.01f, 6}, {2.01f, 9}},
         true},
        {"capped", {{"rate", 100}, {"lifetime", 5}, {"maxParticles", 20}}, {{1, 20}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json fields = c.fields;
        fields["type"] = "Particles";
        load(json::array({{{"name", "Fx"}, {"components", {fields}}}}));
        engine_->step(kDt);
        auto& fx = get<engine::Particles>("Fx");
        // Loading and stepping do not start the effect; that takes a call of play().
        EXPECT_FALSE(fx.isPlaying());
        fx.play();
        EXPECT_TRUE(fx.isPlaying());
        int frames = 0;
        for (auto [seconds, count] : c.alive) {
            // frames runs on from entry to entry. An entry at 0 s steps nothing, so a burst must
            // be there as soon as play() returns. Rounding picks the nearest frame: 1.01 s is 60.6
            // and becomes 61, one frame past the start of the second cycle.
            while (frames < static_cast<int>(std::lround(seconds * 60))) {
                engine_->step(kDt);
                ++frames;
            }
            EXPECT_EQ(fx.aliveCount(), count) << "at " << seconds << " s";
        }
        EXPECT_EQ(fx.isPlaying(), c.playingAtEnd);
    }
}

TEST_F(UiTest, StoppedParticlesFadeOutAndEveryPlayAndStopIsTold) {
    std::vector<std::string> told;
    // The listener is set for the whole engine library and holds a reference to the local told, so
    // it is taken off again below, before told goes out of scope.
    engine::draw::setParticlesListener(
        [&](const std::string& source, const char* mode) { told.push_back(source + " " + mode); });
    load(json::array({{{"name", "Head"},
                       {"children",
                        {{{"name", "Sparkle"},
                          {"components",
                           {{{"type", "Particles"},
                             {"rate", 10},
                             {"loop", true},
                             {"lifetime", 1},
                             {"startSize", 0.5},
                             {"endSize", 0.1}}}}}}}}}));
    engine_->step(kDt);
    auto& fx = get<engine::Particles>("Head/Sparkle");
    fx.play();
    engine_->stepFrames(30);
    // Rate 10 is one particle every 6 frames, so these were born in frames 6, 12, 18, 24 and 30.
    EXPECT_EQ(fx.aliveCount(), 5);
    DrawList list;
    const auto stats = engine::draw::fill(*engine_, list);
    EXPECT_EQ(stats.particles, 5);
    // The oldest comes first in the list, so front() is the one from frame 6. The root of its area
    // is its side: 0.5 - 0.4 * 0.4 = 0.34 units, and its alpha is 1 - 0.4 = 0.6.
    EXPECT_EQ(list.quads.size(), 5u);
    // One every 6 frames from frame 6: the oldest is 0.4 s old, 40% of its way from size
    // 0.5 to 0.1 and from alpha 1 to 0.
    EXPECT_NEAR(std::sqrt(area(list.quads.front())) / kPxPerUnit, 0.34f, 1e-3f);
    EXPECT_NEAR(list.quads.front().color.a, 0.6f, 1e-3f);

    // stop() ends the emission and leaves the living particles to run out their time. At frame 60
    // the oldest is 54 frames old, short of its 60.
    fx.stop();
    EXPECT_FALSE(fx.isPlaying());
    engine_->stepFrames(30);
    EXPECT_EQ(fx.aliveCount(), 5) << "no new ones, and none a second old yet";
    // Frame 74: those born in frames 6 and 12 are 68 and 62 frames old and gone, while the third
    // is 56 and still there.
    engine_->stepFrames(14);
    EXPECT_EQ(fx.aliveCount(), 3) << "the two oldest are gone";
    // Frame 104: even the last one, born in frame 30, would be 74 frames old.
    engine_->stepFrames(30);
    EXPECT_EQ(fx.aliveCount(), 0);

    fx.play();
    engine_->stepFrames(30);
    // Hiding the parent reaches the effect below it and clears it at once, with no step. The
    // listener is told of no stop for this, so the list ends with the second play.
    find("Head").setActive(false);
    EXPECT_EQ(fx.aliveCount(), 0) << "hiding clears them";
    engine::draw::setParticlesListener(nullptr);
    EXPECT_EQ(told, (Lines{"Head/Sparkle play", "Head/Sparkle stop", "Head/Sparkle play"}));
}

TEST_F(UiTest, ParticlesDrawTheirOwnRandomNotTheGames) {
    load(json::array({{{"name", "Fx"},
                       {"components", {{{"type", "Particles"}, {"burst", 50}, {"speed", 2}}}}}}));
    engine_->step(kDt);
    // Notes the first number after the seed, then seeds again so that the generator stands before
    // that number once more. If the burst took even one number from it, the next draw would be a
    // later one.
    engine_->random().setSeed(11);
    const uint32_t untouched = engine_->random().next();
    engine_->random().setSeed(11);
    get<engine::Particles>("Fx").play();
    // Shows that the 50 particles have really been made before the generator is checked.
    EXPECT_EQ(get<engine::Particles>("Fx").aliveCount(), 50);
    EXPECT_EQ(engine_->random().next(), untouched);
}

// ---- animations ------------------------------------------------------------------------

json controller() {
    // Idle loops over 1 s, scales the object up and back, swaps the picture of its child Blade,
    // and has events at 0, 0.5 and 0.75 s, the last for a method that does not exist. Pulse runs
    // once for 0.5 s, moves the object and has its event at the very end. The parameter Scaling
    // picks Pulse when true and Idle when false.
    return {
        {"default", "Idle"},
        {"clips",
         {{"Idle",
           {{"length", 1},
            {"loop", true},
            {"tracks",
             {{{"property", "scale"}, {"keys", {{0, {1, 1, 1}}, {0.5, {2, 3, 1}}, {1, {1, 1, 1}}}}},
              {{"path", "Blade"},
               {"property", "sprite"},
               {"keys", {{0, "test/square"}, {0.25, "test/wide"}}}}}},
            {"events",
             {{{"time", 0}, {"method", "Poke"}},
              {{"time", 0.5}, {"method", "PokeWith"}, {"arg", 2}},
              {{"time", 0.75}, {"method", "Missing"}}}}}},
          {"Pulse",
           {{"length", 0.5},
            {"tracks", {{{"property", "position"}, {"keys", {{0, {0, 0}}, {0.5, {4, 2}}}}}}},
            {"events", {{{"time", 0.5}, {"method", "PokeWith"}, {"arg", 9}}}}}}}},
        {"parameters", {{"Scaling", {{"true", "Pulse"}, {"false", "Idle"}}}}}};
}

json animated() {
    // The UiProbe sits beside the Animation and receives the event calls, which it notes in its
    // journal under its label. The child must be called Blade, since the sprite track finds it by
    // that path.
    return json::array({{{"name", "Tool"},
                         {"components",
                          {{{"type", "Animation"}, {"controller", "tool"}},
                           {{"type", "UiProbe"}, {"label", "tool"}}}},
                         {"children", {sprite("Blade", {})}}}});
}

TEST_F(UiTest, AnimationEventsCallMethodsByNameAtTheirTimes) {
    engine::anim::registerController("tool", controller());
    load(animated());
    std::vector<std::pair<int, std::string>> heard;
    // The first step shows time 0, so frame n stands at (n - 1) / 60 s: 0.5 s is frame 31, the
    // wrap at 1 s is frame 61, and 1.5 s is frame 91.
    for (int frame = 1; frame <= 120; ++frame) {
        // The journal is shared and keeps growing; remembering its size before the step picks out
        // what this frame added.
        const size_t before = UiProbe::journal.size();
        engine_->step(kDt);
        for (size_t i = before; i < UiProbe::journal.size(); ++i)
            heard.emplace_back(frame, UiProbe::journal[i]);
    }
    // Time 0 on the first frame, 0.5 s 30 frames later, again each second.
    const std::vector<std::pair<int, std::string>> expected = {
        {1, "tool:Poke"}, {31, "tool:Poke2"}, {61, "tool:Poke"}, {91, "tool:Poke2"}};
    EXPECT_EQ(heard, expected);
    const Lines errors = contentErrors();
    // The absent method falls due at 0.75 s and again at 1.75 s, in frames 46 and 106, and is
    // reported the first time.
    ASSERT_EQ(errors.size(), 1u) << "the missing method, once over two loops";
    EXPECT_NE(errors[0].find("object Tool, component Animation"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Missing"), std::string::npos) << errors[0];
}

TEST_F(UiTest, AnimationKeysBlendTransformsAndSwapPictures) {
    engine::anim::registerController("tool", controller());
    load(animated());
    auto& tool = find("Tool");
    auto& blade = get<engine::Sprite>("Tool/Blade");
    engine_->step(kDt); // time 0
    EXPECT_EQ(tool.transform().localScale(), (engine::Vec3{1, 1, 1}));
    EXPECT_EQ(blade.sprite.name, "test/square");
    // 0.25 s is halfway between the keys at 0 and 0.5: x is 1 + 1 * 0.5 = 1.5 and y is 1 + 2 * 0.5
    // = 2. Pictures cannot blend, so a sprite key holds until the next one is reached, and the key
    // at 0.25 already applies at that very time.
    engine_->stepFrames(15); // 0.25 s
    const auto s = tool.transform().localScale();
    EXPECT_NEAR(s.x, 1.5f, 1e-3f);
    EXPECT_NEAR(s.y, 2.0f, 1e-3f);
    EXPECT_EQ(blade.sprite.name, "test/wide");
}

TEST_F(UiTest, ABooleanParameterSwitchesClipsAndAOneShotHoldsItsLastPose) {
    engine::anim::registerController("tool", controller());
    load(animated());
    engine_->step(kDt);
    auto& anim = get<engine::Animation>("Tool");
    EXPECT_EQ(anim.clip(), "Idle");
    // Drops the Poke of Idle's first frame, so that the check below sees what happens after the
    // switch.
    UiProbe::journal.clear();
    // The clip changes inside the call, before the next step.
    anim.setBool("Scaling", true);
    EXPECT_TRUE(anim.getBool("Scaling"));
    EXPECT_EQ(anim.clip(), "Pulse");
    // 40 frames are 0.67 s, past the clip's 0.5 s. The object stays at the last key, and the event
    // placed at the very end is called exactly once although the clip stops there. Idle's events
    // are silent, as its clip no longer runs.
    engine_->stepFrames(40);
    EXPECT_FALSE(anim.isPlaying());
    EXPECT_EQ(find("Tool").transform().localPosition(), (engine::Vec3{4, 2, 0}));
    EXPECT_EQ(UiProbe::journal, (Lines{"tool:Poke9"}));
    // Idle starts again although the clip before it had already stopped by itself.
    anim.setBool("Scaling", false);
    EXPECT_EQ(anim.clip(), "Idle");
    EXPECT_TRUE(anim.isPlaying());
    anim.stop();
    engine_->stepFrames(10);
    EXPECT_FALSE(anim.isPlaying());
    // Asked for twice, because an unknown parameter is reported just the first time.
    anim.setBool("Nope", true);
    anim.setBool("Nope", true);
    const Lines errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no parameter \"Nope\""), std::string::npos) << errors[0];
}

TEST_F(UiTest, DisablingAnAnimationHoldsItAndEnablingRestartsTheDefaultClip) {
    engine::anim::registerController("tool", controller());
    load(animated());
    // Twenty frames end inside the growing part of Idle's scale, so a clip that kept running while
    // disabled would change the held value.
    engine_->stepFrames(20);
    auto& anim = get<engine::Animation>("Tool");
    anim.setEnabled(false);
    EXPECT_FALSE(anim.isPlaying());
    const auto held = find("Tool").transform().localScale();
    engine_->stepFrames(10);
    EXPECT_EQ(find("Tool").transform().localScale(), held);
    UiProbe::journal.clear();
    // The clip starts over at 0 instead of going on from where it was held, which makes the event
    // at time 0 due again. That is why one step brings a Poke.
    anim.setEnabled(true);
    EXPECT_TRUE(anim.isPlaying());
    EXPECT_EQ(anim.clipTime(), 0);
    engine_->step(kDt);
    EXPECT_EQ(UiProbe::journal, (Lines{"tool:Poke"}));
}

TEST_F(UiTest, AMissingControllerIsReportedOnceAndPlaysNothing) {
    load(animated()); // "tool" is not registered and there is no content folder
    engine_->stepFrames(5);
    auto& anim = get<engine::Animation>("Tool");
    // An explicit play() after five frames gives the animation another chance to report the
    // missing controller; there must still be a single error.
    anim.play();
    EXPECT_FALSE(anim.isPlaying());
    const Lines errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no animation controller \"tool\""), std::string::npos) << errors[0];
}

} // namespace

namespace {

TEST_F(UiTest, CanvasesDrawBySortingOrderThenHierarchyAndTheTopOneTakesThePointer) {
    // The parameter red hides the helper red() inside this function; the calls further down use
    // the helper.
    auto layer = [](const char* name, int sortingOrder, float red) {
        return json{{"name", name},
                    {"components", {{{"type", "Canvas"}, {"sortingOrder", sortingOrder}}}},
                    {"children", {image("Cover", {{"color", {red, 1, 1, 1}}})}}};
    };
    // Popup comes first in the scene but has the highest sorting order, so scene order alone would
    // put it at the bottom instead of on top.
    load(json::array({layer("Popup", 5, 0.1f), layer("Hud", 0, 0.2f), layer("Menu", 0, 0.3f)}));
    engine_->step(kDt);
    DrawList list;
    engine::draw::fill(*engine_, list);
    std::vector<float> order;
    for (const auto& q : list.quads)
        order.push_back(red(q));
    EXPECT_EQ(order, (std::vector<float>{0.2f, 0.3f, 0.1f}));
    // (270, 480) is the screen centre, which all three covers share, so the answer depends on the
    // drawing order: the one drawn last takes the pointer. With Popup hidden that is Menu, the
    // later of the two canvases with order 0.
    EXPECT_EQ(engine::ui::raycast(*engine_, {270, 480}).target, &find("Popup/Cover"));
    find("Popup").setActive(false);
    EXPECT_EQ(engine::ui::raycast(*engine_, {270, 480}).target, &find("Menu/Cover"));
}

// The fields the automation driver and scene files use, by their names.
TEST_F(UiTest, StateIsReflectedUnderTheDriversNames) {
    // Gives the clip "pop" a length of 1 s before the scene is loaded, so that its source has
    // something to play when "playing" is set below. The cast is not checked at run time and needs
    // the current output to be a Recorder.
    static_cast<engine::audio::Recorder&>(engine::audio::output()).setClipSeconds("pop", 1);
    load(json::array(
        {sprite("S", {}),
         {{"name", "Src"}, {"components", {{{"type", "SoundSource"}, {"clip", "pop"}}}}},
         canvas({{{"name", "B"},
                  {"components",
                   {{{"type", "UiRect"}},
                    {{"type", "Image"}},
                    {{"type", "Text"}},
                    {{"type", "Button"}}}}}})}));
    engine_->step(kDt);
    struct Case {
        // Objects, components and fields are looked up by these strings, so a renamed field breaks
        // this test and not the build.
        const char* path;
        const char* component;
        const char* field;
        engine::Value written;
    };
    const Case cases[] = {
        {"Canvas/B", "Image", "fill", 0.5f},
        {"Canvas/B", "Text", "text", std::string("3 / 19")},
        {"Canvas/B", "Button", "interactable", false},
        {"S", "Sprite", "order", 7},
        {"Src", "SoundSource", "playing", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.component) + "." + c.field);
        auto* comp = find(c.path).getComponent(c.component);
        ASSERT_NE(comp, nullptr);
        const engine::FieldInfo* f = comp->type().findField(c.field);
        ASSERT_NE(f, nullptr);
        f->set(comp, c.written);
        // The values are compared as the text they describe themselves with, which lets one loop
        // handle numbers, strings and booleans.
        EXPECT_EQ(f->get(comp).describe(), c.written.describe());
    }
    // The underscore keeps the name from hiding the helper sprite().
    auto& sprite_ = get<engine::Sprite>("S");
    const engine::FieldInfo* enabled = sprite_.type().findField("enabled");
    ASSERT_NE(enabled, nullptr);
    // Switching the component off by its reflected field must work like setEnabled(false): the
    // next fill leaves the sprite out.
    enabled->set(&sprite_, false);
    DrawList list;
    EXPECT_EQ(engine::draw::fill(*engine_, list).sprites, 0);
}

} // namespace
