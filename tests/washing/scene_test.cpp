// The shipped scene file content/scenes/HairWashing.json: it loads without faults against the
// built art and sounds, holds what every stage needs, and plays through on its own targets.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/assets/catalogue.h"
#include "engine/core/scenes.h"
#include "engine/draw/camera.h"
#include "engine/draw/sprite.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui.h"
#include "game/shell/coins.h"
#include "game/shell/sound_managers.h"
#include "game/shell/tween_helpers.h"
#include "game/washing/hair_washing.h"
#include "game/washing/micros_movement.h"
#include "game/washing/target_counters.h"
#include "game/washing/wash_tools.h"
#include "washing/support/washing_support.h"

using namespace washtest;
using engine::Vec2;

namespace {

// The pipeline's manifest: $SALON_ASSETS, or the build folder's assets beside tests/.
std::string manifest() {
    if (const char* env = std::getenv("SALON_ASSETS"); env && *env)
        return std::string(env) + "/manifest.json";
    for (const char* dir : {"../assets", "assets", SALON_SOURCE_DIR "/build/assets"})
        if (std::filesystem::exists(std::string(dir) + "/manifest.json"))
            return std::string(dir) + "/manifest.json";
    return "";
}

// The fewest targets the content holds per character: oil, drops, bubbles, water.
const int kAtLeast[8][4] = {{0, 0, 0, 0},     {64, 30, 67, 30}, {56, 22, 90, 34}, {40, 22, 50, 21},
                            {45, 40, 79, 35}, {63, 18, 61, 21}, {64, 30, 67, 30}, {64, 30, 67, 30}};

class ShippedScene : public WashingTest {
protected:
    void SetUp() override {
        const std::string m = manifest();
        ASSERT_FALSE(m.empty()) << "no built assets (build the art pipeline first)";
        // The game's own catalogue: sprites take their sizes from it.
        ASSERT_TRUE(engine::assets::catalogue().load(m));
        engine::assets::catalogue().install();
    }
    void TearDown() override {
        engine::assets::setLookup(nullptr);
        engine::assets::catalogue().clear();
    }

    void open(int character, int hair = 1) {
        eng().prefs().setInt("CharacterNumber", character);
        eng().prefs().setInt("HairNumber", hair);
        eng().scenes().loadCatalogue();
        eng().scenes().loadNow("HairWashing");
        frames(1);
    }
    std::vector<Vec2> positions(TargetList list, int character) {
        std::vector<Vec2> out;
        for (auto& t : *hub().listOf(character, list))
            out.push_back(t->transform().position().xy());
        return out;
    }
    // Carries the tool over the character's targets of the list, releases it, waits it home
    // and the next tool in.
    void play(const std::string& tool, TargetList list, int character) {
        drag(tool, positions(list, character));
        seconds(2.2f);
    }
    std::vector<std::string> faultsBesideTheAdManager() {
        std::vector<std::string> out;
        for (auto& l : contentErrors())
            if (l.find("no AdsManager") == std::string::npos) out.push_back(l);
        return out;
    }
};

TEST_F(ShippedScene, LoadsWithoutFaultsAndHoldsEveryStagesTargets) {
    open(1);
    EXPECT_EQ(faultsBesideTheAdManager(), std::vector<std::string>{});
    EXPECT_EQ(logLines("no AdsManager").size(), 2u) << "started on its own, without the launch";

    const char* tags[] = {"Oil", "shampoDrop", "ShampoBubble", "waterDrop"};
    for (int c = 1; c <= 7; ++c)
        for (int l = 0; l < 4; ++l) {
            const game::ObjectList& list = *hub().listOf(c, kCountedLists[l]);
            EXPECT_GE(static_cast<int>(list.size()), kAtLeast[c][l]) << c << " " << tags[l];
            EXPECT_EQ(game::References::usableEntries(list), static_cast<int>(list.size()));
            for (auto& t : list) {
                EXPECT_EQ(t->tag(), tags[l]);
                const bool shows = l == 0 ? t->getComponent<engine::SpriteMask>() != nullptr
                                          : t->getComponent<engine::Sprite>() != nullptr;
                EXPECT_TRUE(shows) << t->path();
            }
        }
    // Tools: the dropper at home with its counter, the others off-screen with a switched-off
    // slide to (0, -2.2).
    EXPECT_EQ(object("OilDropper").transform().position().xy(), (Vec2{0, -2.2f}));
    EXPECT_NE(object("OilDropper").getComponent<game::OilBottle>(), nullptr);
    for (const char* t : {"ShampooBottle", "Sponge", "Shower", "Towel", "Comb"}) {
        SCOPED_TRACE(t);
        const Vec2 at = object(t).transform().position().xy();
        const Vec2 half = component<engine::Sprite>(t).size() * 0.5f;
        ASSERT_GT(half.x, 0) << "sized by the catalogue";
        EXPECT_GT(at.x - half.x, 2.7f) << "off the right edge";
        auto& slide = component<game::TweenMoveHelper>(t);
        EXPECT_FALSE(slide.enabled());
        EXPECT_EQ(slide.EndPoint.xy(), (Vec2{0, -2.2f}));
    }
    // Everything the player touches stays clear of the banner (the bottom 0.9 units).
    for (const char* t : {"OilDropper", "ShampooBottle", "Sponge", "Shower", "Towel", "Comb"}) {
        const float bottom = -2.2f - component<engine::Sprite>(t).size().y * 0.5f;
        EXPECT_GT(bottom, -3.9f) << t;
    }
    // Buttons over the lice board stay above the highest a louse can crawl (y 3.7).
    engine::ui::layout(eng());
    for (const char* b : {"Canvas/HomeBtn", "Canvas/SkipBtn"}) {
        auto corners = engine::ui::screenCorners(object(b));
        ASSERT_TRUE(corners) << b;
        const float bottom = engine::screenToWorld(eng(), (*corners)[2]).y;
        EXPECT_GT(bottom, 3.7f) << b;
    }
    auto& goal = object("combCollider");
    EXPECT_EQ(goal.tag(), "comb");
    EXPECT_FALSE(goal.getComponent<engine::BoxCollider>()->enabled());
    EXPECT_EQ(object("LiceBoard").transform().localScale().x, 0);
    EXPECT_GE(object("LiceBoard/Lice").childCount(), 19);
    EXPECT_EQ(component<game::TowelDrag>("Towel").Lices.size(), 19u);
    EXPECT_NE(game::SoundManager_Own::Instance.get(), nullptr);
    EXPECT_NE(game::Economy::instance(), nullptr);
    for (int c = 1; c <= 7; ++c)
        EXPECT_EQ(object("Characters/Char" + std::to_string(c)).activeSelf(), c == 1);
}

// Every stage on the scene's own targets, for the character with the largest counts and for
// one with the smallest.
TEST_F(ShippedScene, PlaysThroughOnItsOwnTargets) {
    for (int character : {2, 3}) {
        SCOPED_TRACE(character);
        restart();
        SetUp();
        open(character, 2);
        play("OilDropper", TargetList::OilMask, character);
        ASSERT_EQ(object("OilDropper").getComponent<game::Drag>(), nullptr) << "oil done";
        play("ShampooBottle", TargetList::ShampoDrops, character);
        ASSERT_EQ(object("ShampooBottle").getComponent<game::ShampoDrag>(), nullptr);
        play("Sponge", TargetList::shampoBubbles, character);
        ASSERT_EQ(object("Sponge").getComponent<game::spongeDrage>(), nullptr);
        play("Shower", TargetList::shampoBubbles, character);
        ASSERT_EQ(object("Shower").getComponent<game::showerDrag>(), nullptr);
        play("Towel", TargetList::waterDrops, character);
        ASSERT_TRUE(component<game::TowelDrag>("Towel").stageEnded());
        seconds(5);
        drag("Comb", {{0, -1}, {0, 1.7f}});
        seconds(1.5f);
        auto& comb = component<game::Combdrag>("Comb");
        // Lice crowd along the walls and crawl over each other: a round taps each one that
        // is left, then they crawl a little before the next.
        for (int round = 0; round < 30 && comb.laceCounter < 19; ++round, seconds(0.2f))
            for (auto& l : object("LiceBoard/Lice").children()) {
                if (!object("LiceBoard").activeSelf()) break;
                if (l->getComponent<game::MicrosMovement>()->squashed()) continue;
                press(l->transform().position().xy());
                frames(1);
                release();
                frames(1);
            }
        EXPECT_EQ(comb.laceCounter, 19);
        seconds(1.2f);
        ASSERT_TRUE(component<engine::Button>("Canvas/MakingBtn").click());
        frames(1);
        EXPECT_EQ(eng().scenes().activeName(), "HairMaking");
        EXPECT_EQ(faultsBesideTheAdManager(), std::vector<std::string>{});
    }
}

} // namespace
