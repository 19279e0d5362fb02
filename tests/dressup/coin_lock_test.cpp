// The dress-up coin lock: the balance only has to reach the price, nothing is taken, and an
// item opened once stays open in all three dress-up scenes and after a restart.
#include <gtest/gtest.h>

#include "dressup/support/dressup_fixture.h"

using namespace dresstest;

namespace {

// These tests press the lock overlay of one dress-up item, answer the confirm popup and check the
// item, the popups and the saved values. A lock's state is saved under its own name, apart from
// the coin balance, and the scenes read that saved value when they load. An overlay has to be
// pressed before the confirm, because that press chooses what the confirm will open.
class CoinLock : public DressUpTest {
protected:
    const std::string item = "Canvas/Panel0/" + std::to_string(kLockedItem);
    const std::string overlay = item + "/" + kLockName;
    bool itemOpen() {
        // Both halves matter: the overlay must be gone and the button under it must accept
        // presses.
        return !at(overlay).activeSelf() && at(item).getComponent<engine::Button>()->interactable;
    }
};

TEST_F(CoinLock, TheBalanceOnlyHasToReachThePrice) {
    struct Case {
        int balance;
        bool opens;
    };
    // One coin short, exactly the price of 50, and well above it.
    for (const Case c : {Case{49, false}, Case{50, true}, Case{200, true}}) {
        SCOPED_TRACE(c.balance);
        // Without a fresh start, the lock saved as open at 50 would still be open at 200, and the
        // check before the tap would fail.
        freshInstall();
        eng().prefs().setInt("TotalCoins", c.balance);
        open("DressUp");
        ASSERT_FALSE(itemOpen());
        tap(overlay);
        EXPECT_TRUE(at("Canvas/Confirm").activeSelf());
        EXPECT_TRUE(at("Canvas/Backdrop").activeSelf());
        EXPECT_EQ(at("Canvas/Confirm/Price").getComponent<engine::Text>()->text, "50");
        // Counted before the answer, so the later check sees this press alone: one vibration when
        // the coins fall short, none when the item opens.
        const size_t vibrations = events("vibrate").size();
        tap("Canvas/Confirm/Yes");
        EXPECT_FALSE(at("Canvas/Confirm").activeSelf()) << "the confirm popup always closes";
        EXPECT_EQ(itemOpen(), c.opens);
        EXPECT_EQ(eng().prefs().getInt("TotalCoins"), c.balance) << "nothing is taken";
        EXPECT_EQ(eng().prefs().hasKey(kLockName), c.opens) << "nothing saved when short";
        EXPECT_EQ(eng().prefs().getInt(kLockName), c.opens ? 1 : 0);
        EXPECT_EQ(at("Canvas/NeedCoins").activeSelf(), !c.opens);
        EXPECT_EQ(at("Canvas/Backdrop").activeSelf(), !c.opens) << "behind the coin offer";
        EXPECT_EQ(events("vibrate").size(), vibrations + (c.opens ? 0 : 1));
        if (c.opens) {
            tap(item); // now a plain item
            EXPECT_EQ(sprite("Bride/Front/Blush").sprite.name, "fx/BlushOns_3");
        }
        EXPECT_EQ(contentErrors(), std::vector<std::string>{});
    }
}

TEST_F(CoinLock, AnItemOpenedOnceIsOpenInEveryDressUpSceneAndAfterARestart) {
    eng().prefs().setInt("TotalCoins", 60);
    open("MakeUp&DressUp");
    tap(overlay);
    tap("Canvas/Confirm/Yes");
    ASSERT_TRUE(itemOpen());
    // The first pass loads the three scenes in the same session, the second after a relaunch, when
    // only saved values can keep the item open.
    for (int run = 0; run < 2; ++run) {
        for (const char* scene : {"MakeUp&DressUp", "DressUp", "4.DressUp"}) {
            SCOPED_TRACE(std::string(scene) + (run ? " after a restart" : ""));
            eng().scenes().load(scene);
            frames(2);
            ASSERT_EQ(eng().scenes().activeName(), scene);
            EXPECT_TRUE(itemOpen());
        }
        // Writes the saved values out before the relaunch drops the running game.
        eng().prefs().flush();
        relaunch();
        open("Elsewhere");
    }
    EXPECT_EQ(eng().prefs().getInt("TotalCoins"), 60);
}

TEST_F(CoinLock, AConfirmWithNoOverlayChosenOpensNothing) {
    eng().prefs().setInt("TotalCoins", 500);
    open("DressUp");
    dressUp().CoinsLockBtn_Click(30);
    // Shows the popup directly instead of through an overlay, so "Yes" has nothing to open. Even
    // with 500 coins it logs one line and closes.
    at("Canvas/Confirm").setActive(true);
    tap("Canvas/Confirm/Yes");
    EXPECT_FALSE(itemOpen());
    EXPECT_FALSE(at("Canvas/Confirm").activeSelf());
    EXPECT_EQ(contentErrors().size(), 1u);
}

} // namespace
