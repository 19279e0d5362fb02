// The hair cutting level on a fixture scene: the three tools dragged by the pointer over the
// hair groups, the works and their timing, the resets, the one-tool-at-a-time lock, the drop
// targets' highlight, the Next button's award, and the faults.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/draw/animation.h"
#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "engine/sound/sound.h"
#include "engine/ui/ui.h"
#include "game/levels/hair_cutting.h"
#include "levels/support/levels_support.h"

using namespace levelstest;
using engine::Vec2;
using engine::Vec3;

namespace {

// One frame at 60 per second. The tests below count time in frames, so 4 * 60 frames are 4 s, and
// this turns a counted number of frames back into seconds.
constexpr float kFrame = 1.0f / 60;

// Compares x and y separately and ignores z, so a drawing depth cannot fail a position check. A
// difference equal to eps already counts as apart.
bool near(Vec3 a, Vec2 b, float eps = 1e-3f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps;
}

// Fixture that plays the level through the pointer: openLevel builds the scene, useTool performs a
// whole drag, and the other helpers read the outcome back from the components by object name. Time
// passes only where a test or helper steps frames.
class CuttingTest : public LevelsTest {
protected:
    void openLevel(const CuttingOptions& o = {}) { open("5.HairCutting", cuttingScene(o)); }
    game::HairCuttingObj& level() { return comp<game::HairCuttingObj>("Level"); }
    game::MianHairHandler& group(const std::string& name) {
        return comp<game::MianHairHandler>(name);
    }
    // The level locks a tool by taking its drag component away, so the component's presence is
    // what tells the tests whether a tool is free.
    bool hasDrag(const std::string& tool) {
        return at(tool).getComponent<game::HairCuttingDrag>() != nullptr;
    }
    engine::Color tintOf(const std::string& path) { return comp<engine::Sprite>(path).color; }
    // Grabs the tool where it is, holds it until it has turned (the grower turns when grabbed),
    // carries it so that its tip lies on `target` and lets go.
    void useTool(const std::string& tool, Vec2 target, bool letGo = true) {
        // With letGo false the pointer stays pressed over the target, and the caller must release
        // it before the next gesture.
        engine::GameObject& t = at(tool);
        const Vec2 from = t.transform().position().xy();
        press(from);
        frames(15);
        // Measured only after the 15 held frames, because a turn of the tool swings its tip to
        // another offset. A tool without children uses the fixture's tipOffset() instead.
        const Vec2 tip = t.childCount() > 0
                             ? (t.child(0).transform().position() - t.transform().position()).xy()
                             : tipOffset();
        // The pointer moves the tool's origin, so it has to end at target minus tip: with the
        // target at (2, 1) and the tip at (0.5, 0.5) it ends at (1.5, 0.5). Ten steps with a frame
        // after each let the level see the tool on its way instead of one leap, and k is 1 on the
        // last.
        for (int i = 1; i <= 10; ++i) {
            const float k = float(i) / 10;
            moveTo({from.x + (target.x - tip.x - from.x) * k,
                    from.y + (target.y - tip.y - from.y) * k});
            frames(1);
        }
        if (letGo) {
            release();
            frames(1);
        }
    }
    // Steps until the group shows another length; the seconds that took (-1: it did not).
    float secondsUntilLengthChanges(const std::string& g, float limit) {
        // The length is compared after each frame, so the answer is a whole number of frames: a
        // change in the 119th frame gives 119/60, about 1.98 s. Frames run before the call are not
        // counted.
        const int before = group(g).active_ChildNmbr;
        for (int f = 1; f <= int(limit * 60); ++f) {
            frames(1);
            if (group(g).active_ChildNmbr != before) return float(f) * kFrame;
        }
        return -1;
    }
};

// ---- the works, as one table ---------------------------------------------------------------

struct WorkCase {
    // One row of the table: a tool let go over a target from a given starting length, and all that
    // should follow. A work refused at the end of the range still has lengthAfter at 0 or 2, not
    // -1, because the level does take the tool there.
    const char* tool;
    const char* target; // a group, "StaticHair", or "" (nothing)
    int lengthBefore;
    int lengthAfter; // -1: the group is not worked
    float doneAfter; // seconds from the release until the length changes (0: no change)
    bool vibrates;
    const char* picturesNow; // the first length's picture after a straightening, or null
};

// Length 0 is the longest and 2 the shortest, so scissors raise the number and the grower lowers
// it; at either end the length stays and the device vibrates instead. The straightener never
// changes the length, only pictures.
const WorkCase kWorks[] = {
    {"Scissor", "LHair1", 0, 1, 2.0f, false, nullptr},
    {"Scissor", "RHairs2", 1, 2, 2.0f, false, nullptr},
    {"Scissor", "LHairs3", 2, 2, 0, true, nullptr}, // already shortest
    {"Grower", "RHairs1", 2, 1, 2.7f, false, nullptr},
    {"Grower", "LHair2", 1, 0, 2.7f, false, nullptr},
    {"Grower", "RHairs3", 0, 0, 0, true, nullptr}, // already longest
    {"Straight", "RHairs2", 0, 0, 0, false, "straight_r2_0"},
    {"Straight", "RHairs3", 1, 1, 0, false, "straight_r3_0"},
    {"Straight", "LHair2", 2, 2, 0, false, "straight_l2_0"},
    {"Straight", "LHairs3", 0, 0, 0, false, "straight_l3_0"},
    {"Straight", "LHair1", 0, 0, 0, false, "LHair1_Len0"}, // a group without straight pictures
    {"Straight", "StaticHair", 0, -1, 0, false, "straight_top"},
    {"Scissor", "StaticHair", 0, -1, 0, false, nullptr}, // only the straightener works there
    {"Grower", "StaticHair", 0, -1, 0, false, nullptr},
    {"Scissor", "", 0, -1, 0, false, nullptr},
    {"Grower", "", 0, -1, 0, false, nullptr},
};

TEST_F(CuttingTest, EachToolWorksOnWhatItIsLetGoOver) {
    for (const WorkCase& c : kWorks) {
        restart();
        openLevel({.startLength = std::to_string(c.lengthBefore)});
        const std::string label =
            std::string(c.tool) + " on \"" + c.target + "\" at " + std::to_string(c.lengthBefore);
        // Held as std::string so that the comparisons below compare text; == between two const
        // char* would compare addresses.
        const std::string target = c.target;
        const bool onGroup = !target.empty() && target != "StaticHair";
        // True when the level accepts the target, even if nothing changes: scissors on LHairs3 at
        // length 2 count as a work that vibrates. On StaticHair, where lengthAfter is -1, only the
        // straightener counts.
        const bool works =
            c.lengthAfter >= 0 || (target == "StaticHair" && std::string(c.tool) == "Straight");
        const Vec2 point = target.empty()           ? Vec2{0, -1.5f}
                           : target == "StaticHair" ? staticHairPoint()
                                                    : groupPoint(target);
        const Vec2 home = toolHome(c.tool);
        // A finished work raises the level's hook, heard as a one-shot on the controller.
        at("Level").addComponent<engine::SoundSource>();
        level().OnWorkDone.add(at("Level"), "SoundSource", "PlayOneShot", "work done");
        // A work refused at the end of the range must not raise OnWorkDone, so such rows expect no
        // sound on the controller.
        const bool celebrates = works && !c.vibrates;
        useTool(c.tool, point, false);
        // Held over the target: it is the drop target, its length grey, the others locked.
        const std::string shown =
            onGroup ? target + "/Len" + std::to_string(c.lengthBefore) : "StaticHair";
        EXPECT_EQ(level().HairDetect_Bool, works) << label;
        // For an empty target `shown` still names StaticHair, so these checks are made only for
        // rows where the level accepts the target.
        if (works) {
            EXPECT_EQ(level().WorkingHair.get(), &at(target)) << label;
            EXPECT_FLOAT_EQ(tintOf(shown).r, 0.5f) << label;
        }
        EXPECT_TRUE(at(std::string(c.tool) + "/" + at(c.tool).child(0).name()).activeSelf())
            << label << ": the tip shows while held";
        // A single comparison checks both sides of the lock: the held tool keeps its drag
        // component and the other two have lost theirs.
        for (const char* other : {"Scissor", "Straight", "Grower"})
            EXPECT_EQ(hasDrag(other), std::string(other) == c.tool) << label << " " << other;
        // Emptied while the tool is still held, so that a sound from the grab or the drag is not
        // counted as a sound of the work.
        soundLog_.clear();
        release();
        frames(1);
        EXPECT_FALSE(at(c.tool).child(0).activeSelf()) << label;
        // The drop target and its grey are cleared on release even when a work has just begun; the
        // work must go on without them.
        EXPECT_FALSE(level().HairDetect_Bool) << label;
        for (auto& picture : level().AllWorkingHairs)
            EXPECT_FLOAT_EQ(picture->color.r, 1) << label << ": white again";
        if (!works) {
            // Home in a 0.2 s jump, the others free again at once.
            for (const char* other : {"Scissor", "Straight", "Grower"}) {
                // A frame passes before each check, so the third tool is checked three frames into
                // the loop. With the one after the release and the 12 below that makes 16 frames,
                // 0.27 s, which is past the 0.2 s jump. The released tool is in the loop too, so
                // it has its drag back before it lands.
                frames(1);
                EXPECT_TRUE(hasDrag(other)) << label << " " << other;
            }
            frames(12);
            EXPECT_TRUE(near(at(c.tool).transform().localPosition(), home)) << label;
            EXPECT_EQ(comp<engine::Sprite>(c.tool).order, 20) << label << ": its home order";
            EXPECT_NEAR(at(c.tool).transform().localEulerAngles().z, 0, 1e-3f) << label;
            EXPECT_TRUE(events("vibrate").empty()) << label;
            EXPECT_TRUE(contentErrors().empty()) << label;
            // What follows concerns a tool at work, so rows without a work end here.
            continue;
        }
        // A working tool has neither a drag component nor a box collider. Both are there again
        // after the reset, which the checks at the end of the row confirm.
        EXPECT_FALSE(hasDrag(c.tool)) << label << ": working";
        EXPECT_EQ(at(c.tool).getComponent<engine::BoxCollider>(), nullptr) << label;
        if (onGroup && c.doneAfter > 0) {
            const float took = secondsUntilLengthChanges(target, 4);
            // One frame has already run since the release, so a change due at 2.0 s is counted as
            // about 1.98 s. The tolerance of 1.5 frames, 0.025 s, covers that frame and little
            // more.
            EXPECT_NEAR(took, c.doneAfter, 1.5f * kFrame) << label;
            EXPECT_EQ(group(target).active_ChildNmbr, c.lengthAfter) << label;
            // Just one of the three length children may be active, and its index must agree with
            // active_ChildNmbr.
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(at(target).child(i).activeSelf(), i == c.lengthAfter) << label;
        }
        // Four more seconds carry the tool through the rest of its work and its reset. The length
        // is then checked again, so a late second change would fail, as would any change in the
        // rows that expect none.
        frames(4 * 60);
        if (onGroup) {
            EXPECT_EQ(group(target).active_ChildNmbr, c.lengthAfter) << label;
        }
        EXPECT_EQ(sounds("Level").size(), celebrates ? 1u : 0u) << label << ": OnWorkDone";
        EXPECT_EQ(events("vibrate").size(), c.vibrates ? 1u : 0u) << label;
        if (c.picturesNow) {
            // A straightening is looked for on Len0 whatever length is showing: RHairs3 starts at
            // length 1, yet its Len0 must carry straight_r3_0.
            const std::string first = onGroup ? target + "/Len0" : "StaticHair";
            EXPECT_EQ(comp<engine::Sprite>(first).sprite.name, c.picturesNow) << label;
        }
        // Back home by the reset: the jump's end is the new home of a new drag component.
        EXPECT_TRUE(near(at(c.tool).transform().localPosition(), home)) << label;
        // Scissors that have cut come home still turned by 40 degrees. After a refused cut, and
        // for the other tools, the angle is 0.
        EXPECT_NEAR(at(c.tool).transform().localEulerAngles().z,
                    std::string(c.tool) == "Scissor" && !c.vibrates ? 40 : 0, 1e-3f)
            << label;
        for (const char* other : {"Scissor", "Straight", "Grower"})
            EXPECT_TRUE(hasDrag(other)) << label << " " << other;
        auto& drag = comp<game::HairCuttingDrag>(c.tool);
        EXPECT_TRUE(near(drag.homePosition, home)) << label;
        EXPECT_EQ(drag.homeOrder, 50) << label << ": a work leaves the tool at order 50";
        auto* box = at(c.tool).getComponent<engine::BoxCollider>();
        // ASSERT and not EXPECT, since the next lines read through the pointer; a failure here
        // ends the whole test, including the rows still to come.
        ASSERT_NE(box, nullptr) << label;
        EXPECT_FLOAT_EQ(box->size.x, 1.0f) << label << ": the first collider's size";
        EXPECT_FLOAT_EQ(box->size.y, 1.6f) << label;
        // The eye winks only after a real cut, not after a refused one and not for another tool.
        EXPECT_EQ(at("WinkedEye").activeSelf(), std::string(c.tool) == "Scissor" && !c.vibrates)
            << label;
        EXPECT_TRUE(contentErrors().empty()) << label;
    }
}

TEST_F(CuttingTest, TheWorksMoveTheirToolsAndSoundTheirSounds) {
    openLevel();
    // Scissors: the work animation and the snip while it cuts.
    useTool("Scissor", groupPoint("LHair1"));
    EXPECT_TRUE(comp<engine::Animation>("Scissor").enabled());
    EXPECT_EQ(sounds("Sounds/Scissor"), std::vector<std::string>{"Sounds/Scissor snip"});
    // With the frame inside useTool this makes 122 frames, 2.03 s, just past the 2 s cut.
    frames(121);
    EXPECT_FALSE(comp<engine::Animation>("Scissor").enabled());
    EXPECT_EQ(sounds("Sounds/Scissor").back(), "Sounds/Scissor stop");
    // Time for the scissors to get home and give the other tools their drags back; the grower
    // could not be grabbed before that.
    frames(60);
    // The grower turns to 46 degrees when grabbed, to 128 while it works, back to 0 at home.
    useTool("Grower", groupPoint("LHair1"), false); // LHair1 is at length 1 now
    EXPECT_NEAR(at("Grower").transform().localEulerAngles().z, 46, 1e-3f);
    release();
    // Half a second and one frame, enough for the grower to turn from 46 to 128 degrees and reach
    // its working place.
    frames(31);
    EXPECT_NEAR(at("Grower").transform().localEulerAngles().z, 128, 1e-3f);
    EXPECT_TRUE(near(at("Grower").transform().localPosition(), {-0.49f, 4.66f}));
    // Now 181 frames after that check began, about 3 s, so the growth due at 2.7 s is done while
    // the way home still needs the 40 frames below.
    frames(150);
    // The whole list is compared: one grow entry and, unlike the other two tools, no stop entry.
    EXPECT_EQ(sounds("Sounds/Grower"), std::vector<std::string>{"Sounds/Grower grow"});
    EXPECT_EQ(group("LHair1").active_ChildNmbr, 0);
    frames(40);
    EXPECT_NEAR(at("Grower").transform().localEulerAngles().z, 0, 1e-3f);
    EXPECT_TRUE(near(at("Grower").transform().localPosition(), toolHome("Grower")));
    // The straightener: its animation and steam for 2 s.
    useTool("Straight", groupPoint("RHairs2"));
    EXPECT_TRUE(comp<engine::Animation>("Straight").enabled());
    EXPECT_EQ(sounds("Sounds/Straight").front(), "Sounds/Straight steam");
    // 126 frames with the one in useTool, 2.1 s, just past the 2 s of steam.
    frames(125);
    EXPECT_FALSE(comp<engine::Animation>("Straight").enabled());
    EXPECT_EQ(sounds("Sounds/Straight").back(), "Sounds/Straight stop");
    EXPECT_TRUE(contentErrors().empty());
}

TEST_F(CuttingTest, TenCutsStopAtTheShortestLength) {
    openLevel();
    for (int cut = 0; cut < 10; ++cut) {
        useTool("Scissor", groupPoint("RHairs3"));
        frames(3 * 60);
        // Without its drag the next round would grab nothing and the counts below would mean
        // little, so the test stops here.
        ASSERT_TRUE(hasDrag("Scissor")) << "cut " << cut;
    }
    EXPECT_EQ(group("RHairs3").active_ChildNmbr, 2);
    // The first two cuts take the length from 0 to 2; the remaining eight find it shortest and
    // vibrate.
    EXPECT_EQ(events("vibrate").size(), 8u);
}

// ---- drop targets --------------------------------------------------------------------------

TEST_F(CuttingTest, TheTouchedLengthAndItsBackHairTurnGreyThenWhite) {
    // LHair2 is paired with an empty name, which matches neither back hair, so both must stay
    // white for it.
    for (auto [g, back] : {std::pair{"LHair1", "LBackHair"}, std::pair{"RHairs1", "RBackHair"},
                           std::pair{"LHair2", ""}}) {
        restart();
        openLevel();
        useTool("Straight", groupPoint(g), false);
        EXPECT_FLOAT_EQ(tintOf(std::string(g) + "/Len0").r, 0.5f) << g;
        // Grey is a change of colour only; the picture must not turn transparent.
        EXPECT_FLOAT_EQ(tintOf(std::string(g) + "/Len0").a, 1) << g;
        for (const char* b : {"LBackHair", "RBackHair"})
            EXPECT_FLOAT_EQ(tintOf(b).r, std::string(b) == back ? 0.5f : 1) << g << " " << b;
        // Off the hair again: every picture white.
        moveTo({0, -1.5f});
        frames(1);
        EXPECT_FALSE(level().HairDetect_Bool) << g;
        for (auto& picture : level().AllWorkingHairs)
            EXPECT_FLOAT_EQ(picture->color.r, 1) << g;
        release();
        frames(1);
    }
}

TEST_F(CuttingTest, TheLastLengthEnteredIsTheTargetAndLeavingAnyClearsIt) {
    openLevel();
    // RHairs1 moved so that its length overlaps RHairs2's.
    at("RHairs1").transform().setPosition({groupPoint("RHairs2").x - 0.3f, 0.5f, 0});
    // With RHairs2 at x = G, RHairs1 now stands at G - 0.3. The points lie at G - 0.45, G - 0.15
    // and G + 0.2: 0.15 from the first group, 0.15 from both, and 0.2 from the second but 0.5 from
    // the first.
    const Vec2 onlyFirst{groupPoint("RHairs2").x - 0.45f, 0.5f};
    const Vec2 both{groupPoint("RHairs2").x - 0.15f, 0.5f};
    const Vec2 onlySecond{groupPoint("RHairs2").x + 0.2f, 0.5f};
    useTool("Scissor", onlyFirst, false);
    EXPECT_EQ(level().WorkingHair.get(), &at("RHairs1"));
    // useTool allows for the tip by itself, but a bare moveTo places the tool's origin, so the
    // tip's offset is taken off here.
    moveTo({both.x - tipOffset().x, both.y - tipOffset().y});
    frames(2);
    EXPECT_EQ(level().WorkingHair.get(), &at("RHairs2")) << "the last entered";
    EXPECT_TRUE(level().HairDetect_Bool);
    moveTo({onlySecond.x - tipOffset().x, onlySecond.y - tipOffset().y});
    frames(2);
    // The tip still lies on RHairs2, but it entered that one earlier and does not enter it again,
    // so nothing sets the target anew and the release below cuts nothing.
    EXPECT_FALSE(level().HairDetect_Bool) << "leaving the first clears the target";
    release();
    frames(15);
    EXPECT_EQ(group("RHairs2").active_ChildNmbr, 0) << "no cut";
    EXPECT_TRUE(near(at("Scissor").transform().localPosition(), toolHome("Scissor")));
}

TEST_F(CuttingTest, TheDiagnosticLogsWhatLiesUnderThePointer) {
    json scene = cuttingScene();
    // A collider whose parent carries a HairControll.
    scene["objects"].push_back(
        {{"name", "Probe"},
         {"position", {0, -1.5f}},
         {"components", {{{"type", "HairControll"}}}},
         {"children",
          {{{"name", "Hit"},
            {"components",
             {{{"type", "BoxCollider"}, {"size", {0.5, 0.5}}, {"isTrigger", true}}}}}}}});
    open("5.HairCutting", scene);
    press({0, -1.5f});
    frames(3);
    // One line for each of the three held frames. The equal count for Probe shows that each line
    // names the parent with the HairControll, not the child that was hit.
    EXPECT_EQ(logLines("hit : ").size(), 3u);
    EXPECT_EQ(logLines("hit : Probe").size(), 3u);
    release();
    frames(3);
    EXPECT_EQ(logLines("hit : ").size(), 3u) << "only while the pointer is held";
    press(groupPoint("LHair1")); // a contact carries its HairControll itself: not logged
    frames(2);
    EXPECT_EQ(logLines("hit : ").size(), 3u);
}

// ---- the Next button and the mends ---------------------------------------------------------

TEST_F(CuttingTest, NextGrowsInAfterEightSecondsAndPaysThirtyOnceFromThenOn) {
    // Starting from 5 shows that the award is added to the coins: 35 afterwards, not 30.
    eng().prefs().setInt("TotalCoins", 5);
    openLevel();
    auto& next = at("Canvas/NextBtn");
    auto& button = comp<engine::Button>("Canvas/NextBtn");
    // 479 frames, one short of 8 s, so the button must still have no size.
    frames(int(8 * 60) - 1);
    EXPECT_FLOAT_EQ(next.transform().localScale().x, 0);
    frames(10); // growing
    EXPECT_GT(next.transform().localScale().x, 0);
    EXPECT_FALSE(button.interactable) << "Next answers only once the coins are paid";
    EXPECT_FALSE(button.click());
    EXPECT_EQ(coins(), 5);
    at("Level").addComponent<engine::SoundSource>();
    // Bound while the button is still growing, so the silence just before the payment and the
    // single sound with it are both heard.
    level().OnLevelDone.add(at("Level"), "SoundSource", "PlayOneShot", "level done");
    // 479 + 10 + 11 is 500 frames, 8.33 s, still just before the payment; the two frames after
    // this check reach it.
    frames(11);
    EXPECT_TRUE(sounds("Level").empty());
    frames(2); // 8.35 s
    EXPECT_FLOAT_EQ(next.transform().localScale().x, 1);
    EXPECT_EQ(coins(), 35);
    EXPECT_EQ(sounds("Level"), std::vector<std::string>{"Level level done"}) << "with the coins";
    EXPECT_TRUE(button.interactable);
    EXPECT_EQ(comp<engine::Text>("Bar").text, "35");
    frames(20 * 60);
    EXPECT_EQ(coins(), 35) << "once";
    EXPECT_EQ(sounds("Level").size(), 1u);
    // Every visit pays again.
    eng().scenes().load("5.HairCutting");
    // Nine seconds pass the payment time of the new visit: 35 + 30 = 65, so the coins outlive the
    // reload and the once-only rule holds per visit.
    frames(9 * 60);
    EXPECT_EQ(coins(), 65);
}

TEST_F(CuttingTest, AGrabDuringTheJumpHomeKeepsTheToolUnderTheFinger) {
    openLevel();
    useTool("Straight", {0, -1.5f}); // let go on nothing: it jumps home
    frames(5);
    const Vec3 midway = at("Straight").transform().position();
    // Makes sure that the tool is still on its way after 6 of the jump's 12 frames; a grab at home
    // would test nothing.
    ASSERT_FALSE(near(midway, toolHome("Straight")));
    press(midway.xy());
    frames(1);
    moveTo({1, -1});
    frames(20); // past the jump's end
    EXPECT_TRUE(near(at("Straight").transform().position(), {1, -1}, 1e-2f));
    EXPECT_EQ(comp<engine::Sprite>("Straight").order, 50);
    release();
    frames(20);
    // The second grab began midway, yet the tool returns to its real home, so the place of a grab
    // during a jump must not be stored as the home.
    EXPECT_TRUE(near(at("Straight").transform().localPosition(), toolHome("Straight")));
    EXPECT_EQ(comp<engine::Sprite>("Straight").order, 20);

    // Another tool grabbed while this one jumps home takes its drag away; it still lands
    // home with its own drawing order.
    useTool("Straight", {0, -1.5f});
    frames(3);
    press(toolHome("Scissor"));
    frames(1);
    // Losing the drag component must not stop the jump that is already running.
    EXPECT_FALSE(hasDrag("Straight"));
    frames(15);
    EXPECT_TRUE(near(at("Straight").transform().localPosition(), toolHome("Straight")));
    EXPECT_EQ(comp<engine::Sprite>("Straight").order, 20);
    release();
    frames(15);
    EXPECT_TRUE(hasDrag("Straight"));
    // The drag component given back after a jump home has order 20, unlike the 50 that follows a
    // work.
    EXPECT_EQ(comp<game::HairCuttingDrag>("Straight").homeOrder, 20);
}

// ---- faults --------------------------------------------------------------------------------

TEST_F(CuttingTest, FaultsAreLoggedOnceAndThePieceStaysInert) {
    struct Case {
        CuttingOptions options;
        const char* field; // the line names it
        const char* tool;
        const char* target;
        bool works;
    };
    const Case cases[] = {
        {{.lengths = 2}, "method CheckStatus", "Scissor", "LHair2", false},
        {{.straightPictures = 2}, "field R_Hairs2", "Straight", "RHairs2", true},
        {{.scissorTip = false}, "method start", "Scissor", "LHair1", false},
        {{.growerHandler = false}, "method OnPointerUp", "Grower", "RHairs3", false},
    };
    for (const Case& c : cases) {
        restart();
        CuttingOptions o = c.options;
        // The middle length, so that a wrong cut and a wrong growth would both show as a change
        // from 1.
        o.startLength = "1";
        openLevel(o);
        const std::string label = c.field;
        // Counted before the tool is touched, to tell faults found on opening from the missing
        // grower handler, which is logged only when the tool is let go. The total of one after the
        // drag then shows that no fault is logged twice.
        const size_t atStart = contentErrors().size();
        useTool(c.tool, groupPoint(c.target));
        frames(4 * 60);
        EXPECT_EQ(contentErrors().size(), 1u) << label;
        EXPECT_EQ(logLines(c.field).size(), 1u) << label;
        EXPECT_EQ(atStart, std::string(c.field) == "method OnPointerUp" ? 0u : 1u) << label;
        EXPECT_TRUE(near(at(c.tool).transform().localPosition(), toolHome(c.tool))) << label;
        // A fault must not leave the lock on: all three tools can be dragged again afterwards.
        for (const char* other : {"Scissor", "Straight", "Grower"})
            EXPECT_TRUE(hasDrag(other)) << label << " " << other;
        if (std::string(c.target) != "RHairs3") {
            EXPECT_EQ(group(c.target).active_ChildNmbr, 1) << label;
        }
        if (std::string(c.field) == "field R_Hairs2") {
            EXPECT_EQ(comp<engine::Sprite>("RHairs2/Len0").sprite.name, "RHairs2_Len0")
                << "a short list changes no picture";
        }
    }
}

TEST_F(CuttingTest, NoCoinBarPaysNothingAndSaysSoOnce) {
    openLevel({.coinBar = false});
    // Ten seconds, well past the payment at about 8.4 s, so a late payment or a repeated line
    // would show.
    frames(10 * 60);
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(logLines("no CoinsHandlerObj").size(), 1u);
    EXPECT_TRUE(comp<engine::Button>("Canvas/NextBtn").interactable) << "Next still leads on";
}

} // namespace
