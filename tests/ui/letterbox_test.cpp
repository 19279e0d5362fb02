// A scene that sets its camera's aspect is letterboxed on other screens: the world, the
// canvases and the pointer all map through the centred view of that aspect, bars cover the
// rest and take no press, and nothing is stretched.
#include <gtest/gtest.h>

#include "engine/draw/camera.h"
#include "engine/draw/fill.h"
#include "engine/input/input.h"
#include "engine/ui/ui.h"
#include "ui/support/fixture.h"

using namespace uitest;
using engine::Vec2;
using nlohmann::json;

namespace {

constexpr float kPortrait = 0.5625f;

json scene() {
    return json::array(
        {{{"name", "Cam"},
          {"position", {0, 0, -10}},
          {"components", {{{"type", "Camera"}, {"orthographicSize", 4.8}}}}},
         {{"name", "Square"},
          {"position", {1, 2, 0}},
          {"components",
           {{{"type", "Sprite"}, {"sprite", "test/square"}},
            {{"type", "BoxCollider"}, {"size", {1, 1}}},
            {{"type", "UiProbe"}, {"label", "square"}}}}},
         {{"name", "Canvas"},
          {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
          {"children",
           {{{"name", "TopLeft"},
             {"components",
              {{{"type", "UiRect"},
                {"anchorMin", {0, 1}},
                {"anchorMax", {0, 1}},
                {"pivot", {0, 1}},
                {"size", {100, 100}}},
               {{"type", "Image"}},
               {{"type", "Button"}}}}}}}}});
}

struct ScreenCase {
    int w, h;
    engine::Viewport view; // what a 9:16 camera shows on it
};

void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.w << "x" << c.h; }

class Letterbox : public UiTest, public ::testing::WithParamInterface<ScreenCase> {
protected:
    engine::Camera& cam() { return get<engine::Camera>("Cam"); }
};

TEST_P(Letterbox, TheWorldTheCanvasAndThePointerMapThroughTheCentredView) {
    const ScreenCase& c = GetParam();
    engine_->setScreenSize(c.w, c.h);
    load(scene());
    cam().setAspect(kPortrait);
    engine_->step(1.0f / 60);
    EXPECT_FLOAT_EQ(cam().aspect(), kPortrait);
    const engine::Viewport v = cam().viewport();
    EXPECT_NEAR(v.x, c.view.x, 1e-3f);
    EXPECT_NEAR(v.y, c.view.y, 1e-3f);
    EXPECT_NEAR(v.width, c.view.width, 1e-3f);
    EXPECT_NEAR(v.height, c.view.height, 1e-3f);

    // World: the view's centre is the camera's, its edges the camera's height and aspect,
    // with as many pixels a unit across as down.
    const float unit = v.height / 9.6f;
    const Vec2 centre = engine::worldToScreen(*engine_, {0, 0, 0});
    EXPECT_NEAR(centre.x, v.x + v.width / 2, 1e-3f);
    EXPECT_NEAR(centre.y, v.y + v.height / 2, 1e-3f);
    const Vec2 corner = engine::worldToScreen(*engine_, {-2.7f, 4.8f, 0});
    EXPECT_NEAR(corner.x, v.x, 1e-2f);
    EXPECT_NEAR(corner.y, v.y, 1e-2f);
    const engine::Vec3 back = engine::screenToWorld(*engine_, {v.x + unit / 2, v.y});
    EXPECT_NEAR(back.x, -2.2f, 1e-3f);
    EXPECT_NEAR(back.y, 4.8f, 1e-3f);

    // Drawing: the square picture stays square.
    engine::draw::DrawList list;
    engine::draw::fill(*engine_, list);
    const auto& q = list.quads.front();
    EXPECT_NEAR(q.corners[1].x - q.corners[0].x, unit, 1e-2f);
    EXPECT_NEAR(q.corners[3].y - q.corners[0].y, unit, 1e-2f);

    // The canvas spans the view: its top left corner is the view's.
    auto corners = engine::ui::screenCorners(find("Canvas/TopLeft"));
    ASSERT_TRUE(corners.has_value());
    EXPECT_NEAR((*corners)[0].x, v.x, 1e-2f);
    EXPECT_NEAR((*corners)[0].y, v.y, 1e-2f);
    EXPECT_NEAR((*corners)[2].x - (*corners)[0].x, 100 * v.width / 540, 1e-2f);
    EXPECT_EQ(engine::ui::raycast(*engine_, (*corners)[0] + Vec2{2, 2}).target,
              &find("Canvas/TopLeft"));

    // The pointer lands where the square is drawn.
    auto& in = engine_->system<engine::input::Input>();
    const Vec2 square = engine::worldToScreen(*engine_, {1, 2, 0});
    in.pointerDown(square);
    engine_->step(1.0f / 60);
    EXPECT_EQ(in.lastPressTarget(), &find("Square"));
    in.pointerUp(square);
    engine_->step(1.0f / 60);
}

INSTANTIATE_TEST_SUITE_P(Screens, Letterbox,
                         ::testing::Values(ScreenCase{540, 960, {0, 0, 540, 960}},
                                           ScreenCase{960, 540, {328.125f, 0, 303.75f, 540}},
                                           ScreenCase{1080, 1920, {0, 0, 1080, 1920}},
                                           ScreenCase{600, 1200, {0, 66.6667f, 600, 1066.6667f}}));

TEST_F(UiTest, TheBarsCoverWhatLiesOutsideTheViewAndTakeNoPress) {
    engine_->setScreenSize(960, 540);
    load(scene());
    // Without a set aspect the view is the whole screen: no bars.
    engine_->step(1.0f / 60);
    engine::draw::DrawList plain;
    engine::draw::fill(*engine_, plain);

    get<engine::Camera>("Cam").setAspect(kPortrait);
    // A collider and a button moved into the left bar's area.
    find("Square").transform().setPosition(engine::screenToWorld(*engine_, {100, 270}));
    engine_->step(1.0f / 60);
    engine::draw::DrawList boxed;
    engine::draw::fill(*engine_, boxed);
    ASSERT_EQ(boxed.quads.size(), plain.quads.size() + 2) << "a bar on each side";
    const auto& left = boxed.quads[boxed.quads.size() - 2];
    const auto& right = boxed.quads.back();
    EXPECT_EQ(left.color.r, 0);
    EXPECT_NEAR(left.corners[1].x, 328.125f, 1e-3f);
    EXPECT_NEAR(right.corners[0].x, 631.875f, 1e-3f);
    EXPECT_NEAR(right.corners[2].y, 540, 1e-3f);

    auto& in = engine_->system<engine::input::Input>();
    in.pointerDown({100, 270});
    engine_->step(1.0f / 60);
    EXPECT_EQ(in.lastPressTarget(), nullptr) << "nothing of the game shows on a bar";
    in.pointerUp({100, 270});
    engine_->step(1.0f / 60);
    EXPECT_TRUE(UiProbe::journal.empty());
    EXPECT_EQ(engine::ui::raycast(*engine_, {100, 270}).target, nullptr);

    // Following the screen again: no bars, and the full width maps.
    get<engine::Camera>("Cam").resetAspect();
    EXPECT_FLOAT_EQ(get<engine::Camera>("Cam").aspect(), 960.0f / 540.0f);
    engine::draw::DrawList again;
    engine::draw::fill(*engine_, again);
    EXPECT_EQ(again.quads.size(), plain.quads.size());
}

TEST_F(UiTest, AnAspectThatIsNotAPositiveNumberFollowsTheScreen) {
    load(scene());
    auto& cam = get<engine::Camera>("Cam");
    for (float bad : {0.0f, -1.0f, std::nanf(""), INFINITY}) {
        cam.setAspect(bad);
        EXPECT_EQ(cam.aspectSetting(), 0) << bad;
        EXPECT_EQ(cam.viewport(), (engine::Viewport{0, 0, 540, 960}));
    }
}

} // namespace
