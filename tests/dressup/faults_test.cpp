// Content faults in a dress-up scene: one line naming the scene, object, component and
// field, the rest goes on, nothing saved changes.
#include <gtest/gtest.h>

#include "dressup/support/dressup_fixture.h"
#include "game/services/ads/analytics_manager.h"

using namespace dresstest;

namespace {

// Each test builds a scene with something missing, either through the options or by emptying a
// list entry after loading, then calls the dress-up methods directly. The checks compare the
// number and text of the logged lines with what still happened on screen. Parts are checked once,
// at set-up, while list entries, sounds and ads are checked at each use, so their lines come with
// the press.
class Faults : public DressUpTest {};

TEST_F(Faults, AMissingPartIsToldOnceAndItsCategoryDoesNothing) {
    Options o;
    o.eyeShadow = false; // "Eyes" without child 1
    o.blush = false;
    open("DressUp", o);
    // Read before any method is called, so both lines stem from set-up, Blush first and EyeShadow
    // second.
    const auto lines = contentErrors();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("scene DressUp, object Controller, component DressUpObj"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[0].find("Blush"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("EyeShadow"), std::string::npos) << lines[1];
    EXPECT_NE(lines[1].find("no child 1"), std::string::npos) << lines[1];
    dressUp().BlushBtns(1);
    dressUp().EyeShadowBtns(1);
    EXPECT_EQ(clicks().size(), 0u) << "those categories do nothing";
    EXPECT_EQ(contentErrors().size(), 2u) << "told once, at set-up";
    // Shows that a missing part switches off its own category and no other: this is the first pick
    // to give a click.
    dressUp().CrownBtns(1); // the others still dress her
    EXPECT_EQ(sprite("Bride/Front/Crown").sprite.name, "fx/CrownS_1");
    EXPECT_EQ(clicks().size(), 1u);
}

TEST_F(Faults, AnAbsentListEntryIsOneLineAndChangesNothing) {
    Options o;
    // Starts with a wig on, so the test can tell that a failed pick doesn't take it off.
    o.wigAtStart = 0;
    open("DressUp", o);
    // Emptied after loading, when the lists are already filled. Both indexes are in range, so the
    // range check passes and it is the empty entry that stops the pick.
    dressUp().CrownS[1] = {};      // a picture left empty
    dressUp().AllHairs[2].reset(); // a wig not set
    dressUp().CrownBtns(1);
    dressUp().WigsBtns(2);
    const auto lines = contentErrors();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("method CrownBtns: CrownS[1] is empty"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("method WigsBtns: AllHairs[2] is not set"), std::string::npos)
        << lines[1];
    EXPECT_FALSE(sprite("Bride/Front/Crown").enabled());
    EXPECT_TRUE(at("Wigs/Wig0").activeSelf()) << "the wig on stays on";
    EXPECT_TRUE(clicks().empty());
}

TEST_F(Faults, NoSoundManagerOrAnEmptyClickListSkipsOnlyTheClick) {
    for (bool manager : {false, true}) {
        SCOPED_TRACE(manager ? "an empty click list" : "no sound manager");
        // Starts each pass with a new game, so the sound set-up of the first doesn't carry over to
        // the second.
        relaunch();
        Options o;
        o.clickSounds = manager;
        o.clicks = {};
        open("DressUp", o);
        // Set-up may log lines of its own, so they are counted first. The two presses below must
        // then add exactly two.
        const size_t errors = contentErrors().size();
        dressUp().NecklaceBtns(2);
        dressUp().MainGrids_Click(3);
        EXPECT_EQ(sprite("Bride/Front/Neckless").sprite.name, "fx/Necklace_S_2");
        EXPECT_TRUE(sprite("Bride/Front/Neckless").enabled());
        EXPECT_TRUE(at("Canvas/Panel3").activeSelf());
        EXPECT_EQ(contentErrors().size(), errors + 2) << "one line a press";
        EXPECT_TRUE(clicks().empty());
    }
}

TEST_F(Faults, TheFinalShowSkipsAMissingBurstOrCheerAndStillShowsThePopup) {
    Options o;
    o.bursts = false;
    o.cheer = false;
    open("DressUp", o);
    dressUp().LoadFinalScene();
    const auto lines = contentErrors();
    // Three lines for the bursts abc1 to abc3, in order, then one for the cheer.
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(lines[i].find("abc" + std::to_string(i + 1)), std::string::npos) << lines[i];
    EXPECT_NE(lines[3].find("SoundManager_Own"), std::string::npos) << lines[3];
    EXPECT_FALSE(at("Canvas/mainGrid").activeSelf());
    // At 60 frames a second, 61 frames are just past the 1 s wait for the popup.
    frames(61);
    EXPECT_TRUE(at("Canvas/FinalPopup").activeSelf());
}

TEST_F(Faults, WithoutAnAdManagerEveryAdStepIsToldAndTheSceneStillWorks) {
    Options o;
    o.ads = false;
    open("DressUp", o);
    EXPECT_EQ(logLines("no AdsManager").size(), 2u) << "the banner and the interstitial";
    EXPECT_EQ(eng().prefs().getInt("FirstTime"), 1);
    // A dress asks for an interstitial, which adds the third line to the two from opening the
    // scene; the dress goes on all the same.
    dressUp().DressBtns(1);
    EXPECT_EQ(logLines("no AdsManager").size(), 3u);
    EXPECT_EQ(sprite("Bride/Front/Dress").sprite.name, "fx/Dress_S_1");
    dressUp().LoadMain();
    // The load takes effect at the end of a frame, so the new scene's name is read one frame
    // later.
    frames(1);
    EXPECT_EQ(eng().scenes().activeName(), "menu");
}

} // namespace
