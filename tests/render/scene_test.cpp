// Fixture scenes drawn end to end: scene file -> drawing state -> draw list -> GL -> pixels,
// with the fixture atlas the art pipeline built from tests/render/fixtures.
#include <gtest/gtest.h>

#include <memory>

#include "engine/assets/catalogue.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/draw/fill.h"
#include "nlohmann/json.hpp"
#include "render_support.h"

using nlohmann::json;
using namespace rtest;

namespace {

// 200 x 200 screen, camera half-height 1 unit: 100 px per world unit, origin at the centre,
// so a sprite at ppu 100 shows at its own pixel size.
class SceneRender : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setEcho(false);
        ASSERT_TRUE(engine::assets::catalogue().load(std::string(RENDER_FIXTURE_ASSETS) +
                                                     "/manifest.json"));
        engine::Engine::Config config;
        config.screenWidth = kW;
        config.screenHeight = kH;
        engine_ = std::make_unique<engine::Engine>(config);
    }
    void TearDown() override {
        engine_.reset();
        engine::assets::catalogue().clear();
        engine::log::setEcho(true);
    }

    // Loads the objects under a white-background camera and draws one frame.
    Picture draw(json objects) {
        objects.insert(
            objects.begin(),
            json{{"name", "Main Camera"},
                 {"components",
                  {{{"type", "Camera"}, {"orthographicSize", 1}, {"background", {1, 1, 1, 1}}}}}});
        engine_->scenes().setCatalogue({"Fixture"});
        engine_->scenes().registerScene("Fixture", {{"objects", objects}});
        engine_->scenes().loadNow("Fixture");
        engine_->stepFrames(1);
        engine::draw::fill(*engine_, list_);
        return render(list_);
    }

    static json sprite(const std::string& name, const std::string& picture, json position,
                       json fields = json::object(), json extra = json::object()) {
        fields["type"] = "Sprite";
        fields["sprite"] = picture;
        json o = {{"name", name}, {"position", position}, {"components", {fields}}};
        o.update(extra);
        return o;
    }

    std::unique_ptr<engine::Engine> engine_;
    engine::draw::DrawList list_;
};

} // namespace

TEST_F(SceneRender, DrawingOrderDecidesWhichSpriteIsOnTop) {
    // blue_circle's pivot is its bottom: placed at y -0.5 it is centred on the origin.
    for (int redOrder : {2, 0}) {
        Picture p = draw({sprite("Red", "red_square", {0, 0, 0}, {{"order", redOrder}}),
                          sprite("Blue", "blue_circle", {0, -0.5, 0}, {{"order", 1}})});
        EXPECT_TRUE(near(p, 100, 100, redOrder > 1 ? kRed : kBlue)) << redOrder;
        EXPECT_TRUE(near(p, 100, 60, kBlue)); // circle outside the square
        EXPECT_TRUE(near(p, 20, 20, kWhite)); // the camera's background
    }
}

TEST_F(SceneRender, SpriteMaskHidesWhatLiesOutsideIt) {
    // A circle mask of radius 50 px at the centre; a big red square shown only inside it;
    // a green bar across its top shown only outside it.
    Picture p = draw(
        {{{"name", "Mask"},
          {"position", {0, -0.5, 0}},
          {"components", {{{"type", "SpriteMask"}, {"sprite", "blue_circle"}}}}},
         sprite("Inside", "red_square", {0, 0, 0}, {{"maskInteraction", 1}},
                {{"scale", {3, 3, 1}}}),
         sprite("Outside", "ui/green_bar", {0, 0.45, 0}, {{"maskInteraction", 2}, {"order", 5}})});
    EXPECT_TRUE(near(p, 100, 100, kRed));  // square inside the circle
    EXPECT_TRUE(near(p, 60, 140, kWhite)); // square, in the circle's box but not the circle
    EXPECT_TRUE(near(p, 20, 100, kWhite)); // square outside the mask quad
    EXPECT_TRUE(near(p, 20, 55, kGreen));  // bar outside the circle
    EXPECT_TRUE(near(p, 100, 55, kRed));   // bar hidden inside it: the square shows
}

TEST_F(SceneRender, SpriteAlphaFadesOverTheBackground) {
    Picture p = draw({sprite("Half", "red_square", {0, 0, 0}, {{"color", {1, 0, 0, 0.5}}})});
    EXPECT_TRUE(near(p, 100, 100, {255, 128, 128}, 4));
}

TEST_F(SceneRender, ScaledAndRotatedSpriteCoversTheTurnedArea) {
    // 64 px square, doubled and turned 45 degrees: a diamond 90.5 px from centre to tip.
    Picture p = draw({sprite("Turned", "red_square", {0, 0, 0}, json::object(),
                             {{"rotation", {0, 0, 45}}, {"scale", {2, 2, 1}}})});
    EXPECT_TRUE(near(p, 100, 100, kRed));
    EXPECT_TRUE(near(p, 100, 100 - 85, kRed));
    EXPECT_TRUE(near(p, 100 + 85, 100, kRed));
    EXPECT_TRUE(near(p, 100 - 50, 100 - 50, kWhite)); // corner of the unturned square
    EXPECT_TRUE(near(p, 100 + 50, 100 + 50, kWhite));
}

TEST_F(SceneRender, UiImageFillAmountShowsPartOfThePicture) {
    auto canvas = [](json children) {
        return json{{"name", "Canvas"},
                    {"components", {{{"type", "Canvas"}, {"referenceResolution", {kW, kH}}}}},
                    {"children", children}};
    };
    for (float amount : {0.25f, 0.5f, 1.0f}) {
        Picture p = draw({canvas({{{"name", "Bar"},
                                   {"components",
                                    {{{"type", "UiRect"}, {"size", {200, 40}}},
                                     {{"type", "Image"},
                                      {"sprite", "ui/green_bar"},
                                      {"fillMethod", 1},
                                      {"fill", amount}}}}}})});
        const int edge = static_cast<int>(200 * amount);
        if (edge > 4) {
            EXPECT_TRUE(near(p, edge - 4, 100, kGreen)) << amount;
        }
        if (edge < 196) {
            EXPECT_TRUE(near(p, edge + 4, 100, kWhite)) << amount;
        }
        EXPECT_TRUE(near(p, 100, 60, kWhite)) << amount; // above the 40 px bar
    }
}

TEST_F(SceneRender, UiTextIsDrawnWhereItsRectangleIs) {
    Picture p = draw(
        {{{"name", "Canvas"},
          {"components", {{{"type", "Canvas"}, {"referenceResolution", {kW, kH}}}}},
          {"children",
           {{{"name", "Label"},
             {"components",
              {{{"type", "UiRect"}, {"anchoredPosition", {0, 50}}, {"size", {200, 60}}},
               {{"type", "Text"}, {"text", "Salon"}, {"size", 48}, {"color", {0, 0, 0, 1}}}}}}}}}});
    // anchoredPosition y up: the label's box spans y 20..80 on screen.
    int inkInBox = 0, inkElsewhere = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool ink = p.at(x, y)[0] < 100;
            (y >= 20 && y < 80 ? inkInBox : inkElsewhere) += ink;
        }
    EXPECT_GT(inkInBox, 300);
    EXPECT_EQ(inkElsewhere, 0);
}

TEST_F(SceneRender, TwoHundredSpritesOfOneAtlasTakeAHandfulOfDrawCalls) {
    json objects = json::array();
    for (int i = 0; i < 200; ++i)
        objects.push_back(sprite("S" + std::to_string(i), i % 3 ? "red_square" : "blue_circle",
                                 {-0.9 + 0.09 * (i % 20), -0.9 + 0.18 * (i / 20), 0},
                                 {{"order", i % 5}}, {{"scale", {0.2, 0.2, 1}}}));
    draw(objects);
    EXPECT_EQ(list_.quads.size(), 200u);
    EXPECT_LE(frame().stats().drawCalls, 2);
}

TEST_F(SceneRender, MissingPictureDrawsMagentaAndNamesTheObjectOnce) {
    const size_t before = engine::log::count();
    Picture p = draw({sprite("Ghost", "no/such/picture", {0, 0, 0})});
    engine::draw::fill(*engine_, list_); // a second frame logs nothing new
    EXPECT_TRUE(near(p, 100, 100, kMagenta));
    size_t mentions = 0;
    for (size_t i = before; i < engine::log::count(); ++i) {
        const std::string& line = engine::log::lines()[i];
        if (line.find("no/such/picture") != std::string::npos) {
            ++mentions;
            EXPECT_NE(line.find("Ghost"), std::string::npos) << line;
        }
    }
    EXPECT_GE(mentions, 1u);
    EXPECT_LE(mentions, 2u); // the scene loader's check and the drawing's, at most once each
}
