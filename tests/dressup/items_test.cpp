// Tabs and items on a fixture scene: each item puts its picture on the dressed character at
// once, with one random click; a dress asks for an interstitial and hides the default dress;
// a wig hides every other; an index outside its list changes nothing.
#include <gtest/gtest.h>

#include <set>

#include "dressup/support/dressup_fixture.h"
#include "game/services/ads/analytics_manager.h"

using namespace dresstest;

namespace {

// These tests run tabs and items from tables of operation names and indexes, and compare pictures,
// panels, wigs and clicks before and after. A valid pick changes the character and plays one
// click; an invalid one logs a line and leaves everything as it was. Clicks and errors add up over
// a test, so the loops note the count before each pick and check the difference. Some picks go
// through taps instead, to cover the bindings of the buttons too.
class Items : public DressUpTest {
protected:
    // Calls the operation by its name, so a table row can select it.
    void pick(const std::string& operation, int index) {
        dressUp().call(operation, engine::Value(index));
    }
    // Reads the active state of prefix0 up to prefix(n-1), so position i of the result belongs to
    // object i and a single comparison covers the whole row.
    std::vector<bool> shown(const std::string& prefix, int n) {
        std::vector<bool> out;
        for (int i = 0; i < n; ++i)
            out.push_back(at(prefix + std::to_string(i)).activeSelf());
        return out;
    }
};

TEST_F(Items, EachItemPutsItsPictureOnThePartAtOnceWithOneRandomClick) {
    struct Case {
        const char* operation;
        const char* list;
        std::vector<const char*> paths; // where the picture goes
        // When false, the pick must leave the drawing switched off and change the picture only.
        bool drawn;                     // switches the drawing on
    };
    const Case cases[] = {
        {"BlushBtns", "BlushOns", {"Bride/Front/Blush"}, true},
        {"CrownBtns", "CrownS", {"Bride/Front/Crown"}, true},
        {"DressBtns", "Dress_S", {"Bride/Front/Dress"}, true},
        {"EaringsBtns", "Earing_S", {"Bride/Front/EarRing"}, true},
        {"EyeShadowBtns", "EyeShadow_S", {"Bride/Front/Eyes/Shadow"}, false},
        {"LensBtns", "Lens_S", {"Lens1", "Lens2"}, false},
        {"LipsBtns", "Lips_S", {"Lips"}, false},
        {"NecklaceBtns", "Necklace_S", {"Bride/Front/Neckless"}, true},
    };
    open("DressUp");
    const std::set<std::string> clips = {"click_1", "click_2", "click_3"};
    std::set<std::string> heard;
    for (const Case& c : cases) {
        // The first, a middle and the last valid index; with five items these are 0, 2 and 4.
        for (int index : {0, 2, kItems - 1}) {
            SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(index));
            // With the drawing off beforehand, finding it on afterwards proves that the pick did
            // it, and finding it off proves that the pick left it alone.
            for (const char* p : c.paths)
                sprite(p).setEnabled(false); // as a scene may start it
            const size_t before = clicks().size();
            pick(c.operation, index);
            for (const char* p : c.paths) {
                EXPECT_EQ(sprite(p).sprite.name,
                          "fx/" + std::string(c.list) + "_" + std::to_string(index));
                EXPECT_EQ(sprite(p).enabled(), c.drawn);
            }
            ASSERT_EQ(clicks().size(), before + 1);
            EXPECT_TRUE(clips.count(clicks().back())) << clicks().back();
            heard.insert(clicks().back());
        }
    }
    // Eight operations with three indexes each give 24 clicks, so hearing a single clip throughout
    // would mean the choice isn't random.
    EXPECT_GT(heard.size(), 1u) << "the click is drawn at random";
    EXPECT_EQ(contentErrors(), std::vector<std::string>{});
}

TEST_F(Items, ADressHidesTheDefaultDressAndAsksForAnInterstitialEachTime) {
    open("DressUp");
    frames(30); // the opening request's ping has answered
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Repeated in each round, because a request made shortly before would otherwise hold back
        // the next one.
        readyForInterstitial();
        // Picks dress 1 and then dress 2. The default dress must stay hidden in the second round
        // too.
        pick("DressBtns", 1 + round);
        EXPECT_TRUE(interstitialAsked());
        EXPECT_FALSE(sprite("Bride/Front/DefualtDress").enabled());
        EXPECT_TRUE(sprite("Bride/Front/Dress").enabled());
        frames(30);
    }
    // Right after one, the ad manager's timer turns the next request down; the pick still
    // asks and the dress still goes on.
    game::AnalyticsManager::PlacementName = {"(not asked)"};
    pick("DressBtns", 0);
    EXPECT_FALSE(interstitialAsked()) << "the manager's pacing decides";
    EXPECT_EQ(sprite("Bride/Front/Dress").sprite.name, "fx/Dress_S_0");
}

TEST_F(Items, AWigHidesEveryOtherTheStartOneToo) {
    Options o;
    // Wig 2 is put on by the scene and not by a pick, so the first pick must hide a wig it didn't
    // show itself.
    o.wigAtStart = 2;
    open("DressUp", o);
    EXPECT_EQ(shown("Wigs/Wig", kItems), (std::vector<bool>{false, false, true, false, false}));
    pick("WigsBtns", 4);
    EXPECT_EQ(shown("Wigs/Wig", kItems), (std::vector<bool>{false, false, false, false, true}));
    pick("WigsBtns", 0);
    EXPECT_EQ(shown("Wigs/Wig", kItems), (std::vector<bool>{true, false, false, false, false}));
    // Two picks, two clicks: the wig shown at the start makes no sound.
    EXPECT_EQ(clicks().size(), 2u);
}

TEST_F(Items, TabsShowOnePanelAndItsButtonsReachTheItems) {
    open("DressUp");
    EXPECT_EQ(shown("Canvas/Panel", 9),
              (std::vector<bool>{true, false, false, false, false, false, false, false, false}));
    tap("Canvas/mainGrid/Tab4");
    EXPECT_EQ(shown("Canvas/Panel", 9),
              (std::vector<bool>{false, false, false, false, true, false, false, false, false}));
    EXPECT_EQ(clicks().size(), 1u);
    // The panel must be open before its items can be tapped, so each item tap follows the tap on
    // its tab.
    tap("Canvas/Panel4/3"); // the earrings' item 3, through its binding
    EXPECT_EQ(sprite("Bride/Front/EarRing").sprite.name, "fx/Earing_S_3");
    tap("Canvas/mainGrid/Tab8");
    tap("Canvas/Panel8/1");
    EXPECT_EQ(sprite("Bride/Front/Neckless").sprite.name, "fx/Necklace_S_1");
    // Two tabs and two items, one click each.
    EXPECT_EQ(clicks().size(), 4u);
}

TEST_F(Items, AnIndexOutsideItsListLogsOneLineAndChangesNothing) {
    struct Case {
        const char* operation;
        int index;
    };
    // Covers the first index past the end (9 for the nine panels, kItems for the lists), one far
    // beyond it, and negative ones.
    const Case cases[] = {{"MainGrids_Click", 9}, {"MainGrids_Click", -1},  {"WigsBtns", kItems},
                          {"WigsBtns", -1},       {"BlushBtns", kItems},    {"DressBtns", 99},
                          {"LensBtns", -2},       {"EyeShadowBtns", kItems}};
    Options o;
    // Puts wig 1 on, so a rejected wig index that hid the others first would be noticed.
    o.wigAtStart = 1;
    open("DressUp", o);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " " + std::to_string(c.index));
        const size_t errors = contentErrors().size(), heard = clicks().size();
        // Makes an interstitial possible, so when none is asked for, the reason is the rejected
        // index and not the waiting time between ads.
        readyForInterstitial();
        pick(c.operation, c.index);
        ASSERT_EQ(contentErrors().size(), errors + 1);
        EXPECT_NE(contentErrors().back().find("outside"), std::string::npos)
            << contentErrors().back();
        EXPECT_EQ(clicks().size(), heard);
        EXPECT_FALSE(interstitialAsked());
        // From here on the checks compare with the opening state: panel 0, wig 1, the default
        // dress and the plain lens and shadow. Since the cases share one scene, a change made by
        // any of them would also show up in the later ones.
        EXPECT_EQ(shown("Canvas/Panel", 9), (std::vector<bool>{true, false, false, false, false,
                                                               false, false, false, false}));
        EXPECT_EQ(shown("Wigs/Wig", kItems), (std::vector<bool>{false, true, false, false, false}));
        EXPECT_FALSE(sprite("Bride/Front/Blush").enabled());
        EXPECT_FALSE(sprite("Bride/Front/Dress").enabled());
        EXPECT_TRUE(sprite("Bride/Front/DefualtDress").enabled());
        EXPECT_EQ(sprite("Lens1").sprite.name, "fx/lens_plain");
        EXPECT_EQ(sprite("Bride/Front/Eyes/Shadow").sprite.name, "fx/no_shadow");
    }
}

} // namespace
