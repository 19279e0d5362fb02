// Tracing guides on the fixture scene: the brush's reactions for every hairstyle, the tracing
// rule both tools share, the brush's drag, and the faults the tables tolerate.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/log.h"
#include "engine/draw/sprite.h"
#include "engine/tween/tween.h"
#include "game/shell/tween_helpers.h"
#include "game/studio/brush.h"
#include "game/studio/guides.h"
#include "game/studio/hair_styles.h"
#include "game/studio/making_manager.h"
#include "game/studio/scessor.h"
#include "studio/support/studio_support.h"

using namespace studiotest;
using engine::Vec2;

namespace {

// Each name is the last part of a scene path under "Guides/", so it must match its object letter
// for letter. shownGuides() looks at no other guide, so one left out of this list could appear at
// the wrong time unnoticed.
const std::vector<std::string> kAllGuides = {"LeftArrow",     "RighttArrow",  "StraightArrow",
                                             "circularArrow", "LeftToRight2", "LeftToRight3",
                                             "LeftToRight"};

class TraceTest : public StudioTest {
protected:
    game::Brush& brush() { return component<game::Brush>("Brush2"); }
    // Comparing the whole set checks both sides at once: the expected guide has to be shown and
    // the other guides in the list have to be hidden.
    std::set<std::string> shownGuides() {
        std::set<std::string> out;
        for (const auto& g : kAllGuides)
            if (shown("Guides/" + g)) out.insert(g);
        return out;
    }
    // Cuts through "LeftToRight" with the scissors (hairstyles 1, 3, 4).
    void cut() { carryAll("Scissor"); }
    // Ends with a slash so that a child's name can follow directly: pieces(2) + "Base" is
    // "Styles/Hair2Style/Pieces/Base".
    std::string pieces(int hair) { return "Styles/Hair" + std::to_string(hair) + "Style/Pieces/"; }
};

// ---- the tables --------------------------------------------------------------------------

struct Step {
    // Must already be shown when the step begins, so each step's guide also appears in the
    // shownAfter of the step before it.
    const char* guide; // the guide traced
    // The exact set left on screen, where an empty set means that the hairstyle has no further
    // guide.
    std::set<std::string> shownAfter;
    // Values after the step, not increments. hairCounter is compared for hairstyles 2 to 4 alone;
    // in the rows for 0 and 1 it is a filler 0.
    int hairCounter, counter2, counter;
};

TEST_F(TraceTest, EachHairstyleReactsToItsGuidesInOrder) {
    using S = std::set<std::string>;
    struct Case {
        int hair;
        std::vector<Step> steps;
    };
    // Hairstyles 2 and 4 share this sequence: left and right alternate three times, then the
    // circular guide ends it. That last step raises hairCounter to 7 but leaves counter2 at 6 and
    // sets counter to 1 instead.
    const std::vector<Step> sides = {
        {"LeftArrow", S{"RighttArrow"}, 1, 1, 0}, {"RighttArrow", S{"LeftArrow"}, 2, 2, 0},
        {"LeftArrow", S{"RighttArrow"}, 3, 3, 0}, {"RighttArrow", S{"LeftArrow"}, 4, 4, 0},
        {"LeftArrow", S{"RighttArrow"}, 5, 5, 0}, {"RighttArrow", S{"circularArrow"}, 6, 6, 0},
        {"circularArrow", S{}, 7, 6, 1},
    };
    // In every row counter turns 1 at the last step and not before. counter2 stays 0 for
    // hairstyles 1 and 0, while for hairstyle 3 it still rises to 3 on the final guide.
    const Case cases[] = {
        {1, {{"StraightArrow", S{"circularArrow"}, 0, 0, 0}, {"circularArrow", S{}, 0, 0, 1}}},
        {2, sides},
        {3,
         {{"circularArrow", S{"LeftToRight2"}, 1, 1, 0},
          {"LeftToRight2", S{"LeftToRight3"}, 2, 2, 0},
          {"LeftToRight3", S{}, 3, 3, 1}}},
        {4, sides},
        {0, {{"LeftArrow", S{}, 0, 0, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hairstyle " + std::to_string(c.hair));
        // Each hairstyle needs a fresh run and scene, since the counters expected in its steps
        // start from 0.
        restartRun();
        Options o;
        o.hair = c.hair;
        load(o);
        if (c.hair == 1 || c.hair == 3 || c.hair == 4) cut();
        // Read after the cut, so that celebrations from before the brush's work stay out of the
        // count per guide.
        const size_t cheersBefore = celebrations().size();
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            SCOPED_TRACE("guide " + std::to_string(i + 1) + ", " + s.guide);
            // ASSERT leaves the whole test body, so a guide that fails to appear also ends the
            // check of the hairstyles after it.
            ASSERT_TRUE(shown(std::string("Guides/") + s.guide));
            carryAll("Brush2");
            EXPECT_EQ(shownGuides(), s.shownAfter);
            EXPECT_EQ(brush().counter2, s.counter2);
            EXPECT_EQ(brush().counter, s.counter);
            // childNumber is one past the last point passed: 2 after point 1, and kPoints + 1 once
            // the guide is complete.
            EXPECT_EQ(brush().childNumber, kPoints + 1);
            EXPECT_EQ(celebrations().size(), cheersBefore + i + 1) << "one celebration a guide";
            if (c.hair >= 2) {
                auto& hair = object("Styles/Hair" + std::to_string(c.hair) + "Style")
                                 .getComponent<game::HairPieces>()
                                 ->hairCounter;
                EXPECT_EQ(hair, s.hairCounter);
                // Hairstyles 2 and 4 swap their pieces for the finished look, while hairstyle 3
                // keeps what it has built up. With hairstyle 2, three guides show pieces 0 to 2;
                // after the seventh, Piece6 stands alone and Base is hidden. Hairstyle 3 ends with
                // pieces 0 to 2 and Base all shown.
                const bool finished = s.counter == 1 && c.hair != 3;
                const int count = c.hair == 3 ? 3 : 7;
                for (int p = 0; p < count; ++p) {
                    const bool expected =
                        finished ? p == count - 1 : p < s.hairCounter; // only the finished look
                    EXPECT_EQ(shown(pieces(c.hair) + "Piece" + std::to_string(p)), expected)
                        << "piece " << p;
                }
                EXPECT_EQ(shown(pieces(c.hair) + "Base"), !finished);
            }
        }
        // Hairstyle 1 has no piece counter to compare, so its progress is read from which objects
        // are shown after both guides.
        if (c.hair == 1) {
            EXPECT_FALSE(shown("Styles/Hair1Style/SHair1"));
            EXPECT_TRUE(shown("Styles/Hair1Style/SHair2"));
            EXPECT_FALSE(shown("Styles/Hair1Style/StraightHint"));
            EXPECT_TRUE(shown("Styles/Hair1Style/CircularHint"));
            EXPECT_FALSE(shown("Styles/Hair1Style/Hair2"));
            EXPECT_TRUE(shown("Styles/Hair1Style/Hair3"));
        }
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(contentErrors().empty()) << contentErrors().front();
    }
}

// ---- the tracing rule --------------------------------------------------------------------

TEST_F(TraceTest, OnlyThePendingPointCountsAndEachOnce) {
    load(Options{}); // hairstyle 2: the brush and its left guide
    auto& points = component<game::GuidePoints>("Brush2");
    auto mask = [&](int k) {
        return component<engine::SpriteMask>("Guides/LeftArrow/P" + std::to_string(k)).enabled();
    };
    // Point 1 is still pending here, so passing over 2 and 3 must neither switch off their masks
    // nor advance the count.
    carry("Brush2", {2, 3});
    EXPECT_TRUE(mask(2)) << "a \"Player\" point is passed over without a count";
    EXPECT_EQ(points.progress.count, 0);
    carry("Brush2", {1});
    EXPECT_FALSE(mask(1));
    // Passing a point hands the "BrushDetector" tag to the next one, which is what makes that
    // point the pending one.
    EXPECT_EQ(object("Guides/LeftArrow/P2").tag(), "BrushDetector");
    EXPECT_EQ(brush().childNumber, 2);

    // A second report of a passed point (a double report, or re-entering it) counts nothing.
    auto& p1 = component<engine::CircleCollider>("Guides/LeftArrow/P1");
    // Calls the handler directly, without moving the brush. Had the repeat counted, the count
    // would be 2 and P3 would have lost its "Player" tag.
    points.onTriggerEnter(p1);
    EXPECT_EQ(points.progress.count, 1);
    EXPECT_EQ(object("Guides/LeftArrow/P3").tag(), "Player");

    // Two reports of the last point in one frame finish the guide once.
    carry("Brush2", {2, 3});
    // Point 4 is pending now. The first call completes the guide, and the second arrives with no
    // frame in between, so the guard against a double finish cannot depend on a later update.
    auto& p4 = component<engine::CircleCollider>("Guides/LeftArrow/P4");
    points.onTriggerEnter(p4);
    points.onTriggerEnter(p4);
    EXPECT_EQ(celebrations().size(), 1u);
    EXPECT_EQ(brush().counter2, 1);
    EXPECT_EQ(component<game::Hair2>("Styles/Hair2Style").hairCounter, 1);
}

TEST_F(TraceTest, AReArmedGuideIsTracedAsNew) {
    load(Options{});
    carryAll("Brush2"); // left guide: re-armed, hidden
    // Arming happens when the guide is finished, while it is hidden, and not when it is next
    // shown.
    EXPECT_TRUE(game::studio::isArmed(object("Guides/LeftArrow")));
    EXPECT_FALSE(shown("Guides/LeftArrow"));
    carryAll("Brush2"); // right guide: shows the left guide again
    ASSERT_TRUE(shown("Guides/LeftArrow"));
    // The first tracing switched these masks off one by one; all of them must be on again for a
    // second pass.
    for (int k = 1; k <= kPoints; ++k)
        EXPECT_TRUE(
            component<engine::SpriteMask>("Guides/LeftArrow/P" + std::to_string(k)).enabled());
    carry("Brush2", {1, 2});
    EXPECT_EQ(brush().childNumber, 3) << "1 + the index of point 2, after the picture";
    carry("Brush2", {3, 4});
    EXPECT_FALSE(shown("Guides/LeftArrow"));
    // Left, right and left again make three finished guides, so counter2 runs on across the
    // re-arming.
    EXPECT_EQ(brush().counter2, 3);
}

TEST_F(TraceTest, AGuideMaskRevealsOnlyItsOwnPicture) {
    load(Options{});
    auto& left = component<engine::Sprite>("Guides/LeftArrow/Picture");
    auto& right = component<engine::Sprite>("Guides/RighttArrow/Picture");
    auto& leftMask = component<engine::SpriteMask>("Guides/LeftArrow/P1");
    auto& rightMask = component<engine::SpriteMask>("Guides/RighttArrow/P1");
    // If both guides used one mask group, the masks on one guide's points would also reveal the
    // other guide's picture.
    EXPECT_EQ(left.maskGroup, leftMask.group);
    EXPECT_EQ(right.maskGroup, rightMask.group);
    EXPECT_NE(left.maskGroup, right.maskGroup);
}

// ---- the brush's drag --------------------------------------------------------------------

TEST_F(TraceTest, TheBrushIsOnTopWhileDraggedAndBouncesHomeKeepingPassedPoints) {
    load(Options{});
    seconds(1.1f); // slid in
    auto& sprite = component<engine::Sprite>("Brush2");
    // Read before the press, as the value that the release has to restore.
    const int order = sprite.order;
    // Picks the brush up at its resting place, the same spot it must be back at after the bounce.
    press({0, -3});
    frames(1);
    moveTo(pointAt(1));
    frames(1);
    EXPECT_EQ(sprite.order, game::Brush::kHeldOrder);
    moveTo(pointAt(2));
    frames(1);
    release();
    frames(1);
    EXPECT_EQ(sprite.order, order) << "its order back on release";
    seconds(1.05f);
    EXPECT_NEAR(object("Brush2").transform().position().x, 0, 1e-3f);
    EXPECT_NEAR(object("Brush2").transform().position().y, -3, 1e-3f);
    EXPECT_FALSE(component<engine::SpriteMask>("Guides/LeftArrow/P2").enabled()) << "kept";
    EXPECT_EQ(object("Guides/LeftArrow/P3").tag(), "BrushDetector");
    // Resumes at point 3. The guide can finish only if the bounce home left points 1 and 2
    // counted.
    drag("Brush2", {pointAt(3), pointAt(4)});
    EXPECT_FALSE(shown("Guides/LeftArrow"));
    EXPECT_TRUE(shown("Guides/RighttArrow"));
}

TEST_F(TraceTest, TheFinishedBrushLeavesOnceAtItsNextReturnAndTheBroochComes) {
    load(Options{});
    seconds(1.1f);
    for (int g = 0; g < 6; ++g)
        carryAll("Brush2");
    // The last (circular) guide traced by finger, held until the end.
    drag("Brush2", {pointAt(1), pointAt(2), pointAt(3), pointAt(4)}, false);
    EXPECT_EQ(brush().counter, 1);
    EXPECT_FALSE(shown("BrouchStage")) << "finished while held: nothing yet";
    release();
    // Stops about halfway through the return, so the second press catches the brush in motion.
    seconds(0.5f);
    press(object("Brush2").transform().position().xy()); // grabbed mid-bounce
    frames(1);
    EXPECT_FALSE(brush().returnTween().isPlaying()) << "the grab ends the way home";
    release();
    // By now about 1.4 s have passed since the first release. If the interrupted return still
    // completed, the brooch stage would already be showing.
    seconds(0.9f);
    EXPECT_FALSE(shown("BrouchStage")) << "1 s after the second release, not the first";
    seconds(0.2f);
    EXPECT_TRUE(shown("BrouchStage"));
    // With its collider off, the brush can't be grabbed again as it leaves.
    EXPECT_FALSE(component<engine::BoxCollider>("Brush2").enabled());
    seconds(1.1f);
    EXPECT_NEAR(object("Brush2").transform().position().x, -5, 1e-3f) << "it left";
    // The stage is already marked as ended, so the extra OnComplete() below must leave the brush
    // where it is.
    EXPECT_TRUE(brush().stageEnded());
    // A stray completion call (a second return in flight) ends nothing again.
    brush().OnComplete();
    EXPECT_NEAR(object("Brush2").transform().position().x, -5, 1e-3f);
}

// ---- faults ------------------------------------------------------------------------------

TEST_F(TraceTest, WithoutHairstyleComponentsTheBrushRowsAndCelebrationsStillRun) {
    Options o;
    o.hairComponents = false;
    load(o);
    carryAll("Brush2");
    EXPECT_EQ(shownGuides(), (std::set<std::string>{"RighttArrow"}));
    EXPECT_EQ(celebrations().size(), 1u);
    const auto errors = contentErrors();
    // An ASSERT, because errors[0] is read next and would be out of range on an empty list.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("component Brush, method OnTriggerEnter"), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find("no Hair2 on the shown hairstyle"), std::string::npos) << errors[0];
}

TEST_F(TraceTest, AMissingGuideSkipsOnlyItsRow) {
    Options o;
    o.missingGuides = {"RighttArrow"};
    load(o);
    carryAll("Brush2");
    EXPECT_EQ(celebrations().size(), 1u);
    // Finishing the left guide both re-arms it and shows the right one. The missing right guide
    // costs just the second part, and the count still goes up.
    EXPECT_EQ(brush().counter2, 1) << "the left guide was still re-armed";
    const auto errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Right is not set"), std::string::npos) << errors[0];
}

TEST_F(TraceTest, ALeft1WithNoPieceLeftLogsAndShowsNothing) {
    Options o;
    // The first left guide and the right guide use up both pieces, so the third trace is the first
    // to ask for one that isn't there.
    o.pieces2 = 2;
    load(o);
    carryAll("Brush2");
    carryAll("Brush2");
    EXPECT_TRUE(contentErrors().empty());
    carryAll("Brush2"); // a third left guide: no third piece
    // Stays at 2: a request without a piece is logged and does not advance the counter.
    EXPECT_EQ(component<game::Hair2>("Styles/Hair2Style").hairCounter, 2);
    EXPECT_TRUE(shown("Guides/RighttArrow")) << "the guides go on";
    const auto errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no piece left"), std::string::npos) << errors[0];
}

TEST_F(TraceTest, WithoutASoundManagerTheGuidesStillReact) {
    Options o;
    // Only the celebration needs the sound manager, so the guide rows and the hair piece must go
    // through, with a single logged error.
    o.sound = false;
    load(o);
    carryAll("Brush2");
    EXPECT_EQ(shownGuides(), (std::set<std::string>{"RighttArrow"}));
    EXPECT_EQ(component<game::Hair2>("Styles/Hair2Style").hairCounter, 1);
    const auto errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u) << "the celebration only";
    EXPECT_NE(errors[0].find("no SoundManager_Own"), std::string::npos) << errors[0];
}

} // namespace
