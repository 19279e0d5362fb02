// Render to texture and pictures of a part of the world: a list drawn into an off-screen
// target (masks included) leaves the screen as it was; a snapshot of an object draws it and
// its children alone, framed to their bounds, in its drawing order, and nothing else.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/catalogue.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/fill.h"
#include "engine/draw/snapshot.h"
#include "nlohmann/json.hpp"
#include "render_support.h"

using nlohmann::json;
using namespace rtest;

namespace {

struct Rgba {
    int r, g, b, a;
};

Rgba pixel(const std::vector<uint8_t>& rgba, int w, int x, int y) {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

::testing::AssertionResult is(Rgba got, Rgba want, int tolerance = 6) {
    if (std::abs(got.r - want.r) > tolerance || std::abs(got.g - want.g) > tolerance ||
        std::abs(got.b - want.b) > tolerance || std::abs(got.a - want.a) > tolerance)
        return ::testing::AssertionFailure()
               << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << ") want ("
               << want.r << ", " << want.g << ", " << want.b << ", " << want.a << ")";
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(RenderToTexture, DrawsIntoTheTargetAndLeavesTheScreenAsItWas) {
    auto screen = listOn({0, 1, 0, 1});
    frame().render(screen);

    // A 64 x 32 picture, transparent, with a red square on its left half.
    auto list = listOn({0, 0, 0, 0});
    list.quads.push_back(rect(0, 0, 32, 32, {1, 0, 0, 1}));
    std::vector<uint8_t> rgba;
    ASSERT_EQ(frame().paint(list, 64, 32, rgba), "");
    ASSERT_EQ(rgba.size(), 64u * 32 * 4);
    EXPECT_TRUE(is(pixel(rgba, 64, 5, 5), {255, 0, 0, 255}));
    EXPECT_TRUE(is(pixel(rgba, 64, 60, 28), {0, 0, 0, 0})); // the clear colour, alpha too
    // Top rows first: a quad at the top of the list's screen is at the top of the picture.
    list = listOn({0, 0, 0, 0});
    list.quads.push_back(rect(0, 0, 64, 4, {0, 0, 1, 1}));
    ASSERT_EQ(frame().paint(list, 64, 32, rgba), "");
    EXPECT_TRUE(is(pixel(rgba, 64, 30, 1), {0, 0, 255, 255}));
    EXPECT_TRUE(is(pixel(rgba, 64, 30, 30), {0, 0, 0, 0}));

    // The screen's frame still reads green, at its own size.
    Picture after;
    ASSERT_TRUE(frame().capture(after.rgba, after.w, after.h));
    EXPECT_EQ(after.w, kW);
    EXPECT_TRUE(near(after, 100, 100, kGreen));
}

TEST(RenderToTexture, MasksCutInTheTargetToo) {
    // The mask marks the left half; a red quad over all shows only there.
    auto list = listOn({1, 1, 1, 1});
    draw::Quad mask = rect(0, 0, 20, 40, {1, 1, 1, 1});
    mask.maskBits = 1;
    list.maskShapes.push_back(mask);
    draw::Quad inside = rect(0, 0, 40, 40, {1, 0, 0, 1});
    inside.mask = draw::MaskMode::VisibleInside;
    inside.maskBits = 1;
    list.quads.push_back(inside);
    std::vector<uint8_t> rgba;
    ASSERT_EQ(frame().paint(list, 40, 40, rgba), "");
    EXPECT_TRUE(is(pixel(rgba, 40, 10, 20), {255, 0, 0, 255}));
    EXPECT_TRUE(is(pixel(rgba, 40, 30, 20), {255, 255, 255, 255}));
}

TEST(RenderToTexture, RefusesAPictureBeyondTheTextureLimit) {
    std::vector<uint8_t> rgba;
    const std::string why = frame().paint(listOn({0, 0, 0, 0}), 1 << 20, 8, rgba);
    EXPECT_NE(why.find("does not fit"), std::string::npos) << why;
    // A good size works again afterwards.
    EXPECT_EQ(frame().paint(listOn({0, 0, 0, 0}), 8, 8, rgba), "");
}

namespace {

// A "character" (a red square with a blue circle on top of it) beside a green bar, on a
// white world; 100 px a unit at the scene's camera.
class PartPicture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setEcho(false);
        ASSERT_TRUE(engine::assets::catalogue().load(std::string(RENDER_FIXTURE_ASSETS) +
                                                     "/manifest.json"));
        engine::Engine::Config config;
        config.screenWidth = kW;
        config.screenHeight = kH;
        engine_ = std::make_unique<engine::Engine>(config);
        auto sprite = [](const char* name, const char* picture, json at, int order) {
            return json{
                {"name", name},
                {"position", at},
                {"components", {{{"type", "Sprite"}, {"sprite", picture}, {"order", order}}}}};
        };
        json character = sprite("Character", "red_square", {0.5, 0, 0}, 1);
        character["children"] = {sprite("Hat", "blue_circle", {0, 0, 0}, 2)};
        json objects = {
            {{"name", "Main Camera"},
             {"components",
              {{{"type", "Camera"}, {"orthographicSize", 1}, {"background", {1, 1, 1, 1}}}}}},
            character,
            sprite("Bar", "ui/green_bar", {-0.5, 0.5, 0}, 5)};
        engine_->scenes().setCatalogue({"Fixture"});
        engine_->scenes().registerScene("Fixture", {{"objects", objects}});
        engine_->scenes().loadNow("Fixture");
        engine_->stepFrames(1);
        engine::draw::setSnapshotPainter(
            [](const draw::DrawList& list, int w, int h, std::vector<uint8_t>& rgba) {
                return frame().paint(list, w, h, rgba);
            });
    }
    void TearDown() override {
        engine::draw::setSnapshotPainter(nullptr);
        engine_.reset();
        engine::assets::catalogue().clear();
        engine::log::setEcho(true);
    }
    engine::GameObject& object(const char* name) { return *engine_->findByName(name); }

    std::unique_ptr<engine::Engine> engine_;
};

} // namespace

TEST_F(PartPicture, ShowsTheObjectAndItsChildrenAloneFramedToThem) {
    // red_square is 64 px; blue_circle 100 px wide with its pivot at its bottom: together they
    // span 100 x 132 px of world (0.64 x 1 unit square, circle from y 0 to 1).
    engine::draw::PartOptions options;
    options.maxWidth = 200;
    options.maxHeight = 200;
    options.margin = 0;
    auto shot = engine::draw::takeSnapshot({&object("Character")}, options);
    EXPECT_FALSE(shot->done); // painted at the end of the frame
    engine::draw::serveSnapshots(*engine_);
    ASSERT_TRUE(shot->ok()) << shot->error;
    // 1.0 x 1.32 units scaled to fit 200 x 200: 152 x 200 pixels.
    EXPECT_EQ(shot->height, 200);
    EXPECT_NEAR(shot->width, 152, 1);
    const int w = shot->width;
    // The circle (order 2) lies over the square (order 1) where both are: world (0.5, 0.2).
    EXPECT_TRUE(
        is(pixel(shot->rgba, w, w / 2, static_cast<int>(0.8 / 1.32 * 200)), {0, 0, 255, 255}));
    // The square's corner, outside the circle.
    EXPECT_TRUE(is(pixel(shot->rgba, w, w / 2 - 45, 197), {255, 0, 0, 255}));
    // Around them nothing: no camera background, no green bar.
    EXPECT_TRUE(is(pixel(shot->rgba, w, 2, 2), {0, 0, 0, 0}));
    for (size_t i = 0; i < shot->rgba.size(); i += 4)
        ASSERT_FALSE(shot->rgba[i + 1] > 200 && shot->rgba[i] < 50 && shot->rgba[i + 2] < 50)
            << "green at pixel " << i / 4;
}

TEST_F(PartPicture, MarginAndBackgroundFrameThePart) {
    engine::draw::PartOptions options;
    options.maxWidth = options.maxHeight = 100;
    options.margin = 0.25f; // a quarter of the larger side on each side
    options.background = {1, 1, 0, 1};
    auto shot = engine::draw::takeSnapshot({&object("Hat")}, options);
    engine::draw::serveSnapshots(*engine_);
    ASSERT_TRUE(shot->ok()) << shot->error;
    EXPECT_EQ(shot->width, 100);
    EXPECT_EQ(shot->height, 100);
    EXPECT_TRUE(is(pixel(shot->rgba, 100, 3, 3), {255, 255, 0, 255})); // the margin
    EXPECT_TRUE(is(pixel(shot->rgba, 100, 50, 50), {0, 0, 255, 255})); // the circle
}

TEST_F(PartPicture, NothingShownOrNoPainterIsAnAnswerNotAWait) {
    object("Character").setActive(false);
    auto hidden = engine::draw::takeSnapshot({&object("Character")}, {});
    engine::draw::serveSnapshots(*engine_);
    EXPECT_TRUE(hidden->done);
    EXPECT_EQ(hidden->error, "nothing of the part is shown");

    // A snapshot waiting when the host goes hears why.
    object("Character").setActive(true);
    auto waiting = engine::draw::takeSnapshot({&object("Character")}, {});
    engine::draw::setSnapshotPainter(nullptr);
    EXPECT_TRUE(waiting->done);
    EXPECT_FALSE(waiting->ok());
    auto none = engine::draw::takeSnapshot({&object("Character")}, {});
    EXPECT_EQ(none->error, "this run draws no pictures");
}

TEST_F(PartPicture, AnObjectDestroyedBeforeThePaintingLeavesNothingToShow) {
    auto shot = engine::draw::takeSnapshot({&object("Character")}, {});
    engine_->destroy(object("Character"));
    engine_->stepFrames(1);
    engine::draw::serveSnapshots(*engine_);
    EXPECT_EQ(shot->error, "nothing of the part is shown");
}
