// The fixture station, written only on the kit: a brush that counts dots and wipes smudges,
// then a sponge that counts spots. Its coroutine is the example later stations follow.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/draw/camera.h"
#include "engine/draw/sprite.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "game/stations/station.h"

namespace {

using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using game::stations::DragTool;
using game::stations::TargetSet;

// The brush starts at kHome and bounces back to it, and the sponge slides in to the same point.
// kAway lies five units to the left at the same height, so a leaving tool moves sideways only.
constexpr Vec2 kHome{0, -3};
constexpr Vec2 kAway{-5, -3};

class StationDots final : public TargetSet {
    SALON_COMPONENT(StationDots)
public:
    int bar = 0; // bar steps, one per count
    StationDots() {
        on("dot").counts().then(hidePicture);
        on("smudge").then(hidePicture); // wiped every time, never counted
    }

protected:
    // Runs through the counts() rule, so bar should keep step with progress.count. The "smudge"
    // rule has no counts(), and wiping one leaves bar as it was.
    void counted(GameObject&) override { ++bar; }
};

class StationSpots final : public TargetSet {
    SALON_COMPONENT(StationSpots)
public:
    StationSpots() { on("spot").counts().then(showPicture); }
};

// Held above the rest, bounced home, the stage checked on arrival.
class StationTool final : public DragTool {
    SALON_COMPONENT(StationTool)
public:
    int arrivals = 0;
    // Reached by name when the bounce finishes, and called directly by one test. It adds to
    // arrivals whether or not the stage can end, so arrivals may exceed the stages completed.
    void Arrive() {
        ++arrivals;
        // Asks for the end at each arrival. With two of three dots counted the stage stays open,
        // and the next arrival asks again.
        completeStage();
    }

protected:
    void grabbed(const engine::PointerEvent&) override { setOrder(9); }
    void released(const engine::PointerEvent&) override {
        // Puts back the order held before the grab at the moment of release, not on arrival. A
        // second grab during the return therefore finds 3 again and not the 9 of the first.
        setOrder(orderAtGrab);
        // The string must match the name registered in the reflection block below, since the tween
        // finds its callback by that name. Without the call on arrival no stage of this tool would
        // end.
        bounceHome(kHome, 0.5f).onComplete("Arrive");
    }
};

// The level tools' way: on top at the press, a jump back to where it started.
class StationJumper final : public DragTool {
    SALON_COMPONENT(StationJumper)
public:
    int arrivals = 0;

protected:
    void grabbed(const engine::PointerEvent&) override { setOrder(50); }
    // Sets no order here, unlike StationTool. The test expects the starting order back once the
    // jump has landed.
    void released(const engine::PointerEvent&) override { jumpHome(1, 0.2f); }
    void arrivedHome() override { ++arrivals; }
};

// Runs two stages in sequence from one coroutine and writes down when each step was reached, so
// that tests can check the order and the timing from outside.
class FixtureStation final : public engine::Component {
    SALON_COMPONENT(FixtureStation)
public:
    // All four references must be set before the first frame, because Stages() uses them without a
    // check. The fixture fills them right after adding the component.
    engine::Ref<StationTool> brush, sponge;
    engine::Ref<StationDots> dots;
    engine::Ref<StationSpots> spots;
    int brushEnds = 0;
    // -1 means the step has not been reached. Engine time starts no lower than zero, so it can't
    // be mistaken for a real moment.
    double brushEndedAt = -1, brushLeftAt = -1;
    bool finished = false;

    void start() override { startCoroutine(Stages(), "Stages"); }

    engine::Task Stages() {
        brush->beginStage(*dots, 3);
        // Suspends until completeStage() succeeds on the brush. Counting the third dot is not
        // enough, as the call comes from Arrive().
        co_await brush->stageEnd();
        ++brushEnds;
        brushEndedAt = engine::time().time;
        co_await brush->leave(kAway, 0.5f); // the hand-off waits for the leave
        brushLeftAt = engine::time().time;
        // Not awaited, so the slide from (5, -3) to kHome and the sponge's stage run side by side.
        // A test that wants to grab the sponge at rest has to let the 0.5 s pass first.
        engine::tween::moveXY(sponge->gameObject(), kHome, 0.5f);
        sponge->beginStage(*spots, 2);
        co_await sponge->stageEnd();
        // No co_await here, so finished turns true in the same step that ends the stage, while the
        // sponge is still moving away.
        sponge->leave(kAway, 0.5f);
        finished = true;
    }
};

SALON_REFLECT_DERIVED(StationDots, TargetSet, r) {}
SALON_REFLECT_DERIVED(StationSpots, TargetSet, r) {}
// Makes Arrive callable by its name. The other types here pass no method names to tweens and
// register nothing.
SALON_REFLECT_DERIVED(StationTool, DragTool, r) { r.method("Arrive", &StationTool::Arrive); }
SALON_REFLECT_DERIVED(StationJumper, DragTool, r) {}
SALON_REFLECT(FixtureStation, r) {}

class Station : public ::testing::Test {
protected:
    Station() {
        engine::Engine::Config config;
        engine_ = std::make_unique<engine::Engine>(config);
        // Empties the log before the scene is built, so contentErrors() reports lines from this
        // test's own set-up and actions.
        engine::log::clear();
        eng().createObject("Main Camera").addComponent<engine::Camera>();
        brush = &tool("Brush", kHome);
        // The target set sits on the tool's own object, next to its collider and body, so what the
        // brush touches is reported to its own set and not to the sponge's.
        dots = &brush->gameObject().addComponent<StationDots>();
        sponge = &tool("Sponge", {5, -3});
        spots = &sponge->gameObject().addComponent<StationSpots>();
        // Dots at x = -1.5, -0.5, 0.5 and 1.5, all at y = 1. That is one more than the brush's
        // stage needs, which leaves Dot3 untouched for the sponge to pass over.
        for (int i = 0; i < 4; ++i)
            target("Dot" + std::to_string(i), "dot", {-1.5f + float(i), 1});
        target("Smudge", "smudge", {0, 2.5f});
        for (int i = 0; i < 2; ++i)
            target("Spot" + std::to_string(i), "spot", {-1.5f + float(i), -1});
        auto& s = eng().createObject("Station").addComponent<FixtureStation>();
        s.brush = brush;
        s.sponge = sponge;
        s.dots = dots;
        s.spots = spots;
        station = &s;
        // The first frame runs start() and with it the coroutine up to its first wait, so every
        // test body begins with the brush's stage already open.
        eng().stepFrames(1);
    }

    engine::Engine& eng() { return *engine_; }
    StationTool& tool(const std::string& name, Vec2 at) {
        GameObject& o = eng().createObject(name);
        o.transform().setPosition(Vec3(at));
        o.addComponent<engine::Sprite>().order = 3;
        // Half the box is 0.25 and a target's radius is 0.2, so contact along the row needs
        // centres within 0.45. Dots stand 1 apart, and a brush centred on one does not touch the
        // next.
        o.addComponent<engine::BoxCollider>().size = {0.5f, 0.5f};
        o.addComponent<engine::Body>();
        return o.addComponent<StationTool>();
    }
    GameObject& target(const std::string& name, const std::string& tag, Vec2 at) {
        GameObject& o = eng().createObject(name);
        o.setTag(tag);
        o.transform().setPosition(Vec3(at));
        o.addComponent<engine::Sprite>();
        auto& c = o.addComponent<engine::CircleCollider>();
        c.radius = 0.2f;
        c.isTrigger = true;
        return o;
    }
    // Dereferences the result without a check, so the name must belong to an object that exists.
    GameObject& object(const std::string& name) { return *eng().findByName(name); }

    engine::input::Input& in() { return eng().system<engine::input::Input>(); }
    Vec2 screen(Vec2 world) { return engine::worldToScreen(eng(), Vec3(world)); }
    // Grabs the tool where it is, carries it over the points a frame each, lets go there.
    void drag(DragTool& t, const std::vector<Vec2>& points) {
        in().pointerDown(screen(t.transform().position().xy()));
        // The press gets a frame of its own, so the tool is already held when the first move
        // arrives.
        eng().stepFrames(1);
        for (Vec2 p : points) {
            in().pointerMove(screen(p));
            eng().stepFrames(1);
        }
        // Lets go at the pointer's last position, so the release itself doesn't carry the tool any
        // further.
        in().pointerUp(in().pointerScreen());
        eng().stepFrames(1);
    }
    Vec2 at(const std::string& name) { return object(name).transform().position().xy(); }
    // Keeps the log's order, which lets a test match the first and second error by index.
    std::vector<std::string> contentErrors() {
        std::vector<std::string> out;
        for (const auto& l : engine::log::lines())
            if (l.find("content error") != std::string::npos) out.push_back(l);
        return out;
    }

    std::unique_ptr<engine::Engine> engine_;
    // These pointers refer to components held by the engine's objects and own nothing. They are
    // valid while engine_ lives and their objects are not destroyed.
    StationTool* brush = nullptr;
    StationTool* sponge = nullptr;
    StationDots* dots = nullptr;
    StationSpots* spots = nullptr;
    FixtureStation* station = nullptr;
};

TEST_F(Station, AStageEndsOnceAtItsCountAndOnlyOnArrival) {
    ASSERT_TRUE(brush->stageStarted());
    EXPECT_EQ(brush->needed(), 3);
    drag(*brush, {at("Dot0"), at("Dot1")});
    EXPECT_EQ(dots->progress.count, 2);
    // 0.6 s outlasts the 0.5 s bounce, so the brush has arrived and asked for the end with two
    // dots of three.
    eng().stepSeconds(0.6f);
    EXPECT_EQ(brush->arrivals, 1);
    EXPECT_FALSE(brush->stageEnded()) << "two of three";

    drag(*brush, {at("Dot2")});
    EXPECT_EQ(dots->progress.count, 3);
    EXPECT_FALSE(brush->stageEnded()) << "counted while held: ends only once home";
    eng().stepSeconds(0.6f);
    EXPECT_TRUE(brush->stageEnded());
    EXPECT_EQ(station->brushEnds, 1);
    // The bounce takes 0.5 s of the 0.6 s stepped, so the end lies about 0.1 s back. The tolerance
    // covers the extra frame that drag() steps after the release.
    EXPECT_NEAR(station->brushEndedAt, eng().time().time - 0.1, 0.02) << "on arrival";

    brush->Arrive(); // a late second arrival
    EXPECT_EQ(station->brushEnds, 1);
    // The brush is about 0.1 s into its leave, so the coroutine has not yet reached the sponge's
    // beginStage().
    EXPECT_FALSE(sponge->completeStage()) << "no stage yet: its needed 0 does not end it";
    EXPECT_FALSE(sponge->stageEnded());
}

TEST_F(Station, AGrabDuringTheReturnEndsItAndTheToolStaysUnderTheFinger) {
    drag(*brush, {at("Dot0"), at("Dot1"), at("Dot2")});
    eng().stepSeconds(0.2f);
    const Vec2 caught = at("Brush");
    // Guards the checks below: a brush already home would stay still after a grab whether or not
    // its return had been stopped.
    ASSERT_GT(caught.y, kHome.y + 0.1f) << "still on its way";
    in().pointerDown(screen(caught));
    eng().stepFrames(1);
    EXPECT_FALSE(brush->returnTween().isPlaying());
    EXPECT_EQ(object("Brush").getComponent<engine::Sprite>()->order, 9) << "held on top";
    // Longer than the 0.3 s the return had left, so a tween that was still running would reach
    // home and call Arrive() within this time.
    eng().stepSeconds(0.5f);
    EXPECT_NEAR(at("Brush").y, caught.y, 1e-4f) << "the return no longer pulls it";
    EXPECT_EQ(brush->arrivals, 0);
    EXPECT_FALSE(brush->stageEnded());

    // The second release starts a fresh bounce. The three dots counted in the first drag still
    // stand, so this arrival ends the stage.
    in().pointerUp(in().pointerScreen());
    eng().stepSeconds(0.6f);
    EXPECT_EQ(brush->arrivals, 1);
    EXPECT_EQ(station->brushEnds, 1);
    EXPECT_EQ(object("Brush").getComponent<engine::Sprite>()->order, 3) << "its own order back";
}

TEST_F(Station, ATargetCountsOnceWhileItsColliderIsOn) {
    // Back and forth over one dot, and over the smudge.
    drag(*brush, {at("Dot0"), {-1.5f, 0}, at("Dot0"), at("Smudge"), {0, 3.5f}, at("Smudge")});
    EXPECT_EQ(dots->progress.count, 1);
    EXPECT_EQ(dots->bar, 1) << "the bar moves with the count";
    // The first count switched the collider off and hid the picture, which is why the second pass
    // over Dot0 added nothing.
    EXPECT_FALSE(object("Dot0").getComponent<engine::CircleCollider>()->enabled());
    EXPECT_FALSE(object("Dot0").getComponent<engine::Sprite>()->enabled());
    EXPECT_TRUE(object("Smudge").getComponent<engine::CircleCollider>()->enabled())
        << "a touch leaves the collider alone";

    // Switched on again, the dot counts again; two reports in one frame count once.
    object("Dot0").getComponent<engine::CircleCollider>()->setEnabled(true);
    auto& collider = *object("Dot0").getComponent<engine::CircleCollider>();
    dots->onTriggerEnter(collider);
    // The first report has already counted the dot and switched its collider off, so the second
    // finds it off and is dropped: the count goes from 1 to 2, not 3.
    dots->onTriggerEnter(collider);
    EXPECT_EQ(dots->progress.count, 2);

    // A dot without its collider is named and not counted; one without its picture counts.
    engine::destroy(*object("Dot1").getComponent<engine::CircleCollider>());
    engine::destroy(*object("Dot2").getComponent<engine::Sprite>());
    // The frame lets both destroyed components go before the log is cleared and the brush moves
    // again.
    eng().stepFrames(1);
    engine::log::clear();
    drag(*brush, {at("Dot2")});
    EXPECT_EQ(dots->progress.count, 3);
    // A box collider stands in for the report of a touch, while the circle collider the count
    // looks for is gone. The fault is logged by name and the count stays at 3.
    dots->onTriggerEnter(object("Dot1").addComponent<engine::BoxCollider>());
    EXPECT_EQ(dots->progress.count, 3);
    const auto errors = contentErrors();
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("component StationDots, method OnTriggerEnter: target (Dot2) has no "
                             "Sprite"),
              std::string::npos)
        << errors[0];
    EXPECT_NE(errors[1].find("target Dot1 has no CircleCollider"), std::string::npos) << errors[1];
    EXPECT_EQ(dots->bar, 3) << "the picture's fault does not stop the count's bar step";
}

TEST_F(Station, TheHandOffWaitsForTheLeaveThenTheNextStageCountsItsOwnTargets) {
    drag(*brush, {at("Dot0"), at("Dot1"), at("Dot2")});
    // Past the 0.5 s bounce but short of the leave's end at about 1.0 s. The next steps reach
    // roughly 0.95 s, still waiting, and then 1.1 s, when the sponge's stage is open.
    eng().stepSeconds(0.55f);
    ASSERT_EQ(station->brushEnds, 1);
    EXPECT_FALSE(object("Brush").getComponent<engine::BoxCollider>()->enabled());
    EXPECT_FALSE(sponge->stageStarted()) << "the brush is still leaving";
    eng().stepSeconds(0.4f);
    EXPECT_FALSE(sponge->stageStarted());
    eng().stepSeconds(0.15f);
    ASSERT_TRUE(sponge->stageStarted());
    EXPECT_NEAR(station->brushLeftAt - station->brushEndedAt, 0.5, 1e-3) << "the leave's length";
    EXPECT_EQ(at("Brush"), kAway);

    eng().stepSeconds(0.6f); // slid in
    EXPECT_EQ(at("Sponge"), kHome);
    // Dot3 still has its collider on, so the sponge really touches it. StationSpots has a rule for
    // "spot" alone, and the dot changes neither count.
    drag(*sponge, {at("Dot3"), at("Spot0"), at("Spot1")});
    EXPECT_EQ(spots->progress.count, 2);
    EXPECT_EQ(dots->progress.count, 3) << "the sponge's set knows no dots";
    EXPECT_TRUE(object("Spot0").getComponent<engine::Sprite>()->enabled());
    eng().stepSeconds(0.6f);
    EXPECT_TRUE(station->finished);
    EXPECT_EQ(contentErrors(), std::vector<std::string>{});
}

TEST_F(Station, TheLevelToolsJumpHomeToWhereTheyStartedWithTheirOrder) {
    GameObject& o = eng().createObject("Comb");
    o.transform().setLocalPosition({2, 0, 0});
    o.addComponent<engine::Sprite>().order = 4;
    o.addComponent<engine::BoxCollider>();
    auto& jumper = o.addComponent<StationJumper>();
    // The home position and order are taken from the object as it stands by the end of this frame,
    // so both must be set before it.
    eng().stepFrames(1);
    EXPECT_EQ(jumper.homePosition, Vec3(2, 0, 0));
    EXPECT_EQ(jumper.homeOrder, 4);
    in().pointerDown(screen({2, 0}));
    eng().stepFrames(1);
    EXPECT_EQ(o.getComponent<engine::Sprite>()->order, 50) << "on top from the press";
    in().pointerMove(screen({3, 1}));
    eng().stepFrames(1);
    EXPECT_NEAR(at("Comb").x, 3, 1e-4f);
    in().pointerUp(in().pointerScreen());
    // Half of the 0.2 s jump from (3, 1) to (2, 0). A straight line would be at y = 0.5 here, so
    // anything higher comes from the arc.
    eng().stepSeconds(0.1f);
    EXPECT_GT(at("Comb").y, 0.5f) << "an arc above the straight way home";
    EXPECT_EQ(jumper.arrivals, 0);
    // Brings the total to 0.22 s, just past the jump's 0.2 s.
    eng().stepSeconds(0.12f);
    EXPECT_EQ(o.transform().localPosition(), Vec3(2, 0, 0));
    EXPECT_EQ(o.getComponent<engine::Sprite>()->order, 4);
    EXPECT_EQ(jumper.arrivals, 1);
}

} // namespace
