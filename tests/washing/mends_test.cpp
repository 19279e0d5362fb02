// The mended faults and the bad input: short target lists, double completion, duplicate
// contacts, squashed lice, longer lice lists, character numbers outside 1 to 7 and broken
// references, each logged on one line while the scene goes on.
#include <gtest/gtest.h>

#include <cmath>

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

// The spot where the tool in use rests and to which it returns when let go.
const Vec2 kHome{0, -2.2f};

// The result refers into the file passed in, so an edit through it changes the scene that is
// loaded later. Only top-level objects are searched; children have to be walked by the caller.
json& objectNamed(json& file, const std::string& name) {
    for (auto& o : file["objects"])
        if (o["name"] == name) return o;
    throw std::runtime_error("no " + name + " in the fixture");
}
// The hub's target lists are fields of its first component, so this relies on References staying
// at index 0 in the fixture.
json& hubFields(json& file) { return objectNamed(file, "Hub")["components"][0]; }

class Mends : public WashingTest {
protected:
    game::WashTool& toolAtHome(const std::string& path) {
        // The dropper goes aside first and the wanted tool is placed second. In this order the
        // dropper itself can also be asked for and still ends at home.
        object("Dropper").transform().setPosition({-4.43f, -2.2f, 0});
        object(path).transform().setPosition({kHome.x, kHome.y, 0});
        // The lookup goes by the base type's name and finds whichever tool sits on the object. The
        // path must name an object that has one, since the result is used without a check.
        return *dynamic_cast<game::WashTool*>(object(path).getComponent("WashTool"));
    }
    void tapAt(Vec2 p) {
        press(p);
        frames(1);
        release();
        frames(1);
    }
    // This counts all sounds of the hub, whatever they are, so tests compare the number before and
    // after a stage end.
    size_t praises() { return sounds("Hub").size(); }
};

// ---- short target lists --------------------------------------------------------------------

TEST_F(Mends, AListShorterThanTheCountIsCountedAsLongAsItIs) {
    struct Case {
        const char* tool;
        TargetList list;
        const char* name;
        int needed;
    };
    // The last column is the count each tool wants for character 3 when its list is long enough.
    // Sponge and shower work through the same list, so both name shampoBubbles3.
    const Case cases[] = {{"Dropper", TargetList::OilMask, "OilMask3", 40},
                          {"Bottle", TargetList::ShampoDrops, "ShampoDrops3", 22},
                          {"Sponge", TargetList::shampoBubbles, "shampoBubbles3", 50},
                          {"Shower", TargetList::shampoBubbles, "shampoBubbles3", 50},
                          {"Towel", TargetList::waterDrops, "waterDrops3", 21}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        restart();
        Options o;
        o.character = 3;
        // Twelve is below every count in the table, so each tool has to settle for the shorter
        // list.
        o.counts[{3, c.list}] = 12;
        load(o);
        auto& tool = *dynamic_cast<game::WashTool*>(object(c.tool).getComponent("WashTool"));
        // The dropper's stage begins with the load, so its error is already in the log and must be
        // kept. The others are started here by hand, and clearing first leaves only their own
        // line.
        if (std::string(c.tool) != "Dropper") {
            engine::log::clear();
            tool.InitValue();
        }
        EXPECT_EQ(tool.neededCount(), 12);
        // The bar follows the reduced count: twelve contacts of 1 / 12 still fill it.
        EXPECT_FLOAT_EQ(hub()._addAmountInFillBarAfterEachCollide, 1.0f / 12);
        const auto errors = contentErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(std::string(c.name) + " has 12 usable entries (12 in all)"),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find("needs " + std::to_string(c.needed) + ": it counts 12"),
                  std::string::npos)
            << errors[0];
    }
}

TEST_F(Mends, EntriesWithoutTheirColliderOrAbsentAreNotUsable) {
    Options o;
    o.character = 3;
    // The list has its full 22 entries, and spoiling two of them leaves 20 that can be counted.
    o.counts[{3, TargetList::ShampoDrops}] = 22;
    json file = scene(o);
    json& drops = hubFields(file)["ShampoDrops3"];
    drops[0] = nullptr;      // absent
    drops[1] = "Characters"; // an object without a circle collider
    load(o, file);
    auto& bottle = component<game::ShampoDrag>("Bottle");
    bottle.InitValue();
    EXPECT_EQ(bottle.neededCount(), 20);
    // The stage can be finished with what is there.
    toolAtHome("Bottle");
    frames(1);
    // Entries 0 and 1 cannot be touched, so the sweep covers 2 to 21; the upper bound is not
    // included. These twenty contacts meet the lowered count exactly.
    sweepAndReturn("Bottle", TargetList::ShampoDrops, 2, 22);
    EXPECT_EQ(object("Bottle").getComponent<game::ShampoDrag>(), nullptr) << "stage ended";
}

// ---- double completion -------------------------------------------------------------------------

TEST_F(Mends, AGrabDuringTheBounceEndsItAndTheStageEndsOnce) {
    load(Options{});
    auto& dropper = component<game::Drag>("Dropper");
    // The count is set straight to its goal, so the only thing left for the stage end is the
    // dropper's return home.
    component<game::OilBottle>("Dropper").progress.count = dropper.neededCount();
    const size_t before = praises();
    // Released, grabbed again mid-bounce, released again: two returns, one stage end.
    drag("Dropper", {{1, 0}});
    // Long enough for the dropper to be on its way, too short for it to have arrived.
    seconds(0.4f);
    const Vec2 caught = object("Dropper").transform().position().xy();
    press(caught);
    frames(1);
    // The finger stays still meanwhile, so any change in position could only come from a return
    // that is still running.
    seconds(0.2f);
    EXPECT_NEAR(object("Dropper").transform().position().x, caught.x, 1e-4f)
        << "held, the bounce no longer pulls it";
    release();
    // This leaves time for the new return and for a second stage end, if the broken-off one could
    // still cause it.
    seconds(2.2f);
    EXPECT_EQ(praises(), before + 1);
    EXPECT_EQ(logLines("Fill Bar Amount : ").size(), 2u) << "the oil's and the shampoo's, once";
    // A finished stage removes the tool's drag component, so the dropper can no longer be picked
    // up.
    EXPECT_EQ(object("Dropper").getComponent<game::Drag>(), nullptr);
}

TEST_F(Mends, OnCompleteEndsAStageOnlyAfterItStartedAndOnlyOnce) {
    load(Options{});
    auto& sponge = component<game::spongeDrage>("Sponge");
    sponge.OnComplete(); // no stage yet: its count 0 would otherwise end it at once
    EXPECT_FALSE(sponge.stageEnded());
    // The shower is brought in by the end of the sponge's stage, so its tween shows whether that
    // end has run.
    EXPECT_FALSE(object("Shower").getComponent<game::TweenMoveHelper>()->enabled());

    // Only InitValue turns this into a running stage with a needed count, which the next line then
    // fills completely.
    sponge.InitValue();
    game::sponge::instance()->progress.count = sponge.neededCount();
    // Taken after the stage has started, so the difference below is the praise of the stage end
    // alone.
    const size_t before = praises();
    sponge.OnComplete();
    sponge.OnComplete();
    EXPECT_TRUE(sponge.stageEnded());
    EXPECT_EQ(praises(), before + 1);
    EXPECT_EQ(logLines("Fill Bar Amount : ").size(), 3u) << "oil, sponge, shower";
}

// ---- duplicate contacts -------------------------------------------------------------------------

TEST_F(Mends, TwoReportsOfOneTargetCountOnce) {
    load(Options{});
    // A second trigger shape on the dropper: both touch the same spot in one step.
    auto& second = object("Dropper").addComponent<engine::CircleCollider>();
    second.isTrigger = true;
    second.radius = 0.1f;
    // The added shape needs a frame in the scene before the drag, so that it takes part in the
    // contacts.
    frames(1);
    drag("Dropper", {targetPosition(TargetList::OilMask, 0)});
    EXPECT_EQ(game::OilBottle::instance()->progress.count, 1);
    // The bar must agree with the counter: one step of 1 / 64, not two.
    EXPECT_FLOAT_EQ(component<engine::Image>("Canvas/ProgressBar/Fill").fill(), 1.0f / 64);
    // And a report handed over twice by hand.
    auto& spot = component<engine::CircleCollider>("Characters/Char1/Oil/Oil1");
    // Oil1 is the second spot and has not been touched by the drag, so its first report counts and
    // its repeat does not: 1 + 1 makes 2.
    game::OilBottle::instance()->onTriggerEnter(spot);
    game::OilBottle::instance()->onTriggerEnter(spot);
    EXPECT_EQ(game::OilBottle::instance()->progress.count, 2);
}

TEST_F(Mends, TheCombsGoalReactsOnce) {
    load(Options{});
    auto& goal = component<engine::BoxCollider>("combCollider");
    // The goal is closed after a load and is normally opened at the end of the towel's stage,
    // which this test leaves out.
    goal.setEnabled(true);
    auto& comb = component<game::Combdrag>("Comb");
    comb.onTriggerEnter(goal);
    object("Comb").setActive(true); // as if a second report came before the comb hid
    comb.onTriggerEnter(goal);
    EXPECT_FALSE(goal.enabled());
    // The voice comes one second after the contact. A second reaction would have added another
    // entry by now.
    seconds(1.1f);
    EXPECT_EQ(sounds("Hub"), std::vector<std::string>{"vo_kill_lice"}) << "one voice";
}

// ---- squashed lice -----------------------------------------------------------------------------

TEST_F(Mends, ALouseIsOneKill) {
    load(Options{});
    // With no speed the louse stays under the finger, so the second tap is sure to hit the same
    // one.
    for (auto& l : object("Board/Lice").children())
        l->getComponent<game::MicrosMovement>()->moveSpeed = 0;
    // The board is popped up through its own tween, without the comb, and has reached full size
    // after half a second.
    object("Board").getComponent<game::TweenScaleHelper>()->setEnabled(true);
    seconds(0.5f);
    const Vec2 at = object("Board/Lice/Louse7").transform().position().xy();
    tapAt(at);
    tapAt(at); // quickly again, while it shrinks
    EXPECT_EQ(component<game::Combdrag>("Comb").laceCounter, 1);
    // The squashed mark is what makes the second press do nothing: no kill, no second sound.
    EXPECT_TRUE(component<game::MicrosMovement>("Board/Lice/Louse7").squashed());
    EXPECT_EQ(sounds("Board/Lice/Louse7"), std::vector<std::string>{"louse_squash"});
}

TEST_F(Mends, ALouseUnderTheCollapsedBoardStaysPutAndCannotBePressed) {
    load(Options{});
    // The lice go on updating for two seconds while the board has scale 0. Converting a world
    // position to a local one under such a parent would divide by zero, and the result would show
    // up as infinity or NaN in the check below.
    seconds(2);
    for (auto& l : object("Board/Lice").children()) {
        const auto p = l->transform().localPosition();
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << l->name();
    }
    tapAt({0, 2}); // where the collapsed board and all its lice are
    EXPECT_EQ(component<game::Combdrag>("Comb").laceCounter, 0);
    for (auto& l : object("Board/Lice").children())
        EXPECT_FALSE(l->getComponent<game::MicrosMovement>()->squashed());
}

// ---- longer lice lists --------------------------------------------------------------------------

TEST_F(Mends, TheLastKillHidesEveryLouseOfEveryList) {
    Options o;
    // Six lice per head are one more than the five picks of the pop-up, so clearing only the first
    // five entries would leave one visible.
    o.headLice = 6;
    json file = scene(o);
    // Character 1 gets a list of two, so lists of different lengths are cleared in the same pass.
    hubFields(file)["lices1"] = {"Characters/Char1/Lice/Lice0", "Characters/Char1/Lice/Lice1"};
    load(o, file);
    // All lice are shown by hand, because the pop-up picks at random and might leave some hidden
    // from the start.
    for (int c = 1; c <= 7; ++c)
        for (int i = 0; i < 6; ++i)
            object("Characters/Char" + std::to_string(c) + "/Lice/Lice" + std::to_string(i))
                .setActive(true);
    auto& comb = component<game::Combdrag>("Comb");
    for (int k = 0; k < 19; ++k)
        comb.KillLace();
    for (int c = 1; c <= 7; ++c)
        for (int i = 0; i < 6; ++i) {
            const std::string p =
                "Characters/Char" + std::to_string(c) + "/Lice/Lice" + std::to_string(i);
            // Char1's last four are in no list: nothing hides them.
            EXPECT_EQ(object(p).activeSelf(), c == 1 && i >= 2) << p;
        }
}

// ---- character numbers outside 1 to 7 -------------------------------------------------------

TEST_F(Mends, ACharacterOutsideOneToSevenIsNamedOnceAndItsStepsAreSkipped) {
    // The neighbours of the valid range, 0 and 8, are tried along with a large and a negative
    // number.
    for (int character : {0, 8, 42, -1}) {
        SCOPED_TRACE(character);
        restart();
        Options o;
        o.character = character;
        // This hairstyle has no scene of its own, so the run ends in HairMaking at the bottom of
        // the loop.
        o.hair = -7;
        load(o);
        auto errors = contentErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(
            errors[0].find("CharacterNumber " + std::to_string(character) + " is outside 1 to 7"),
            std::string::npos)
            << errors[0];
        for (int c = 1; c <= 7; ++c)
            EXPECT_FALSE(object("Characters/Char" + std::to_string(c)).activeSelf());
        // Every stage end runs without the per-character steps and without more errors.
        const char* tools[] = {"Bottle", "Sponge", "Shower", "Towel"};
        auto& dropper = component<game::Drag>("Dropper");
        // The dropper opens the chain: its stage end starts the bottle, and the loop below then
        // follows each tool to the next.
        game::OilBottle::instance()->progress.count = dropper.neededCount();
        dropper.OnComplete();
        // The finished tool's components leave within this frame, before the next tool is dealt
        // with.
        frames(1);
        for (const char* t : tools) {
            auto* tool = dynamic_cast<game::WashTool*>(object(t).getComponent("WashTool"));
            // The order of the names is the order of play. Each tool is started only by the one
            // before it, so a broken link stops the test here and not somewhere later.
            ASSERT_TRUE(tool->stageStarted()) << t << " started by the stage before";
            auto* counter = dynamic_cast<game::WashCounter*>(object(t).getComponent("WashCounter"));
            // The counters are of different types, so the count is set by field name through the
            // shared base. OnComplete ends the stage only once this count has been reached.
            counter->type().findField("maskCounter")->set(counter, tool->neededCount());
            tool->OnComplete();
            frames(1);
        }
        for (int c = 1; c <= 7; ++c) {
            const std::string ch = "Characters/Char" + std::to_string(c);
            // Washing off the oil and popping up lice are steps for one character. With no valid
            // number they are skipped, so everyone keeps the oily layer and no head gets lice.
            EXPECT_TRUE(object(ch + "/OilyLayer").activeSelf());
            EXPECT_FALSE(object(ch + "/Lice/Lice0").activeSelf());
        }
        seconds(5); // the comb still comes, the goal opens
        EXPECT_TRUE(object("Comb").getComponent<game::TweenMoveHelper>()->enabled());
        EXPECT_TRUE(component<engine::BoxCollider>("combCollider").enabled());
        // Still the single line from the load: the later steps skip without naming the bad number
        // again.
        EXPECT_EQ(contentErrors().size(), 1u);
        component<game::HairWashing>("Washing").ToMaking();
        frames(1);
        EXPECT_EQ(eng().scenes().activeName(), "HairMaking");
    }
}

// ---- broken references -----------------------------------------------------------------------

struct Broken {
    // A short label that shows which case failed.
    const char* what;
    // Edits the scene file before it is loaded, so the fault is there from the start, as it would
    // be with a badly written scene.
    std::function<void(json&)> breakIt;
    const char* logged; // in each line
    size_t lines;       // one per step that needs it
    // Whether the sponge's stage still begins afterwards. This is false only where the link from
    // the bottle to the sponge is the broken one.
    bool nextStarts;
};

TEST_F(Mends, ABrokenReferenceSkipsOnlyItsStep) {
    // All cases end the bottle's stage. The index 3 used in the first one is the position of the
    // bottle's drag component in the fixture.
    const Broken cases[] = {
        {"next tool",
         [](json& f) { objectNamed(f, "Bottle")["components"][3]["shampo"] = nullptr; },
         "method OnComplete: shampo is not set", 1, false},
        // Hidden by this stage's end, shown by the next stage's start.
        {"bar", [](json& f) { hubFields(f)["progressBar"] = nullptr; }, "progressBar is not set", 2,
         true},
        {"drop list entry", [](json& f) { hubFields(f)["ShampoDrops1"][3] = nullptr; },
         "method shampoDropsEnableCol: ShampoDrops1[3] is not set", 1, true},
        {"drop without collider",
         [](json& f) { hubFields(f)["ShampoDrops1"][4] = "Characters/Char1"; },
         "ShampoDrops1[4] (Characters/Char1) has no CircleCollider", 1, true},
        {"praise", [](json& f) { hubFields(f)["appreciation_sounds"] = json::array(); },
         "method OnComplete: appreciation_sounds is empty", 1, true},
    };
    for (const Broken& b : cases) {
        SCOPED_TRACE(b.what);
        restart();
        Options o;
        // Built anew for each case, so one broken entry does not carry over into the next.
        json file = scene(o);
        b.breakIt(file);
        load(o, file);
        auto& bottle = component<game::ShampoDrag>("Bottle");
        // The plain reference must not be used once the component is gone. This one turns empty
        // when that happens and can be asked afterwards.
        const engine::Ref<game::ShampoDrag> ref = &bottle;
        bottle.InitValue();
        game::ShampoBottle::instance()->progress.count = bottle.neededCount();
        // The load and the start of the stage may log errors of their own about the broken entry.
        // Only those of the stage end are to be counted.
        engine::log::clear();
        bottle.OnComplete();
        const auto errors = contentErrors();
        ASSERT_EQ(errors.size(), b.lines) << (errors.empty() ? "" : errors[0]);
        for (const auto& e : errors) {
            EXPECT_NE(e.find("content error: scene HairWashing, object "), std::string::npos);
            EXPECT_NE(e.find(b.logged), std::string::npos) << e;
        }
        // The rest of the stage end ran.
        EXPECT_FALSE(component<engine::BoxCollider>("Bottle").enabled());
        EXPECT_EQ(component<game::spongeDrage>("Sponge").stageStarted(), b.nextStarts);
        // Removal takes effect with the frame, not inside OnComplete, which is why the reference
        // above could still be used until here.
        frames(1);
        EXPECT_FALSE(ref) << "the component went";
        // The hand comes back about a second after the stage end, so this late step has run as
        // well.
        seconds(1.1f);
        EXPECT_TRUE(object("Canvas/Hand").activeSelf()) << "the hint";
    }
}

TEST_F(Mends, WithoutItsLiceColliderTheTowelStillSendsTheComb) {
    Options o;
    json file = scene(o);
    // The towel's drag component sits at index 3, like the bottle's; a different order in the
    // fixture would hit another component.
    objectNamed(file, "Towel")["components"][3]["liceCollider"] = nullptr;
    load(o, file);
    auto& towel = component<game::TowelDrag>("Towel");
    towel.InitValue();
    game::towel::instance()->progress.count = towel.neededCount();
    engine::log::clear();
    towel.OnComplete();
    const auto errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("component TowelDrag, method OnComplete: liceCollider is not set"),
              std::string::npos)
        << errors[0];
    // The comb is sent some time after the stage end, so the checks wait for the delayed part to
    // finish.
    seconds(4);
    EXPECT_TRUE(object("Comb").getComponent<game::TweenMoveHelper>()->enabled());
    EXPECT_TRUE(component<engine::BoxCollider>("combCollider").enabled());
    // The field that was empty in the file now holds the goal, so the towel has found the collider
    // by itself and could open it.
    EXPECT_EQ(towel.liceCollider.get(), &object("combCollider"));
}

TEST_F(Mends, ATargetWithoutItsPictureStillCountsAndIsNamedOnce) {
    Options o;
    json file = scene(o);
    // The first shampoo drop of character 1 loses its sprite.
    for (auto& ch : objectNamed(file, "Characters")["children"])
        if (ch["name"] == "Char1")
            for (auto& folder : ch["children"])
                if (folder["name"] == "Drops") folder["children"][0]["components"].erase(0);
    // The sprite was the first component of the drop. Its collider stays, so the bottle can still
    // touch it and the contact counts.
    load(o, file);
    auto& bottle = component<game::ShampoDrag>("Bottle");
    // The bottle has to lie at home for the drag to pick it up, and the dropper out of its way.
    toolAtHome("Bottle");
    bottle.InitValue();
    frames(1);
    engine::log::clear();
    // The first target is the one without a picture and the second is whole. Both must count,
    // while the error may name only the first.
    drag("Bottle",
         {targetPosition(TargetList::ShampoDrops, 0), targetPosition(TargetList::ShampoDrops, 1)});
    EXPECT_EQ(game::ShampoBottle::instance()->progress.count, 2);
    const auto errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("component ShampoBottle, method OnTriggerEnter: target "
                             "(Characters/Char1/Drops/Drops0) has no Sprite"),
              std::string::npos)
        << errors[0];
}

TEST_F(Mends, AnAbsentHintOrMainItemIsSilent) {
    Options o;
    json file = scene(o);
    hubFields(file)["handIndicator"] = nullptr;
    load(o, file);
    engine::log::clear();
    // Picking up and letting go of a tool normally hides the hint and brings it back later. Both
    // steps run here with nothing to act on.
    drag("Dropper", {{0.5f, 0}});
    object("Hub").sendMessage("EnableIndicator");
    seconds(1.2f);
    // Switching the main items off and on goes through the tools' colliders. The unset hint must
    // not stop that half of the work.
    hub().MainItemStatus(false);
    EXPECT_FALSE(component<engine::BoxCollider>("Dropper").enabled());
    EXPECT_FALSE(component<engine::BoxCollider>("Bottle").enabled());
    hub().MainItemStatus(true);
    EXPECT_TRUE(component<engine::BoxCollider>("Bottle").enabled());
    EXPECT_EQ(contentErrors(), std::vector<std::string>{});
}

TEST_F(Mends, WithoutTheAdManagerTheSceneLogsAndGoesOn) {
    Options o;
    o.ads = false;
    load(o);
    EXPECT_EQ(logLines("no AdsManager").size(), 2u) << "the banner and the interstitial";
    EXPECT_TRUE(object("Characters/Char1").activeSelf());
    // The two lines from the load have been checked, so the one expected below can only come from
    // the coroutine.
    engine::log::clear();
    hub().startCoroutine("AdsCall");
    // The ad picture goes up at once and is taken down after about two seconds, even though no ad
    // can be asked for. Otherwise it would stay over the scene.
    EXPECT_TRUE(object("Canvas/AdLoading").activeSelf());
    seconds(2.1f);
    EXPECT_FALSE(object("Canvas/AdLoading").activeSelf());
    EXPECT_EQ(logLines("no AdsManager").size(), 1u);
    EXPECT_NE(logLines("no AdsManager")[0].find("component References, method AdsCall"),
              std::string::npos);
}

TEST_F(Mends, NoSavedKeyIsWritten) {
    // A returning player: the coin keeper's first-run grant happened long ago.
    eng().prefs().setInt("TotalCoins", 50);
    eng().prefs().setInt("FirstPlay1", 1);
    Options o;
    o.character = 3;
    o.hair = 5;
    o.ads = false; // the ad manager keeps its own settings in the store
    // Both numbers are stored beforehand with the same values as in the options, so that setting
    // up the scene does not count as a change in the comparison at the end.
    eng().prefs().setInt("CharacterNumber", o.character);
    eng().prefs().setInt("HairNumber", o.hair);
    // The copy must be taken after the keys above are in place and before the load, so it covers
    // everything the scene does from its first step.
    const auto before = eng().prefs().values();
    load(o);
    // Character 3 needs 40 oil spots and 22 drops, so both sweeps finish their stages and a write
    // at a stage end would be noticed too.
    sweepAndReturn("Dropper", TargetList::OilMask, 0, 40);
    // The bottle needs this time to arrive at home before it can be dragged.
    seconds(1);
    sweepAndReturn("Bottle", TargetList::ShampoDrops, 0, 22);
    component<game::HairWashing>("Washing").ToMaking();
    frames(1);
    // The whole store is compared, so an added key, a removed key and a changed value all fail.
    EXPECT_EQ(eng().prefs().values(), before);
}

} // namespace
