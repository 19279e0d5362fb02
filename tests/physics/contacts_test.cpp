// Contact reports: which pairs touch, and what each side hears, step by step.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "physics/support/physics_support.h"

using nlohmann::json;
using physics_test::World;
using Lines = std::vector<std::string>;

namespace {

// Entries of extra are copied in last, so they add keys such as "children" and would replace a
// base key of the same name.
json object(const std::string& name, json position, json components, json extra = json::object()) {
    json o = {{"name", name}, {"position", position}, {"components", components}};
    for (auto& [k, v] : extra.items())
        o[k] = v;
    return o;
}
// Notes each report its object hears as a line such as "Tool enter Target": the hearer, the word,
// the other object. World::step() returns the lines of that step.
json recorder() { return {{"type", "PhysicsRecorder"}}; }
// A trigger by default, so the pair reports enter, stay and exit; with false on both sides it
// reports hit and part.
json circle(float r, bool trigger = true) {
    return {{"type", "CircleCollider"}, {"radius", r}, {"isTrigger", trigger}};
}
json box(float w, float h, bool trigger = true) {
    return {{"type", "BoxCollider"}, {"size", {w, h}}, {"isTrigger", trigger}};
}
// Makes the colliders of its object and of the object's children movers. Without one a collider
// rests.
json body() { return {{"type", "Body"}}; }

// Nothing is tested on the way, so contacts are judged only where the object stands at the next
// step.
void moveTo(World& w, const std::string& path, float x, float y) {
    w.at(path).transform().setPosition({x, y, 0});
}

const Lines kNone = {};
const Lines kEnter = {"Tool enter Target", "Target enter Tool"};
const Lines kStay = {"Tool stay Target", "Target stay Tool"};
const Lines kExit = {"Tool exit Target", "Target exit Tool"};

// The steps run in order in one world and each expectation depends on the step before: the same
// overlap is an enter the first time and a stay after that.
struct PairCase {
    const char* name;
    json tool;       // components of the moving tool, beside its body and recorder
    json targetRoot; // the resting target's root (the target is named "Target")
    struct Step {
        float x, y;
        Lines heard;
    };
    std::vector<Step> steps;
};

class PairTest : public ::testing::TestWithParam<PairCase> {};

// The tool begins at (-10, 0), clear of the target, and is placed before each step, so the first
// listed position is the first one tested.
TEST_P(PairTest, ToolAlongAPathHearsEnterStayExit) {
    const PairCase& c = GetParam();
    json toolComponents = c.tool;
    toolComponents.push_back(body());
    toolComponents.push_back(recorder());
    World w(json::array({object("Tool", {-10, 0}, toolComponents), c.targetRoot}));
    for (size_t i = 0; i < c.steps.size(); ++i) {
        moveTo(w, "Tool", c.steps[i].x, c.steps[i].y);
        EXPECT_EQ(w.step(), c.steps[i].heard)
            << c.name << ", step " << i << " at (" << c.steps[i].x << ", " << c.steps[i].y << ")";
    }
}

json targetWith(json collider, json position = {0, 0}, float angle = 0) {
    return object("Target", position, json::array({collider, recorder()}), {{"rotation", angle}});
}

// A box of size 1 under a parent turned 90 degrees and stretched 3 times along its own x:
// in the world it stands 1 wide and 3 tall.
json stretchedTarget() {
    // The turn puts the stretched axis upright, so the half sizes are 0.5 across and 1.5 up. With
    // a tool box of half size 0.2 the limits are 0.7 and 1.7: 0.8 sideways misses, 1.6 upwards
    // touches, 1.8 leaves.
    return object("Frame", {0, 0}, json::array(),
                  {{"rotation", 90},
                   {"scale", {3, 1, 1}},
                   {"children", json::array({object("Target", {0, 0},
                                                    json::array({box(1, 1), recorder()}))})}});
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, PairTest,
    ::testing::Values(
        PairCase{"circle-circle",
                 json::array({circle(0.5f)}),
                 targetWith(circle(0.5f)),
                 {{-2, 0, kNone},
                  {-0.9f, 0, kEnter},
                  {-0.5f, 0, kStay},
                  {0.95f, 0.3f, kStay},
                  {1.05f, 0, kExit},
                  {2, 0, kNone}}},
        // Near a corner the bounds overlap long before the shapes do.
        PairCase{"circle-box corner",
                 json::array({circle(0.5f)}),
                 targetWith(box(2, 2)),
                 {{1.4f, 1.4f, kNone}, {1.3f, 1.3f, kEnter}, {0, 1.45f, kStay}, {0, 1.55f, kExit}}},
        // A long thin box turned 45 degrees: beside its diagonal nothing, along it a contact.
        PairCase{
            "box-box rotated",
            json::array({box(0.5f, 0.5f)}),
            targetWith(box(4, 0.5f), {0, 0}, 45),
            {{1.2f, -1.2f, kNone}, {1.2f, 1.2f, kEnter}, {-1.3f, -1.3f, kStay}, {-3, 3, kExit}}},
        PairCase{"box-box scaled and rotated by the parent",
                 json::array({box(0.4f, 0.4f)}),
                 stretchedTarget(),
                 {{0.8f, 0, kNone}, {0, 1.6f, kEnter}, {0.6f, -1.6f, kStay}, {0, 1.8f, kExit}}},
        PairCase{
            "circle under a non-uniform scale takes the larger axis",
            json::array({circle(0.25f)}),
            object("Frame", {0, 0}, json::array(),
                   {{"scale", {1, 2, 1}},
                    {"children", json::array({object("Target", {0, 0},
                                                     json::array({circle(0.5f), recorder()}))})}}),
            {{1.3f, 0, kNone}, {1.2f, 0, kEnter}, {0, -1.2f, kStay}, {0, -1.3f, kExit}}},
        PairCase{"solid pair: begin and end, no stay",
                 json::array({box(1, 1, false)}),
                 targetWith(circle(0.5f, false)),
                 {{-2, 0, kNone},
                  {-0.8f, 0, {"Tool hit Target", "Target hit Tool"}},
                  {-0.6f, 0, kNone},
                  {-2, 0, {"Tool part Target", "Target part Tool"}}}},
        PairCase{"a trigger on either side makes a trigger contact",
                 json::array({box(1, 1, false)}),
                 targetWith(circle(0.5f, true)),
                 {{-0.8f, 0, kEnter}, {-2, 0, kExit}}}),
    [](const ::testing::TestParamInfo<PairCase>& param) {
        // GoogleTest accepts only letters, digits and underscores here, so "circle-box corner"
        // becomes circle_box_corner. The cast is needed because isalnum is undefined for negative
        // char values.
        std::string n;
        for (char ch : std::string(param.param.name))
            n += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

// The tool in contact with the target after one step.
World touching(json targetExtra = json::array(), json toolExtra = json::array()) {
    // Centres 0.5 apart with radii adding up to 1 give a clear overlap. No step is taken here, so
    // a test's first step() is the one that reports the enter.
    json toolComponents = json::array({circle(0.5f), body(), recorder()});
    for (auto& c : toolExtra)
        toolComponents.push_back(c);
    json targetComponents = json::array({circle(0.5f), recorder()});
    for (auto& c : targetExtra)
        targetComponents.push_back(c);
    return World(json::array(
        {object("Tool", {-0.5f, 0}, toolComponents), object("Target", {0, 0}, targetComponents)}));
}

// during() returns what is heard while the callback runs. A contact ends at once but needs a step
// to begin, so re-enabling is silent until then.
TEST(Contacts, DisablingEndsAtOnceAndReEnablingEntersOnTheNextStep) {
    World w = touching();
    ASSERT_EQ(w.step(), kEnter);
    auto& target = w.get<engine::CircleCollider>("Target");
    EXPECT_EQ(w.during([&] { target.setEnabled(false); }), kExit);
    EXPECT_EQ(w.step(), kNone);
    EXPECT_EQ(w.during([&] { target.setEnabled(true); }), kNone);
    EXPECT_EQ(w.step(), kEnter);
    EXPECT_EQ(w.step(), kStay);
}

// Both ways round give the full exit pair, so the hidden object hears its own exit too.
TEST(Contacts, HidingEitherObjectEndsAtOnce) {
    for (const char* hidden : {"Target", "Tool"}) {
        World w = touching();
        ASSERT_EQ(w.step(), kEnter);
        EXPECT_EQ(w.during([&] { w.at(hidden).setActive(false); }), kExit) << hidden;
        EXPECT_EQ(w.step(), kNone) << hidden;
        w.at(hidden).setActive(true);
        EXPECT_EQ(w.step(), kEnter) << hidden;
    }
}

TEST(Contacts, HidingTheParentOfTheColliderEndsIt) {
    World w(json::array(
        {object("Tool", {-0.5f, 0}, json::array({circle(0.5f), body(), recorder()})),
         object("Holder", {0, 0}, json::array(),
                {{"children", json::array({object("Target", {0, 0},
                                                  json::array({circle(0.5f), recorder()}))})}})}));
    ASSERT_EQ(w.step(), kEnter);
    EXPECT_EQ(w.during([&] { w.at("Holder").setActive(false); }), kExit);
}

// destroy() is deferred, so nothing is heard during the call itself. The next step gives four
// lines, two stays and then two exits.
TEST(Contacts, DestroyingEndsTheContactWithinTheSameFrame) {
    World w = touching();
    ASSERT_EQ(w.step(), kEnter);
    EXPECT_EQ(w.during([&] { w.engine.destroy(w.at("Target")); }), kNone);
    // The physics stage still sees it; the deferred destroy at the frame's end ends it.
    Lines expected = kStay;
    expected.insert(expected.end(), kExit.begin(), kExit.end());
    EXPECT_EQ(w.step(), expected);
    EXPECT_EQ(w.step(), kNone);
    EXPECT_EQ(w.engine.find("Target"), nullptr);
}

// Both sides still get their enter and their exit, all within one step, and the object is gone
// afterwards.
TEST(Contacts, AHandlerDestroyingItsOwnObjectInsideTheReport) {
    World w = touching(json::array(), json::array());
    w.get<physics_test::PhysicsRecorder>("Target").destroySelfOn = "enter";
    Lines expected = kEnter;
    expected.insert(expected.end(), kExit.begin(), kExit.end());
    EXPECT_EQ(w.step(), expected);
    EXPECT_EQ(w.engine.find("Target"), nullptr);
    EXPECT_EQ(w.step(), kNone);
}

TEST(Contacts, AHandlerDestroyingItsObjectAtOnceDropsTheReportsStillWaiting) {
    // The tool enters two targets in one step and is gone after hearing the first.
    World w(json::array({object("Tool", {-5, 0}, json::array({circle(0.5f), body(), recorder()})),
                         object("A", {-0.3f, 0}, json::array({circle(0.5f), recorder()})),
                         object("B", {0.3f, 0}, json::array({circle(0.5f), recorder()}))}));
    // Takes effect inside the handler, so the later reports are still waiting when the tool goes.
    // At (0, 0) the tool is 0.3 from both A and B, well within the limit of 1.
    w.get<physics_test::PhysicsRecorder>("Tool").destroySelfNowOn = "enter";
    moveTo(w, "Tool", 0, 0);
    // A and B never heard an enter, so they hear no exit either.
    EXPECT_EQ(w.step(), (Lines{"Tool enter A", "Tool exit A"}));
    EXPECT_EQ(w.engine.find("Tool"), nullptr);
    EXPECT_EQ(w.step(), kNone);
}

// The tool hears first and switches the target's collider off from inside that report, so the
// target's own enter is dropped. The exit then goes only to the side that got its enter.
TEST(Contacts, SwitchingTheOtherOffInsideTheEnterEndsItForTheSideThatHeardIt) {
    // What a counting tool does with each target it reaches.
    World w = touching();
    w.get<physics_test::PhysicsRecorder>("Tool").disableOtherOn = "enter";
    EXPECT_EQ(w.step(), (Lines{"Tool enter Target", "Tool exit Target"}));
    EXPECT_EQ(w.step(), kNone);
    // The hook has to be cleared first, or the next enter would switch the target off again.
    w.get<physics_test::PhysicsRecorder>("Tool").disableOtherOn = "";
    w.get<engine::CircleCollider>("Target").setEnabled(true);
    EXPECT_EQ(w.step(), kEnter);
}

// A and B are 2 apart while contact needs less than 0.8, so a single move leaves A and reaches B.
TEST(Contacts, ExitsComeBeforeEntersWithinOneStep) {
    World w(json::array({object("Tool", {-1, 0}, json::array({circle(0.4f), body(), recorder()})),
                         object("A", {-1, 0}, json::array({circle(0.4f), recorder()})),
                         object("B", {1, 0}, json::array({circle(0.4f), recorder()}))}));
    ASSERT_EQ(w.step(), (Lines{"Tool enter A", "A enter Tool"}));
    moveTo(w, "Tool", 1, 0);
    EXPECT_EQ(w.step(), (Lines{"Tool exit A", "A exit Tool", "Tool enter B", "B enter Tool"}));
}

// The tool ends up 0.1 from both. C is created before A, so its pair comes first despite the
// names. Within that pair the tool leads although C is older, because the tool has the body.
TEST(Contacts, PairsGoByColliderAgeAndTheBodySideHearsFirst) {
    World w(json::array({object("C", {0, 0}, json::array({circle(0.5f), recorder()})),
                         object("Tool", {5, 0}, json::array({circle(0.5f), body(), recorder()})),
                         object("A", {0, 0.2f}, json::array({circle(0.5f), recorder()}))}));
    moveTo(w, "Tool", 0, 0.1f);
    EXPECT_EQ(w.step(), (Lines{"Tool enter C", "C enter Tool", "Tool enter A", "A enter Tool"}));
}

// All three overlap but none has a body. The counter shows that the pairs were skipped altogether,
// not tested and left unreported.
TEST(Contacts, RestingPairsAreNeverTested) {
    World w(json::array({object("A", {0, 0}, json::array({circle(1), recorder()})),
                         object("B", {0.5f, 0}, json::array({box(1, 1), recorder()})),
                         object("C", {0, 0.5f}, json::array({circle(1, false), recorder()}))}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(w.step(), kNone);
    moveTo(w, "B", 0.2f, 0); // moving a resting one does not make it a mover
    EXPECT_EQ(w.step(), kNone);
    EXPECT_EQ(engine::physics::physics().stats().pairTests, 0);
    EXPECT_EQ(engine::physics::physics().stats().resting, 3);
}

TEST(Contacts, TwoBodiesTouchAndTheOlderHearsFirst) {
    // Crawling lice bumping into each other: both move, both solid.
    World w(json::array(
        {object("L1", {-3, 0}, json::array({circle(0.3f, false), body(), recorder()})),
         object("L2", {3, 0}, json::array({circle(0.3f, false), body(), recorder()}))}));
    EXPECT_EQ(w.step(), kNone);
    moveTo(w, "L1", -0.25f, 0);
    moveTo(w, "L2", 0.25f, 0);
    EXPECT_EQ(w.step(), (Lines{"L1 hit L2", "L2 hit L1"}));
    EXPECT_EQ(w.step(), kNone);
    moveTo(w, "L2", 1, 0);
    EXPECT_EQ(w.step(), (Lines{"L1 part L2", "L2 part L1"}));
}

// Tip has no body of its own and belongs to the tool's, so its overlap with the tool's circle is
// silent; the count of 2 shows that both colliders move.
TEST(Contacts, CollidersOfOneBodyNeverTouchEachOther) {
    World w(json::array({object(
        "Tool", {0, 0}, json::array({circle(0.5f), body(), recorder()}),
        {{"children",
          json::array({object("Tip", {0.2f, 0}, json::array({box(1, 1), recorder()}))})}})}));
    EXPECT_EQ(w.step(), kNone);
    EXPECT_EQ(engine::physics::physics().stats().moving, 2);
}

// Tip sits 1 to the right of the tool, so a tool at -1.2 puts it at -0.2, within the limit of 0.5.
// The reports name the collider's object, not the one with the body.
TEST(Contacts, AChildColliderMovesWithTheBodyOfItsParent) {
    World w(json::array(
        {object("Tool", {-5, 0}, json::array({body()}),
                {{"children",
                  json::array({object("Tip", {1, 0}, json::array({circle(0.25f), recorder()}))})}}),
         object("Target", {0, 0}, json::array({circle(0.25f), recorder()}))}));
    EXPECT_EQ(w.step(), kNone);
    moveTo(w, "Tool", -1.2f, 0);
    EXPECT_EQ(w.step(), (Lines{"Tip enter Target", "Target enter Tip"}));
    // Without its body the tip rests, and resting pairs do not touch.
    w.get<engine::Body>("Tool").setEnabled(false);
    EXPECT_EQ(w.step(), (Lines{"Tip exit Target", "Target exit Tip"}));
}

// The first step treats the collider as resting, although it overlaps the target; the added body
// has to turn that same collider into a mover.
TEST(Contacts, ABodyAddedLaterMakesTheColliderMove) {
    World w(json::array({object("Tool", {0, 0}, json::array({circle(0.5f), recorder()})),
                         object("Target", {0.5f, 0}, json::array({circle(0.5f), recorder()}))}));
    EXPECT_EQ(w.step(), kNone);
    w.at("Tool").addComponent<engine::Body>();
    EXPECT_EQ(w.step(), kEnter);
}

// Moving or reshaping a resting collider costs one grid rebuild, while a mover costs none. The
// count is compared with the one after the first step, so the initial building is left out.
TEST(Contacts, MovingARestingColliderRebuildsTheGridOnlyThen) {
    World w(json::array({object("Tool", {0, 0}, json::array({circle(0.5f), body(), recorder()})),
                         object("Target", {3, 0}, json::array({circle(0.5f), recorder()})),
                         object("Far", {-3, 0}, json::array({circle(0.5f)}))}));
    auto& p = engine::physics::physics();
    w.step();
    const int rebuilds = p.stats().gridRebuilds;
    for (int i = 0; i < 3; ++i) {
        moveTo(w, "Tool", 0.1f * float(i), 0); // the mover does not touch the grid
        EXPECT_EQ(w.step(), kNone);
    }
    EXPECT_EQ(p.stats().gridRebuilds, rebuilds);
    // The tool was left at 0.2, so the target at 0.6 is 0.4 away and enters. The offset of 3 then
    // puts its circle at 3.6 without moving the object.
    moveTo(w, "Target", 0.6f, 0);
    EXPECT_EQ(w.step(), kEnter);
    EXPECT_EQ(p.stats().gridRebuilds, rebuilds + 1);
    w.get<engine::CircleCollider>("Target").offset = {3, 0}; // reshaped: no longer touching
    EXPECT_EQ(w.step(), kExit);
    EXPECT_EQ(p.stats().gridRebuilds, rebuilds + 2);
}

// Both flags have to change, since a trigger on either side keeps it a trigger contact. The old
// contact closes before the solid one opens, all in one step.
TEST(Contacts, SwitchingBetweenTriggerAndSolidStartsTheContactOver) {
    World w = touching();
    ASSERT_EQ(w.step(), kEnter);
    w.get<engine::CircleCollider>("Tool").isTrigger = false;
    w.get<engine::CircleCollider>("Target").isTrigger = false;
    EXPECT_EQ(w.step(), (Lines{"Tool exit Target", "Target exit Tool", "Tool hit Target",
                               "Target hit Tool"}));
}

// Counts matching lines over the whole log, so a test clears the log first to get exact numbers.
size_t countLines(const std::string& needle) {
    size_t n = 0;
    for (const auto& l : engine::log::lines())
        n += l.find(needle) != std::string::npos;
    return n;
}

// The log is cleared before the world is built, so a complaint made at loading counts too, and
// four steps must still leave one line in total. Bad lies on the same point as the tool, yet
// colliderAt() finds the tool.
TEST(Contacts, FaultyShapesAreReportedOnceAndTouchNothing) {
    struct Case {
        const char* what;
        json collider;
        const char* needle;
    };
    const Case cases[] = {{"zero radius", circle(0), "radius"},
                          {"negative radius", circle(-1), "radius"},
                          {"zero width", box(0, 1), "size"},
                          {"negative height", box(1, -2), "size"}};
    for (const Case& c : cases) {
        engine::log::clear();
        World w(
            json::array({object("Tool", {0, 0}, json::array({circle(0.5f), body(), recorder()})),
                         object("Bad", {0, 0}, json::array({c.collider, recorder()}))}));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(w.step(), kNone) << c.what;
        EXPECT_EQ(countLines("object Bad"), 1u) << c.what;
        EXPECT_EQ(countLines(c.needle), 1u) << c.what;
        EXPECT_EQ(engine::physics::physics().colliderAt({0, 0}),
                  &w.get<engine::CircleCollider>("Tool"));
    }
}

// The bad position is met on four steps but logged once. A finite position is enough to bring the
// collider back, and the contact starts again with an enter.
TEST(Contacts, ATransformThatIsNotANumberIsReportedOnceAndEndsTheContact) {
    engine::log::clear();
    World w = touching();
    ASSERT_EQ(w.step(), kEnter);
    w.at("Target").transform().setPosition({std::nanf(""), 0, 0});
    EXPECT_EQ(w.step(), kExit);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(w.step(), kNone);
    EXPECT_EQ(countLines("object Target"), 1u);
    EXPECT_EQ(countLines("not finite"), 1u);
    w.at("Target").transform().setPosition({0, 0, 0});
    EXPECT_EQ(w.step(), kEnter);
}

TEST(Contacts, UnloadingTheSceneWithContactsIsQuiet) {
    // Everything goes at once; whoever still lives hears its exits, nothing dangles.
    auto w = std::make_unique<World>(
        json::array({object("Tool", {0, 0}, json::array({circle(0.5f), body(), recorder()})),
                     object("Target", {0.3f, 0}, json::array({circle(0.5f), recorder()}))}));
    ASSERT_EQ(w->step(), kEnter);
    // The journal outlives the world, so the lines written during teardown can be read afterwards
    // from this mark on.
    const size_t from = physics_test::journal().size();
    w.reset();
    EXPECT_EQ(Lines(physics_test::journal().begin() + long(from), physics_test::journal().end()),
              kExit);
}

} // namespace

// A stay is told only to components whose type has its own handler; the others on the object
// are passed by, every step of the contact.
TEST(ContactTypes, StaysSkipOnlyTypesWithoutTheirOwnHandler) {
    using engine::types::find;
    // The flag belongs to the type, not to an object, and of these four types only the recorder
    // has a stay handler.
    EXPECT_TRUE(find("PhysicsRecorder")->hasTriggerStay);
    EXPECT_FALSE(find("Transform")->hasTriggerStay);
    EXPECT_FALSE(find("CircleCollider")->hasTriggerStay);
    EXPECT_FALSE(find("Body")->hasTriggerStay);
}
