// The scissors and the brooch on the fixture scene, played by the pointer.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "engine/draw/sprite.h"
#include "engine/tween/tween.h"
#include "game/shell/tween_helpers.h"
#include "game/studio/brouch.h"
#include "game/studio/brush.h"
#include "game/studio/making_manager.h"
#include "game/studio/scessor.h"
#include "studio/support/studio_support.h"

using namespace studiotest;
using engine::Vec2;

namespace {

// Where the tools end their slide and where the brooch rests, so a press here grabs either of
// them. It has to follow the positions in scene().
constexpr Vec2 kHome{0, -3};
constexpr Vec2 kSpot{0, 2};

class ToolsTest : public StudioTest {
protected:
    // Looked up on every call instead of being stored, because restartRun() and a scene load
    // replace the objects.
    game::Scessor& scissors() { return component<game::Scessor>("Scissor"); }
    Vec2 at(const std::string& path) { return object(path).transform().position().xy(); }
    // Reads whether the helper is enabled, which is true as soon as the slide begins. The arrival
    // has to be checked by position, about a second later.
    bool brushSlidIn() { return component<game::TweenMoveHelper>("Brush2").enabled(); }
    std::vector<Vec2> guidePoints() {
        std::vector<Vec2> out;
        for (int k = 1; k <= kPoints; ++k)
            out.push_back(pointAt(k));
        return out;
    }
    // Compares whole log lines, so "Scissor snip" does not count "Scissor stop"; a match adds 1.
    int count(const std::string& line) {
        int n = 0;
        for (const auto& l : soundLog_)
            n += l == line;
        return n;
    }
    // Loads hairstyle `hair` and waits for the scissors to slide in.
    void loadScissors(int hair) {
        // The slide lasts 1 second and the extra 0.1 covers the frames around it. After this the
        // scissors stand at kHome.
        Options o;
        o.hair = hair;
        load(o);
        seconds(1.1f);
    }
    // Shows the brooch stage, as the finished brush would.
    void loadBrooch(const Options& o = {}) {
        // The stage is switched on by hand, which spares the test the scissors and brush steps.
        // The frame afterwards lets the brooch and the spot start.
        load(o);
        object("BrouchStage").setActive(true);
        frames(1);
    }
};

// ---- scissors ----------------------------------------------------------------------------

TEST_F(ToolsTest, ACutWhileHeldShowsTheBrushGuideAtOnceAndTheToolsSwapAfterTheRelease) {
    struct Case {
        int hair;
        const char* guide;
    };
    // Each hairstyle gets a fresh run, so the single celebration expected below is not added to
    // those of the case before.
    for (const Case c :
         {Case{4, "LeftArrow"}, Case{3, "circularArrow"}, Case{1, "StraightArrow"}}) {
        SCOPED_TRACE("hairstyle " + std::to_string(c.hair));
        restartRun();
        loadScissors(c.hair);
        // The pointer stays down after the fourth point, which separates what the cut does at once
        // from what waits for the release.
        drag("Scissor", guidePoints(), false);
        EXPECT_TRUE(shown(std::string("Guides/") + c.guide)) << "at once, still held";
        EXPECT_FALSE(shown("Guides/LeftToRight"));
        EXPECT_EQ(scissors().counter, game::Scessor::kCut);
        EXPECT_FALSE(component<engine::BoxCollider>("Scissor").enabled());
        // The first hairstyle has no Pieces node, and pictureAt() would throw on the missing path.
        if (c.hair != 1) {
            EXPECT_EQ(pictureAt("Styles/Hair" + std::to_string(c.hair) + "Style/Pieces/Base"),
                      "test/base_cut");
        }
        seconds(0.5f);
        EXPECT_FALSE(brushSlidIn()) << "nothing more while held";
        release();
        // 0.95 and the later 0.1 seconds bracket the 1 second return: nothing may happen before it
        // ends, and the hand-over must have begun by 1.05.
        seconds(0.95f);
        EXPECT_FALSE(brushSlidIn());
        EXPECT_NE(pictureAt("Styles/Hair1Style/SHair1"), "test/hair_cut");
        EXPECT_TRUE(celebrations().empty());
        seconds(0.1f);
        EXPECT_TRUE(brushSlidIn()) << "1 s after the release";
        EXPECT_EQ(pictureAt("Styles/Hair1Style/SHair1"), "test/hair_cut") << "at departure";
        EXPECT_EQ(celebrations().size(), 1u);
        // Gives both slides time to end, the scissors' to x = -5 and the brush's to x = 0.
        seconds(1.1f);
        EXPECT_NEAR(at("Scissor").x, -5, 1e-3f) << "the scissors left";
        EXPECT_NEAR(at("Brush2").x, 0, 1e-3f) << "the brush came";
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(contentErrors().empty()) << contentErrors().front();
    }
}

TEST_F(ToolsTest, AHalfwayReleaseSendsTheScissorsHomeAndTracingGoesOn) {
    loadScissors(4);
    // Two of four points are traced before the release, so the return must end at home without
    // starting the hand-over.
    drag("Scissor", {pointAt(1), pointAt(2)});
    seconds(1.1f);
    EXPECT_NEAR(at("Scissor").y, -3, 1e-3f);
    EXPECT_FALSE(brushSlidIn()) << "home, not cut: no hand-over";
    EXPECT_EQ(object("Guides/LeftToRight/P3").tag(), "BrushDetector");
    // Begins with a new press at the scissors' present place. The guide can only finish here if
    // the first two points still count.
    drag("Scissor", {pointAt(3), pointAt(4)});
    EXPECT_TRUE(shown("Guides/LeftArrow"));
}

TEST_F(ToolsTest, TheBladesSnipOnlyWhileTheScissorsMove) {
    loadScissors(4);
    auto& bladeA = object("Scissor/BladeA");
    auto helperOn = [&] { return bladeA.getComponent<game::TweenRotateHelper>()->enabled(); };
    // Holding without moving for three frames separates the sound, which belongs to the press,
    // from the blades, which belong to the movement.
    press(kHome);
    frames(3);
    EXPECT_FALSE(helperOn()) << "pressed, not moved";
    EXPECT_EQ(count("Scissor snip"), 1) << "the snip sound on the press";
    moveTo({0.5f, -2});
    frames(2);
    EXPECT_TRUE(helperOn());
    EXPECT_TRUE(engine::tween::isPlaying(bladeA));
    release();
    frames(1);
    EXPECT_FALSE(helperOn());
    EXPECT_FALSE(engine::tween::isPlaying(bladeA));
    // Compared with exactly 0, so stopping the tween at whatever angle it had reached would not
    // pass.
    EXPECT_EQ(bladeA.transform().localEulerAngles().z, 0) << "at rest again";
    EXPECT_EQ(count("Scissor stop"), 1);
    // A second drag snips again.
    seconds(1.1f);
    // The wait before this brings the scissors home, otherwise the press at kHome would miss them.
    // The second drag shows that stopping the blades once does not keep them from starting again.
    press(kHome);
    frames(1);
    moveTo({-0.5f, -2});
    frames(2);
    EXPECT_TRUE(helperOn());
    EXPECT_TRUE(engine::tween::isPlaying(bladeA));
}

TEST_F(ToolsTest, AGrabMidBounceEndsTheReturnAndTheScissorsFinishOnce) {
    loadScissors(4);
    drag("Scissor", {pointAt(1), pointAt(2)});
    // Half of the 1 second return is done, so the scissors are between the guide and home when
    // they are grabbed.
    seconds(0.5f);
    press(at("Scissor")); // grabbed on the way home
    frames(1);
    EXPECT_FALSE(scissors().returnTween().isPlaying());
    const Vec2 held = at("Scissor");
    // Longer than what was left of the return, so a tween that was still running would have moved
    // the scissors by now.
    seconds(1.2f);
    EXPECT_NEAR(at("Scissor").x, held.x, 1e-4f) << "it stays under the finger";
    EXPECT_NEAR(at("Scissor").y, held.y, 1e-4f);
    for (int k : {3, 4}) {
        moveTo(pointAt(k));
        frames(1);
    }
    EXPECT_TRUE(shown("Guides/LeftArrow"));
    release();
    // The time counts from the second release: no brush at 0.9 seconds, but one at 1.05.
    seconds(0.9f);
    EXPECT_FALSE(brushSlidIn()) << "only the last return counts";
    seconds(0.15f);
    EXPECT_TRUE(brushSlidIn());
    // The hand-over has already begun, so this call must not start a second celebration or another
    // departure.
    scissors().OnComplete(); // a stray second completion
    seconds(1.1f);
    EXPECT_EQ(celebrations().size(), 1u) << "finished once";
    EXPECT_NEAR(at("Scissor").x, -5, 1e-3f);
}

// ---- the brooch --------------------------------------------------------------------------

TEST_F(ToolsTest, TheBroochSnapsUnderTheFingerAndTheCharacterTurnsHalfASecondLater) {
    loadBrooch();
    press(kHome);
    frames(1);
    EXPECT_TRUE(shown("Canvas/RefBrouch")) << "the reference shows while held";
    // Clears the log so that the trigger lines counted below come from this movement alone.
    engine::log::clear();
    moveTo({0, 0});
    frames(1);
    moveTo(kSpot);
    frames(1); // enters the spot
    EXPECT_TRUE(shown("BrouchStage/FrontSwitchBtn"));
    EXPECT_EQ(logLines("Trigger : ").size(), 1u);
    frames(1); // the first overlap report snaps it
    // The half second before the turn is measured from this frame, the one in which the brooch
    // snapped.
    const double snappedAt = eng().time().time;
    // The snap removes the drag component, which is why the later moves and the release have no
    // effect on the brooch.
    EXPECT_EQ(object("BrouchStage/Brooch").getComponent<game::Brouch>(), nullptr);
    EXPECT_FALSE(shown("Canvas/RefBrouch"));
    EXPECT_NEAR(at("BrouchStage/Brooch").x, 0, 1e-4f);
    EXPECT_NEAR(at("BrouchStage/Brooch").y, kSpot.y, 1e-4f);
    EXPECT_FALSE(logLines(" Stay : ").empty());

    moveTo({1.5f, 1});
    frames(2);
    EXPECT_NEAR(at("BrouchStage/Brooch").x, 0, 1e-4f) << "no longer dragged";
    release();
    frames(1);
    EXPECT_NEAR(at("BrouchStage/Brooch").y, kSpot.y, 1e-4f) << "the release does nothing";

    // Checks every frame up to 0.48 seconds, and ASSERT ends the test at the first early turn. The
    // 0.05 seconds that follow carry the time past 0.5.
    while (eng().time().time < snappedAt + 0.48) {
        frames(1);
        ASSERT_TRUE(shown("Back")) << "no turn before 0.5 s";
    }
    seconds(0.05f);
    EXPECT_FALSE(shown("Back"));
    EXPECT_FALSE(shown("BrouchStage"));
    EXPECT_TRUE(shown("Set/Bride/Front3"));
    // The reports that came before the stage hid each turn again, to the same front view.
    seconds(1);
    EXPECT_FALSE(shown("Back"));
    EXPECT_TRUE(shown("Set/Bride/Front3"));
    EXPECT_TRUE(contentErrors().empty()) << contentErrors().front();
}

TEST_F(ToolsTest, ABroochDroppedOutsideBouncesHomeAndDragsAgain) {
    loadBrooch();
    // The spot covers x from -0.2 to 0.2 and y from 1.8 to 2.2, so a brooch with radius 0.2 does
    // not touch it at either point.
    drag("BrouchStage/Brooch", {{1, 0}, {1.5f, 0.5f}});
    EXPECT_FALSE(shown("Canvas/RefBrouch")) << "hidden on release";
    seconds(0.3f);
    // Home is y = -3, so the sum is the distance from it; a brooch that jumped home at once would
    // give 0.
    EXPECT_GT(std::abs(at("BrouchStage/Brooch").y + 3), 0.01f) << "on its way";
    seconds(0.8f);
    EXPECT_NEAR(at("BrouchStage/Brooch").x, 0, 1e-3f);
    EXPECT_NEAR(at("BrouchStage/Brooch").y, -3, 1e-3f);
    drag("BrouchStage/Brooch", {{-1, -1}}, false);
    EXPECT_NEAR(at("BrouchStage/Brooch").x, -1, 1e-3f);
    EXPECT_TRUE(shown("Canvas/RefBrouch"));
    // Grabbed on its way home, it stays under the finger.
    release();
    seconds(0.4f);
    const Vec2 there = at("BrouchStage/Brooch");
    // The press follows 0.4 seconds into the return. The half second of waiting afterwards would
    // show any movement that had gone on.
    press(there);
    frames(1);
    seconds(0.5f);
    EXPECT_NEAR(at("BrouchStage/Brooch").x, there.x, 1e-3f);
    EXPECT_NEAR(at("BrouchStage/Brooch").y, there.y, 1e-3f);
    release();
    frames(1);
}

TEST_F(ToolsTest, EachStartDrawsABroochPictureAndTheReferenceMatchesIt) {
    std::set<std::string> seen;
    // Eight visits make a chance repeat unlikely: if the three pictures are drawn evenly and
    // independently, all eight agree once in 3^7 = 2187 runs.
    for (int visit = 0; visit < 8; ++visit) {
        if (visit == 0)
            loadBrooch();
        else {
            // Later visits load the scene again within the same engine, as a return to the studio
            // does, instead of beginning a new run.
            eng().scenes().load("HairMaking");
            frames(2);
            object("BrouchStage").setActive(true);
            frames(1);
        }
        const std::string picture = pictureAt("BrouchStage/Brooch");
        EXPECT_EQ(pictureAt("Canvas/RefBrouch"), picture);
        seen.insert(picture);
    }
    EXPECT_GT(seen.size(), 1u) << "drawn anew each time";
    for (const auto& p : seen)
        EXPECT_TRUE(p == item("brooch", 0) || p == item("brooch", 1) || p == item("brooch", 2))
            << p;
}

TEST_F(ToolsTest, ABroochWithoutPicturesKeepsItsOwnAndASpotWithoutAStudioSaysSoOnce) {
    Options o;
    // Gives the brooch an empty list of pictures. The start must then leave the scene's own
    // picture in place and log one error that names the list.
    o.brouches = 0;
    loadBrooch(o);
    EXPECT_EQ(pictureAt("BrouchStage/Brooch"), "test/brooch_initial");
    auto errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("component Brouch, method Start: brouches is empty"),
              std::string::npos)
        << errors[0];

    // Starts over with a new engine and an empty sound log before the scene without a manager is
    // loaded.
    restartRun();
    Options none;
    none.controller = false;
    loadBrooch(none);
    drag("BrouchStage/Brooch", {{0, 0}, kSpot}, false);
    frames(2);
    EXPECT_NEAR(at("BrouchStage/Brooch").y, kSpot.y, 1e-4f) << "the snap still places it";
    // Longer than the half second before the turn, so reports that repeat or come late would have
    // been logged before the count.
    seconds(1);
    errors = logLines("component BrouchCollider"); // the buttons bound to the studio say more
    ASSERT_EQ(errors.size(), 1u) << "once, however many reports";
    EXPECT_NE(errors[0].find("no MakingManager"), std::string::npos) << errors[0];
}

} // namespace
