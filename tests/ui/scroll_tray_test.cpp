// The scrolling tray: a drag moves the content and takes the press from the button under
// it, a tap stays a tap, a flick coasts and slows to a stop, the content stops at both ends,
// and what scrolled out of the mask no longer takes the pointer.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/ui/scroll_tray.h"
#include "ui/support/fixture.h"

using namespace uitest;
using engine::Vec2;
using nlohmann::json;
using Lines = std::vector<std::string>;

namespace {

// A 200 x 100 tray in the middle of a 540 x 960 canvas (one unit a pixel), its content a
// row of six 100-unit items from its left edge: 400 units of travel.
json trayScene(bool vertical = false) {
    json items = json::array();
    for (int i = 0; i < 6; ++i) {
        const Vec2 at =
            vertical ? Vec2{0, -50.0f - 100.0f * float(i)} : Vec2{50.0f + 100.0f * float(i), 0};
        items.push_back(
            {{"name", "Item" + std::to_string(i)},
             {"components",
              {{{"type", "UiRect"},
                {"anchorMin", vertical ? json{0.5, 1} : json{0, 0.5}},
                {"anchorMax", vertical ? json{0.5, 1} : json{0, 0.5}},
                {"anchoredPosition", {at.x, at.y}},
                {"size", {100, 100}}},
               {{"type", "Image"}},
               {{"type", "Button"},
                {"onClick", {{{"target", "Probe"}, {"method", "PokeWith"}, {"arg", i}}}}}}}});
    }
    json content = {{"name", "Content"},
                    {"components",
                     {{{"type", "UiRect"},
                       {"anchorMin", vertical ? json{0.5, 1} : json{0, 0.5}},
                       {"anchorMax", vertical ? json{0.5, 1} : json{0, 0.5}},
                       {"pivot", vertical ? json{0.5, 1} : json{0, 0.5}},
                       {"size", vertical ? json{100, 600} : json{600, 100}}}}},
                    {"children", items}};
    json tray = {
        {"name", "Tray"},
        {"components",
         {{{"type", "UiRect"}, {"size", vertical ? json{100, 200} : json{200, 100}}},
          {{"type", "Image"}, {"color", {1, 1, 1, 0}}},
          {{"type", "UiMask"}},
          {{"type", "ScrollTray"}, {"content", "Canvas/Tray/Content"}, {"vertical", vertical}}}},
        {"children", {content}}};
    return json::array(
        {{{"name", "Probe"}, {"components", {{{"type", "UiProbe"}, {"label", "tray"}}}}},
         {{"name", "Canvas"},
          {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
          {"children", {tray}}}});
}

class Tray : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        load(trayScene(vertical_));
        engine_->step(1.0f / 60);
    }
    engine::input::Input& in() { return engine_->system<engine::input::Input>(); }
    void frame() { engine_->step(1.0f / 60); }
    // Presses at `from`, moves through the points one frame each, releases at the last.
    void swipe(Vec2 from, const std::vector<Vec2>& points) {
        in().pointerDown(from);
        frame();
        for (Vec2 p : points) {
            in().pointerMove(p);
            frame();
        }
        in().pointerUp(points.empty() ? from : points.back());
        frame();
    }
    float contentX() { return find("Canvas/Tray/Content").transform().localPosition().x; }
    float contentY() { return find("Canvas/Tray/Content").transform().localPosition().y; }
    engine::ScrollTray& tray() { return get<engine::ScrollTray>("Canvas/Tray"); }
    bool vertical_ = false;
};

TEST_F(Tray, ATapWithASmallWobbleStaysATap) {
    const float x0 = contentX();
    swipe({220, 480}, {{226, 482}, {214, 478}}); // within the threshold
    EXPECT_EQ(UiProbe::journal, Lines{"tray:Poke0"});
    EXPECT_FLOAT_EQ(contentX(), x0);
    swipe({320, 480}, {});
    EXPECT_EQ(UiProbe::journal, (Lines{"tray:Poke0", "tray:Poke1"}));
}

TEST_F(Tray, ADragMovesTheContentAndTheButtonUnderItLetsGo) {
    const float x0 = contentX();
    // 20 units to become a drag, then 100 more, held still before letting go.
    in().pointerDown({320, 480});
    frame();
    EXPECT_TRUE(get<engine::Button>("Canvas/Tray/Content/Item1").pressed());
    in().pointerMove({300, 480});
    frame();
    EXPECT_TRUE(tray().dragging());
    EXPECT_FALSE(get<engine::Button>("Canvas/Tray/Content/Item1").pressed()) << "it let go";
    EXPECT_FLOAT_EQ(contentX(), x0) << "no jump when the drag begins";
    in().pointerMove({200, 480});
    frame();
    EXPECT_FLOAT_EQ(contentX(), x0 - 100);
    for (int i = 0; i < 30; ++i)
        frame(); // held still: the finger's speed falls to nothing
    in().pointerUp({200, 480});
    frame();
    EXPECT_TRUE(UiProbe::journal.empty()) << "a drag is no click";
    frame();
    EXPECT_NEAR(contentX(), x0 - 100, 0.5f) << "no coast after a slow release";
    // What scrolled out of the mask no longer takes the pointer; what came in does.
    EXPECT_EQ(engine::ui::raycast(*engine_, {165, 480}).receiver, nullptr);
    swipe({180, 480}, {});
    EXPECT_EQ(UiProbe::journal, Lines{"tray:Poke1"}) << "item 1 now at the left edge";
    EXPECT_NEAR(tray().normalizedPosition(), 0.25f, 1e-3f);
}

TEST_F(Tray, AFlickCoastsSlowsAndStopsAndTheContentStopsAtBothEnds) {
    const float x0 = contentX();
    swipe({360, 480}, {{345, 480}, {330, 480}, {315, 480}, {300, 480}, {285, 480}});
    const float released = contentX();
    const float speed = tray().velocity();
    EXPECT_LT(speed, -300) << "the finger's speed, about 900 units a second";
    frame();
    EXPECT_LT(contentX(), released) << "it coasts on";
    for (int i = 0; i < 10; ++i)
        frame();
    EXPECT_GT(tray().velocity(), speed) << "slower";
    for (int i = 0; i < 600 && tray().velocity() != 0; ++i)
        frame();
    EXPECT_EQ(tray().velocity(), 0);
    const float rest = contentX();
    EXPECT_LE(rest, released);
    EXPECT_GE(rest, x0 - 400);
    frame();
    EXPECT_EQ(contentX(), rest) << "stopped";

    // Far past either end, the content's edge stays on the viewport's.
    std::vector<Vec2> left, right;
    for (int i = 1; i <= 30; ++i) {
        left.push_back({360.0f - 40.0f * float(i), 480});
        right.push_back({180.0f + 40.0f * float(i), 480});
    }
    swipe({360, 480}, left);
    for (int i = 0; i < 120; ++i)
        frame();
    EXPECT_FLOAT_EQ(contentX(), x0 - 400);
    EXPECT_FLOAT_EQ(tray().normalizedPosition(), 1);
    swipe({180, 480}, right);
    for (int i = 0; i < 120; ++i)
        frame();
    EXPECT_FLOAT_EQ(contentX(), x0);
    EXPECT_TRUE(UiProbe::journal.empty());
}

TEST_F(Tray, APressStopsACoastAndTheTrayScrollsWhileTheGameIsPaused) {
    engine_->time().timeScale = 0;
    swipe({360, 480}, {{340, 480}, {320, 480}, {300, 480}, {280, 480}});
    frame();
    frame();
    const float moving = contentX();
    EXPECT_NE(tray().velocity(), 0) << "unscaled time";
    in().pointerDown({300, 480});
    frame();
    EXPECT_EQ(tray().velocity(), 0);
    frame();
    EXPECT_FLOAT_EQ(contentX(), moving);
    in().pointerUp({300, 480});
    frame();
}

class VerticalTray : public Tray {
protected:
    void SetUp() override {
        vertical_ = true;
        Tray::SetUp();
    }
};

TEST_F(VerticalTray, ScrollsUpAndDownFromItsTop) {
    const float y0 = contentY();
    swipe({270, 520}, {{270, 500}, {270, 400}}); // finger up: the content goes up
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_GT(contentY(), y0 + 99);
    EXPECT_LE(contentY(), y0 + 400);
    swipe({270, 400}, {{270, 420}, {270, 900}});
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_FLOAT_EQ(contentY(), y0) << "stopped at its top";
}

} // namespace
