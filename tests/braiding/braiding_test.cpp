// A braiding scene on fixture scenes: tracing checkpoint by checkpoint, the step's
// completion, the wait before the next arrow and Next, and the scene's content faults.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "braiding/support/braid_support.h"
#include "engine/core/scenes.h"
#include "engine/draw/sprite.h"
#include "engine/sound/sound.h"
#include "game/levels/braiding.h"

using namespace braidtest;
using engine::Vec2;

namespace {

// Traces arrows on braiding scenes built in code and checks what the controller, the checkpoints,
// the sections and the Next button do in reply. A test opens a scene with openBraiding, moves a
// simulated finger with press, moveTo, release or trace, lets frames run, then reads active flags,
// component fields, sounds and content error lines. Tests that loop over cases call fresh() first,
// so that error lines and counters of one case do not leak into the next. Measured times may be
// off by two of these frames.
constexpr float kFrame = 1.0f / 60;

class BraidingTest : public BraidTest {
protected:
    game::Braid1Obj& braid() { return comp<game::Braid1Obj>("Braid"); }
    // Arrows and checkpoints both count from 1: coll(1, 2) gives "Arrows/Arrow1/Coll2".
    std::string coll(int arrow, int k) {
        return "Arrows/Arrow" + std::to_string(arrow) + "/Coll" + std::to_string(k);
    }
    bool shown(const std::string& path) { return at(path).activeSelf(); }
};

TEST_F(BraidingTest, AStepIsTracedInOrderOverSeveralStrokes) {
    openBraiding();
    EXPECT_EQ(braid().counter, 0);
    EXPECT_EQ(game::Braid1Obj::lastBraided, 6) << "the scene's hairstyle, taken at start";
    // First stroke: Coll1 and Coll2, then the finger lifts.
    press(checkpointAt(1, 1));
    // Input takes effect when a frame runs, so a frame must pass between moving the finger and
    // checking the result.
    frames(1);
    EXPECT_TRUE(shown(coll(1, 2))) << "a press on Coll1 reveals Coll2";
    EXPECT_FALSE(shown(coll(1, 1) + "/Pulse")) << "a passed checkpoint stops pulsing";
    EXPECT_TRUE(shown(coll(1, 2) + "/Pulse")) << "the next one pulses";
    moveTo(checkpointAt(1, 2));
    frames(1);
    EXPECT_TRUE(shown(coll(1, 3)));
    release();
    frames(1);
    // A hover (no press) over the revealed checkpoint does nothing: touch first.
    moveTo(checkpointAt(1, 3));
    frames(5);
    EXPECT_FALSE(shown(coll(1, 4)));
    for (int k = 1; k <= 3; ++k)
        EXPECT_TRUE(shown(coll(1, k))) << "revealed checkpoints stay, Coll" << k;
    // Second stroke from where the first ended, third on the last checkpoint.
    tapAt(checkpointAt(1, 3));
    EXPECT_TRUE(shown(coll(1, 4)));
    EXPECT_FALSE(at(coll(1, 4)).getComponent<game::Col4>()->done());
    soundLog_.clear();
    tapAt(checkpointAt(1, 4));
    auto& arrow = at("Arrows/Arrow1");
    EXPECT_TRUE(arrow.activeSelf()) << "the arrow's object stays";
    EXPECT_FALSE(arrow.getComponent<engine::Sprite>()->enabled()) << "its drawing goes";
    for (int k = 1; k <= 4; ++k)
        EXPECT_FALSE(shown(coll(1, k))) << "Coll" << k;
    EXPECT_TRUE(shown("Sections/Section1"));
    // Time_Delay is taken from the AnimTime of the arrow's last checkpoint as the step completes;
    // this fixture's value is 1 second.
    EXPECT_FLOAT_EQ(braid().Time_Delay, 1);
    EXPECT_EQ(completions(), 1);
    EXPECT_TRUE(contentErrors().empty());
}

TEST_F(BraidingTest, ACheckpointNotYetRevealedDoesNothing) {
    openBraiding();
    // Over Coll3's and Coll4's places before Coll2 shows.
    press(checkpointAt(1, 3));
    frames(1);
    // The finger stays down while it moves, so a missing press cannot be the reason that nothing
    // happens.
    moveTo(checkpointAt(1, 4));
    frames(3);
    release();
    frames(1);
    for (int k = 2; k <= 4; ++k)
        EXPECT_FALSE(shown(coll(1, k))) << "Coll" << k;
    // Coll2 revealed but skipped: the finger jumps from Coll1 to Coll3's place.
    press(checkpointAt(1, 1));
    frames(1);
    // One jump, with no point in between, keeps the finger from touching Coll2 on its way. Coll3
    // must then stay hidden, as Coll2 is what reveals it.
    moveTo(checkpointAt(1, 3));
    frames(3);
    moveTo(checkpointAt(1, 4));
    frames(3);
    release();
    frames(1);
    EXPECT_TRUE(shown(coll(1, 2)));
    EXPECT_FALSE(shown(coll(1, 3)));
    EXPECT_FALSE(shown(coll(1, 4)));
    EXPECT_FALSE(shown("Sections/Section1"));
    EXPECT_EQ(completions(), 0);
}

TEST_F(BraidingTest, TheNextArrowShowsOnlyAfterTheSectionsTime) {
    openBraiding({.arrows = 3, .animTime = 1.25f});
    trace(1);
    EXPECT_FALSE(shown("Arrows/Arrow2"));
    // The result of until is the time waited in seconds, counted here from the end of the trace.
    const double shownAfter = until([&] { return shown("Arrows/Arrow2"); });
    EXPECT_NEAR(shownAfter, 1.25, 2 * kFrame);
    // The counter is the zero-based place of the current arrow in the list: 0 for Arrow1, 1 for
    // Arrow2.
    EXPECT_EQ(braid().counter, 1);
    EXPECT_TRUE(shown(coll(2, 1)));
    EXPECT_FALSE(shown(coll(2, 2)));
    // Next is hidden by a scale of 0, not by its active flag, so the scale is what the tests
    // watch.
    EXPECT_EQ(at("Canvas/NextBtn").transform().localScale().x, 0) << "Next waits for the last step";
}

TEST_F(BraidingTest, AfterTheLastStepNextGrowsInAfterTheSectionsTime) {
    struct Case {
        int arrows;
        float animTime;
    };
    // With one arrow the first step is also the last, so the wait must lead straight to Next.
    for (const Case c : {Case{1, 0.5f}, Case{3, 1.5f}}) {
        fresh();
        openBraiding({.arrows = c.arrows, .animTime = c.animTime});
        const std::string label = std::to_string(c.arrows) + " arrows";
        // The hooks, heard as one-shots on the controller's object.
        at("Braid").addComponent<engine::SoundSource>();
        braid().OnStepDone.add(at("Braid"), "SoundSource", "PlayOneShot", "step");
        braid().OnBraidDone.add(at("Braid"), "SoundSource", "PlayOneShot", "braid");
        // With three arrows this traces 1 and 2 and waits for the following arrow each time; with
        // one arrow it does not run.
        for (int n = 1; n < c.arrows; ++n) {
            trace(n);
            EXPECT_EQ(sounds("Braid").size(), size_t(n)) << label << ": OnStepDone as it is traced";
            until([&] { return shown("Arrows/Arrow" + std::to_string(n + 1)); });
        }
        trace(c.arrows);
        auto& next = at("Canvas/NextBtn").transform();
        const double started = until([&] { return next.localScale().x > 0; });
        EXPECT_NEAR(started, c.animTime, 2 * kFrame) << label;
        // For three arrows the expected list is "Braid step" three times, then "Braid braid".
        // Comparing whole lists also checks the order.
        std::vector<std::string> hooks(size_t(c.arrows), "Braid step");
        hooks.push_back("Braid braid");
        EXPECT_EQ(sounds("Braid"), hooks) << label << ": OnBraidDone with Next";
        // This second wait begins when the first growth was seen, so 0.35 is the length of the
        // growth alone, without the section's time.
        const double grown = until([&] { return next.localScale().x >= 1; });
        EXPECT_NEAR(grown, 0.35, 2 * kFrame) << label;
        EXPECT_EQ(next.localScale(), (engine::Vec3{1, 1, 0})) << label;
        // The counter stops on the last arrow and does not run past the list: three arrows leave
        // it at 2.
        EXPECT_EQ(braid().counter, c.arrows - 1) << label;
        EXPECT_EQ(completions(), c.arrows) << label << ": one completion sound a step";
        EXPECT_TRUE(contentErrors().empty()) << label;
    }
}

TEST_F(BraidingTest, AFingerRestingOnTheLastCheckpointCompletesTheStepOnce) {
    openBraiding();
    trace(1, 40);
    tapAt(checkpointAt(1, 4), 20); // the spot again, the checkpoint gone
    EXPECT_EQ(completions(), 1);
    // Slightly more than the section's 1 second, so that the next arrow has appeared.
    step(1.2f);
    EXPECT_TRUE(shown("Arrows/Arrow2"));
    EXPECT_EQ(braid().counter, 1) << "one step, not one a frame";
}

TEST_F(BraidingTest, TheWaitComesFromTheSectionsAnimTime) {
    struct Case {
        float animTime;
        float delay;
        size_t lines;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // Zero is a valid wait and reports nothing. A negative, NaN or infinite time becomes 0 with
    // one error line. NaN needs its own case because it compares false with every number, so a
    // plain test for less than zero would miss it.
    const Case cases[] = {{0.5f, 0.5f, 0}, {1.5f, 1.5f, 0},       {0, 0, 0},
                          {-1, 0, 1},      {std::nanf(""), 0, 1}, {inf, 0, 1}};
    for (const Case& c : cases) {
        fresh();
        openBraiding();
        // Changing the field after opening is early enough, because it is read when the step
        // completes.
        at(coll(1, 4)).getComponent<game::Col4>()->AnimTime = c.animTime;
        trace(1);
        const std::string label = "AnimTime " + std::to_string(c.animTime);
        EXPECT_FLOAT_EQ(braid().Time_Delay, c.delay) << label;
        EXPECT_EQ(contentErrors().size(), c.lines) << label;
        EXPECT_NEAR(until([&] { return shown("Arrows/Arrow2"); }), c.delay, 2 * kFrame) << label;
    }
}

TEST_F(BraidingTest, AStepWithoutItsSectionOrControllerStillCompletesOnce) {
    struct Case {
        const char* label;
        BraidingOptions options;
        const char* field;
    };
    const Case cases[] = {{"no section", {.section = false}, "Braid_To_On"},
                          {"no controller", {.controller = false}, "Braid_Controller"}};
    for (const Case& c : cases) {
        fresh();
        openBraiding(c.options);
        trace(1, 30);
        // Coll4's spot is touched again after it is gone; a second completion would show up as
        // another sound or error line.
        tapAt(checkpointAt(1, 4), 10);
        const auto errors = contentErrors();
        ASSERT_EQ(errors.size(), 1u) << c.label;
        EXPECT_NE(errors[0].find(c.field), std::string::npos) << c.label << ": " << errors[0];
        EXPECT_FALSE(shown(coll(1, 4))) << c.label;
        EXPECT_EQ(completions(), 1) << c.label;
        step(1.1f);
        EXPECT_TRUE(shown("Arrows/Arrow2")) << c.label << ": the braiding goes on";
        EXPECT_EQ(contentErrors().size(), 1u) << c.label;
    }
}

TEST_F(BraidingTest, AnArrowListWithAGapLeavesTheGapOut) {
    // absentArrow counts from zero, so 1 empties Arrow2's place in the list. The object itself
    // remains in the scene and must stay hidden.
    openBraiding({.arrows = 3, .absentArrow = 1});
    ASSERT_EQ(contentErrors().size(), 1u) << "one line at start";
    EXPECT_NE(contentErrors()[0].find("AllWorking_Arrows"), std::string::npos);
    trace(1);
    step(1.1f);
    EXPECT_FALSE(shown("Arrows/Arrow2"));
    EXPECT_TRUE(shown("Arrows/Arrow3"));
    // The empty place still counts: the counter goes from 0 to 2, the list position of Arrow3.
    EXPECT_EQ(braid().counter, 2);
    trace(3);
    // Covers the 1 second wait and the 0.35 second growth, 1.35 seconds together.
    step(1.5f);
    EXPECT_EQ(at("Canvas/NextBtn").transform().localScale().x, 1);
    EXPECT_EQ(contentErrors().size(), 1u);
}

TEST_F(BraidingTest, AnEmptyArrowListShowsNextAtOnce) {
    openBraiding({.arrows = 0});
    EXPECT_EQ(contentErrors().size(), 1u);
    // There is no section to wait for, so 0.4 seconds need to cover just the 0.35 second growth.
    step(0.4f);
    EXPECT_EQ(at("Canvas/NextBtn").transform().localScale().x, 1);
}

TEST_F(BraidingTest, NextCoversTheScreenThenOpensTheDecoration) {
    openBraiding({.arrows = 1, .style = 8, .animTime = 0.5f});
    trace(1);
    // The wait of 0.5 and the growth of 0.35 end at 0.85 seconds, so Next is at full size when
    // clicked.
    step(1);
    clickButton("Canvas/NextBtn");
    EXPECT_TRUE(at("Canvas/Loading").activeSelf());
    // The click shows the loading panel at once, but the scene changes in the next frame, so the
    // panel covers the old scene until then.
    EXPECT_EQ(scene(), "6.HairBraided1");
    frames(1);
    EXPECT_EQ(scene(), "7.BraidDecoration");
    EXPECT_EQ(game::Braid1Obj::lastBraided, 8);
}

TEST_F(BraidingTest, AHairstyleThatIsNoBraidIsNamed) {
    // The braided hairstyles in these tests are 5 to 9, so 3 has no braid.
    openBraiding({.style = 3});
    ASSERT_EQ(contentErrors().size(), 1u);
    EXPECT_NE(contentErrors()[0].find("BraidStyle"), std::string::npos);
    trace(1);
    EXPECT_TRUE(shown("Sections/Section1")) << "the braiding itself goes on";
}

TEST_F(BraidingTest, WithoutASoundManagerTheStepsGoOn) {
    openBraiding({.arrows = 2, .animTime = 0.5f, .soundManager = false});
    trace(1);
    step(0.6f);
    EXPECT_TRUE(shown("Arrows/Arrow2"));
    // The missing sound manager is reported once and must not stop the step before its section and
    // wait.
    EXPECT_EQ(contentErrors().size(), 1u);
}

} // namespace
