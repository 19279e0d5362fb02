// The final show (interstitial, menus away, three bursts in order, one cheer, the popup 1 s
// later) and the two exits (cover first, the menu at once, the character screen 1 s later),
// each running once and always loading, with no carried character left behind.
#include <gtest/gtest.h>

#include "dressup/support/dressup_fixture.h"
#include "game/studio/making_manager.h"

using namespace dresstest;

namespace {

class FinalShow : public DressUpTest {
protected:
    // Whether the cover was up when the scene switch went ahead (seen at the end of the
    // frame, just before the switch).
    void watchCover() {
        eng().addHook(engine::Stage::Render, [this] {
            if (!eng().scenes().switchPending() || coverSeen_ != -1) return;
            engine::GameObject* cover = eng().find("Canvas/Loading");
            coverSeen_ = cover && cover->activeSelf() ? 1 : 0;
        });
    }
    void stepUntil(double time) {
        while (eng().time().time < time - 1e-6)
            frames(1);
    }
    int coverSeen_ = -1;
};

TEST_F(FinalShow, MenusAwayThreeBurstsInOrderOneCheerThePopupOneSecondLater) {
    open("DressUp");
    frames(4 * 60 + 30); // the Next button has grown in
    readyForInterstitial();
    tap("Canvas/mainGrid/Next");
    EXPECT_TRUE(interstitialAsked());
    for (int q = 0; q < 9; ++q)
        EXPECT_FALSE(at("Canvas/Panel" + std::to_string(q)).activeSelf()) << q;
    EXPECT_FALSE(at("Canvas/mainGrid").activeSelf()) << "with the Next button on it";
    EXPECT_EQ(bursts(), (std::vector<std::string>{"abc1", "abc2", "abc3"}));
    ASSERT_EQ(cheers().size(), 1u);
    EXPECT_TRUE(cheers()[0] == "cheer_1" || cheers()[0] == "cheer_2") << cheers()[0];
    // The show began in the press's release frame; the popup waits 1 s from there.
    const double shown = eng().time().time;
    stepUntil(shown + 0.98);
    EXPECT_FALSE(at("Canvas/FinalPopup").activeSelf()) << "at 0.98 s";
    stepUntil(shown + 1.0 + 1.0 / 60);
    EXPECT_TRUE(at("Canvas/FinalPopup").activeSelf()) << "at 1.0 s";
    EXPECT_EQ(contentErrors(), std::vector<std::string>{});
}

TEST_F(FinalShow, ThePopupComesOnTimeNotWhenTheBurstsEnd) {
    open("DressUp");
    dressUp().LoadFinalScene(); // between frames: the next frame is the show's first
    const double began = eng().time().time;
    stepUntil(began + 0.98);
    EXPECT_FALSE(at("Canvas/FinalPopup").activeSelf());
    stepUntil(began + 1.0 + 1.0 / 60);
    EXPECT_TRUE(at("Canvas/FinalPopup").activeSelf());
}

TEST_F(FinalShow, TheMenuExitCoversTheScreenAndLoadsAtOnce) {
    Options o;
    o.defaultCharacter = false;
    carryIn(o);
    watchCover();
    dressUp().LoadFinalScene();
    frames(61);
    tap("Canvas/FinalPopup/Home");
    EXPECT_EQ(eng().scenes().activeName(), "menu");
    EXPECT_EQ(coverSeen_, 1) << "the cover was up before the load";
    EXPECT_FALSE(game::DressUpObj::enableCharacter());
    EXPECT_EQ(eng().find("Carried"), nullptr) << "no carried character left behind";
    EXPECT_FALSE(game::MakingManager::carriedCharacter);
}

TEST_F(FinalShow, TheCharacterScreenExitShowsTheAdCallerAndLoadsOneSecondLater) {
    Options o;
    o.defaultCharacter = false;
    game::DressUpObj::_enableCharacter = true;
    carryIn(o);
    watchCover();
    dressUp().LoadSelection();
    EXPECT_TRUE(at("Canvas/AdCaller").activeSelf());
    EXPECT_FALSE(at("Canvas/Loading").activeSelf());
    EXPECT_FALSE(game::DressUpObj::enableCharacter());
    dressUp().LoadMain(); // a second press, of either exit, is ignored
    frames(1);
    EXPECT_EQ(eng().find("Carried"), nullptr);
    EXPECT_EQ(eng().scenes().activeName(), "MakeUp&DressUp");
    frames(57);
    EXPECT_EQ(eng().scenes().activeName(), "MakeUp&DressUp") << "still waiting at 0.97 s";
    frames(3);
    EXPECT_EQ(eng().scenes().activeName(), "CharacterSelection_vorla");
    EXPECT_EQ(coverSeen_, 1);
}

TEST_F(FinalShow, AFailingCleanUpStillLoadsOnce) {
    Options o;
    o.blush = false; // no "Blush": no root to find
    open("DressUp", o);
    const size_t errors = contentErrors().size();
    dressUp().LoadMain();
    EXPECT_TRUE(at("Canvas/Loading").activeSelf());
    ASSERT_EQ(contentErrors().size(), errors + 1);
    EXPECT_NE(contentErrors().back().find("DestroyReadyBride"), std::string::npos);
    frames(1);
    EXPECT_EQ(eng().scenes().activeName(), "menu");
    EXPECT_FALSE(game::DressUpObj::enableCharacter());
}

TEST_F(FinalShow, ACarriedCharacterGoesWithTheSceneHoweverItIsLeft) {
    Options o;
    o.defaultCharacter = false;
    carryIn(o);
    ASSERT_NE(eng().find("Carried"), nullptr);
    eng().scenes().load("Elsewhere"); // as a driver load would
    frames(1);
    EXPECT_EQ(eng().scenes().activeName(), "Elsewhere");
    EXPECT_EQ(eng().find("Carried"), nullptr);
    EXPECT_FALSE(game::MakingManager::carriedCharacter);
}

} // namespace
