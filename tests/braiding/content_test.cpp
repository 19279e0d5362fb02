// The shipped braid scenes hold what their code relies on: the selection's buttons and
// locks, each braiding scene's arrows and checkpoints, the decoration's braids, templates
// and buttons.
#include <gtest/gtest.h>

#include <set>

#include "braiding/support/braid_support.h"
#include "engine/core/scenes.h"
#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui.h"
#include "game/levels/braid_decor.h"
#include "game/levels/braiding.h"
#include "game/shell/coins.h"
#include "game/shell/scene_flow.h"
#include "game/shell/sound_managers.h"
#include "game/shell/tween_helpers.h"

using namespace braidtest;
using engine::GameObject;

namespace {

// Loads the shipped braid scenes by name and compares their objects and settings with what the
// game code expects to find in them. Each test opens a scene with openShipped, which already fails
// on content errors, then looks up the controller component and checks the objects it refers to.
// Button bindings are read through clicks, which turns them into these plain records, so that a
// target, a method and its argument can be compared without pressing anything.
struct Call {
    std::string target, component, method;
    engine::Value arg;
};

class ShippedScenesTest : public BraidTest {
protected:
    void openShipped(const std::string& name) {
        eng().scenes().loadCatalogue();
        eng().scenes().loadNow(name);
        // One frame lets the components start, since faults in a scene's content are reported
        // then.
        frames(1);
        EXPECT_TRUE(contentErrors().empty()) << name;
    }
    // The bindings keep their order, on which callers rely when they index the result. A target
    // that no longer resolves gives an empty path instead of a crash.
    std::vector<Call> clicks(const std::string& path) {
        std::vector<Call> out;
        for (const auto& b : comp<engine::Button>(path).onClick.bindings) {
            auto* target = static_cast<GameObject*>(engine::handles::resolve(b.target));
            out.push_back({target ? target->path() : "", b.component, b.method, b.arg});
        }
        return out;
    }
    // Gives an empty string both for an argument that is not an object and for a handle that
    // resolves to nothing, so a comparison with a real path fails in either case.
    static std::string objectArg(const Call& c) {
        const auto* h = c.arg.as<engine::ObjectHandle>();
        auto* o = h ? static_cast<GameObject*>(engine::handles::resolve(h->handle)) : nullptr;
        return o ? o->path() : "";
    }
    void expectLevelSounds(const std::string& scene) {
        auto* sounds = eng().findComponent<game::SoundManagerObj>();
        // A failed ASSERT leaves this helper but not the calling test; it is needed here because
        // the lines below read through the pointer.
        ASSERT_NE(sounds, nullptr) << scene;
        EXPECT_FALSE(sounds->Clicks.empty()) << scene;
        EXPECT_FALSE(sounds->CompletionSound.empty()) << scene;
        EXPECT_FALSE(sounds->CoinAd.empty()) << scene;
        EXPECT_FALSE(sounds->CoinSub.empty()) << scene;
    }
};

TEST_F(ShippedScenesTest, TheSelectionOpensEachBraidAndLocksTwoForCoins) {
    openShipped("6.1.HairBraidSelec");
    auto& selection = *eng().findComponent<game::BraidSelection>();
    std::set<std::string> keys;
    for (int i = 1; i <= 5; ++i) {
        const std::string tile = "Canvas/Braids/Braid" + std::to_string(i);
        const auto calls = clicks(tile);
        ASSERT_EQ(calls.size(), 1u) << tile;
        EXPECT_EQ(calls[0].component, "BraidSelection") << tile;
        EXPECT_EQ(calls[0].method, "BraidSelect") << tile;
        EXPECT_EQ(calls[0].arg.toInt(), i) << tile;
        EXPECT_EQ(comp<engine::Image>(tile).sprite.name, "braiding/icon_" + std::to_string(i));
        const bool locked = i == 2 || i == 4;
        // A locked tile's own button is off; the lock overlay beneath it in the tree carries the
        // clicks that pay.
        EXPECT_EQ(comp<engine::Button>(tile).interactable, !locked) << tile;
        if (!locked) continue;
        const std::string key = "Braid" + std::to_string(i) + "Lock";
        const std::string overlay = tile + "/" + key;
        keys.insert(key);
        const auto pay = clicks(overlay);
        // The order matters: the first binding passes the price, the second the overlay object
        // that is being paid for.
        ASSERT_EQ(pay.size(), 2u) << overlay;
        EXPECT_EQ(pay[0].method, "CoinsLockBtn_Click");
        EXPECT_EQ(pay[0].arg.toInt(), i == 2 ? 30 : 60) << overlay;
        EXPECT_EQ(pay[1].method, "GetName_Click");
        EXPECT_EQ(objectArg(pay[1]), overlay);
        // The price on the label and the price in the binding are separate data, so both are
        // checked: 30 for tile 2 and 60 for tile 4.
        EXPECT_EQ(comp<engine::Text>(overlay + "/Price").text, i == 2 ? "30" : "60");
    }
    std::set<std::string> listed;
    // Sets make the order in the scene irrelevant. An empty entry adds "" and so fails the
    // comparison with the two expected keys.
    for (const auto& o : selection.On_Coins_Lock)
        listed.insert(o ? o->name() : "");
    EXPECT_EQ(listed, keys);
    EXPECT_EQ(keys.count("MapLevel4Lock"), 0u) << "keys of their own";
    EXPECT_TRUE(selection.MainPanel && selection.OnCoinUnlock_Pop && selection.PopUp_coinText &&
                selection.GetCoinVideo_Popup);
    EXPECT_NE(selection.GetCoinVideo_Popup->findChild("Close"), nullptr);
    EXPECT_NE(selection.GetCoinVideo_Popup->findChild("Video"), nullptr);
    EXPECT_NE(eng().findComponent<game::CoinsHandlerObj>(), nullptr);
    EXPECT_NE(eng().findComponent<game::HomeBtnObj>(), nullptr);
    expectLevelSounds("6.1.HairBraidSelec");
}

TEST_F(ShippedScenesTest, EachBraidingSceneTracesItsOwnHairstyle) {
    for (int i = 1; i <= 5; ++i) {
        fresh();
        const std::string name = "6.HairBraided" + std::to_string(i);
        openShipped(name);
        // The braiding scenes follow one another in the catalogue: scene 1 has index 8 and scene 5
        // has index 12.
        ASSERT_EQ(eng().scenes().activeIndex(), i + 7) << name;
        auto& braid = *eng().findComponent<game::Braid1Obj>();
        // The style is checked in the scene's data and, below, in the static value that the
        // scene's start stores for the decoration.
        EXPECT_EQ(braid.BraidStyle, styleOfScene(i)) << name;
        EXPECT_EQ(game::Braid1Obj::lastBraided, styleOfScene(i)) << name;
        ASSERT_GE(braid.AllWorking_Arrows.size(), 3u) << name;
        ASSERT_LE(braid.AllWorking_Arrows.size(), 5u) << name;
        EXPECT_EQ(braid.NextBtn->transform().localScale().x, 0) << name;
        EXPECT_TRUE(braid.loadingPanel && !braid.loadingPanel->activeSelf()) << name;
        for (size_t n = 0; n < braid.AllWorking_Arrows.size(); ++n) {
            GameObject& arrow = *braid.AllWorking_Arrows[n];
            const std::string label = name + " " + arrow.path();
            // Just the first arrow may show at load; the controller reveals the others as the
            // steps complete.
            EXPECT_EQ(arrow.activeSelf(), n == 0) << label;
            ASSERT_NE(arrow.getComponent<engine::Sprite>(), nullptr) << label;
            std::vector<engine::CircleCollider*> areas;
            for (int k = 1; k <= 4; ++k) {
                GameObject* check = arrow.findChild("Coll" + std::to_string(k));
                ASSERT_NE(check, nullptr) << label << " Coll" << k;
                // Within an arrow, too, just the first checkpoint starts active, since passing one
                // reveals the next.
                EXPECT_EQ(check->activeSelf(), k == 1) << label << " Coll" << k;
                auto* area = check->getComponent<engine::CircleCollider>();
                ASSERT_NE(area, nullptr) << label;
                areas.push_back(area);
                // The argument true includes inactive objects, which is needed because Coll2 to
                // Coll4 start hidden.
                EXPECT_NE(check->getComponentInChildren<game::TweenScaleHelper>(true), nullptr)
                    << label << ": the checkpoint pulses";
            }
            for (int k = 0; k < 3; ++k) {
                const float gap = (areas[k + 1]->gameObject().transform().position() -
                                   areas[k]->gameObject().transform().position())
                                      .length();
                // Neighbouring circles must not touch, or one finger position could pass two
                // checkpoints. With radii of 0.5 and 0.5, the centres must be more than 1 apart.
                EXPECT_GT(gap, areas[k]->radius + areas[k + 1]->radius) << label << ": apart";
            }
            auto* last = arrow.findChild("Coll4")->getComponent<game::Col4>();
            ASSERT_NE(last, nullptr) << label;
            // The section must be set and start hidden, since completing the step is what shows
            // it.
            EXPECT_TRUE(last->Braid_To_On && !last->Braid_To_On->activeSelf()) << label;
            // An arrow wired to another object would complete without moving this controller on to
            // the next arrow.
            EXPECT_EQ(last->Braid_Controller.get(), &braid.gameObject()) << label;
            EXPECT_GE(last->AnimTime, 0.5f) << label;
            EXPECT_LE(last->AnimTime, 1.5f) << label;
        }
        expectLevelSounds(name);
    }
}

TEST_F(ShippedScenesTest, TheDecorationHasFiveBraidsAndSixThrowableTemplates) {
    // Saved before the scene loads, because its start picks the braid. The first braid belongs to
    // hairstyle 5, so 7 selects index 7 - 5 = 2.
    eng().prefs().setInt("HairNumber", 7);
    openShipped("7.BraidDecoration");
    auto& decor = *eng().findComponent<game::BraidDecorObj>();
    ASSERT_EQ(decor.All_Braids.size(), 5u);
    int maxBraidOrder = 0;
    for (size_t n = 0; n < 5; ++n) {
        ASSERT_TRUE(decor.All_Braids[n]);
        EXPECT_EQ(decor.All_Braids[n]->activeSelf(), n == 2) << "only hairstyle 7's braid";
        // Hidden braids are searched too, since a different hairstyle would show one of them. The
        // highest order of all five is the one that decorations must exceed.
        for (auto* s : decor.All_Braids[n]->getComponentsInChildren<engine::Sprite>(true))
            maxBraidOrder = std::max(maxBraidOrder, s->order);
    }
    ASSERT_GE(decor.All_DecorItems.size(), 6u);
    // The first template's parent is the reference for the others, because a thrown copy is placed
    // under its template's holder.
    GameObject* holder = decor.All_DecorItems[0]->parent();
    for (const auto& item : decor.All_DecorItems) {
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->activeSelf()) << item->path() << ": a copy of a hidden one would hide";
        EXPECT_EQ(item->parent(), holder) << item->path();
        ASSERT_NE(item->getComponent<engine::Sprite>(), nullptr) << item->path();
        // A template without a collider is refused at the click, so its button would throw
        // nothing.
        EXPECT_NE(item->getComponent<engine::BoxCollider>(), nullptr) << item->path();
        EXPECT_GT(item->getComponent<engine::Sprite>()->order, maxBraidOrder)
            << item->path() << ": placed decorations draw above the braid";
        EXPECT_FALSE(game::BraidDecorDrag::inHairArea(item->transform().localPosition()))
            << item->path() << ": the templates wait on the tray, out of the hair";
    }
    for (int k = 0; k < 6; ++k) {
        const auto calls = clicks("Canvas/Buttons/Decor" + std::to_string(k));
        // Exactly one binding, or a single click would ask for two throws.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, "DecorBtnClick");
        // Button and template are matched by index alone: Decor0 passes 0, up to Decor5, which
        // passes 5.
        EXPECT_EQ(calls[0].arg.toInt(), k);
    }
    // Next starts at scale 0 and grows in later, so a scene saved with it visible would offer it
    // too early.
    EXPECT_EQ(decor.NextBtn->transform().localScale().x, 0);
    const auto next = clicks(decor.NextBtn->path());
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].component, "HomeBtnObj");
    EXPECT_EQ(next[0].method, "NextBtnClick");
    expectLevelSounds("7.BraidDecoration");
}

} // namespace
