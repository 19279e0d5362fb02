// The primary pointer on world colliders, layers over the world, the camera and queries.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/draw/camera.h"
#include "engine/input/input.h"
#include "physics/support/physics_support.h"

using nlohmann::json;
using physics_test::PhysicsRecorder;
using Recorder = physics_test::PhysicsRecorder;
using physics_test::World;
using Lines = std::vector<std::string>;

namespace {

// The default view: 10 world units over 960 pixels, origin in the middle of 540 x 960.
engine::Vec2 screenOf(float x, float y) { return {270 + x * 96, 480 - y * 96}; }
Lines kNone() { return {}; }

json object(const std::string& name, json position, json components, json extra = json::object()) {
    json o = {{"name", name}, {"position", position}, {"components", components}};
    for (auto& [k, v] : extra.items())
        o[k] = v;
    return o;
}
json recorder() { return {{"type", "PhysicsRecorder"}}; }
json circle(float r) { return {{"type", "CircleCollider"}, {"radius", r}, {"isTrigger", true}}; }
json box(float w, float h) { return {{"type", "BoxCollider"}, {"size", {w, h}}}; }

// Drawing order by object name, in place of the sprites' (installed after the engine, which
// installs the sprites' own).
struct Orders {
    std::map<std::string, int> byName;
    Orders() {
        engine::physics::setDrawingOrder([this](const engine::GameObject& o) {
            auto it = byName.find(o.name());
            return it == byName.end() ? 0 : it->second;
        });
    }
    ~Orders() { engine::physics::setDrawingOrder(nullptr); }
};

// A box A from x -1 to 1 and a circle B around (0.5, 0) lying on its right half.
World overlapping(float zA = 0, float zB = 0) {
    return World(
        json::array({object("A", {0, 0, zA}, json::array({box(2, 2), recorder()})),
                     object("B", {0.5f, 0, zB}, json::array({circle(0.5f), recorder()}))}));
}

engine::input::Input& in(World& w) { return w.engine.system<engine::input::Input>(); }

struct TopCase {
    int orderA, orderB;
    float zA, zB;
    const char* top;
};

class TopTest : public ::testing::TestWithParam<TopCase> {};

TEST_P(TopTest, ThePressGoesToTheTopColliderOnly) {
    const TopCase& c = GetParam();
    World w = overlapping(c.zA, c.zB);
    Orders orders;
    orders.byName = {{"A", c.orderA}, {"B", c.orderB}};
    in(w).pointerDown(screenOf(0.5f, 0));
    const std::string top = c.top, below = top == "A" ? "B" : "A";
    // The pressed one hears the press; what lies under it hears the over report.
    EXPECT_EQ(w.step(), (Lines{top + " down", below + " over"}));
    EXPECT_EQ(in(w).lastPressTarget(), &w.at(top));
    in(w).pointerUp(screenOf(0.5f, 0));
    EXPECT_EQ(w.step(), (Lines{top + " up", top + " click"}));
}

INSTANTIATE_TEST_SUITE_P(DrawingOrder, TopTest,
                         ::testing::Values(TopCase{0, 1, 0, 0, "B"}, TopCase{1, 0, 0, 0, "A"},
                                           TopCase{5, 5, 0, -1, "B"}, // nearer the camera
                                           TopCase{5, 5, -1, 0, "A"},
                                           TopCase{0, 0, 0, 0, "B"}, // the newer one
                                           TopCase{2, 1, 0, -3, "A"}));

TEST(Pointer, SpritesDecideWhichColliderIsOnTop) {
    for (int orderA : {3, -3}) {
        World w(json::array(
            {object("A", {0, 0},
                    json::array({box(2, 2), recorder(), {{"type", "Sprite"}, {"order", orderA}}})),
             object("B", {0.5f, 0},
                    json::array({circle(0.5f), recorder(), {{"type", "Sprite"}}}))}));
        const std::string top = orderA > 0 ? "A" : "B", below = orderA > 0 ? "B" : "A";
        in(w).pointerDown(screenOf(0.5f, 0));
        EXPECT_EQ(w.step(), (Lines{top + " down", below + " over"}));
    }
}

TEST(Pointer, PressDragEveryFrameReleaseOutsideThenClickOnlyOverThePressedObject) {
    World w = overlapping();
    Orders orders;
    orders.byName = {{"B", 1}};
    auto& b = w.get<Recorder>("B");

    in(w).pointerDown(screenOf(0.5f, 0));
    EXPECT_EQ(w.step(), (Lines{"B down", "A over"})); // the held object is passed over
    in(w).pointerMove(screenOf(0.75f, 0));
    EXPECT_EQ(w.step(), (Lines{"B drag", "A over"}));
    EXPECT_EQ(w.step(), (Lines{"B drag", "A over"})); // held still: a drag with no movement
    in(w).pointerMove(screenOf(0.5f, 0.25f));
    in(w).pointerMove(screenOf(-0.5f, 0.5f)); // two moves in a frame: one drag for both
    EXPECT_EQ(w.step(), (Lines{"B drag", "A over"}));
    in(w).pointerMove(screenOf(-3, 0));
    EXPECT_EQ(w.step(), (Lines{"B drag"})); // over nothing
    in(w).pointerUp(screenOf(-3, 0));
    EXPECT_EQ(w.step(), (Lines{"B up"})); // released outside: no click
    EXPECT_EQ(w.step(), kNone());

    // Down, then a drag each frame: world positions and movement since the last drag.
    struct Expect {
        float wx, wy, dx, dy;
    };
    const Expect expected[] = {{0.5f, 0, 0, 0},       {0.75f, 0, 0.25f, 0},
                               {0.75f, 0, 0, 0},      {-0.5f, 0.5f, -1.25f, 0.5f},
                               {-3, 0, -2.5f, -0.5f}, {-3, 0, 0, 0}};
    ASSERT_EQ(b.events.size(), std::size(expected));
    for (size_t i = 0; i < b.events.size(); ++i) {
        EXPECT_NEAR(b.events[i].world.x, expected[i].wx, 1e-4f) << i;
        EXPECT_NEAR(b.events[i].world.y, expected[i].wy, 1e-4f) << i;
        EXPECT_NEAR(b.events[i].delta.x, expected[i].dx, 1e-4f) << i;
        EXPECT_NEAR(b.events[i].delta.y, expected[i].dy, 1e-4f) << i;
    }
    EXPECT_EQ(b.events.front().screen, screenOf(0.5f, 0));

    // Released over another collider: the pressed one hears the release, nobody clicks.
    in(w).pointerDown(screenOf(0.5f, 0));
    w.step();
    in(w).pointerMove(screenOf(-0.5f, 0));
    in(w).pointerUp(screenOf(-0.5f, 0));
    EXPECT_EQ(w.step(), (Lines{"B up"}));

    // Moved away and back before the release: a click.
    in(w).pointerDown(screenOf(0.5f, 0));
    w.step();
    in(w).pointerMove(screenOf(-3, 0));
    w.step();
    in(w).pointerMove(screenOf(0.6f, 0));
    in(w).pointerUp(screenOf(0.6f, 0));
    EXPECT_EQ(w.step(), (Lines{"B up", "B click"}));
}

TEST(Pointer, OverReportsPassOverTheHeldObjectAndWhatItCarries) {
    // A held tool (drawn on top) whose tip, a child, lies on it too, over a resting area.
    json tip = object("Tip", {0, 0}, json::array({circle(0.25f), recorder()}));
    World w(json::array({object("Area", {0, 0}, json::array({box(2, 2), recorder()})),
                         object("Tool", {0, 0}, json::array({circle(0.5f), recorder()}),
                                {{"children", json::array({tip})}})}));
    Orders orders;
    orders.byName = {{"Tool", 50}, {"Tip", 50}, {"Area", 0}};
    w.at("Tool/Tip").setActive(false);
    in(w).pointerDown(screenOf(0.1f, 0));
    EXPECT_EQ(w.step(), (Lines{"Tool down", "Area over"}));
    w.at("Tool/Tip").setActive(true); // shown while held: the carried tip is passed over too
    EXPECT_EQ(w.step(), (Lines{"Tool drag", "Area over"}));
    in(w).pointerMove(screenOf(2, 0));
    EXPECT_EQ(w.step(), (Lines{"Tool drag"}));
}

TEST(Pointer, PressAndReleaseInOneFrame) {
    World w = overlapping();
    in(w).pointerDown(screenOf(-0.5f, 0));
    in(w).pointerUp(screenOf(-0.5f, 0));
    EXPECT_EQ(w.step(), (Lines{"A down", "A up", "A click"}));
    EXPECT_FALSE(in(w).pointerHeld());
}

TEST(Pointer, APressOnNothingDragsNothingButOverIsReportedWhileHeld) {
    World w = overlapping();
    in(w).pointerDown(screenOf(-3, 0));
    EXPECT_EQ(w.step(), kNone());
    EXPECT_EQ(in(w).lastPressTarget(), nullptr);
    in(w).pointerMove(screenOf(-0.5f, 0));
    EXPECT_EQ(w.step(), (Lines{"A over"}));
    EXPECT_EQ(w.step(), (Lines{"A over"}));
    in(w).pointerUp(screenOf(-0.5f, 0));
    EXPECT_EQ(w.step(), kNone()); // nothing was pressed: no release, no click
    // Touch first: no pointer, no over.
    in(w).pointerMove(screenOf(-0.5f, 0));
    EXPECT_EQ(w.step(), kNone());
    EXPECT_EQ(in(w).pointerScreen(), screenOf(-0.5f, 0)); // the last known position stays
}

TEST(Pointer, HiddenAndDestroyedTargetsStopHearing) {
    World w = overlapping();
    in(w).pointerDown(screenOf(-0.5f, 0));
    EXPECT_EQ(w.step(), (Lines{"A down"})); // nothing but the held object under the pointer
    w.at("A").setActive(false);
    EXPECT_EQ(w.step(), kNone()); // hidden: no drag, and nothing left under the pointer
    w.at("A").setActive(true);
    EXPECT_EQ(w.step(), (Lines{"A drag"}));
    w.get<Recorder>("A").destroySelfOn = "drag";
    EXPECT_EQ(w.step(), (Lines{"A drag"})); // gone at the end of this frame
    in(w).pointerUp(screenOf(-0.5f, 0));
    EXPECT_EQ(w.step(), kNone());
    EXPECT_EQ(w.engine.find("A"), nullptr);
}

TEST(Pointer, DisabledComponentsHearNoPointer) {
    World w = overlapping();
    w.get<Recorder>("A").setEnabled(false);
    in(w).pointerDown(screenOf(-0.5f, 0));
    EXPECT_EQ(w.step(), kNone());
    EXPECT_EQ(in(w).lastPressTarget(), &w.at("A"));
}

// A stand-in for the UI: covers a screen rectangle and writes down what it gets.
struct FakeLayer final : engine::input::PointerLayer {
    float x0, y0, x1, y1;
    engine::GameObject* target = nullptr;
    std::string name;
    FakeLayer(std::string n, float ax0, float ay0, float ax1, float ay1)
        : x0(ax0), y0(ay0), x1(ax1), y1(ay1), name(std::move(n)) {}
    bool covers(engine::Vec2 s) const override {
        return s.x >= x0 && s.x < x1 && s.y >= y0 && s.y < y1;
    }
    engine::GameObject* pointerDown(engine::Vec2) override {
        physics_test::journal().push_back(name + " press");
        return target;
    }
    void pointerMove(engine::Vec2) override { physics_test::journal().push_back(name + " move"); }
    void pointerUp(engine::Vec2) override { physics_test::journal().push_back(name + " release"); }
};

TEST(Pointer, ALayerOnTopTakesThePressAndTheWorldBelowHearsNothing) {
    World w = overlapping();
    FakeLayer ui("ui", 0, 0, 540, 480); // the upper half of the screen
    ui.target = &w.at("B");             // whatever its button object is
    engine::input::addPointerLayer(w.engine, ui);

    in(w).pointerDown(screenOf(-0.5f, 0.5f)); // over A, under the layer
    EXPECT_EQ(w.step(), (Lines{"ui press"}));
    EXPECT_EQ(in(w).lastPressTarget(), &w.at("B"));
    in(w).pointerMove(screenOf(-0.5f, -0.5f)); // out of the layer, over A: still the layer's
    EXPECT_EQ(w.step(), (Lines{"ui move", "A over"}));
    in(w).pointerUp(screenOf(-0.5f, -0.5f));
    EXPECT_EQ(w.step(), (Lines{"ui release"}));

    // A press the layer does not cover goes to the world, and stays there over the layer.
    in(w).pointerDown(screenOf(-0.5f, -0.5f));
    EXPECT_EQ(w.step(), (Lines{"A down"}));
    in(w).pointerMove(screenOf(-0.5f, 0.5f));
    EXPECT_EQ(w.step(), (Lines{"A drag"})); // covered: no over
    in(w).pointerUp(screenOf(-0.5f, 0.5f));
    EXPECT_EQ(w.step(), (Lines{"A up"})); // released under the layer: not over A, no click

    engine::input::removePointerLayer(w.engine, ui);
    in(w).pointerDown(screenOf(-0.5f, 0.5f));
    EXPECT_EQ(w.step(), (Lines{"A down"}));
}

TEST(Pointer, AnOverlayIsAskedBeforeTheUi) {
    World w = overlapping();
    FakeLayer ui("ui", 0, 0, 540, 960), ad("ad", 0, 0, 540, 960);
    engine::input::addPointerLayer(w.engine, ad, engine::input::kOverlayLayer);
    engine::input::addPointerLayer(w.engine, ui, engine::input::kUiLayer);
    in(w).pointerDown(screenOf(0, 0));
    in(w).pointerUp(screenOf(0, 0));
    EXPECT_EQ(w.step(), (Lines{"ad press", "ad release"}));
    // A layer removed while it holds a press hears nothing more; the release goes nowhere.
    in(w).pointerDown(screenOf(0, 0));
    w.step();
    engine::input::removePointerLayer(w.engine, ad);
    in(w).pointerUp(screenOf(0, 0));
    EXPECT_EQ(w.step(), kNone());
    in(w).pointerDown(screenOf(0, 0));
    EXPECT_EQ(w.step(), (Lines{"ui press"}));
    engine::input::removePointerLayer(w.engine, ui);
}

TEST(Pointer, SystemPointerVisibilityIsASwitch) {
    World w = overlapping();
    EXPECT_TRUE(in(w).systemPointerVisible());
    in(w).setSystemPointerVisible(false);
    EXPECT_FALSE(in(w).systemPointerVisible());
    in(w).setSystemPointerVisible(true);
    EXPECT_TRUE(in(w).systemPointerVisible());
}

TEST(Pointer, PositionsThatAreNotNumbersAreDropped) {
    World w = overlapping();
    in(w).pointerDown({std::nanf(""), 10});
    EXPECT_EQ(w.step(), kNone());
    EXPECT_FALSE(in(w).pointerHeld());
}

TEST(Camera, ScreenAndWorldBothWaysThroughTheMainCamera) {
    World w(json::array({object("Cam", {2, 1, -10},
                                json::array({{{"type", "Camera"}, {"orthographicSize", 2.5f}}})),
                         object("Second", {-50, 0, -10},
                                json::array({{{"type", "Camera"}, {"orthographicSize", 1}}}))}));
    auto& cam = w.get<engine::Camera>("Cam");
    EXPECT_EQ(engine::Camera::main(), &cam);
    EXPECT_FLOAT_EQ(cam.aspect(), 540.0f / 960.0f);
    const float halfWidth = 2.5f * 540 / 960;
    struct Case {
        engine::Vec2 screen, world;
    };
    const Case cases[] = {{{270, 480}, {2, 1}},
                          {{0, 0}, {2 - halfWidth, 3.5f}},
                          {{540, 960}, {2 + halfWidth, -1.5f}},
                          {{405, 240}, {2 + halfWidth / 2, 2.25f}}};
    for (const Case& c : cases) {
        const engine::Vec3 world = engine::screenToWorld(w.engine, c.screen);
        EXPECT_NEAR(world.x, c.world.x, 1e-4f);
        EXPECT_NEAR(world.y, c.world.y, 1e-4f);
        EXPECT_EQ(world.z, 0);
        const engine::Vec2 back = cam.worldToScreen(world);
        EXPECT_NEAR(back.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-3f);
    }
    // The first active camera is the main one; without it the next one takes over.
    w.at("Cam").setActive(false);
    EXPECT_EQ(engine::Camera::main(), &w.get<engine::Camera>("Second"));
    EXPECT_NEAR(engine::screenToWorld(w.engine, {270, 480}).x, -50, 1e-4f);
    w.at("Second").setActive(false);
    EXPECT_EQ(engine::Camera::main(), nullptr);
    EXPECT_NEAR(engine::screenToWorld(w.engine, screenOf(1, 2)).x, 1, 1e-4f);
    // The aspect follows the screen.
    w.engine.setScreenSize(1000, 500);
    EXPECT_FLOAT_EQ(cam.aspect(), 2.0f);
}

TEST(Pointer, ThePressSeesWhereThingsAreNowEvenBeforeTheStep) {
    World w = overlapping();
    w.at("A").transform().setPosition({-3, 0, 0}); // moved since the last step
    in(w).pointerDown(screenOf(-3.5f, 0));
    EXPECT_EQ(w.step(), (Lines{"A down"}));
}

TEST(Camera, ThePointerSeesTheWorldThroughTheCamera) {
    World w(json::array({object("Cam", {10, 0, -10}, json::array({{{"type", "Camera"}}})),
                         object("A", {10, 0}, json::array({box(1, 1), recorder()}))}));
    in(w).pointerDown({270, 480});
    EXPECT_EQ(w.step(), (Lines{"A down"}));
    EXPECT_NEAR(in(w).pointerWorld().x, 10, 1e-4f);
}

TEST(Queries, PointsAndRays) {
    World w = overlapping();
    Orders orders;
    orders.byName = {{"B", 1}};
    auto& p = engine::physics::physics();
    auto* a = &w.get<engine::BoxCollider>("A");
    auto* b = &w.get<engine::CircleCollider>("B");
    EXPECT_EQ(p.collidersAt({0.5f, 0}), (std::vector<engine::Collider*>{b, a}));
    EXPECT_EQ(p.colliderAt({-0.9f, 0.9f}), a);
    EXPECT_EQ(p.colliderAt({1, 1}), a); // the edge belongs to the box
    EXPECT_EQ(p.colliderAt({1.01f, 1}), nullptr);
    EXPECT_TRUE(b->containsPoint({0.9f, 0}));
    EXPECT_FALSE(b->containsPoint({0.5f, 0.6f}));

    auto hits = p.raycast({-5, 0}, {2, 0});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, a);
    EXPECT_NEAR(hits[0].distance, 4, 1e-4f);
    EXPECT_NEAR(hits[0].point.x, -1, 1e-4f);
    EXPECT_EQ(hits[1].collider, b);
    EXPECT_NEAR(hits[1].distance, 5, 1e-4f);
    EXPECT_EQ(p.raycast({-5, 0}, {1, 0}, 4.5f).size(), 1u);
    EXPECT_TRUE(p.raycast({-5, 0}, {-1, 0}).empty());
    EXPECT_TRUE(p.raycast({-5, 3}, {1, 0}).empty());
    hits = p.raycast({-0.5f, 0.5f}, {0, -1}); // starts inside A
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, a);
    EXPECT_EQ(hits[0].distance, 0);
    // A zero direction asks what lies under the origin, top first.
    hits = p.raycast({0.5f, 0}, {0, 0});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, b);
    EXPECT_EQ(hits[0].distance, 0);

    // Queries see where the last sync saw things; a step or the input stage syncs.
    w.at("B").transform().setPosition({4, 0, 0});
    EXPECT_EQ(p.colliderAt({4, 0.2f}), nullptr);
    p.syncTransforms();
    EXPECT_EQ(p.colliderAt({4, 0.2f}), b);
    w.at("B").transform().setPosition({6, 0, 0});
    w.step();
    EXPECT_EQ(p.colliderAt({6, 0.2f}), b);
    w.get<engine::CircleCollider>("B").setEnabled(false);
    EXPECT_EQ(p.colliderAt({4, 0.2f}), nullptr);
}

TEST(Queries, RotatedBoxesAreHitWhereTheyLie) {
    World w(json::array(
        {object("A", {0, 0}, json::array({box(4, 0.5f), recorder()}), {{"rotation", 45}})}));
    auto& p = engine::physics::physics();
    EXPECT_NE(p.colliderAt({1, 1}), nullptr);
    EXPECT_EQ(p.colliderAt({1, -1}), nullptr);
    EXPECT_EQ(p.colliderAt({1.5f, 0}), nullptr); // inside its bounds, outside the box
    // A ray across the diagonal meets the turned box's long side.
    auto hits = p.raycast({-3, 3}, {1, -1});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].distance, 3 * std::sqrt(2.0f) - 0.25f, 1e-4f);
}

TEST(Queries, ManyCollidersFindTheOneUnderThePoint) {
    json objects = json::array();
    for (int i = 0; i < 1000; ++i)
        objects.push_back(object("S" + std::to_string(i),
                                 {float(i % 40) * 0.25f, float(i / 40) * 0.25f},
                                 json::array({i % 2 ? circle(0.1f) : box(0.2f, 0.2f)})));
    World w(objects);
    auto& p = engine::physics::physics();
    for (int i : {0, 1, 41, 517, 999}) {
        auto* c = p.colliderAt({float(i % 40) * 0.25f + 0.05f, float(i / 40) * 0.25f + 0.05f});
        ASSERT_NE(c, nullptr) << i;
        EXPECT_EQ(c->gameObject().name(), "S" + std::to_string(i));
    }
    EXPECT_EQ(p.colliderAt({0.125f, 0.125f}), nullptr); // between them
}

} // namespace
