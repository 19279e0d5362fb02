// The seven members of the drag-and-apply tool design, as one table: press, drag, the bounce
// home, completion at needed - 1 and at needed, and each member's own steps.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "engine/sound/sound.h"
#include "engine/ui/ui.h"
#include "game/services/ads/ads_manager.h"
#include "game/services/ads/analytics_manager.h"
#include "game/shell/tween_helpers.h"
#include "game/washing/target_counters.h"
#include "game/washing/wash_tools.h"
#include "washing/support/washing_support.h"

using namespace washtest;
using engine::Vec2;
using engine::Vec3;

namespace {

// What a stage's end sets off besides the next stage. The tests see AdsCall as the loading panel
// plus one recorded placement, and Coins as the content error logged when the scene has no
// Economy.
enum class After { Nothing, AdsCall, Coins };

// One row per tool, filled by position, so a new field must go into every row at the same place.
// The name also becomes the test's suffix, which gtest wants unique and made of letters, digits
// and underscores.
struct Member {
    const char* name;
    const char* tool;    // object
    const char* type;    // the tool component
    bool pump;           // the scene holds the pump bottle
    // Null for the comb, which has no count to reach; setCounter must not be called for such a
    // row.
    const char* counter; // the counter component and its field
    const char* counterField;
    // These four are checked while the tool is held: the hand disappears on the press, a sound
    // plays on the press, the tool turns by 45 degrees while dragged, and its Water child shows
    // while dragged.
    bool hidesHint, pressSound, turns, stream;
    const char* next;      // the object that slides in, or null
    const char* nextStage; // the tool type whose stage starts, or null
    // The target list whose colliders the stage's end switches back on; empty when the end readies
    // none.
    std::optional<TargetList> readied;
    // The state after the stage's end. The oily layer, hint and removed flags are compared both
    // ways, whereas headLicePopUp, barHidden and soundDisabled are checked only where they are
    // true.
    bool oilyLayerHidden, headLicePopUp, barHidden, hint, removed, soundDisabled;
    After after;
};

// clang-format off
const Member kMembers[] = {
    {"Drag", "Dropper", "Drag", false, "OilBottle", "maskCounter",
     true, false, true, false, "Bottle", "ShampoDrag", {}, false, false, false, true, true, false,
     After::Nothing},
    {"ShampoDrag", "Bottle", "ShampoDrag", false, "ShampoBottle", "maskCounter",
     true, false, true, false, "Sponge", "spongeDrage", TargetList::ShampoDrops, false, false,
     false, true, true, false, After::Nothing},
    {"ShampooDrag_vorla", "Bottle", "ShampooDrag_vorla", true, "Shampoo_Vorla", "countMask",
     true, false, true, false, "Sponge", "spongeDrage", TargetList::ShampoDrops, false, false,
     false, true, true, false, After::AdsCall},
    {"spongeDrage", "Sponge", "spongeDrage", false, "sponge", "maskCounter",
     true, false, true, false, "Shower", "showerDrag", TargetList::shampoBubbles, false, false,
     false, true, true, false, After::Coins},
    {"showerDrag", "Shower", "showerDrag", false, "shower", "maskCounter",
     true, true, false, true, "Towel", "TowelDrag", TargetList::waterDrops, true, false,
     false, true, true, true, After::Coins},
    {"TowelDrag", "Towel", "TowelDrag", false, "towel", "maskCounter",
     true, false, false, false, nullptr, nullptr, {}, false, true, true, false, false, false,
     After::Coins},
};
// The comb is dragged like the others but ends its stage at its goal (lice_test.cpp).
const Member kComb = {"Combdrag", "Comb", "Combdrag", false, nullptr, nullptr,
    false, false, true, false, nullptr, nullptr, {}, false, false, false, false, false, false,
    After::Nothing};
// clang-format on

std::vector<Member> allSeven() {
    // The comb joins a copy, so kMembers keeps only rows with a counter and can still drive the
    // tests that set one.
    std::vector<Member> all(std::begin(kMembers), std::end(kMembers));
    all.push_back(kComb);
    return all;
}

// The place where the tools are grabbed and where the return tween must bring them back.
const Vec2 kHome{0, -2.2f};

// Compares each axis on its own with a strict limit. The default suits a tool in the hand; checks
// for a tool at rest pass 1e-5.
bool near(Vec2 a, Vec2 b, float eps = 1e-3f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps;
}

// A tool's stage has ended once its component reports it or, for the members that remove
// themselves, once the component is gone.
bool ended(const engine::Ref<game::WashTool>& tool) { return !tool || tool->stageEnded(); }

// WashingTest is already a gtest Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class Tools : public WashingTest, public ::testing::WithParamInterface<Member> {
protected:
    // The member at home with its stage started (the dropper's starts with the scene).
    game::WashTool& ready(const Member& m, int character = 3) {
        Options o;
        o.character = character;
        o.pumpBottle = m.pump;
        load(o);
        auto* tool = dynamic_cast<game::WashTool*>(object(m.tool).getComponent(m.type));
        // Other tools normally wait for an earlier stage to end. Here the dropper is parked at the
        // left exit so it does not share the home position, the tool takes its place, and
        // InitValue is called directly. For the comb, stageStarted() stays false even so.
        if (std::string(m.tool) != "Dropper") {
            object("Dropper").transform().setPosition({-4.43f, -2.2f, 0});
            object(m.tool).transform().setPosition({kHome.x, kHome.y, 0});
            tool->InitValue();
        }
        frames(1);
        return *tool;
    }
    void setCounter(const Member& m, int n) {
        engine::Component* c = object(m.tool).getComponent(m.counter);
        // Writes the field by its name in the table, so no target has to be touched and the
        // targets' colliders stay as they were.
        c->type().findField(m.counterField)->set(c, n);
    }
    engine::Vec2 at(const Member& m) { return object(m.tool).transform().position().xy(); }
    float turn(const Member& m) { return object(m.tool).transform().localEulerAngles().z; }
    int order(const Member& m) { return component<engine::Sprite>(m.tool).order; }
    // Grab and let go without moving: the tool bounces from home to home.
    void tap(const Member& m) {
        // Pressing exactly at the tool's position gives a zero grab offset. Press and release get
        // a frame each, and the release starts the bounce after which the count is checked.
        press(at(m));
        frames(1);
        release();
        frames(1);
    }
};

// A suite of its own, so the pointer test can run over all seven rows while the counting tests run
// over the six with a counter.
class ToolPointer : public Tools {};

TEST_P(ToolPointer, PressDragAndTheBounceHome) {
    const Member& m = GetParam();
    game::WashTool& tool = ready(m);
    ASSERT_EQ(tool.stageStarted(), m.counter != nullptr);
    ASSERT_TRUE(object("Canvas/Hand").activeSelf());

    // Pressed a little off its centre: the grab offset keeps the tool where it is.
    press(kHome + Vec2{0.05f, 0.04f});
    frames(1);
    // The offset is tool minus pointer: home (0, -2.2) less the press at (0.05, -2.16) gives
    // (-0.05, -0.04).
    EXPECT_TRUE(near(tool.offset.xy(), {-0.05f, -0.04f}));
    EXPECT_EQ(tool.orderAtGrab, 5);
    EXPECT_EQ(object("Canvas/Hand").activeSelf(), !m.hidesHint);
    EXPECT_EQ(!sounds(m.tool).empty() && sounds(m.tool).back() == "vo_shower", m.pressSound);
    if (m.stream) {
        EXPECT_FALSE(object(std::string(m.tool) + "/Water").activeSelf())
            << "only dragging shows the water";
    }

    moveTo({1, 0.5f});
    frames(1);
    // The offset from the press still applies: the pointer at (1, 0.5) puts the tool at (0.95,
    // 0.46).
    EXPECT_TRUE(near(at(m), Vec2{1, 0.5f} + tool.offset.xy()));
    EXPECT_EQ(order(m), 7);
    EXPECT_FLOAT_EQ(turn(m), m.turns ? 45.0f : 0.0f);
    if (m.stream) {
        EXPECT_TRUE(object(std::string(m.tool) + "/Water").activeSelf());
    }
    moveTo({1.2f, 0.7f});
    frames(1);
    EXPECT_TRUE(near(at(m), Vec2{1.2f, 0.7f} + tool.offset.xy())) << "follows every move";

    release();
    frames(1);
    // Dragging raised the sprite from 5 to 7; the release puts back the order remembered at the
    // grab.
    EXPECT_EQ(order(m), 5);
    EXPECT_FLOAT_EQ(turn(m), 0);
    if (m.stream) {
        EXPECT_FALSE(object(std::string(m.tool) + "/Water").activeSelf());
        EXPECT_EQ(sounds(m.tool).back(), "stop");
    }
    ASSERT_TRUE(tool.returnTween().isPlaying());
    seconds(0.5f);
    EXPECT_FALSE(near(at(m), kHome)) << "still bouncing home";
    // Together with the wait above this makes 1.05 s, so the bounce must end between 0.5 s and
    // 1.05 s after the release. A longer return tween would need new waits here.
    seconds(0.55f);
    EXPECT_TRUE(near(at(m), kHome, 1e-5f));
    EXPECT_FALSE(tool.stageEnded()) << "no contacts counted";
    EXPECT_NE(object(m.tool).getComponent(m.type), nullptr);
}

TEST_P(Tools, TheStageEndsAtTheNeededCountOnceTheToolIsHome) {
    const Member& m = GetParam();
    // Held as a Ref because some members remove their own component at the end; a plain reference
    // would then dangle, while ended() reads an empty Ref as finished.
    engine::Ref<game::WashTool> tool = &ready(m);
    const int needed = tool->neededCount();
    ASSERT_GT(needed, 0);
    // The targets the end readies are off, as if counted.
    if (m.readied)
        for (auto& t : *hub().listOf(3, *m.readied))
            t->getComponent<engine::CircleCollider>()->setEnabled(false);

    // One short of the goal: a full bounce home must leave the stage open and the tool in place.
    setCounter(m, needed - 1);
    tap(m);
    seconds(1.1f);
    EXPECT_FALSE(ended(tool));
    EXPECT_TRUE(near(at(m), kHome, 1e-5f));

    // Reaching the count does not end the stage by itself; the next tap has to bring the tool home
    // first.
    setCounter(m, needed);
    // The opening interstitial's pacing is not this test's business.
    game::AdsManager::Instance()->InterstitialTimer = -1;
    // The list is static, so entries from before this stage end would spoil the exact comparison
    // below.
    game::AnalyticsManager::PlacementName.clear();
    tap(m);
    // The end is pinned between 0.9 s and 1.05 s after the tap, which ties this test to the length
    // of the bounce.
    seconds(0.9f);
    EXPECT_FALSE(ended(tool)) << "only once home";
    const size_t praiseBefore = sounds("Hub").size();
    seconds(0.15f);
    ASSERT_TRUE(ended(tool));

    // It leaves, its collider off.
    EXPECT_FALSE(component<engine::BoxCollider>(m.tool).enabled());
    EXPECT_EQ(sounds("Hub").size(), praiseBefore + 1) << "praise";
    if (m.next) {
        auto* slide = object(m.next).getComponent<game::TweenMoveHelper>();
        EXPECT_TRUE(slide->enabled()) << m.next << " slides in";
    }
    if (m.nextStage) {
        auto* next = dynamic_cast<game::WashTool*>(object(m.next).getComponent(m.nextStage));
        EXPECT_TRUE(next->stageStarted());
        EXPECT_TRUE(object("Canvas/ProgressBar").activeSelf()) << "the next stage's bar";
        // The bar belongs to the next stage by now, so its fill must be back at zero.
        EXPECT_FLOAT_EQ(component<engine::Image>("Canvas/ProgressBar/Fill").fill(), 0);
    }
    if (m.barHidden) {
        EXPECT_FALSE(object("Canvas/ProgressBar").activeSelf());
    }
    if (m.readied) {
        for (auto& t : *hub().listOf(3, *m.readied))
            EXPECT_TRUE(t->getComponent<engine::CircleCollider>()->enabled()) << t->path();
    }
    EXPECT_EQ(!object("Characters/Char3/OilyLayer").activeSelf(), m.oilyLayerHidden);
    if (m.soundDisabled) {
        EXPECT_FALSE(component<engine::SoundSource>(m.tool).enabled());
    }
    if (m.after == After::AdsCall) {
        EXPECT_TRUE(object("Canvas/AdLoading").activeSelf());
    }

    frames(1);
    // Removal shows one frame after the end. The object itself stays, which is why its position
    // can still be read below.
    EXPECT_EQ(object(m.tool).getComponent(m.type) == nullptr, m.removed);
    seconds(1.0f);
    EXPECT_TRUE(near(at(m), {-4.43f, -2.2f}, 1e-5f)) << "gone to the left";
    EXPECT_EQ(object("Canvas/Hand").activeSelf(), m.hint);
    if (m.headLicePopUp) {
        // One active louse among the character's five is enough.
        for (int i = 0; i < 5; ++i)
            if (object("Characters/Char3/Lice/Lice" + std::to_string(i)).activeSelf()) return;
        ADD_FAILURE() << "no louse popped up";
    }
    if (m.after == After::AdsCall) {
        seconds(1.0f);
        EXPECT_FALSE(object("Canvas/AdLoading").activeSelf());
        EXPECT_EQ(game::AnalyticsManager::PlacementName, std::vector<std::string>{"Reference"})
            << "the interstitial asked for 2 s after the stage end";
    } else {
        // Waits as long as the ad branch does, so a late interstitial request would still be
        // noticed.
        seconds(1.0f);
        EXPECT_TRUE(game::AnalyticsManager::PlacementName.empty());
    }
    EXPECT_EQ(contentErrors(), std::vector<std::string>{});
}

TEST_P(Tools, TheSpongeShowerAndTowelEndsCallTheCoinKeeper) {
    const Member& m = GetParam();
    Options o;
    o.character = 3;
    o.pumpBottle = m.pump;
    o.shell = false; // no Economy: the call shows as its content error
    load(o);
    auto* tool = dynamic_cast<game::WashTool*>(object(m.tool).getComponent(m.type));
    if (std::string(m.tool) != "Dropper") tool->InitValue();
    setCounter(m, tool->neededCount());
    // Called directly, without pointer or bounce, so the log holds only what the completion step
    // itself causes.
    tool->OnComplete();
    ASSERT_TRUE(tool->stageEnded());
    const auto missing = logLines("no Economy in the scene");
    // Exactly one error for the coin members shows that the keeper is called once, not repeatedly.
    EXPECT_EQ(missing.size(), m.after == After::Coins ? 1u : 0u);
    if (!missing.empty()) {
        EXPECT_NE(missing[0].find("component " + std::string(m.type) + ", method OnComplete"),
                  std::string::npos)
            << missing[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Members, Tools, ::testing::ValuesIn(kMembers),
                         [](const auto& param) { return std::string(param.param.name); });
INSTANTIATE_TEST_SUITE_P(Members, ToolPointer, ::testing::ValuesIn(allSeven()),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- the dropper's gate ------------------------------------------------------------------

class Dropper : public WashingTest {};

TEST_F(Dropper, IgnoresThePointerWhileNotInteractable) {
    load(Options{});
    auto& drag = component<game::Drag>("Dropper");
    const engine::Ref<game::WashTool> dropper = &drag;
    EXPECT_TRUE(game::Drag::interactable) << "set when the dropper starts";
    // With nothing left to count, a completion check that ran despite the gate would end the stage
    // and fail the last expectation of this half.
    component<game::OilBottle>("Dropper").progress.needed = 0;
    game::Drag::interactable = false;
    press(kHome);
    frames(1);
    moveTo({1, 1});
    frames(1);
    EXPECT_TRUE(near(object("Dropper").transform().position().xy(), kHome));
    EXPECT_EQ(component<engine::Sprite>("Dropper").order, 5);
    release();
    frames(1);
    seconds(1.2f);
    EXPECT_FALSE(drag.returnTween().isPlaying());
    EXPECT_FALSE(drag.stageEnded()) << "no release, no completion check";

    // Back on: the dropper is dragged and released again, and its check runs.
    game::Drag::interactable = true;
    component<game::OilBottle>("Dropper").progress.needed = 64;
    component<game::OilBottle>("Dropper").progress.count = 64;
    press(kHome);
    frames(1);
    moveTo({0.5f, 0});
    frames(1);
    EXPECT_TRUE(near(object("Dropper").transform().position().xy(), {0.5f, 0}));
    release();
    frames(1);
    EXPECT_TRUE(drag.returnTween().isPlaying());
    // The bounce takes about a second, so at 1.1 s the dropper has been home and is already
    // sliding out.
    seconds(1.1f);
    EXPECT_FALSE(near(object("Dropper").transform().position().xy(), kHome)) << "leaving";
    EXPECT_EQ(contentErrors(), std::vector<std::string>{});
    EXPECT_TRUE(ended(dropper));
}

TEST_F(Dropper, ReleaseIgnoredWhileThePopupIsUpLeavesTheDropperWhereTheFingerLeftIt) {
    load(Options{});
    auto& drag = component<game::Drag>("Dropper");
    const engine::Ref<game::WashTool> dropper = &drag;
    // The count is met before the grab, so only the ignored release keeps the stage from ending.
    component<game::OilBottle>("Dropper").progress.count = drag.neededCount();
    press(kHome);
    frames(1);
    moveTo({0.8f, 0.3f});
    frames(1);
    game::Drag::interactable = false; // the no-internet popup opens while held
    release();
    seconds(1.5f);
    EXPECT_TRUE(near(object("Dropper").transform().position().xy(), {0.8f, 0.3f}));
    EXPECT_FALSE(ended(dropper));
    game::Drag::interactable = true;
    // The dropper still lies where it was left, so it has to be grabbed there; this release is
    // accepted and the bounce leads to the end.
    press({0.8f, 0.3f});
    frames(1);
    release();
    seconds(1.1f);
    EXPECT_TRUE(ended(dropper));
}

TEST_F(Dropper, WithNoToolComponentOnTheNextToolItOnlySlidesItIn) {
    Options o;
    load(o);
    // The bottle loses its tool component: the oil's end starts no stage.
    eng().destroyImmediate(object("Bottle"));
    frames(1);
    auto& next = eng().createObject("Plain");
    // Starts disabled, so finding it enabled later proves that the stage's end switched it on.
    next.addComponent<game::TweenMoveHelper>().setEnabled(false);
    auto& drag = component<game::Drag>("Dropper");
    // Stands in for the destroyed bottle: an object that can slide in but carries no tool whose
    // stage could start.
    drag.shampo = &next;
    component<game::OilBottle>("Dropper").progress.count = drag.neededCount();
    drag.OnComplete();
    EXPECT_TRUE(drag.stageEnded());
    EXPECT_TRUE(next.getComponent<game::TweenMoveHelper>()->enabled());
    EXPECT_FALSE(object("Canvas/ProgressBar").activeSelf()) << "hidden, and no stage shows it";
}

} // namespace
