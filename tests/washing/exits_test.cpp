// The scene's entry and exits: the chosen character, the opening interstitial, the skip offer
// on a later visit, and the next scene by "HairNumber".
#include <gtest/gtest.h>

#include "engine/core/scenes.h"
#include "engine/ui/ui.h"
#include "game/services/ads/analytics_manager.h"
#include "game/services/ads/rewarded_ad_adapter.h"
#include "game/washing/hair_washing.h"
#include "washing/support/washing_support.h"

using namespace washtest;

namespace {

class Exits : public WashingTest {};

TEST_F(Exits, TheChosenCharacterShowsAndTheOpeningInterstitialIsAskedFor) {
    // Each round starts a fresh run, because the placement list below is compared whole: entries
    // kept from the character before would fail it.
    for (int character : {1, 4, 7}) {
        SCOPED_TRACE(character);
        restart();
        Options o;
        o.character = character;
        load(o);
        // All seven are checked, not just the chosen one, so a second character left visible fails
        // too. For character 4, Char4 must be active and the other six hidden.
        for (int c = 1; c <= 7; ++c)
            EXPECT_EQ(object("Characters/Char" + std::to_string(c)).activeSelf(), c == character);
        EXPECT_EQ(game::AnalyticsManager::PlacementName, std::vector<std::string>{"HairWashstrt"});
        EXPECT_FALSE(object("Canvas/SkipBtn").activeSelf()) << "first visit of the run";
    }
}

struct Exit {
    int hair;
    const char* scene;
};

TEST_F(Exits, TheMakingButtonOpensTheSceneOfTheHairstyle) {
    // Only 5 to 9 have a scene of their own, and the order is not a simple offset: 5 opens number
    // 3 while 6 opens number 1. The values 4 and 10 test both edges of that range, and 0 and -7
    // test the fallback for numbers that are no hairstyle.
    const Exit exits[] = {{5, "6.HairBraided3"}, {6, "6.HairBraided1"}, {7, "6.HairBraided2"},
                          {8, "6.HairBraided4"}, {9, "6.HairBraided5"}, {0, "HairMaking"},
                          {1, "HairMaking"},     {4, "HairMaking"},     {10, "HairMaking"},
                          {-7, "HairMaking"}};
    for (const Exit& e : exits) {
        SCOPED_TRACE(e.hair);
        restart();
        Options o;
        o.hair = e.hair;
        load(o);
        ASSERT_TRUE(component<engine::Button>("Canvas/MakingBtn").click());
        // The loading picture and the skip flag must be set by the click itself, before any frame
        // runs. The new scene becomes the active one only in the frame after it.
        EXPECT_TRUE(object("Canvas/Loading").activeSelf());
        EXPECT_TRUE(game::HairWashing::canSkip());
        frames(1);
        EXPECT_EQ(eng().scenes().activeName(), e.scene);
    }
}

TEST_F(Exits, ALaterVisitInTheRunOffersTheSkip) {
    load(Options{});
    EXPECT_FALSE(object("Canvas/SkipBtn").activeSelf());
    // Leaving through ToMaking is what sets the skip flag, so this counts as the first finished
    // visit of the run.
    component<game::HairWashing>("Washing").ToMaking();
    frames(1);
    ASSERT_EQ(eng().scenes().activeName(), "HairMaking");
    // Back to the washing (a back button of the studio), twice.
    for (int visit = 2; visit <= 3; ++visit) {
        SCOPED_TRACE(visit);
        // The scene manager is used here instead of the fixture's restart and load, so the run
        // goes on and the flag survives the change of scene.
        eng().scenes().load("HairWashing");
        frames(2);
        ASSERT_EQ(eng().scenes().activeName(), "HairWashing");
        EXPECT_TRUE(object("Canvas/SkipBtn").activeSelf());
        // Using the offer does not use it up: the second pass of the loop expects the button
        // again.
        ASSERT_TRUE(component<engine::Button>("Canvas/SkipBtn").click());
        EXPECT_TRUE(object("Canvas/SkipPanel").activeSelf());
    }
    // A new run forgets it.
    restart();
    load(Options{});
    EXPECT_FALSE(object("Canvas/SkipBtn").activeSelf());
}

TEST_F(Exits, TheRewardedSkipLeavesForTheNextScene) {
    Options o;
    o.hair = 6;
    // The scene is built as JSON first and loaded further down, so the watch button can be hung
    // into the skip panel before any object exists.
    json file = scene(o);
    // The skip panel's watch button: a rewarded-ad adapter whose reward calls the controller.
    for (auto& obj : file["objects"])
        if (obj["name"] == "Canvas")
            for (auto& child : obj["children"])
                if (child["name"] == "SkipPanel")
                    child["children"] = {{{"name", "Watch"},
                                          {"components",
                                           {{{"type", "UiRect"}},
                                            {{"type", "Image"}},
                                            {{"type", "Button"},
                                             {"onClick",
                                              {{{"target", "Canvas/SkipPanel/Watch"},
                                                {"component", "RewardedAdAdapter"},
                                                {"method", "CallRewardedAd"}}}}},
                                            {{"type", "RewardedAdAdapter"},
                                             {"OnRewardComplete",
                                              {{{"target", "Washing"},
                                                {"component", "HairWashing"},
                                                {"method", "RewardAfterWatchAd"}}}}}}}}};
    load(o, file);
    // The network pays out: the adapter raises its reward list.
    component<game::RewardedAdAdapter>("Canvas/SkipPanel/Watch").OnRewardComplete.invoke();
    // No ad is shown in this test. Raising the list must reach RewardAfterWatchAd through the
    // reference written in the JSON, and hairstyle 6 then leads to 6.HairBraided1.
    EXPECT_TRUE(object("Canvas/Loading").activeSelf());
    frames(1);
    EXPECT_EQ(eng().scenes().activeName(), "6.HairBraided1");
    EXPECT_TRUE(game::HairWashing::canSkip());
}

TEST_F(Exits, HomeLeavesForTheMenu) {
    load(Options{});
    component<game::HairWashing>("Washing").ToMain();
    EXPECT_TRUE(object("Canvas/Loading").activeSelf());
    frames(1);
    EXPECT_EQ(eng().scenes().activeName(), "menu");
    EXPECT_FALSE(game::HairWashing::canSkip()) << "only ToMaking offers the skip";
}

} // namespace
