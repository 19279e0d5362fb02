// The main menu, the selection screens and the salon entry screen on fixture scenes.
#include <gtest/gtest.h>

#include "engine/core/scenes.h"
#include "engine/sound/sound.h"
#include "engine/ui/ui.h"
#include "game/selection/character_selection.h"
#include "game/services/store_link.h"
#include "game/shell/keys.h"
#include "game/shell/mainmenu.h"
#include "services/support/ads_fixture.h"

using nlohmann::json;

namespace {

// Builds a scene object whose Button calls the given method on the object named "Controller", so a
// scene using it needs an object of that name carrying the component. Keys in extra are written
// last, at the top level of the object, and replace keys of the same name; {"active", false} gives
// a button that starts hidden.
json button(const std::string& name, const std::string& component, const std::string& method,
            json extra = json::object()) {
    json b = {{"name", name},
              {"components",
               {{{"type", "Button"},
                 {"onClick",
                  {{{"target", "Controller"}, {"component", component}, {"method", method}}}}}}}};
    for (auto& [k, v] : extra.items())
        b[k] = v;
    return b;
}

// A selection screen: characters C0..C(n-1), arrows, numbered buttons, the second character.
json selectionScreen(int characters, std::vector<std::string> buttons, bool withSecond = true) {
    json objects = json::array({adtest::managerObject()});
    json list = json::array();
    for (int i = 0; i < characters; ++i) {
        // Only C0 starts active, which matches a controller whose counter starts at 0.
        objects.push_back({{"name", "C" + std::to_string(i)}, {"active", i == 0}});
        list.push_back("C" + std::to_string(i));
    }
    // Left starts hidden because nothing comes before the first character. Right is shown whatever
    // the count, even with a single character.
    objects.push_back(button("Left", "characterSelection", "LeftArrow", {{"active", false}}));
    objects.push_back(button("Right", "characterSelection", "RightArrow"));
    // The button's name is its value: SelectCharacter takes the number to store from the name of
    // the pressed object.
    for (auto& name : buttons)
        objects.push_back(button(name, "characterSelection", "SelectCharacter"));
    objects.push_back({{"name", "Cover"}, {"active", false}});
    json controller = {{"type", "characterSelection"},
                       {"characters", list},
                       {"Leftarrow", "Left"},
                       {"Rightarrow", "Right"},
                       {"loadingPanel", "Cover"}};
    // Without the second character neither "ch2" nor "WatchVideos" is set on the controller, the
    // shape of a hairstyle screen. With it, the button starts unusable and its Lock visible, so a
    // test can see the unlock change both.
    if (withSecond) {
        objects.push_back(
            {{"name", "Second"},
             {"components", {{{"type", "Button"}, {"interactable", false}}}},
             {"children",
              {{{"name", "a"}}, {{"name", "b"}}, {{"name", "c"}}, {{"name", "Lock"}}}}});
        objects.push_back({{"name", "Offer"}});
        controller["ch2"] = "Second";
        controller["WatchVideos"] = "Offer";
    }
    objects.push_back({{"name", "Controller"}, {"components", {controller}}});
    return {{"objects", objects}};
}

// Stands in for a scene that is only a destination: it has to load and become the active one,
// nothing more.
json empty() { return adtest::sceneWith({}); }

// Loads one screen under test among empty destination scenes, presses its buttons, then reads the
// stored choices, the log and the active scene's name. The menu tests build on it too.
class SelectionTest : public adtest::AdsFixture {
protected:
    void loadScreen(const std::string& name, json screen) {
        // The screen under test goes first, followed by an empty scene for each other name a
        // controller may move to, so that those loads find a scene. The name under test is skipped
        // to keep it from being listed twice.
        std::vector<std::pair<std::string, json>> build = {{name, screen}};
        for (const char* other :
             {"CharacterSelection_vorla", "HairSelection_vorla", "BoyHairSelection_vorla",
              "HairWashing", "menu", "LoadingScene", "SalonEntry"})
            if (name != other) build.emplace_back(other, empty());
        loadBuild(build);
        frames(1);
    }
    // Valid only while the loaded scene has a "Controller" object with a characterSelection; the
    // entry screen and the menu put other components on theirs. Ask again after a scene change,
    // since the reference belongs to the scene it came from.
    game::characterSelection& controller() {
        return *eng().find("Controller")->getComponent<game::characterSelection>();
    }
    // Presses a button as the player would: it becomes the selected object, then its bindings run.
    void press(const std::string& path) {
        auto* b = eng().find(path)->getComponent<engine::Button>();
        ASSERT_TRUE(b->click()) << path;
    }
    // A press only asks for a scene change; the tests look for the new name one frame later. When
    // no change was asked for, this returns the current screen's name.
    std::string afterFrame() {
        frames(1);
        return eng().scenes().activeName();
    }
};

// The screen's name decides which key is written and where the pick leads, and the whole button
// name must be a number. "12" is stored as 12, while "3a" and " 5" are refused: nothing stored, no
// cover, one content error, same screen.
TEST_F(SelectionTest, PicksStoreTheButtonNumberAndMoveOn) {
    struct Case {
        std::string screen, button;
        int character, hair; // expected stored values (-1: absent)
        std::string next;    // "" : stays
    };
    const Case cases[] = {
        {"CharacterSelection_vorla", "3", 3, -1, "HairSelection_vorla"},
        {"HairSelection_vorla", "5", -1, 5, "HairWashing"},
        {"HairSelection", "4", 4, -1,
         "HairSelection_vorla"}, // only the exact name is the hair screen
        {"CharacterSelection_vorla", "12", 12, -1, "HairSelection_vorla"},
        {"CharacterSelection_vorla", "Pink", -1, -1, ""},
        {"CharacterSelection_vorla", "3a", -1, -1, ""},
        {"HairSelection_vorla", " 5", -1, -1, ""},
    };
    for (const Case& c : cases) {
        // Each case needs an empty store and log: the second expects no character number although
        // the first has just stored 3.
        restart();
        loadScreen(c.screen, selectionScreen(1, {c.button}));
        press(c.button);
        const std::string label = c.screen + " \"" + c.button + "\"";
        EXPECT_EQ(eng().prefs().getInt(game::keys::CharacterNumber, -1), c.character) << label;
        EXPECT_EQ(eng().prefs().getInt(game::keys::HairNumber, -1), c.hair) << label;
        // Checked before any frame runs, so the cover must be up at the press itself and not only
        // when the next scene arrives.
        EXPECT_EQ(eng().find("Cover")->activeSelf(), !c.next.empty()) << label;
        EXPECT_EQ(afterFrame(), c.next.empty() ? c.screen : c.next) << label;
        EXPECT_EQ(logLines("content error").size(), c.next.empty() ? 1u : 0u) << label;
    }
}

// Choosing the boys' path stores nothing yet; the character number comes from the hairstyle picked
// on the next screen, and the girls' hairstyle is set to 0 in the same step.
TEST_F(SelectionTest, BoyPathStoresTheCharacterAndNoGirlsHairstyle) {
    json screen = selectionScreen(1, {});
    screen["objects"].push_back(button("Boys", "characterSelection", "boyScene"));
    loadScreen("CharacterSelection_vorla", screen);
    press("Boys");
    EXPECT_FALSE(eng().prefs().hasKey(game::keys::CharacterNumber));
    EXPECT_EQ(afterFrame(), "BoyHairSelection_vorla");

    restart();
    // Seeded so that the 0 read below proves an overwrite: the read's default is -1, so an absent
    // key would not pass either.
    eng().prefs().setInt(game::keys::HairNumber, 5);
    json boys = selectionScreen(1, {}, false);
    boys["objects"].push_back(button("6", "characterSelection", "boyStyle"));
    loadScreen("BoyHairSelection_vorla", boys);
    press("6");
    EXPECT_EQ(eng().prefs().getInt(game::keys::CharacterNumber), 6);
    EXPECT_EQ(eng().prefs().getInt(game::keys::HairNumber, -1), 0)
        << "an earlier girl's braids are not his";
    EXPECT_EQ(afterFrame(), "HairWashing");
    EXPECT_EQ(logLines("content error").size(), 0u) << "no ch2 on a hairstyle screen is fine";
}

TEST_F(SelectionTest, PickWithoutAPressedButtonStoresNothing) {
    loadScreen("CharacterSelection_vorla", selectionScreen(1, {}));
    engine::ui::setSelectedObject(nullptr);
    auto& c = controller();
    // Called through guarded, with the component and method name, so the failure ends up as the
    // one content error expected below instead of ending the test.
    eng().guarded(&c, "SelectCharacter", [&] { c.SelectCharacter(); });
    EXPECT_FALSE(eng().prefs().hasKey(game::keys::CharacterNumber));
    EXPECT_EQ(afterFrame(), "CharacterSelection_vorla");
    EXPECT_EQ(logLines("content error").size(), 1u);
}

TEST_F(SelectionTest, BrowsingWithTheArrows) {
    // With two characters the first step already reaches the end; three add a middle position
    // where both arrows must show.
    for (int count : {2, 3}) {
        restart();
        loadScreen("CharacterSelection_vorla", selectionScreen(count, {}));
        // Gives the index of the visible character, or -1 when none or several are visible, so a
        // character left on behind the new one fails the comparison.
        auto shown = [&] {
            int n = 0, which = -1;
            for (int i = 0; i < count; ++i)
                if (eng().find("C" + std::to_string(i))->activeSelf()) ++n, which = i;
            return n == 1 ? which : -1;
        };
        auto left = [&] { return eng().find("Left")->activeSelf(); };
        auto right = [&] { return eng().find("Right")->activeSelf(); };
        // For three characters: at 1 both arrows show, at 2 Right goes away because 2 < 2 is
        // false.
        for (int i = 1; i < count; ++i) {
            press("Right");
            EXPECT_EQ(controller().counter, i);
            EXPECT_EQ(shown(), i);
            EXPECT_TRUE(left());
            EXPECT_EQ(right(), i < count - 1) << count << " characters, at " << i;
        }
        // Content showing the wrong arrow: a press past the end keeps the counter.
        auto& c = controller();
        // Right is hidden by now, so the method is called directly instead of through a press.
        eng().guarded(&c, "RightArrow", [&] { c.RightArrow(); });
        EXPECT_EQ(controller().counter, count - 1);
        for (int i = count - 2; i >= 0; --i) {
            press("Left");
            EXPECT_EQ(shown(), i);
            EXPECT_TRUE(right());
            EXPECT_EQ(left(), i > 0);
        }
    }
}

TEST_F(SelectionTest, SecondCharacterOpensForGoodAfterTheReward) {
    loadScreen("CharacterSelection_vorla", selectionScreen(2, {}));
    auto lockShown = [&] { return eng().find("Second/Lock")->activeSelf(); };
    auto usable = [&] {
        return eng().find("Second")->getComponent<engine::Button>()->interactable;
    };
    EXPECT_TRUE(lockShown());
    EXPECT_FALSE(usable());
    // Called directly in place of a watched video. It must store the unlock and also update the
    // screen already open, without a reload.
    controller().UnlockSecond();
    EXPECT_EQ(eng().prefs().getInt(game::keys::SecondCharacter), 1);
    EXPECT_FALSE(lockShown());
    EXPECT_TRUE(usable());
    EXPECT_FALSE(eng().find("Offer")->activeSelf());
    // The next visit (or a relaunch with the same store) starts open.
    eng().scenes().load("CharacterSelection_vorla");
    // The reloaded scene is built again with the lock shown and the button unusable, so only the
    // stored value can have opened it.
    frames(2);
    EXPECT_FALSE(lockShown());
    EXPECT_TRUE(usable());
}

TEST_F(SelectionTest, ScreenStartClearsTheFlagAndHomeSetsIt) {
    // The flag is static and outlives scenes and tests: it is set here to prove that the start
    // clears it, and put back to false at the end so that later tests are not affected.
    game::characterSelection::FromCharSelection = true;
    json screen = selectionScreen(1, {});
    screen["objects"].push_back(button("Home", "characterSelection", "Home"));
    loadScreen("CharacterSelection_vorla", screen);
    EXPECT_FALSE(game::characterSelection::FromCharSelection);
    EXPECT_EQ(game::characterSelection::instance(), &controller());
    press("Home");
    EXPECT_TRUE(game::characterSelection::FromCharSelection);
    EXPECT_EQ(afterFrame(), "menu");
    game::characterSelection::FromCharSelection = false;
}

// ---- entry screen -------------------------------------------------------------------------

json entryScreen(int lights, int eyes) {
    json objects = json::array({adtest::managerObject()});
    json lightList = json::array(), eyeList = json::array();
    for (int i = 0; i < lights; ++i) {
        // Only L0 starts lit, which gives the "1000" seen before the first call; the eyes below
        // all start hidden.
        objects.push_back({{"name", "L" + std::to_string(i)}, {"active", i == 0}});
        lightList.push_back("L" + std::to_string(i));
    }
    for (int i = 0; i < eyes; ++i) {
        objects.push_back({{"name", "E" + std::to_string(i)}, {"active", false}});
        eyeList.push_back("E" + std::to_string(i));
    }
    objects.push_back({{"name", "Cover"}, {"active", false}});
    objects.push_back(button("Enter", "ui", "characterSelection"));
    objects.push_back({{"name", "Controller"},
                       {"components",
                        {{{"type", "ui"},
                          {"Lights", lightList},
                          {"Eyes", eyeList},
                          {"loadingPanel", "Cover"}}}}});
    return {{"objects", objects}};
}

TEST_F(SelectionTest, EntryLightsChaseAndWrap) {
    loadScreen("SalonEntry", entryScreen(4, 2));
    auto lit = [&] {
        std::string s;
        for (int i = 0; i < 4; ++i)
            s += eng().find("L" + std::to_string(i))->activeSelf() ? '1' : '0';
        return s;
    };
    // Stops just short of the first call at 1.0 s, so the starting pattern must still be there.
    step(0.95f);
    EXPECT_EQ(lit(), "1000");
    // Calls at 1.0, 1.7, 2.4, 3.1, 3.8 s: after the first pass the last light stays on.
    const char* expected[] = {"0100", "0010", "0001", "0101", "0011"};
    for (const char* e : expected) {
        // The first step goes from 0.95 to 1.05 s and the others add 0.7, so each check falls 0.05
        // s after a call. The fourth call wraps from L3 to L1, not to L0.
        step(e == expected[0] ? 0.1f : 0.7f);
        EXPECT_EQ(lit(), e);
    }
}

TEST_F(SelectionTest, EntryEyesBlinkOneAtATimeAndTheButtonOpensTheCharacterScreen) {
    loadScreen("SalonEntry", entryScreen(2, 3));
    // Counts the open eyes without saying which, so the test does not depend on the order in which
    // they are chosen.
    auto openEyes = [&] {
        int n = 0;
        for (int i = 0; i < 3; ++i)
            n += eng().find("E" + std::to_string(i))->activeSelf();
        return n;
    };
    step(0.95f);
    EXPECT_EQ(openEyes(), 0);
    for (int second = 0; second < 5; ++second) {
        // Calls come once a second. The first round checks at 1.05 s (open) and 1.5 s (closed
        // again), the next at 2.05 and 2.5 s, and so on for five rounds.
        step(second == 0 ? 0.1f : 0.55f);
        EXPECT_EQ(openEyes(), 1) << "shown at the call";
        step(0.45f);
        EXPECT_EQ(openEyes(), 0) << "for 0.5 s";
    }
    press("Enter");
    EXPECT_TRUE(eng().find("Cover")->activeSelf());
    EXPECT_EQ(afterFrame(), "CharacterSelection_vorla");
}

TEST_F(SelectionTest, EntryWithTooFewLightsOrNoEyesLogsOnceAndStillWorks) {
    loadScreen("SalonEntry", entryScreen(1, 0));
    // Five seconds cover several calls of both timers, so two errors in total mean one for the
    // lights and one for the eyes, not one per call.
    step(5);
    EXPECT_EQ(logLines("content error").size(), 2u);
    press("Enter");
    EXPECT_EQ(afterFrame(), "CharacterSelection_vorla");
}

// ---- main menu ----------------------------------------------------------------------------

json menuScene() {
    // The ad manager must stay the first object: the test of a menu without one erases index 0.
    // Caller starts active, so a menu that should not show it has to hide it.
    return adtest::sceneWith(
        {adtest::managerObject(),
         {{"name", "Caller"}},
         {{"name", "Privacy"}, {"active", false}},
         {{"name", "Backdrop"}, {"active", false}},
         {{"name", "Canvas"},
          {"components", {{{"type", "Canvas"}}}},
          {"children",
           {{{"name", "Sound"},
             {"components",
              {{{"type", "UiRect"}}, {{"type", "Image"}, {"sprite", "menu/btn_sound_on"}}}}}}}},
         {{"name", "Controller"},
          {"components",
           {{{"type", "MainmenuObj"},
             {"PrivacyPolicy", "Privacy"},
             {"MainPanel", "Backdrop"},
             {"AdsCallerObj", "Caller"},
             {"SoundBtn", "Canvas/Sound"},
             {"SoundOff", "menu/btn_sound_off"},
             {"SOundOn", "menu/btn_sound_on"}}}}}});
}

// Takes over loadScreen, so the scenes that the menu leads to exist here as well.
class MenuTest : public SelectionTest {
protected:
    void loadMenu() { loadScreen("menu", menuScene()); }
    game::MainmenuObj& menu() {
        return *eng().find("Controller")->getComponent<game::MainmenuObj>();
    }
    // The sprite's name tells the state of the sound switch, since the switch goes by its picture.
    std::string soundPicture() {
        return eng().find("Canvas/Sound")->getComponent<engine::Image>()->sprite.name;
    }
};

TEST_F(MenuTest, CallPointShowsOnlyAfterPlayOrHome) {
    struct Case {
        bool flag;
        bool shown;
    };
    for (Case c : {Case{false, false}, Case{true, true}}) {
        restart();
        // Set before the load because the menu reads and clears the flag as it starts.
        game::characterSelection::FromCharSelection = c.flag;
        loadMenu();
        EXPECT_EQ(eng().find("Caller")->activeSelf(), c.shown);
        EXPECT_FALSE(game::characterSelection::FromCharSelection) << "consumed";
        EXPECT_EQ(eng().prefs().getInt(game::keys::AppOpenAd), 1);
    }
    // Play raises the flag again, so the call point will show at the next visit to the menu. The
    // reset below keeps it out of other tests.
    menu().PlayClick();
    EXPECT_TRUE(game::characterSelection::FromCharSelection);
    EXPECT_EQ(afterFrame(), "LoadingScene");
    game::characterSelection::FromCharSelection = false;
}

TEST_F(MenuTest, PrivacyPanelAndItsLink) {
    loadMenu();
    menu().PrivacyClick();
    EXPECT_TRUE(eng().find("Privacy")->activeSelf());
    EXPECT_TRUE(eng().find("Backdrop")->activeSelf());
    menu().Accept_Click();
    EXPECT_FALSE(eng().find("Privacy")->activeSelf());
    EXPECT_FALSE(eng().find("Backdrop")->activeSelf());
    EXPECT_EQ(eng().prefs().getInt(game::keys::PrivacyLock), 1);
    // Starts from an empty store, so the value read after the visit must have been written by the
    // link itself and not left over from Accept.
    restart();
    loadMenu();
    menu().VisitSite_Click();
    EXPECT_EQ(eng().prefs().getInt(game::keys::PrivacyLock), 1);
    auto urls = events("open_url");
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0]["url"], manager().PrivacyPolicy);
}

// Each press flips the picture and sets the volume to match the new one. Loaded at volume 0 with
// the "on" picture, the first press gives "off" and 0, so nothing is heard to change; the second
// gives "on" and 1.
TEST_F(MenuTest, SoundSwitchFollowsThePictureNotTheVolume) {
    struct Case {
        float volumeAtLoad;
        int presses;
        std::string picture;
        float volume;
    };
    const Case cases[] = {
        {1, 1, "menu/btn_sound_off", 0},
        {1, 2, "menu/btn_sound_on", 1},
        {0, 0, "menu/btn_sound_on", 0}, // the content's picture, whatever the volume
        {0, 1, "menu/btn_sound_off", 0},
        {0, 2, "menu/btn_sound_on", 1}};
    for (const Case& c : cases) {
        restart();
        // Has to come after restart, which puts the volume back to 1, and before the menu loads.
        engine::sound::setGlobalVolume(c.volumeAtLoad);
        loadMenu();
        for (int i = 0; i < c.presses; ++i)
            menu().SoundControl();
        EXPECT_EQ(soundPicture(), c.picture) << c.volumeAtLoad << " x" << c.presses;
        EXPECT_FLOAT_EQ(engine::sound::globalVolume(), c.volume)
            << c.volumeAtLoad << " x" << c.presses;
    }
    restart();
    EXPECT_FLOAT_EQ(engine::sound::globalVolume(), 1) << "a new run starts with sound on";
}

TEST_F(MenuTest, StoreLinksEncodeTheirValues) {
    struct Case {
        std::string appId, url;
    };
    // The second identifier holds characters with a meaning in a URL: left as they are, "&" would
    // end the id value and "#" would start a fragment.
    const Case cases[] = {
        {"com.lumiroot.kids.hairsalon",
         "https://play.google.com/store/apps/details?id=com.lumiroot.kids.hairsalon"},
        {"a b&c=d#e", "https://play.google.com/store/apps/details?id=a%20b%26c%3Dd%23e"},
    };
    for (const Case& c : cases) {
        restart();
        platform::device().setAppIdentifier(c.appId);
        loadMenu();
        menu().RatUs_Click();
        auto urls = events("open_url");
        ASSERT_EQ(urls.size(), 1u) << c.appId;
        EXPECT_EQ(urls[0]["url"], c.url);
    }
    menu().MoreGames_Click();
    auto urls = events("open_url");
    // No restart since the last case, so its rating link is still the first event and the
    // developer link is the second.
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[1]["url"],
              "https://play.google.com/store/apps/dev?id=" + game::MainmenuObj::developerId());
}

// Both ad calls fail here, yet neither may stop the rest of the menu's start: the flag is still
// cleared and the app-open key still stored.
TEST_F(MenuTest, MenuWithoutAnAdManagerStillConsumesTheFlag) {
    json scene = menuScene();
    scene["objects"].erase(0); // no ad manager: a scene started on its own
    game::characterSelection::FromCharSelection = true;
    loadScreen("menu", scene);
    EXPECT_FALSE(game::characterSelection::FromCharSelection);
    EXPECT_EQ(eng().prefs().getInt(game::keys::AppOpenAd), 1);
    EXPECT_EQ(logLines("content error").size(), 2u) << "banner and app-open each log once";
}

} // namespace
