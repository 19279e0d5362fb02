// The nine stages of the washing scene, played by drags over the targets.
#include <gtest/gtest.h>

#include "engine/core/scenes.h"
#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui.h"
#include "game/shell/tween_helpers.h"
#include "game/washing/hair_washing.h"
#include "game/washing/micros_movement.h"
#include "game/washing/target_counters.h"
#include "game/washing/wash_tools.h"
#include "washing/support/washing_support.h"

using namespace washtest;
using engine::Vec2;

namespace {

// Plays the washing scene through its stages with pointer drags and taps, and checks how each one
// hands over to the next. A sweep carries a tool over a range of target positions and waits for it
// to return; a further wait lets the next tool slide in before its stage is checked. The contact
// count lives on between sweeps, so a stage may be finished in several drags.
class Stages : public WashingTest {};

TEST_F(Stages, TheSceneLoadsWithoutContentErrors) {
    Options o;
    // The ads objects are added so that a missing AdsManager can't log anything, and the error
    // list can be required to be entirely empty.
    o.ads = true;
    load(o);
    frames(5);
    EXPECT_EQ(contentErrors(), std::vector<std::string>{});
}

TEST_F(Stages, OilStageEndsOnlyAtTheNeededCountAndHandsOverToTheShampoo) {
    Options o;
    o.character = 3; // 40 oil spots
    load(o);
    // The range is half-open: indices 0 to 38 are touched, which is one contact short of the 40
    // needed.
    sweepAndReturn("Dropper", TargetList::OilMask, 0, 39);
    EXPECT_EQ(game::OilBottle::instance()->progress.count, 39);
    // A tool loses its drag component when its stage is done, so its presence here shows the stage
    // is still open.
    EXPECT_NE(object("Dropper").getComponent<game::Drag>(), nullptr);
    EXPECT_EQ(object("Dropper").transform().position().xy(), (Vec2{0, -2.2f}));
    // Touches index 39 alone. The stage ends on this one contact because the earlier 39 still
    // count.
    sweepAndReturn("Dropper", TargetList::OilMask, 39, 40);
    EXPECT_EQ(game::OilBottle::instance()->progress.count, 40);
    EXPECT_EQ(object("Dropper").getComponent<game::Drag>(), nullptr);
    EXPECT_EQ(contentErrors(), std::vector<std::string>{});
}

// Every stage of character 3 with a braided hairstyle, by drags over the targets and taps.
TEST_F(Stages, AllNineStagesByDragsAndTapsThenTheBraidingScene) {
    Options o;
    o.character = 3;
    o.hair = 5;
    load(o);
    // Looks the component up by type name and hands it back as the common base. The result is null
    // if the component is gone, so ask only while it is still on the tool.
    auto stageOf = [&](const char* tool, const char* type) {
        return dynamic_cast<game::WashTool*>(object(tool).getComponent(type));
    };
    // 1 oil, 40 spots.
    sweepAndReturn("Dropper", TargetList::OilMask, 0, 40);
    EXPECT_EQ(game::OilBottle::instance()->progress.count, 40);
    seconds(1.1f); // the bottle slides in
    ASSERT_TRUE(stageOf("Bottle", "ShampoDrag")->stageStarted());
    EXPECT_EQ(stageOf("Bottle", "ShampoDrag")->neededCount(), 22);
    // 2 shampoo, 22 drops.
    sweepAndReturn("Bottle", TargetList::ShampoDrops, 0, 22);
    seconds(1.1f);
    ASSERT_TRUE(stageOf("Sponge", "spongeDrage")->stageStarted());
    for (auto& d : *hub().listOf(3, TargetList::ShampoDrops))
        EXPECT_TRUE(d->getComponent<engine::CircleCollider>()->enabled());
    // 3 sponge, 50 bubbles revealed.
    sweepAndReturn("Sponge", TargetList::shampoBubbles, 0, 50);
    seconds(1.1f);
    ASSERT_TRUE(stageOf("Shower", "showerDrag")->stageStarted());
    // 4 shower, the same 50 bubbles washed away.
    sweepAndReturn("Shower", TargetList::shampoBubbles, 0, 50);
    EXPECT_FALSE(object("Characters/Char3/OilyLayer").activeSelf());
    seconds(1.1f);
    ASSERT_TRUE(stageOf("Towel", "TowelDrag")->stageStarted());
    EXPECT_EQ(hub().totalInsect, 19);
    // 5 towel, 21 water drops.
    sweepAndReturn("Towel", TargetList::waterDrops, 0, 21);
    EXPECT_FALSE(object("Canvas/ProgressBar").activeSelf());
    EXPECT_TRUE(stageOf("Towel", "TowelDrag")->stageEnded());
    // 6 lice appear, then the comb comes (19 x 0.2 s) and slides in (1 s).
    seconds(3.5f);
    // Some 4.6 s have passed since the towel was released, 1.1 of them inside sweepAndReturn, and
    // the comb must still be waiting. The next check, at about 5 s, must find it sliding.
    EXPECT_FALSE(object("Comb").getComponent<game::TweenMoveHelper>()->enabled());
    seconds(0.4f);
    EXPECT_TRUE(object("Comb").getComponent<game::TweenMoveHelper>()->enabled());
    EXPECT_TRUE(component<engine::BoxCollider>("combCollider").enabled());
    seconds(1.1f);
    // 7 comb onto its goal.
    drag("Comb", {{0, -1}, {0, 0.2f}});
    seconds(1.1f);
    EXPECT_EQ(component<engine::Text>("Canvas/InsectCounter/Text").text, "0 / 19");
    // 8 lice, tapped where they crawl until the 19th kill.
    auto& comb = component<game::Combdrag>("Comb");
    // A tap can land on a louse that has crawled over its neighbour, so one pass may leave some
    // alive. Five rounds bound the loop if the kills never reach 19.
    for (int round = 0; round < 5 && comb.laceCounter < 19; ++round)
        for (auto& l : object("Board/Lice").children()) {
            // The board closes after the last kill, which can happen in the middle of a round.
            if (!object("Board").activeSelf()) break;
            // Squashed lice stay in the child list and would otherwise be tapped again.
            if (l->getComponent<game::MicrosMovement>()->squashed()) continue;
            press(l->transform().position().xy());
            // Press and release each get their own frame, so the game runs once with the pointer
            // down.
            frames(1);
            release();
            frames(1);
        }
    EXPECT_EQ(comb.laceCounter, 19);
    // Names the survivors and where they are, since the failed count alone would not tell which
    // lice were missed.
    for (auto& l : object("Board/Lice").children())
        if (!l->getComponent<game::MicrosMovement>()->squashed())
            ADD_FAILURE() << l->name() << " at " << l->transform().position().x << ", "
                          << l->transform().position().y;
    EXPECT_FALSE(object("Board").activeSelf());
    seconds(1.1f);
    // 9 the making button, slid in, opens the braiding scene.
    EXPECT_TRUE(object("Canvas/MakingBtn").getComponent<game::TweenMoveHelper>()->enabled());
    EXPECT_EQ(contentErrors(), std::vector<std::string>{});
    ASSERT_TRUE(component<engine::Button>("Canvas/MakingBtn").click());
    frames(1);
    EXPECT_EQ(eng().scenes().activeName(), "6.HairBraided3");
    // The permission to skip is a static flag, so it outlasts the scene change and the second
    // visit shows the button.
    eng().scenes().load("HairWashing");
    frames(2);
    EXPECT_TRUE(object("Canvas/SkipBtn").activeSelf()) << "the skip on the next visit";
}

} // namespace
