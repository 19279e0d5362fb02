// The braid decoration on fixture scenes: which braid it shows after each way in, the throw
// of a decoration, keeping or discarding it on release, and Next.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "braiding/support/braid_support.h"
#include "engine/core/random.h"
#include "engine/core/scenes.h"
#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "engine/sound/sound.h"
#include "game/levels/braid_decor.h"
#include "game/levels/braiding.h"
#include "game/shell/keys.h"
#include "game/washing/hair_washing.h"

using namespace braidtest;
using engine::GameObject;
using engine::Vec2;
using engine::Vec3;
using game::BraidDecorDrag;
using game::BraidDecorObj;

namespace {

// Runs the decoration scene from the choice of the braid, through throwing, moving and discarding
// decorations, to the growth of Next. A click on a decoration button makes a copy of a template;
// the copy flies into the hair and gets its drag component on landing, and from then on presses
// and releases decide whether it stays. The helpers below wait for that state, so that tests can
// start from a decoration that takes a press. Tests that loop over cases call fresh() before each
// one, and times may be off by two frames.
constexpr double kFrame = 1.0 / 60;

class DecorationTest : public BraidTest {
protected:
    BraidDecorObj& decor() { return comp<BraidDecorObj>("Decor"); }
    // The decorations made so far (the holder's children after the six templates).
    std::vector<GameObject*> copies() {
        std::vector<GameObject*> out;
        auto& holder = at("Holder");
        // The six templates hold places 0 to 5, so copies begin at 6. An object marked for
        // destruction can still be among the children and is not counted.
        for (int k = 6; k < holder.childCount(); ++k)
            if (!holder.child(k).destroyPending()) out.push_back(&holder.child(k));
        return out;
    }
    // Throws decoration i and lets it land (its drag started: it takes a press).
    GameObject& land(int i) {
        decor().DecorBtnClick(i);
        // The controller keeps the copy it has just made in objj, where it can be found before it
        // lands.
        GameObject* thrown = decor().objj.get();
        // An exception is used because gtest's ASSERT macros work just in functions that return
        // void, and this one returns a reference.
        if (!thrown) throw std::runtime_error("no throw");
        until(
            [&] {
                auto* drag = thrown->getComponent<BraidDecorDrag>();
                // The component alone is not enough: it is added at the landing but ignores a
                // press until it has started.
                return drag && drag->started();
            },
            2);
        return *thrown;
    }
    Vec2 worldOf(GameObject& o) { return o.transform().position().xy(); }
    // Presses the decoration, puts it at a local point and lets go there.
    void releaseAt(GameObject& decoration, Vec2 local) {
        press(worldOf(decoration));
        frames(1);
        // Setting the position directly, with the finger still, makes the release judge exactly
        // this point, free of rounding from a simulated drag.
        decoration.transform().setLocalPosition({local.x, local.y, 0});
        release();
        frames(1);
    }
    std::vector<std::string> shownBraids() {
        std::vector<std::string> out;
        // Goes through all five braids, so comparing the result with a single entry also proves
        // that no second braid shows.
        for (int s = 5; s <= 9; ++s)
            if (at("Braids/B" + std::to_string(s)).activeSelf()) out.push_back(std::to_string(s));
        return out;
    }
};

// ---- the braid shown ----------------------------------------------------------------------

TEST_F(DecorationTest, TheBraidShownIsTheOneJustBraidedElseTheSavedHairstyle) {
    enum Way { LevelButton, SalonHairstyle, DirectLoad };
    struct Case {
        Way way;
        int number;     // the level button, or the hairstyle
        int hairNumber; // saved before
        const char* shown;
        int logged; // after "Selected Hairs : "
    };
    // The logged number is the hairstyle minus 5: 6 gives 1, 0 gives -5 and 10 gives 5. Level
    // buttons 1 to 5 lead to hairstyles 6, 7, 5, 8 and 9, and their rows save another number
    // beforehand, so that the braided one is seen to win. The last three rows save a number
    // without a braid, so nothing may show.
    const Case cases[] = {{LevelButton, 1, 1, "6", 1},     {LevelButton, 2, 1, "7", 2},
                          {LevelButton, 3, 0, "5", 0},     {LevelButton, 4, 1, "8", 3},
                          {LevelButton, 5, 8, "9", 4},     {SalonHairstyle, 5, 5, "5", 0},
                          {SalonHairstyle, 6, 6, "6", 1},  {SalonHairstyle, 7, 7, "7", 2},
                          {SalonHairstyle, 8, 8, "8", 3},  {SalonHairstyle, 9, 9, "9", 4},
                          {DirectLoad, 0, 5, "5", 0},      {DirectLoad, 0, 9, "9", 4},
                          {DirectLoad, 0, 0, nullptr, -5}, {DirectLoad, 0, 1, nullptr, -4},
                          {DirectLoad, 0, 10, nullptr, 5}};
    for (const Case& c : cases) {
        // A braid finished in an earlier case would otherwise win over the saved number in the
        // direct loads.
        fresh();
        eng().prefs().setInt(game::keys::HairNumber, c.hairNumber);
        std::vector<std::pair<std::string, json>> scenes = {
            {"6.1.HairBraidSelec", selectionScene()}, {"7.BraidDecoration", decorScene()}};
        for (int i = 1; i <= 5; ++i)
            scenes.emplace_back(
                "6.HairBraided" + std::to_string(i),
                braidingScene({.arrows = 1, .style = styleOfScene(i), .animTime = 0.5f}));
        const std::string label = "way " + std::to_string(c.way) + " number " +
                                  std::to_string(c.number) + " saved " +
                                  std::to_string(c.hairNumber);
        if (c.way == DirectLoad) {
            // Loading the decoration directly means nothing was braided in this run, so the saved
            // hairstyle decides.
            openBuild(scenes, "7.BraidDecoration");
        } else {
            openBuild(scenes, "6.1.HairBraidSelec");
            if (c.way == LevelButton)
                comp<game::BraidSelection>("Selection").BraidSelect(c.number);
            else
                eng().scenes().load(game::HairWashing::sceneForHair(c.number));
            // The scene asked for above is in place after this frame; tracing needs its arrow.
            frames(1);
            trace(1);
            // Next is fully grown after 0.5 + 0.35 = 0.85 seconds, so it can be clicked.
            step(1);
            clickButton("Canvas/NextBtn");
            // One frame changes the scene and another lets the decoration settle before its braid
            // and log are read.
            frames(2);
        }
        ASSERT_EQ(scene(), "7.BraidDecoration") << label;
        const auto shown = shownBraids();
        EXPECT_EQ(logLines("Selected Hairs : " + std::to_string(c.logged)).size(), 1u) << label;
        if (c.shown) {
            EXPECT_EQ(shown, std::vector<std::string>{c.shown}) << label;
            EXPECT_TRUE(contentErrors().empty()) << label;
        } else {
            // No braid at all is expected here, rather than a fallback to the first one.
            EXPECT_TRUE(shown.empty()) << label;
            ASSERT_EQ(contentErrors().size(), 1u) << label;
            EXPECT_NE(contentErrors()[0].find("All_Braids"), std::string::npos) << label;
        }
    }
}

TEST_F(DecorationTest, WithNoBraidTheSceneGoesOn) {
    openDecor({.hairNumber = 0}); // nothing braided, no hairstyle saved
    EXPECT_EQ(contentErrors().size(), 1u);
    GameObject& thrown = land(1);
    EXPECT_NE(thrown.getComponent<BraidDecorDrag>(), nullptr);
    // With the half second that the throw took, about 4.5 seconds have passed, beyond the 4 + 0.35
    // that Next needs.
    step(4);
    EXPECT_EQ(at("Canvas/NextBtn").transform().localScale(), (Vec3{1, 1, 0}));
}

TEST_F(DecorationTest, NextGrowsInFourSecondsAfterTheStart) {
    openDecor();
    auto& next = at("Canvas/NextBtn").transform();
    // The limit of 6 leaves room beyond the expected 4 seconds, so a late button shows as a wrong
    // time.
    const double started = until([&] { return next.localScale().x > 0; }, 6);
    EXPECT_NEAR(started, 4, 2 * kFrame);
    const double grown = until([&] { return next.localScale().x >= 1; });
    EXPECT_NEAR(grown, 0.35, 2 * kFrame);
    EXPECT_EQ(next.localScale(), (Vec3{1, 1, 0}));
}

// ---- the throw ----------------------------------------------------------------------------

TEST_F(DecorationTest, AThrowLandsInHalfASecondOnTheSeededSourcesNextPoint) {
    openDecor();
    // A copy of the random source, taken before the click, predicts the landing point without
    // using up the game's own numbers. The draws must be in the same order as in the throw, x
    // before y, or the two values would not match.
    engine::Random expected = eng().random();
    const float x = expected.range(BraidDecorObj::kThrowMinX, BraidDecorObj::kThrowMaxX);
    const float y = expected.range(BraidDecorObj::kThrowMinY, BraidDecorObj::kThrowMaxY);
    soundLog_.clear();
    decor().DecorBtnClick(4);
    GameObject* thrown = decor().objj.get();
    ASSERT_NE(thrown, nullptr);
    EXPECT_EQ(thrown->parent(), &at("Holder")) << "under the template's holder";
    EXPECT_EQ(thrown->transform().localPosition(), at("Holder/T4").transform().localPosition())
        << "it starts where the template is";
    // While waiting is false, a copy is in flight and clicks are ignored; the landing sets it to
    // true again.
    EXPECT_FALSE(decor().waiting);
    EXPECT_EQ(sounds("Sound").size(), 1u) << "the button clicks";
    // The drag component is added at the landing, so its presence marks that moment.
    const double landed = until([&] { return thrown->getComponent<BraidDecorDrag>() != nullptr; });
    EXPECT_NEAR(landed, 0.5, 2 * kFrame);
    EXPECT_TRUE(decor().waiting);
    // Compared exactly: the flight must end on the drawn point itself and not merely near it.
    EXPECT_EQ(thrown->transform().localPosition(), (Vec3{x, y, 0}));
    EXPECT_TRUE(BraidDecorDrag::inHairArea(thrown->transform().localPosition()));
    EXPECT_EQ(copies().size(), 1u);
    EXPECT_TRUE(contentErrors().empty());
}

TEST_F(DecorationTest, AClickDuringAThrowMakesNothing) {
    openDecor();
    decor().DecorBtnClick(0);
    // Five frames are about 0.08 seconds, well inside the half second flight.
    frames(5);
    decor().DecorBtnClick(1);
    // Together with the first five this makes 45 frames, or 0.75 seconds, so the first throw has
    // landed and a second would be visible.
    frames(40);
    ASSERT_EQ(copies().size(), 1u) << "two quick clicks make one decoration";
    EXPECT_EQ(copies()[0]->name(), "T0");
    land(1);
    EXPECT_EQ(copies().size(), 2u) << "after the landing a click throws again";
}

TEST_F(DecorationTest, ABadButtonOrTemplateThrowsNothingAndTheButtonsStayUsable) {
    struct Case {
        const char* label;
        int index;
        DecorOptions options;
    };
    // Templates are numbered 0 to 5, so -1 and 6 lie just outside on either side. The third case
    // has a valid index but a template that cannot be thrown; template 0 must stay usable there,
    // as the throw below needs it.
    const Case cases[] = {{"index -1", -1, {}},
                          {"index 6", 6, {}},
                          {"template without collider", 2, {.templateCollider = false}}};
    for (const Case& c : cases) {
        fresh();
        openDecor(c.options);
        // Counting from here leaves out lines that opening the scene may have reported.
        const size_t before = contentErrors().size();
        decor().DecorBtnClick(c.index);
        frames(2);
        EXPECT_EQ(contentErrors().size(), before + 1) << c.label;
        // A refused click must leave this true. No landing would follow to set it again, and the
        // buttons would stay dead.
        EXPECT_TRUE(decor().waiting) << c.label;
        EXPECT_TRUE(copies().empty()) << c.label;
        land(0);
        EXPECT_EQ(copies().size(), 1u) << c.label << ": the next click throws";
    }
}

TEST_F(DecorationTest, ACopyOfAHiddenTemplateStaysHidden) {
    openDecor({.templateShown = false});
    // The flight and the start of the drag must run for a hidden copy too, or land() would never
    // see it ready and the buttons would stay blocked.
    GameObject& thrown = land(3);
    EXPECT_FALSE(thrown.activeSelf());
    EXPECT_TRUE(decor().waiting);
}

// ---- release: kept or discarded -----------------------------------------------------------

TEST_F(DecorationTest, ADecorationLetGoInsideTheHairAreaStaysElseItGoes) {
    struct Case {
        Vec2 local;
        bool kept;
    };
    // Each edge is tried on both sides, 0.01 apart: x 2.49 stays and 2.5 goes, x -2.32 stays and
    // -2.33 goes, y -1.45 stays and -1.46 goes, y 3.77 stays and 3.78 goes. The other axis is 0 in
    // these rows, so one edge alone decides.
    const Case cases[] = {{{2.5f, 0}, false},
                          {{2.49f, 0}, true},
                          {{-2.33f, 0}, false},
                          {{-2.32f, 0}, true},
                          {{0, -1.46f}, false},
                          {{0, -1.45f}, true},
                          {{0, 3.78f}, false},
                          {{0, 3.77f}, true},
                          {{3, 4}, false},
                          {{0, -3.4f}, false},
                          // The ends of the throw's range lie inside.
                          {{BraidDecorObj::kThrowMinX, BraidDecorObj::kThrowMinY}, true},
                          {{BraidDecorObj::kThrowMaxX, BraidDecorObj::kThrowMaxY}, true},
                          {{BraidDecorObj::kThrowMinX, BraidDecorObj::kThrowMaxY}, true},
                          {{BraidDecorObj::kThrowMaxX, BraidDecorObj::kThrowMinY}, true}};
    for (const Case& c : cases) {
        fresh();
        openDecor();
        // OnDecorationPlaced, heard as a one-shot on the controller: at the landing, and at a
        // release on the hair.
        at("Decor").addComponent<engine::SoundSource>();
        decor().OnDecorationPlaced.add(at("Decor"), "SoundSource", "PlayOneShot", "placed");
        GameObject& decoration = land(0);
        EXPECT_EQ(sounds("Decor").size(), 1u) << "landed";
        // This reference turns false once the object is destroyed, whereas the plain C++ reference
        // must not be used after that.
        const engine::Ref<GameObject> alive = &decoration;
        auto& drag = *decoration.getComponent<BraidDecorDrag>();
        int ups = 0;
        drag.ActionUpEvent.add([&] { ++ups; });
        const std::string label =
            "(" + std::to_string(c.local.x) + ", " + std::to_string(c.local.y) + ")";
        press(worldOf(decoration));
        frames(1);
        // A held decoration is drawn at order 50 and returns to its own order when let go.
        EXPECT_EQ(decoration.getComponent<engine::Sprite>()->order, 50) << label << ": held";
        decoration.transform().setLocalPosition({c.local.x, c.local.y, 0});
        // Cleared after the landing and the press, so that the counts below belong to the release
        // alone.
        soundLog_.clear();
        release();
        frames(1);
        // The event fires once whether the decoration is kept or discarded.
        EXPECT_EQ(ups, 1) << label;
        EXPECT_EQ(sounds("Decor").size(), c.kept ? 1u : 0u) << label << ": placed again if kept";
        char logged[64];
        // Two decimals and a z of 0.00, so the first case looks for "(2.50, 0.00, 0.00)".
        std::snprintf(logged, sizeof logged, "(%.2f, %.2f, 0.00)", c.local.x, c.local.y);
        EXPECT_EQ(logLines(logged).size(), 1u) << label << ": the position is logged";
        if (c.kept) {
            // A full second would reveal a decoration that slowly moves back to where it was
            // picked up.
            step(1);
            ASSERT_TRUE(alive) << label;
            EXPECT_EQ(decoration.transform().localPosition(), (Vec3{c.local.x, c.local.y, 0}))
                << label << ": no way home";
            EXPECT_EQ(decoration.getComponent<engine::Sprite>()->order, kSort) << label;
            EXPECT_NE(decoration.getComponent<BraidDecorDrag>(), nullptr) << label;
            EXPECT_TRUE(sounds("Sound").empty()) << label;
            EXPECT_EQ(vibrations(), 0) << label;
        } else {
            // Drag and collider go at once, before the shrinking ends, so the vanishing decoration
            // cannot be picked up again.
            EXPECT_EQ(decoration.getComponent<BraidDecorDrag>(), nullptr) << label << ": retired";
            EXPECT_EQ(decoration.getComponent<engine::BoxCollider>(), nullptr) << label;
            EXPECT_EQ(sounds("Sound").size(), 1u) << label << ": a click";
            EXPECT_EQ(vibrations(), 1) << label;
            // A little longer than the quarter second after which the discarded object is
            // destroyed.
            step(0.3f);
            EXPECT_FALSE(alive) << label << ": gone";
        }
        EXPECT_TRUE(contentErrors().empty()) << label;
    }
}

TEST_F(DecorationTest, ADiscardedDecorationShrinksAndTurnsAndIsGoneAtAQuarterSecond) {
    openDecor();
    GameObject& decoration = land(2);
    const engine::Ref<GameObject> alive = &decoration;
    releaseAt(decoration, {3, 0});
    const double t0 = eng().time().time;
    // Both start at -1, so an event that does not happen within the loop fails the time checks
    // below.
    double halfTurnAt = -1, goneAt = -1;
    float lastScale = 1, lastTurn = 0;
    while (eng().time().time - t0 < 0.5) {
        frames(1);
        const double t = eng().time().time - t0;
        // Must come before the transform is read, as the object may have been destroyed in the
        // frame just run.
        if (!alive) {
            goneAt = t;
            break;
        }
        const Vec3 s = decoration.transform().localScale();
        const float turn = decoration.transform().localEulerAngles().z;
        EXPECT_LE(s.x, lastScale);
        EXPECT_EQ(s.x, s.y);
        EXPECT_GE(turn, lastTurn);
        // The object goes at 0.25 of the turn's 0.3 seconds. The turn has then covered 1 -
        // (1/6)^2, about 0.97 of the way, or 175 degrees.
        EXPECT_LT(turn, 180) << "gone before the turn ends";
        // The turn covers 1 - (1 - 0.5)^2 = 0.75 of 180 degrees at half its time, which is 135
        // degrees at 0.15 seconds.
        if (halfTurnAt < 0 && turn >= 135) halfTurnAt = t; // out-quadratic: 3/4 at half time
        lastScale = s.x;
        lastTurn = turn;
    }
    EXPECT_NEAR(goneAt, 0.25, 2 * kFrame);
    EXPECT_NEAR(halfTurnAt, 0.15, 2 * kFrame) << "the turn runs toward 180 over 0.3 s";
    EXPECT_LT(lastScale, 0.1f);
}

TEST_F(DecorationTest, AMovedDecorationStaysWhereItIsLetGo) {
    openDecor();
    GameObject& decoration = land(0);
    const Vec2 from = worldOf(decoration);
    // The finger moves in world coordinates, so the holder's position is added to the wanted local
    // point.
    const Vec2 to{kHolderAt.x + 1.2f, kHolderAt.y + 2.5f}; // local (1.2, 2.5)
    carry(from, to, 12);
    // Leaves time for a movement back to the landing point to show, if there were one.
    step(1);
    EXPECT_NEAR(decoration.transform().localPosition().x, 1.2f, 1e-3f);
    EXPECT_NEAR(decoration.transform().localPosition().y, 2.5f, 1e-3f);
    // And again: placed decorations can be moved any number of times.
    carry(worldOf(decoration), {kHolderAt.x - 1, kHolderAt.y}, 6);
    step(1);
    EXPECT_NEAR(decoration.transform().localPosition().x, -1, 1e-3f);
    EXPECT_NEAR(decoration.transform().localPosition().y, 0, 1e-3f);
    // Two moves must not leave the order raised to the value used while held.
    EXPECT_EQ(decoration.getComponent<engine::Sprite>()->order, kSort);
}

TEST_F(DecorationTest, ADecorationCannotBeDraggedDuringItsThrow) {
    openDecor();
    decor().DecorBtnClick(0);
    GameObject* thrown = decor().objj.get();
    // Ten frames are about 0.17 seconds, so the half second flight is still going on.
    frames(10);
    const Vec3 before = thrown->transform().localPosition();
    press(worldOf(*thrown));
    frames(1);
    moveTo({-2, 3});
    frames(1);
    // The finger's world point is turned into a local one by subtracting the holder's position;
    // the copy would be there if it had followed the finger.
    EXPECT_NE(thrown->transform().localPosition().xy(), Vec2(-2 - kHolderAt.x, 3 - kHolderAt.y));
    EXPECT_NE(thrown->transform().localPosition(), before) << "it keeps flying";
    release();
    // Brings the total to 42 frames, 0.7 seconds, so the flight has ended and the press did not
    // prevent the landing.
    frames(30);
    EXPECT_NE(thrown->getComponent<BraidDecorDrag>(), nullptr);
}

TEST_F(DecorationTest, APressInTheFrameOfTheLandingLeavesItsHomeOrderAlone) {
    openDecor();
    decor().DecorBtnClick(0);
    GameObject* thrown = decor().objj.get();
    // Stops as soon as the component exists, unlike land(), which also waits for its start. That
    // gap is what this test is about.
    until([&] { return thrown->getComponent<BraidDecorDrag>() != nullptr; });
    press(worldOf(*thrown)); // the next frame's input comes before the new drag starts
    frames(1);
    EXPECT_EQ(thrown->getComponent<engine::Sprite>()->order, kSort) << "not picked up";
    // The home order is what a release restores. If it were recorded after a press had raised the
    // order to 50, the decoration would keep drawing at 50 once let go.
    EXPECT_EQ(thrown->getComponent<BraidDecorDrag>()->homeOrder, kSort);
    release();
    frames(1);
    // A later press and release must work as usual, so the early press has not left the drag half
    // begun.
    releaseAt(*thrown, {1, 1});
    EXPECT_EQ(thrown->getComponent<engine::Sprite>()->order, kSort);
    EXPECT_EQ(thrown->transform().localPosition(), (Vec3{1, 1, 0}));
}

TEST_F(DecorationTest, WithoutASoundManagerDecorationsStillFly) {
    openDecor({.soundManager = false});
    // The scene may report the absent manager on opening, so the click is measured by the
    // increase.
    const size_t before = contentErrors().size();
    GameObject& decoration = land(5);
    EXPECT_EQ(contentErrors().size(), before + 1) << "one line for the button's click";
    // Local x 4 lies beyond the right edge of the hair, which makes this release a discard.
    releaseAt(decoration, {4, 0});
    step(0.3f);
    EXPECT_TRUE(copies().empty()) << "the discard goes on without its click";
}

} // namespace
