// The braid selection screen on fixture scenes: which braiding scene each button opens, and
// the coin lock on braids 2 and 4 (paid through the coin bar, open for good).
#include <gtest/gtest.h>

#include "braiding/support/braid_support.h"
#include "engine/core/scenes.h"
#include "engine/ui/ui.h"
#include "game/levels/braiding.h"
#include "game/shell/keys.h"

using namespace braidtest;

namespace {

class SelectionTest : public BraidTest {
protected:
    // The component is looked up on each call, so a test can use it again after fresh() or a scene
    // change without holding a reference into an earlier scene.
    game::BraidSelection& selection() { return comp<game::BraidSelection>("Selection"); }
    bool interactable(const std::string& path) { return comp<engine::Button>(path).interactable; }
    // Takes the player's route: the overlay's click passes the price and the overlay's own path,
    // then Yes runs the purchase. Just braids 2 and 4 have an overlay to click. It checks nothing
    // itself, so tests use it for purchases that succeed and for ones that are refused.
    void buy(int braid) {
        const std::string b = std::to_string(braid);
        clickButton("Canvas/Braid" + b + "/Braid" + b + "Lock");
        clickButton("Canvas/Confirm/Yes");
        frames(1);
    }
};

// The build puts eight scenes at positions 0 to 7, so braid 1 lands on 8 and braid 5 on 12.
TEST_F(SelectionTest, ButtonIOpensBuildPositionIPlusSeven) {
    for (int i = 1; i <= 5; ++i) {
        fresh();
        openSelection();
        EXPECT_EQ(game::BraidSelection::_instance.get(), &selection()) << "set when it wakes";
        // Cleared after the screen has loaded, so the count below covers just the selection's own
        // click.
        soundLog_.clear();
        // Called directly rather than through the button, because the buttons of braids 2 and 4
        // are locked here and this test is about the number-to-scene mapping.
        selection().BraidSelect(i);
        frames(1);
        const std::string label = "braid " + std::to_string(i);
        EXPECT_EQ(scene(), "6.HairBraided" + std::to_string(i)) << label;
        EXPECT_EQ(eng().scenes().activeIndex(), i + 7) << label;
        EXPECT_EQ(sounds("Sound").size(), 1u) << label << ": a click";
        EXPECT_TRUE(contentErrors().empty()) << label;
    }
}

// 0 and 6 sit just outside the accepted range and -1 covers negatives. A refused number must leave
// one error line and no click sound, and must not block a later valid choice.
TEST_F(SelectionTest, ABraidOutsideOneToFiveOpensNothing) {
    for (int i : {0, 6, -1}) {
        fresh();
        openSelection();
        selection().BraidSelect(i);
        frames(2);
        const std::string label = "braid " + std::to_string(i);
        EXPECT_EQ(scene(), "6.1.HairBraidSelec") << label;
        EXPECT_EQ(contentErrors().size(), 1u) << label;
        EXPECT_TRUE(sounds().empty()) << label;
        // The screen still answers.
        clickButton("Canvas/Braid3");
        frames(1);
        EXPECT_EQ(scene(), "6.HairBraided3") << label;
    }
}

// The missing manager costs one error line for the click, and the scene change must go on
// regardless.
TEST_F(SelectionTest, WithoutASoundManagerABraidStillOpens) {
    openSelection({.soundManager = false});
    clickButton("Canvas/Braid5");
    frames(1);
    EXPECT_EQ(scene(), "6.HairBraided5");
    EXPECT_EQ(contentErrors().size(), 1u);
}

TEST_F(SelectionTest, TheExactPriceOpensTheBraidForGoodAndLeavesNothing) {
    // Exactly the price of braid 2, so 30 - 30 leaves 0. A comparison that demanded more coins
    // than the price would fail here.
    eng().prefs().setInt(game::keys::TotalCoins, 30);
    openSelection();
    EXPECT_FALSE(interactable("Canvas/Braid2"));
    clickButton("Canvas/Braid2/Braid2Lock");
    EXPECT_TRUE(at("Canvas/Confirm").activeSelf());
    EXPECT_TRUE(at("Canvas/Dim").activeSelf());
    EXPECT_EQ(comp<engine::Text>("Canvas/Price").text, "30");
    // The overlay's click has two bindings: one hands over the price, the other the overlay
    // object. Both must have arrived before Yes is pressed, since Yes carries no argument.
    EXPECT_EQ(selection().coinNeeds, 30);
    EXPECT_EQ(selection().Obj_OnCoin.get(), &at("Canvas/Braid2/Braid2Lock"));
    soundLog_.clear();
    clickButton("Canvas/Confirm/Yes");
    frames(1);
    EXPECT_EQ(coins(), 0);
    EXPECT_EQ(comp<engine::Text>("Bar").text, "0");
    EXPECT_EQ(eng().prefs().getInt("Braid2Lock"), 1);
    EXPECT_FALSE(at("Canvas/Braid2/Braid2Lock").activeSelf());
    EXPECT_TRUE(interactable("Canvas/Braid2"));
    EXPECT_FALSE(at("Canvas/Confirm").activeSelf());
    EXPECT_FALSE(at("Canvas/Dim").activeSelf());
    EXPECT_EQ(sounds("Sound"), std::vector<std::string>{"Sound coin_sub"});
    EXPECT_FALSE(interactable("Canvas/Braid4")) << "the other lock stays";
    // Open now: the braid plays.
    clickButton("Canvas/Braid2");
    frames(1);
    EXPECT_EQ(scene(), "6.HairBraided2");
}

TEST_F(SelectionTest, OneCoinShortOffersCoinsBuzzesAndSavesNothing) {
    // Braid 4 costs 60, so 59 is the largest balance that must still be refused.
    eng().prefs().setInt(game::keys::TotalCoins, 59);
    openSelection();
    buy(4);
    EXPECT_EQ(coins(), 59);
    // hasKey is stricter than reading the value: it also catches a refused purchase that writes 0.
    EXPECT_FALSE(eng().prefs().hasKey("Braid4Lock"));
    EXPECT_TRUE(at("Canvas/Broke").activeSelf());
    EXPECT_TRUE(at("Canvas/Dim").activeSelf()) << "the backdrop stays behind the offer";
    EXPECT_FALSE(at("Canvas/Confirm").activeSelf());
    EXPECT_EQ(vibrations(), 1);
    EXPECT_TRUE(at("Canvas/Braid4/Braid4Lock").activeSelf());
    EXPECT_FALSE(interactable("Canvas/Braid4"));
}

TEST_F(SelectionTest, PaidBraidsOpenAtStartAndTheFirstVisitIsMarked) {
    // Saved before the screen opens, because the paid state is applied when the scene starts.
    eng().prefs().setInt("Braid4Lock", 1);
    EXPECT_EQ(eng().prefs().getInt(game::keys::FirstTime), 0);
    openSelection();
    EXPECT_EQ(eng().prefs().getInt(game::keys::FirstTime), 1);
    EXPECT_FALSE(at("Canvas/Braid4/Braid4Lock").activeSelf());
    EXPECT_TRUE(interactable("Canvas/Braid4"));
    EXPECT_TRUE(at("Canvas/Braid2/Braid2Lock").activeSelf()) << "a key never written is locked";
    EXPECT_FALSE(interactable("Canvas/Braid2"));
}

TEST_F(SelectionTest, AnOverlayNameSharedByTwoScenesOpensInBoth) {
    eng().prefs().setInt(game::keys::TotalCoins, 100);
    json other = selectionScene();
    openBuild({{"6.1.HairBraidSelec", selectionScene()}, {"2.Selection", other}},
              "6.1.HairBraidSelec");
    // The purchase is saved under the overlay's object name alone, with no scene name in it, so
    // the second scene finds the same key. The price is taken once: 100 - 30 = 70.
    buy(2);
    EXPECT_EQ(coins(), 70);
    eng().scenes().load("2.Selection");
    frames(2);
    // Both scenes hold the same object paths, so if the load had not happened the checks below
    // would pass on the first scene. The assertion stops the test before that.
    ASSERT_EQ(scene(), "2.Selection");
    EXPECT_FALSE(at("Canvas/Braid2/Braid2Lock").activeSelf());
    EXPECT_TRUE(interactable("Canvas/Braid2"));
    EXPECT_EQ(coins(), 70);
}

// The coin lock's mends, on this screen: nothing is charged for a lock that is not under an
// item button, nor for one whose key is already 1.
TEST_F(SelectionTest, NothingIsChargedWithoutALockedButtonToOpen) {
    struct Case {
        const char* label;
        bool loose;    // the loose overlay, not under a button
        bool keyIsOne; // the key was written 1 after the start (another screen's buy)
        // How many content-error lines the attempt must log.
        int lines;
    };
    const Case cases[] = {{"no button under the overlay", true, false, 1},
                          {"key already 1", false, true, 0}};
    for (const Case& c : cases) {
        fresh();
        eng().prefs().setInt(game::keys::TotalCoins, 100);
        openSelection({.looseOverlay = true});
        // Written after the start, so the overlay is still showing and can be clicked although the
        // key already says paid.
        if (c.keyIsOne) eng().prefs().setInt("Braid2Lock", 1);
        clickButton(c.loose ? "Canvas/Loose" : "Canvas/Braid2/Braid2Lock");
        clickButton("Canvas/Confirm/Yes");
        frames(1);
        EXPECT_EQ(coins(), 100) << c.label;
        EXPECT_EQ(contentErrors().size(), static_cast<size_t>(c.lines)) << c.label;
        EXPECT_FALSE(at("Canvas/Confirm").activeSelf()) << c.label;
        if (c.loose) {
            // The loose overlay must not leave a key under its own name, or it would count as paid
            // without a button having opened.
            EXPECT_FALSE(eng().prefs().hasKey("Loose")) << c.label;
            EXPECT_TRUE(at("Canvas/Loose").activeSelf()) << c.label;
        } else {
            EXPECT_FALSE(at("Canvas/Braid2/Braid2Lock").activeSelf()) << c.label << ": it opens";
            EXPECT_TRUE(interactable("Canvas/Braid2")) << c.label;
        }
    }
}

TEST_F(SelectionTest, WithoutACoinBarNothingIsTakenOrOpened) {
    // More than the 30 coins needed, so the absent coin bar is the one thing that can stop this
    // purchase.
    eng().prefs().setInt(game::keys::TotalCoins, 100);
    openSelection({.coinBar = false});
    buy(2);
    EXPECT_EQ(coins(), 100);
    EXPECT_FALSE(eng().prefs().hasKey("Braid2Lock"));
    EXPECT_TRUE(at("Canvas/Braid2/Braid2Lock").activeSelf());
    EXPECT_EQ(logLines("no CoinsHandlerObj").size(), 1u);
}

} // namespace
