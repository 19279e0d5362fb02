// The shipped level scenes ("2.Selection", "5.HairCutting", "3.HairSPA"): what their code
// relies on is there, they start in the state their levels need, and they run without a
// content error.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/scenes.h"
#include "engine/draw/animation.h"
#include "engine/draw/particles.h"
#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui.h"
#include "game/levels/hair_cutting.h"
#include "game/levels/spa.h"
#include "game/selection/selection_obj.h"
#include "game/shell/coins.h"
#include "game/shell/sound_managers.h"
#include "levels/support/levels_support.h"

using namespace levelstest;
using engine::GameObject;

namespace {

// Runs the scenes the game ships instead of built fixtures. Each test first checks the objects and
// fields the level code needs, then lets the scene run and expects no further content error.
class ShippedTest : public LevelsTest {
protected:
    // The launch scene first, so the ad manager is there, then the level as the game opens it.
    void openShipped(const std::string& scene) {
        eng().scenes().loadCatalogue();
        eng().scenes().loadNow("Launch");
        frames(1);
        eng().scenes().load(scene);
        frames(2);
        ASSERT_EQ(this->scene(), scene);
        // Taken once the level is up, so newErrors counts only the lines logged while the test
        // runs and not those from Launch or from loading.
        errorsBefore_ = contentErrors().size();
    }
    size_t newErrors() const { return contentErrors().size() - errorsBefore_; }
    // Buttons whose click calls `method` (with `arg` when given).
    std::vector<GameObject*> boundTo(const std::string& method, int arg = -1000) {
        // Inactive buttons are searched too. A button is added once for each matching binding, so
        // a size of 1 rules out both a second button and the same call bound twice on one button.
        // The default of -1000 for arg means that any argument matches.
        std::vector<GameObject*> out;
        for (auto* b : eng().findComponents<engine::Button>(true))
            for (auto& bind : b->onClick.bindings)
                if (bind.method == method && (arg == -1000 || bind.arg.toInt() == arg))
                    out.push_back(&b->gameObject());
        return out;
    }
    size_t errorsBefore_ = 0;
};

TEST_F(ShippedTest, TheMap) {
    openShipped("2.Selection");
    auto* map = eng().findComponent<game::SelectionObj>(true);
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->FootSteps.size(), 11u);
    // A set drops repeats, so a footprint listed twice would leave fewer than eleven. A repeat
    // would make the trail skip a step, as that footprint is already showing.
    std::set<GameObject*> feet;
    for (auto& f : map->FootSteps) {
        ASSERT_TRUE(f);
        EXPECT_FALSE(f->activeSelf()) << f->path();
        feet.insert(f.get());
    }
    EXPECT_EQ(feet.size(), 11u) << "eleven different footprints";
    ASSERT_TRUE(map->PanelCol);
    EXPECT_FALSE(map->PanelCol->activeSelf());
    auto& cover = *map->PanelCol->getComponent<engine::UiRect>();
    EXPECT_EQ(cover.anchorMin, (engine::Vec2{0, 0}));
    EXPECT_EQ(cover.anchorMax, (engine::Vec2{1, 1})) << "the cover spans the map";
    for (auto* d : {&map->Cloud1, &map->Cloud2, &map->Mini1, &map->Mini2})
        EXPECT_TRUE(*d);
    // The level number is the argument of the button's binding, so this also finds two level
    // buttons given the same number.
    for (int level = 1; level <= 4; ++level)
        EXPECT_EQ(boundTo("BtnClick", level).size(), 1u) << "level " << level;
    EXPECT_EQ(boundTo("DiffFind").size(), 1u);
    EXPECT_EQ(boundTo("Matching").size(), 1u);
    // Locked levels: not interactable, the overlay a direct child, listed, named uniquely.
    ASSERT_FALSE(map->On_Coins_Lock.empty());
    // Opening a level switches its overlay off and makes the button above it interactable, so the
    // overlay has to sit directly under that button.
    for (auto& overlay : map->On_Coins_Lock) {
        ASSERT_TRUE(overlay);
        GameObject* level = overlay->parent();
        ASSERT_NE(level, nullptr);
        ASSERT_NE(level->getComponent<engine::Button>(), nullptr);
        EXPECT_FALSE(level->getComponent<engine::Button>()->interactable) << level->path();
        EXPECT_TRUE(overlay->activeSelf());
        // The overlay's name is also the key its purchase is stored under, so it must not turn up
        // in another scene. The files are searched as plain text with the quotes included, so a
        // longer name that merely contains this one does not match.
        for (const auto& file : std::filesystem::directory_iterator(std::string(SALON_SOURCE_DIR) +
                                                                    "/content/scenes")) {
            if (file.path().filename() == "2.Selection.json") continue;
            std::ifstream in(file.path());
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(text.find("\"" + overlay->name() + "\""), std::string::npos)
                << overlay->name() << " also names an object in " << file.path().filename();
        }
    }
    // The price is the argument of the lock button's binding, so changing it in the scene means
    // changing it here too.
    EXPECT_EQ(boundTo("CoinsLockBtn_Click", 60).size(), 1u) << "level 4 costs 60";
    EXPECT_NE(eng().findComponent<game::CoinsHandlerObj>(true), nullptr);
    EXPECT_NE(eng().findComponent<game::SoundManagerObj>(true), nullptr);
    auto* viewer = eng().findComponent<game::ScrollerItemMove>(true);
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(viewer->items.size(), 4u);
    EXPECT_FALSE(viewer->prev->activeSelf());
    EXPECT_TRUE(viewer->AdLoading->activeSelf()) << "over the map for its first 2 s";
    EXPECT_EQ(boundTo("HomeBtnClick").size(), 1u);
    // Five seconds cover the viewer's 2 s cover and the second round of drifts at 4 s.
    frames(5 * 60);
    EXPECT_FALSE(viewer->AdLoading->activeSelf());
    EXPECT_EQ(newErrors(), 0u);
    // Level 1 by its button, as a player's tap would.
    clickButton(boundTo("BtnClick", 1).front()->path());
    // 40 frames are 0.67 s, past the 0.51 s level 1 takes to open without a trail.
    frames(40);
    EXPECT_EQ(scene(), "3.HairSPA");
}

TEST_F(ShippedTest, TheHairCuttingLevel) {
    openShipped("5.HairCutting");
    auto* level = eng().findComponent<game::HairCuttingObj>(true);
    ASSERT_NE(level, nullptr);
    // Names must match the scene letter for letter, including the uneven "LHairs3".
    for (const char* name : {"LHair1", "LHair2", "LHairs3", "RHairs1", "RHairs2", "RHairs3"}) {
        GameObject* group = eng().findByName(name);
        ASSERT_NE(group, nullptr) << name;
        ASSERT_NE(group->getComponent<game::MianHairHandler>(), nullptr) << name;
        ASSERT_GE(group->childCount(), 3) << name;
        int shown = 0;
        // The first three children are the lengths of the group and exactly one may show at the
        // start. Further children are allowed but must come after them.
        for (int i = 0; i < 3; ++i) {
            GameObject& length = group->child(i);
            shown += length.activeSelf() ? 1 : 0;
            EXPECT_NE(length.getComponent<engine::Sprite>(), nullptr) << length.path();
            // Includes inactive objects, as two of the three lengths are hidden at the start. Each
            // length needs one contact area of its own, and it must be a trigger.
            auto contacts = length.getComponentsInChildren<game::HairControll>(true);
            ASSERT_EQ(contacts.size(), 1u) << length.path();
            auto* area = contacts[0]->gameObject().getComponent<engine::Collider>();
            ASSERT_NE(area, nullptr);
            EXPECT_TRUE(area->isTrigger);
        }
        EXPECT_EQ(shown, 1) << name;
    }
    // The top hair uses the same handler as the side groups, but has a single UpperHairControll
    // for the whole group instead of one contact per length.
    GameObject* top = eng().findByName("StaticHair");
    ASSERT_NE(top, nullptr);
    EXPECT_NE(top->getComponent<game::MianHairHandler>(), nullptr);
    EXPECT_GE(top->childCount(), 3);
    EXPECT_EQ(top->getComponentsInChildren<game::UpperHairControll>(true).size(), 1u);
    // Start position and tip name of each tool. The positions are compared to within 1e-5, so
    // moving a tool in the scene means updating this table.
    const struct {
        const char* tool;
        engine::Vec2 home;
        const char* tip;
    } tools[] = {{"Scissor", {0.16f, -3.35f}, "ColScissor"},
                 {"Straight", {2.69f, -2.98f}, "ColStraight"},
                 {"Grower", {-2.29f, -2.22f}, "ColGrower"}};
    for (const auto& t : tools) {
        GameObject* tool = eng().find(t.tool);
        ASSERT_NE(tool, nullptr) << t.tool << " at the root";
        EXPECT_NEAR(tool->transform().localPosition().x, t.home.x, 1e-5f);
        EXPECT_NEAR(tool->transform().localPosition().y, t.home.y, 1e-5f);
        EXPECT_NE(tool->getComponent<engine::Sprite>(), nullptr);
        EXPECT_NE(tool->getComponent<engine::BoxCollider>(), nullptr);
        EXPECT_NE(tool->getComponent<game::HairCuttingDrag>(), nullptr);
        ASSERT_GT(tool->childCount(), 0);
        // The tip must be the first child, and it starts switched off, so a resting tool touches
        // no hair.
        GameObject& tip = tool->child(0);
        EXPECT_EQ(tip.name(), t.tip);
        EXPECT_FALSE(tip.activeSelf());
        EXPECT_NE(tip.getComponent<engine::Body>(), nullptr);
        // The Grower is left out because it is not required to have an animation. The other two
        // must have theirs disabled, or they would play before the tool is used.
        if (std::string(t.tool) != "Grower") {
            auto* work = tool->getComponent<engine::Animation>();
            ASSERT_NE(work, nullptr) << t.tool;
            EXPECT_FALSE(work->enabled()) << t.tool;
        }
    }
    EXPECT_EQ(level->AllWorkingHairs.size(), 21u);
    // Empty entries are skipped and repeats merge, so 21 pictures here prove that all 21 slots are
    // filled and different.
    std::set<engine::Sprite*> pictures;
    for (auto& p : level->AllWorkingHairs)
        if (p) pictures.insert(p.get());
    EXPECT_EQ(pictures.size(), 21u);
    for (const char* name : {"StaticHair", "LBackHair", "RBackHair"})
        EXPECT_TRUE(pictures.count(eng().findByName(name)->getComponent<engine::Sprite>())) << name;
    auto* handler = top->getComponent<game::MianHairHandler>();
    ASSERT_TRUE(handler->WinkedEye);
    EXPECT_FALSE(handler->WinkedEye->activeSelf());
    EXPECT_TRUE(handler->ScissorSound && handler->StarighSound && handler->GrowerSound);
    ASSERT_TRUE(level->NextBtn);
    // The button is hidden by a scale of zero, not by being inactive, so it must also refuse
    // presses until the level is done.
    EXPECT_FLOAT_EQ(level->NextBtn->transform().localScale().x, 0);
    EXPECT_FALSE(level->NextBtn->getComponent<engine::Button>()->interactable);
    auto* diagnostic = eng().findComponent<game::InputController>(true);
    ASSERT_NE(diagnostic, nullptr);
    EXPECT_FALSE(diagnostic->enabled());
    EXPECT_NE(eng().findComponent<game::CoinsHandlerObj>(true), nullptr);
    // Nine seconds without any input: the balance must then read 30 and no content error may have
    // been added.
    frames(9 * 60);
    EXPECT_EQ(coins(), 30);
    EXPECT_EQ(newErrors(), 0u);
}

TEST_F(ShippedTest, TheSpaLevel) {
    openShipped("3.HairSPA");
    auto* spa = eng().findComponent<game::SpaObj>(true);
    ASSERT_NE(spa, nullptr);
    // Each tool index has exactly one button. Only tool 0 can be pressed at the start and none
    // pulses yet, so the work has to begin with the first tool.
    for (int i = 0; i < 3; ++i) {
        auto buttons = boundTo("ToolClick", i);
        ASSERT_EQ(buttons.size(), 1u) << "tool " << i;
        auto* pulse = buttons[0]->getComponent<engine::Animation>();
        ASSERT_NE(pulse, nullptr);
        EXPECT_FALSE(pulse->getBool("Scaling"));
        EXPECT_EQ(buttons[0]->getComponent<engine::Button>()->interactable, i == 0);
    }
    // The particles must be on the first child of each tool, so adding another child in front of
    // it breaks this.
    for (auto* tool : {&spa->Shower, &spa->Dryer}) {
        ASSERT_TRUE(*tool);
        ASSERT_GT((*tool)->childCount(), 0);
        EXPECT_NE((*tool)->child(0).getComponent<engine::Particles>(), nullptr);
        // Only x is compared: the tool must start below 1.21 or above 2.21, clearly off the place
        // where it works.
        EXPECT_GT(std::fabs((*tool)->transform().localPosition().x - 1.71f), 0.5f)
            << "away from the working place";
    }
    // Sponge and next button start at zero scale: present in the scene, but not visible.
    EXPECT_FLOAT_EQ(spa->Sponge->transform().localScale().x, 0);
    EXPECT_FLOAT_EQ(spa->NextBtn->transform().localScale().x, 0);
    ASSERT_TRUE(spa->HairCol);
    EXPECT_FALSE(spa->HairCol->activeSelf());
    auto* foam = spa->HairCol->getComponent<game::FoamHairWork>();
    ASSERT_NE(foam, nullptr);
    // Without this prefab there would be nothing to make the foam bubbles from.
    EXPECT_TRUE(foam->BubblePrefab);
    EXPECT_NE(spa->HairCol->getComponent<engine::Collider>(), nullptr);
    // The layers' start: the frizzy hair shows, the wet and long layers are clear.
    EXPECT_FLOAT_EQ(spa->Foam_Hair->color.a, 1);
    // These layers start at alpha 0, not inactive, so the level can fade them in. One saved with
    // any other alpha would show over the frizzy hair from the first frame.
    EXPECT_FLOAT_EQ(spa->Wet_Hair->color.a, 0);
    EXPECT_FLOAT_EQ(spa->WaterLayer->color.a, 0);
    EXPECT_FLOAT_EQ(spa->Long_Hair->color.a, 0);
    EXPECT_FLOAT_EQ(spa->Long_HairBack->color.a, 0);
    EXPECT_FALSE(spa->WinkedEye->activeSelf());
    EXPECT_FALSE(spa->WinkedOneEye->activeSelf());
    EXPECT_NE(eng().findComponent<game::CoinsHandlerObj>(true), nullptr);
    // Three seconds without input, to catch content errors that come up only once the level is
    // running.
    frames(3 * 60);
    EXPECT_EQ(newErrors(), 0u);
}

} // namespace
