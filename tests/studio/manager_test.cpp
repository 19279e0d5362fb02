// The studio manager on the fixture scene: the first tool, the front view, colours, jewellery,
// the brooch menu, the exits and the carried character.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/draw/animation.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/shell/coins.h"
#include "game/shell/keys.h"
#include "game/shell/tween_helpers.h"
#include "game/studio/brush.h"
#include "game/studio/hair_styles.h"
#include "game/studio/making_manager.h"
#include "studio/support/studio_support.h"

using namespace studiotest;
using engine::Vec2;

namespace {

class ManagerTest : public StudioTest {
protected:
    // Looked up anew at each call, because restartRun() and load() give a test a different studio.
    // A reference kept across them would point at the old one.
    game::MakingManager& studio() { return component<game::MakingManager>("Studio"); }
    // Reads the helper's enabled flag and not the position, so it tells that a slide has been set
    // going, even before the object has moved.
    bool helperOn(const std::string& path) {
        return component<game::TweenMoveHelper>(path).enabled();
    }
    // Panel positions are compared in their parent's space, so the numbers hold wherever the
    // canvas itself stands.
    Vec2 localAt(const std::string& path) { return object(path).transform().localPosition().xy(); }
    // Loads with the given choices and turns to the front, as the brooch would.
    void loadFront(const Options& o) {
        load(o);
        // Called directly, which skips the brooch steps. Tests built on this helper start with the
        // front character chosen and the colour panel on its way in.
        studio().FrontSwitch();
        frames(1);
    }
};

// ---- start -----------------------------------------------------------------------------

TEST_F(ManagerTest, FirstToolAndGuideFollowTheHairNumber) {
    struct Case {
        int hair;
        bool scissors;
    };
    // Hair 1, 3 and 4 begin with the scissors. Hair 2 has a style but begins with the brush, as do
    // -1, 0 and 10, which match no style at all.
    for (const Case c : {Case{-1, false}, Case{0, false}, Case{1, true}, Case{2, false},
                         Case{3, true}, Case{4, true}, Case{10, false}}) {
        SCOPED_TRACE("HairNumber " + std::to_string(c.hair));
        // Each case needs a run of its own, or the tool and guide switched on for the previous
        // hair number could still be showing.
        restartRun();
        Options o;
        o.hair = c.hair;
        load(o);
        EXPECT_EQ(helperOn("Scissor"), c.scissors);
        EXPECT_EQ(helperOn("Brush2"), !c.scissors);
        EXPECT_EQ(shown("Guides/LeftToRight"), c.scissors);
        EXPECT_EQ(shown("Guides/LeftArrow"), !c.scissors);
        for (const char* other : {"RighttArrow", "StraightArrow", "circularArrow"})
            EXPECT_FALSE(shown(std::string("Guides/") + other)) << other;
        // One style at most is visible. For -1, 0 and 10 no h matches, so all four must be hidden.
        for (int h = 1; h <= 4; ++h)
            EXPECT_EQ(shown("Styles/Hair" + std::to_string(h) + "Style"), h == c.hair);
        // Leaves the slide time to finish, so the position checked next is the resting place and
        // not a point on the way.
        seconds(1.1f);
        const std::string tool = c.scissors ? "Scissor" : "Brush2";
        EXPECT_NEAR(object(tool).transform().position().x, 0, 1e-3f) << tool << " slid in";
        EXPECT_NEAR(object(tool).transform().position().y, -3, 1e-3f);
        // The text after << is evaluated only when the check fails, so front() isn't called on an
        // empty list.
        EXPECT_TRUE(contentErrors().empty()) << contentErrors().front();
    }
}

TEST_F(ManagerTest, StartShowsTheBannerTheBackViewAndRegistersOnlyTheShownHairstyle) {
    // Brings up the ad manager in its own scene first. The studio is then loaded without one of
    // its own, and the banner request has to find the manager that lived on.
    loadManagerScene();
    startNetworks();
    Options o;
    o.character = 5;
    o.hair = 3;
    o.ads = false; // the launch scene's manager lives on
    load(o);
    EXPECT_TRUE(admob().BannerStatus) << "the studio asks for the banner";
    EXPECT_EQ(pictureAt("Back"), "test/back_5");
    // The hairstyle components register themselves once their objects run, so the instances are
    // read after a frame.
    frames(1);
    EXPECT_NE(game::Hair3::instance(), nullptr);
    // The hidden styles must leave their instances null. Code that asks which hairstyle is present
    // would otherwise find more than one.
    EXPECT_EQ(game::Hair2::instance(), nullptr);
    EXPECT_EQ(game::Hair4::instance(), nullptr);
    EXPECT_EQ(game::Hair1::instance(), nullptr);
    EXPECT_EQ(object("Guides/Hint0").tag(), "Player");
    EXPECT_EQ(object("Guides/Hint1").tag(), "Player") << "hints never count as pending points";
}

TEST_F(ManagerTest, ACharacterOutsideTheListSkipsOnlyThePictureAndTheToolStillComes) {
    // 0 and 8 are the nearest numbers on either side of the valid 1 to 7.
    for (int character : {0, 8}) {
        restartRun();
        Options o;
        o.character = character;
        o.hair = 4;
        load(o);
        const auto errors = contentErrors();
        ASSERT_EQ(errors.size(), 1u) << "character " << character;
        EXPECT_NE(errors[0].find("component MakingManager, method Start"), std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find("characters"), std::string::npos) << errors[0];
        // The picture the scene came with is kept, neither cleared nor replaced by a neighbour's.
        // The checks after it show that Start went on past the fault to the tool and the guide.
        EXPECT_EQ(pictureAt("Back"), "test/back_initial");
        EXPECT_TRUE(helperOn("Scissor"));
        EXPECT_TRUE(shown("Guides/LeftToRight"));
    }
}

TEST_F(ManagerTest, WithoutAnAdManagerOnlyTheBannerIsSkipped) {
    Options o;
    o.ads = false;
    o.hair = 3;
    load(o);
    const auto errors = contentErrors();
    // Exactly one line: the missing manager must not set off further errors in the steps that
    // follow the banner.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("method Start: no AdsManager"), std::string::npos) << errors[0];
    EXPECT_EQ(pictureAt("Back"), "test/back_3");
    EXPECT_TRUE(helperOn("Scissor"));
    EXPECT_TRUE(shown("Guides/LeftToRight"));
}

// ---- the front view --------------------------------------------------------------------

TEST_F(ManagerTest, FrontSwitchShowsTheChosenFrontCharacterOnlyInRange) {
    // Covers the valid 1 to 7 and one number beyond each end.
    for (int character = 0; character <= 8; ++character) {
        SCOPED_TRACE("CharacterNumber " + std::to_string(character));
        restartRun();
        Options o;
        o.character = character;
        load(o);
        // For 0 and 8 the load has already logged its own error about the back picture. Clearing
        // here leaves the lines of FrontSwitch() to be counted.
        engine::log::clear();
        studio().FrontSwitch();
        studio().FrontSwitch(); // the brooch may call it again
        EXPECT_FALSE(shown("BrouchStage"));
        EXPECT_FALSE(shown("Back"));
        EXPECT_TRUE(helperOn("Canvas/Colors/ColorPanel")) << "the colour panel slides in";
        EXPECT_TRUE(shown("Canvas/AdCaller"));
        for (int n = 1; n <= 7; ++n)
            EXPECT_EQ(shown("Set/Bride/Front" + std::to_string(n)), n == character);
        const bool inRange = character >= 1 && character <= 7;
        // Out of range the reference must be null, which is what the colour and crown choices
        // below have to cope with.
        EXPECT_EQ(studio().ActiveFrontCharacter.get(),
                  inRange ? &object("Set/Bride/Front" + std::to_string(character)) : nullptr);
        const auto errors = contentErrors();
        EXPECT_EQ(errors.size(), inRange ? 0u : 1u) << "logged once for both calls";
        if (!inRange) {
            EXPECT_NE(errors[0].find("method FrontSwitch"), std::string::npos) << errors[0];
            // The choices then leave the character alone.
            clickButton("Canvas/Colors/ColorPanel/Scroll/Content/0");
            clickButton("Canvas/CrownList/Scroll/Content/1");
            // Still the single line from FrontSwitch(): a choice made without a front character is
            // skipped silently and does not log again.
            EXPECT_EQ(contentErrors().size(), 1u);
            EXPECT_TRUE(helperOn("Canvas/Button1")) << "the panels still slide";
        }
    }
}

TEST_F(ManagerTest, TheColourPanelAnimationPlays101SecondsAfterTheSwitch) {
    load(Options{});
    auto& animation = component<engine::Animation>("Canvas/Colors/ColorPanel");
    studio().FrontSwitch();
    // The two steps bracket the start: nothing plays at 1.0 s, and by 1.05 s the clip is running.
    // A delay outside that gap fails one of the two checks.
    seconds(1.0f);
    EXPECT_FALSE(animation.isPlaying()) << "not at 1.0 s";
    seconds(0.05f);
    EXPECT_TRUE(animation.isPlaying()) << "by 1.05 s";
    EXPECT_EQ(animation.clip(), "Pop");
}

// ---- colour ----------------------------------------------------------------------------

TEST_F(ManagerTest, ColourButtonsRecolourFrontAndBackHairByCharacter) {
    struct Case {
        int character, list;
    };
    // The character number is not the list number throughout: character 5 takes its front colours
    // from list 4.
    for (const Case c : {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{5, 4}}) {
        for (int button : {0, 3}) {
            SCOPED_TRACE("character " + std::to_string(c.character) + ", colour " +
                         std::to_string(button));
            restartRun();
            Options o;
            o.character = c.character;
            // Written before the load, so the scene finds colour 3 already open. The key is the
            // button's name followed by the panel's. Colour 0 needs no such entry here.
            eng().prefs().setInt("3ColorPanel", 1); // colour 3 was bought earlier
            loadFront(o);
            clickButton("Canvas/Colors/ColorPanel/Scroll/Content/" + std::to_string(button));
            const std::string hair = "Set/Bride/Front" + std::to_string(c.character) + "/Hair/";
            EXPECT_EQ(pictureAt(hair + "FrontHair"), frontColor(c.list, button));
            // backColor() takes no list: the back pictures are shared by these characters, while
            // the front ones depend on the list.
            EXPECT_EQ(pictureAt(hair + "BackHair"), backColor(button));
            EXPECT_TRUE(helperOn("Canvas/Button1"));
        }
    }
}

TEST_F(ManagerTest, AColourMissingFromTheBackListChangesNeitherHair) {
    Options o;
    o.backColors = 3; // colours 3 to 5 have no back picture
    loadFront(o);
    // Index 2 is the last one with a back picture when the list holds three. It gives both halves
    // a known colour that the failed choice must leave in place.
    studio().changeColor(studio().Style3FrontColor, 2);
    const std::string hair = "Set/Bride/Front3/Hair/";
    EXPECT_EQ(pictureAt(hair + "FrontHair"), frontColor(3, 2));
    auto& b = component<engine::Button>("Canvas/Colors/ColorPanel/Scroll/Content/4");
    clickButton(b.gameObject().path());
    // Colour 4 does exist for the front, so this passes only if the back list is checked before
    // either picture is changed. Otherwise the two halves would show different colours.
    EXPECT_EQ(pictureAt(hair + "FrontHair"), frontColor(3, 2)) << "front kept with the back";
    EXPECT_EQ(pictureAt(hair + "BackHair"), backColor(2));
    const auto errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("method HairColor1"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("Style1BackColor"), std::string::npos) << errors[0];
}

// ---- jewellery -------------------------------------------------------------------------

TEST_F(ManagerTest, JewelleryPushesTheColoursAwayAndSlidesItsPanelIn) {
    loadFront(Options{});
    studio().Jewelary();
    EXPECT_TRUE(helperOn("Canvas/Jewellery"));
    seconds(0.5f);
    // Taken midway to show that the panel slides and is still moving at 0.5 s. The final place is
    // checked after 1.1 s in all.
    EXPECT_NE(localAt("Canvas/Colors").x, 0) << "under way";
    seconds(0.6f);
    EXPECT_NEAR(localAt("Canvas/Colors").x, -1550, 1e-2f);
    EXPECT_NEAR(localAt("Canvas/Colors").y, 0, 1e-2f);
}

TEST_F(ManagerTest, EachListOpensInAndPushesTheOtherTwoOut) {
    struct Case {
        // A pointer to the member function lets one loop body drive all three openers.
        void (game::MakingManager::*open)();
        const char* in;
        const char* out[2];
    };
    const Case cases[] = {
        {&game::MakingManager::NoseRing, "NoseRingList", {"CrownList", "NeckLessList"}},
        {&game::MakingManager::neckless, "NeckLessList", {"CrownList", "NoseRingList"}},
        {&game::MakingManager::Crown, "CrownList", {"NoseRingList", "NeckLessList"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        restartRun();
        loadFront(Options{});
        // Start from somewhere else so every move shows.
        for (const char* l : {"NoseRingList", "NeckLessList", "CrownList"})
            object(std::string("Canvas/") + l).transform().setLocalPosition({10, 10, 0});
        (studio().*c.open)();
        EXPECT_TRUE(helperOn("Canvas/ToHome"));
        EXPECT_FALSE(shown("Canvas/JButton"));
        EXPECT_TRUE(helperOn(std::string("Canvas/") + c.in));
        // The lists on their way out move without their TweenMoveHelper, so its flag must stay off
        // even though their positions change below.
        for (const char* out : c.out)
            EXPECT_FALSE(helperOn(std::string("Canvas/") + out)) << out;
        seconds(1.05f);
        // The opened list ends at (233, 100) and the other two at (572, 0), whichever list was
        // opened. All three began at (10, 10), so none of them can pass by standing still.
        EXPECT_NEAR(localAt(std::string("Canvas/") + c.in).x, 233, 1e-2f);
        EXPECT_NEAR(localAt(std::string("Canvas/") + c.in).y, 100, 1e-2f);
        for (const char* out : c.out) {
            EXPECT_NEAR(localAt(std::string("Canvas/") + out).x, 572, 1e-2f) << out;
            EXPECT_NEAR(localAt(std::string("Canvas/") + out).y, 0, 1e-2f) << out;
        }
    }
}

TEST_F(ManagerTest, ItemButtonsPutTheirPictureOnTheFrontCharacter) {
    loadFront(Options{});
    clickButton("Canvas/NoseRingList/Scroll/Content/1");
    clickButton("Canvas/CrownList/Scroll/Content/2");
    // Opens another list between the choices. The crown picture set just before must survive the
    // panel change.
    studio().neckless(); // the crown chosen before stays
    clickButton("Canvas/NeckLessList/Scroll/Content/3");
    const std::string front = "Set/Bride/Front3/";
    EXPECT_EQ(pictureAt(front + "NoseRing"), item("nose", 1));
    EXPECT_EQ(pictureAt(front + "Crown"), item("crown", 2));
    EXPECT_EQ(pictureAt(front + "Neckless"), item("neck", 3));
    EXPECT_TRUE(contentErrors().empty()) << contentErrors().front();
}

TEST_F(ManagerTest, AChoiceWithABadButtonLogsOneLineAndChangesNothing) {
    loadFront(Options{});
    const std::string crown = "Set/Bride/Front3/Crown";
    struct Case {
        const char* name; // the pressed object's name; null: nothing pressed
        const char* says;
    };
    // The first two cases fail before there is a number to use: a name that does not parse, and no
    // selection at all. "7" and "-1" do parse and then fail the range check on either side.
    for (const Case c :
         {Case{"two", "is not named by a whole number"}, Case{nullptr, "no pressed button"},
          Case{"7", "outside CownSprites"}, Case{"-1", "outside CownSprites"}}) {
        SCOPED_TRACE(c.name ? c.name : "(none)");
        engine::log::clear();
        // The handler takes its index from the name of the selected object, so a bare object with
        // a chosen name is enough to stand for a pressed button.
        engine::ui::setSelectedObject(c.name ? &eng().createObject(c.name, &object("Canvas"))
                                             : nullptr);
        callOn(studio(), "ChangeCrown");
        // The crown had no picture to begin with, so an empty name shows that the bad choice set
        // nothing.
        EXPECT_EQ(pictureAt(crown), "");
        const auto errors = contentErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("scene HairMaking, object Studio, component MakingManager, "
                                 "method ChangeCrown"),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    }
}

// ---- the brooch menu -------------------------------------------------------------------

TEST_F(ManagerTest, TheBroochMenuShowsTheChoiceThenNextTurnsToTheFront) {
    load(Options{});
    studio().BrouchClicked(2);
    EXPECT_TRUE(shown("Canvas/RefBrouch"));
    EXPECT_EQ(pictureAt("Canvas/RefBrouch"), item("brooch", 2));
    EXPECT_TRUE(shown("Canvas/NextSwitch"));
    engine::log::clear();
    // Four entries give the indexes 0 to 3, so 4 is the first one outside. The choice made before
    // it stays on show.
    callOn(studio(), "BrouchClicked", 4); // s_brouch has 4
    EXPECT_EQ(pictureAt("Canvas/RefBrouch"), item("brooch", 2));
    ASSERT_EQ(contentErrors().size(), 1u);
    EXPECT_NE(contentErrors()[0].find("outside s_brouch"), std::string::npos);

    // Switched on first so that the check for a hidden stage below means something. An object that
    // was off from the start would pass it anyway.
    object("BrouchStage").setActive(true);
    studio().NextBtnClicked();
    EXPECT_FALSE(shown("Canvas/NextSwitch"));
    EXPECT_FALSE(shown("BrouchStage/Menu"));
    EXPECT_FALSE(shown("BrouchStage"));
    EXPECT_TRUE(shown("Set/Bride/Front3"));
}

// ---- exits and the carried character ---------------------------------------------------

TEST_F(ManagerTest, EachExitShowsTheCoverThenLoadsItsScene) {
    struct Case {
        const char* method;
        const char* scene;
    };
    for (const Case c : {Case{"MakeUpScene", "MakeUp&DressUp"}, Case{"GoToDressUp", "DressUp"},
                         Case{"BackToHairWash", "HairWashing"}, Case{"MainMenu", "menu"}}) {
        SCOPED_TRACE(c.method);
        restartRun();
        loadFront(Options{});
        callOn(studio(), c.method);
        EXPECT_TRUE(shown("Canvas/Loading")) << "before the load";
        // The load is deferred: within the same frame the studio is still the active scene, with
        // its cover already up. The scene changes on the next frame.
        EXPECT_EQ(eng().scenes().activeName(), "HairMaking");
        frames(1);
        EXPECT_EQ(eng().scenes().activeName(), c.scene);
        // Of the four exits, MakeUpScene alone takes the character along. After the others neither
        // the object nor the static reference may remain.
        const bool carried = std::string(c.method) == "MakeUpScene";
        EXPECT_EQ(eng().find("Bride") != nullptr, carried);
        EXPECT_EQ(bool(game::MakingManager::carriedCharacter), carried);
    }
}

TEST_F(ManagerTest, TheCarriedCharacterArrivesAsSheLooksAndGoesAtTheNextOtherScene) {
    loadFront(Options{});
    clickButton("Canvas/CrownList/Scroll/Content/1");
    studio().changeColor(studio().Style3FrontColor, 2);
    // Kept as a world position, because the path to the character changes when she leaves "Set"
    // and becomes a root. Her local position alone would not show that she stayed in place.
    const engine::Vec3 placed = object("Set/Bride/Front3").transform().position();
    studio().MakeUpScene();
    // Both calls come before the frame that changes the scene, so the second must not carry or
    // copy her again. The count of roots below checks this.
    studio().MakeUpScene(); // a second tap before the load
    frames(1);
    ASSERT_EQ(eng().scenes().activeName(), "MakeUp&DressUp");
    int brides = 0;
    // Goes through the roots because find() returns a single object and would hide a duplicate.
    for (auto* root : eng().roots())
        brides += root->name() == "Bride";
    EXPECT_EQ(brides, 1);
    auto* bride = eng().find("Bride");
    ASSERT_NE(bride, nullptr);
    EXPECT_EQ(game::MakingManager::carriedCharacter.get(), bride);
    EXPECT_EQ(bride->findChild("Front3/Crown")->getComponent<engine::Sprite>()->sprite.name,
              item("crown", 1));
    EXPECT_EQ(
        bride->findChild("Front3/Hair/FrontHair")->getComponent<engine::Sprite>()->sprite.name,
        frontColor(3, 2));
    EXPECT_TRUE(bride->findChild("Front3")->activeInHierarchy());
    // Compared exactly and not within a tolerance, so carrying her over must not disturb the
    // position even slightly.
    EXPECT_EQ(bride->findChild("Front3")->transform().position(), placed) << "place on screen kept";
    // The dress-up scene finds her parts by name, "Blush" two levels below her root.
    auto* blush = eng().findByName("Blush", false);
    ASSERT_NE(blush, nullptr);
    EXPECT_EQ(blush->parent()->parent(), bride);

    // Loaded directly and not through an exit, so her removal has to follow from the change of
    // scene itself. The static reference must be empty afterwards too.
    eng().scenes().load("menu");
    frames(1);
    EXPECT_EQ(eng().find("Bride"), nullptr) << "gone once another scene is active";
    EXPECT_FALSE(game::MakingManager::carriedCharacter);
}

TEST_F(ManagerTest, TwoVisitsCarryOneCharacter) {
    loadFront(Options{});
    studio().MakeUpScene();
    frames(1);
    // Returns to the studio, which brings a new character of its own while the first was carried
    // out of it.
    eng().scenes().load("HairMaking");
    // One frame is enough for the scene to change in the tests above. The second gives the new
    // studio a frame before the front view is asked for.
    frames(2);
    studio().FrontSwitch();
    studio().MakeUpScene();
    frames(1);
    int brides = 0;
    for (auto* root : eng().roots())
        brides += root->name() == "Bride";
    // The second visit's character takes the place of the first, so repeated trips don't pile up
    // roots.
    EXPECT_EQ(brides, 1);
}

TEST_F(ManagerTest, WithoutItsCharacterTheMakeUpExitStillLoads) {
    Options o;
    // Leaves the studio's reference to the character unset. The exit must log that once and still
    // change the scene, so that the player isn't held in the studio.
    o.charVorla = false;
    loadFront(o);
    studio().MakeUpScene();
    frames(1);
    EXPECT_EQ(eng().scenes().activeName(), "MakeUp&DressUp");
    const auto errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("method MakeUpScene: _char_vorla is not set"), std::string::npos)
        << errors[0];
}

// ---- coins -----------------------------------------------------------------------------

TEST_F(ManagerTest, ALockedItemOpensForCoinsAndStaysOpenAfterARelaunch) {
    struct Case {
        int coins;
        bool opens;
    };
    // With a price of 60, 100 coins leave 40 and exactly 60 leave 0, so the comparison has to
    // include equality. 59 is one short: the coins stay and the lock remains.
    for (const Case c : {Case{100, true}, Case{60, true}, Case{59, false}}) {
        SCOPED_TRACE(c.coins);
        restartRun();
        eng().prefs().setInt(game::keys::TotalCoins, c.coins);
        loadFront(Options{});
        const std::string crown = "Canvas/CrownList/Scroll/Content/4";
        clickButton(crown + "/Lock/CoinLock"); // the price is 60
        EXPECT_EQ(eng().prefs().getInt(game::keys::TotalCoins), c.opens ? c.coins - 60 : c.coins);
        // The key joins the item's name with its list's, here "4CrownList". Changing either name
        // in the scene would lose what the player has bought.
        EXPECT_EQ(eng().prefs().getInt("4CrownList"), c.opens ? 1 : 0);
        EXPECT_EQ(shown(crown + "/Lock"), !c.opens);
        EXPECT_EQ(component<engine::Button>(crown).interactable, c.opens);
        EXPECT_EQ(shown("Canvas/NeedCoins"), !c.opens) << "notEnoughCoins when short";
        // The same number in another list is another item.
        EXPECT_EQ(eng().prefs().getInt("4NoseRingList"), 0);
    }
    // A relaunch finds the crown open.
    restartRun();
    // Sets the stored flag by hand, so the check depends on the load reading it and not on a
    // purchase made in this run.
    eng().prefs().setInt("4CrownList", 1);
    load(Options{});
    EXPECT_FALSE(shown("Canvas/CrownList/Scroll/Content/4/Lock"));
    EXPECT_TRUE(shown("Canvas/NoseRingList/Scroll/Content/4/Lock"));
}

TEST_F(ManagerTest, ABuyFromAnythingButACoinLockTakesNothing) {
    eng().prefs().setInt(game::keys::TotalCoins, 100);
    loadFront(Options{});
    // Selects the lock itself and not the "CoinLock" below it. The buy goes by the selected
    // object, so this one must be refused although there are coins enough.
    engine::ui::setSelectedObject(&object("Canvas/CrownList/Scroll/Content/4/Lock"));
    callOn(component<game::Economy2>("Economy"), "UnlockItems", 60);
    EXPECT_EQ(eng().prefs().getInt(game::keys::TotalCoins), 100);
    EXPECT_EQ(eng().prefs().getInt("4CrownList"), 0);
    // The refusal is logged once, with both the coins and the item's flag left untouched.
    EXPECT_EQ(contentErrors().size(), 1u);
}

} // namespace
