// Sound managers, coins and locks, tween helpers and idle animations on fixture scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/audio/output.h"
#include "engine/core/scenes.h"
#include "engine/draw/camera.h"
#include "engine/draw/sprite.h"
#include "engine/input/input.h"
#include "engine/sound/sound.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/shell/coins.h"
#include "game/shell/idle_animations.h"
#include "game/shell/keys.h"
#include "game/shell/sound_managers.h"
#include "game/shell/tween_helpers.h"
#include "services/support/ads_fixture.h"
#include "support/scratch_folder.h"

using engine::Vec3;
using nlohmann::json;

// Two carriers of the coin lock for the tests: one pays through the coin bar, one does not.
class PayingCarrier : public engine::Component, public game::CoinLock {
    // Lets fixture JSON name this class in a component's "type" field, which is how lockScreen
    // picks the carrier for each case.
    SALON_COMPONENT(PayingCarrier)
public:
    // Runs when the scene starts, so a lock paid for earlier opens without any call from the test;
    // the second run of PaidOverlayOpensInAnotherSceneAndAfterARestart depends on it.
    void start() override { restoreCoinLocks(); }

protected:
    // CoinLock is mixed in beside Component and is no component itself, so it has to ask the
    // carrier for the one it sits on.
    engine::Component& carrier() override { return *this; }
    bool paysCoins() const override { return true; }
};
// Has no start override, so this carrier does not restore locks when its scene loads. Its single
// case in CoinLockBuys begins with nothing bought.
class FreeCarrier : public engine::Component, public game::CoinLock {
    SALON_COMPONENT(FreeCarrier)
protected:
    engine::Component& carrier() override { return *this; }
    // Skips the payment but not the unlocking: in CoinLockBuys a price of 30 leaves a balance of
    // 30 untouched while the overlay still opens.
    bool paysCoins() const override { return false; }
};
// Both carriers reflect the same shared lock fields, so one JSON layout fits either and lockScreen
// swaps nothing but the type name.
SALON_REFLECT(PayingCarrier, r) { game::reflectCoinLock(r); }
SALON_REFLECT(FreeCarrier, r) { game::reflectCoinLock(r); }

namespace {

// Shared steps for the tests below: describe a scene as JSON, load it, run frames, then look
// objects up by path and check them. Saved values that a component reads at start have to be
// written before load.
class ShellTest : public adtest::AdsFixture {
protected:
    void load(const json& objects, const std::string& name = "Fixture") {
        // A one-object list arrives as the object itself.
        json list = objects.is_array() ? objects : json::array({objects});
        // The empty scene "Other" is always part of the build, so a test can leave its fixture
        // scene and see what outlives it. The name matters for Economy2, whose overlay index
        // differs from scene to scene.
        loadBuild({{name, {{"objects", list}}}, {"Other", adtest::sceneWith({})}});
    }
    // Finds inactive objects too, which the tests need to show a hidden one. A wrong path throws
    // with the path in the message instead of handing back a null pointer.
    engine::GameObject& at(const std::string& path) {
        auto* o = eng().find(path);
        if (!o) throw std::runtime_error("no object " + path);
        return *o;
    }
    // The reference belongs to the loaded scene, so fetch it again after a load or a restart, as
    // the looping tests do.
    template <class T> T& comp(const std::string& path) {
        auto* c = at(path).getComponent<T>();
        if (!c) throw std::runtime_error("no component on " + path);
        return *c;
    }
    engine::audio::Recorder& recorder() {
        // The cast is unchecked and relies on the recording output being the one installed while
        // these tests run.
        return static_cast<engine::audio::Recorder&>(engine::audio::output());
    }
    // Returns a copy, so a list taken earlier keeps its content when the recorder is cleared or
    // records more.
    std::vector<engine::audio::SoundEvent> sounds() { return recorder().events(); }
};

// The manager has to stay second in the component list, because
// EmptyClipListIsOneContentErrorAndTheGameGoesOn edits it by index 1. "Boom" and "Complete" refer
// to other scene objects, so tests that start those effects add them with particles().
json soundManagerObject() {
    return {{"name", "Sound"},
            {"components",
             {{{"type", "SoundSource"}},
              {{"type", "SoundManager_Own"},
               {"clickSound", {"click_1", "click_2", "click_3"}},
               {"particleSounds", {"sparkle_1"}},
               {"celebrationSounds", {"cheer_1", "cheer_2"}},
               {"light_on", "light_on"},
               {"light_off", "light_off"},
               {"vo_blowr", "vo_blower"},
               {"vo_shower", "vo_shower"},
               {"vo_spounge", "vo_sponge"},
               {"hit_boom", "Boom"},
               {"complete", "Complete"}}}}};
}

json particles(const std::string& name) {
    return {{"name", name}, {"components", {{{"type", "Particles"}}}}};
}

// ---- sound managers -----------------------------------------------------------------------

TEST_F(ShellTest, SoundManagerOperationsPlayTheirClipOnOneSource) {
    struct Case {
        const char* op;
        // An operation with several clips may pick any one of them, so the check looks for
        // membership and not for a fixed clip.
        std::vector<std::string> clips; // any of these
    };
    const Case cases[] = {{"Click_s", {"click_1", "click_2", "click_3"}},
                          {"Part_s", {"sparkle_1"}},
                          {"Celebration_s", {"cheer_1", "cheer_2"}},
                          {"b_light_on", {"light_on"}},
                          {"b_light_off", {"light_off"}},
                          {"v_o_blower", {"vo_blower"}},
                          {"v_o_shower", {"vo_shower"}},
                          {"v_o_spounge", {"vo_sponge"}}};
    load({soundManagerObject(), particles("Boom"), particles("Complete")});
    frames(1);
    auto& manager = comp<game::SoundManager_Own>("Sound");
    ASSERT_TRUE(manager.Controller);
    for (const Case& c : cases) {
        // Empties the record before each operation, so the count of one below covers just that
        // call.
        recorder().clearEvents();
        // Calls the operation by its name as a string, so this also covers the registration of the
        // names, not only the methods behind them.
        ASSERT_TRUE(manager.call(c.op)) << c.op;
        auto ev = sounds();
        ASSERT_EQ(ev.size(), 1u) << c.op;
        EXPECT_EQ(ev[0].mode, engine::audio::PlayMode::Play) << c.op;
        EXPECT_NE(std::find(c.clips.begin(), c.clips.end(), ev[0].clip), c.clips.end())
            << c.op << " played " << ev[0].clip;
        EXPECT_EQ(ev[0].source, "Sound");
    }
    // One source: a second play cuts off the first.
    manager.v_o_shower();
    // Both calls come without a frame in between, so the source must already hold the second clip
    // when the call returns.
    manager.v_o_blower();
    EXPECT_EQ(manager.Controller->clip.name, "vo_blower");
    manager.StopSound();
    // Stopping also drops the clip from the source; a source that merely went quiet would still
    // carry "vo_blower".
    EXPECT_TRUE(manager.Controller->clip.empty());
    EXPECT_FALSE(manager.Controller->isPlaying());
}

TEST_F(ShellTest, EffectsStartAndHitBoomFollowsThePointer) {
    load({soundManagerObject(),
          particles("Boom"),
          particles("Complete"),
          {{"name", "Camera"}, {"components", {{{"type", "Camera"}}}}}});
    frames(1);
    auto& manager = comp<game::SoundManager_Own>("Sound");
    // Moves the effect off the origin first, otherwise the jump to (0, 0, 0) checked next could
    // not be told from no move at all.
    at("Boom").transform().setPosition({3, 3, 3});
    manager.P_Hit_Boom_S();
    EXPECT_EQ(at("Boom").transform().position(), Vec3(0, 0, 0)) << "before any P_Hit_Boom";
    // P_Hit_Boom_S moves the effect but leaves it stopped, while P_Hit_Boom below both moves and
    // starts it.
    EXPECT_FALSE(comp<engine::Particles>("Boom").isPlaying());
    manager.P_Complete();
    EXPECT_TRUE(comp<engine::Particles>("Complete").isPlaying());
    auto& input = engine::input::input();
    input.pointerDown({540, 0}); // top right corner
    // The pointer press needs a frame to pass before the manager is asked to follow it.
    frames(1);
    manager.P_Hit_Boom();
    // The expected point comes from the engine's own projection, so this checks that the pointer
    // position reaches the effect, not the projection's arithmetic. Depth is left out of the
    // comparison.
    const Vec3 expected = engine::screenToWorld(eng(), {540, 0});
    EXPECT_NEAR(at("Boom").transform().position().x, expected.x, 1e-4);
    EXPECT_NEAR(at("Boom").transform().position().y, expected.y, 1e-4);
    EXPECT_TRUE(comp<engine::Particles>("Boom").isPlaying());
}

TEST_F(ShellTest, FirstManagerWinsAndAnUnloadedOneCountsAsAbsent) {
    json second = soundManagerObject();
    second["name"] = "Sound2";
    load({soundManagerObject(), second});
    frames(1);
    // "Sound" stands before "Sound2" in the scene list, and the later manager must not replace the
    // one already registered.
    EXPECT_EQ(game::SoundManager_Own::Instance.get(), &comp<game::SoundManager_Own>("Sound"));
    eng().scenes().load("Other");
    frames(1);
    // Instance has to turn false along with its scene; a plain pointer would keep the old address
    // and still test true.
    EXPECT_FALSE(game::SoundManager_Own::Instance) << "its scene is gone";
}

TEST_F(ShellTest, LevelSoundManagerOverlaysEffectsAndLoopsAtThreeQuarters) {
    load({{{"name", "Sound"},
           {"components",
            {{{"type", "SoundSource"}},
             {{"type", "SoundManagerObj"},
              {"A_Source", "Sound"},
              {"Clicks", {"click_1"}},
              {"CoinAd", "coin_add"},
              {"CoinSub", "coin_sub"}}}}}});
    frames(1);
    auto& manager = comp<game::SoundManagerObj>("Sound");
    EXPECT_EQ(game::SoundManagerObj::instance.get(), &manager);
    // Drops whatever was recorded during loading, so the two effects are the only events counted.
    recorder().clearEvents();
    manager.Play_Effect({"coin_add"});
    manager.Play_Effect({"coin_sub"});
    auto ev = sounds();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].mode, engine::audio::PlayMode::Overlay);
    EXPECT_EQ(ev[1].mode, engine::audio::PlayMode::Overlay) << "both sound together";
    manager.Play_Loop({"menu_music"});
    // The loop runs at 0.75 volume and in Play mode, so unlike the overlaid effects it takes over
    // the source. Its clip is none of the manager's fields: the method plays what it is given.
    EXPECT_FLOAT_EQ(manager.A_Source->volume(), 0.75f);
    EXPECT_EQ(sounds().back().mode, engine::audio::PlayMode::Play);
}

TEST_F(ShellTest, EmptyClipListIsOneContentErrorAndTheGameGoesOn) {
    json obj = soundManagerObject();
    // Index 1 is the manager in the list built by soundManagerObject. The two effect objects are
    // still loaded, so the empty click list is what the log line must be about.
    obj["components"][1]["clickSound"] = json::array();
    load({obj, particles("Boom"), particles("Complete")});
    frames(1);
    auto& manager = comp<game::SoundManager_Own>("Sound");
    // Running the call through guarded turns its failure into one log line charged to the manager
    // instead of an exception that ends the test. The frames at the end show that the engine keeps
    // going.
    eng().guarded(&manager, "Click_s", [&] { manager.Click_s(); });
    auto lines = logLines("content error");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("clickSound"), std::string::npos) << lines[0];
    frames(2);
}

TEST_F(ShellTest, GlobalMuteLastsAcrossALoad) {
    load({soundManagerObject()});
    frames(1);
    engine::sound::setGlobalVolume(0);
    eng().scenes().load("Other");
    frames(1);
    // Reads the gain from the audio output itself, since no sound object of the first scene is
    // left to ask.
    EXPECT_FLOAT_EQ(engine::audio::output().gain(), 0);
    // The volume outlives a scene, as this test shows, so it is put back to full before the test
    // ends.
    engine::sound::setGlobalVolume(1);
}

// ---- coins and locks ----------------------------------------------------------------------

json coinBar() {
    // The text, the sound source, the sound manager and the coin handler share one object, so the
    // references to "Bar" point back at it. Purchases in CoinLockBuys need both the text and the
    // "coin_sub" sound.
    return {{"name", "Bar"},
            {"components",
             {{{"type", "Text"}},
              {{"type", "SoundSource"}},
              {{"type", "SoundManagerObj"},
               {"A_Source", "Bar"},
               {"Clicks", {"click_1"}},
               {"CoinAd", "coin_add"},
               {"CoinSub", "coin_sub"}},
              {{"type", "CoinsHandlerObj"}, {"CoinsText", "Bar"}}}}};
}

// An item button "Level3" with the lock overlay "LevelLock3" and a carrier.
json lockScreen(const std::string& carrier, bool listed = true) {
    // With listed false the overlay still exists but the carrier's list does not name it, so the
    // restore at start passes it by.
    json locks = listed ? json::array({"Level3/LevelLock3"}) : json::array();
    // The item button begins switched off and the three panels hidden, so a change to any of them
    // in a test comes from the purchase code or from the test's own calls.
    return json::array({coinBar(),
                        {{"name", "Level3"},
                         {"components", {{{"type", "Button"}, {"interactable", false}}}},
                         {"children", {{{"name", "LevelLock3"}}}}},
                        {{"name", "Popup"}, {"active", false}},
                        {{"name", "NeedCoins"}, {"active", false}},
                        {{"name", "Panel"}, {"active", false}},
                        {{"name", "Screen"},
                         {"components",
                          {{{"type", carrier},
                            {"On_Coins_Lock", locks},
                            {"OnCoinUnlock_Pop", "Popup"},
                            {"GetCoinVideo_Popup", "NeedCoins"},
                            {"MainPanel", "Panel"}}}}}});
}

TEST_F(ShellTest, CoinLockBuys) {
    struct Case {
        const char* carrier;
        int balance, price;
        bool chooseOverlay;
        int balanceAfter;
        // popupOffered stands for the offer made when coins are too few; it goes with one
        // vibration. A purchase that fails because nothing was chosen offers nothing.
        bool opened, popupOffered;
        bool keyedBefore = false, listed = true; // key 1 already; in On_Coins_Lock
    };
    const Case cases[] = {
        {"PayingCarrier", 30, 30, true, 0, true, false},
        {"PayingCarrier", 29, 30, true, 29, false, true},
        {"FreeCarrier", 30, 30, true, 30, true, false},
        {"PayingCarrier", 30, 30, false, 30, false, false}, // nothing chosen: nothing taken
        // Paid before, but the overlay is missing from the list, so it showed locked: it
        // opens, nothing is taken, even with too few coins; one line names the list.
        {"PayingCarrier", 30, 30, true, 30, true, false, true, false},
        {"PayingCarrier", 5, 30, true, 5, true, false, true, false},
    };
    for (const Case& c : cases) {
        restart();
        eng().prefs().setInt(game::keys::TotalCoins, c.balance);
        // The saved key is the overlay's object name alone, with no scene or parent in it.
        if (c.keyedBefore) eng().prefs().setInt("LevelLock3", 1);
        load(lockScreen(c.carrier, c.listed));
        frames(1);
        // Holds even for the rows with the key already saved, because the restore works through
        // the list and theirs is empty.
        EXPECT_TRUE(at("Level3/LevelLock3").activeSelf()) << "locked at start";
        // The JSON gives "Screen" one component, yet it sits at index 1, as the object already has
        // one at index 0. The cast goes sideways from the component to the lock mixed into it,
        // hence dynamic_cast.
        auto* lock = dynamic_cast<game::CoinLock*>(eng().find("Screen")->components()[1].get());
        ASSERT_TRUE(lock);
        // The order follows a purchase: first the price, then the chosen overlay, then the
        // confirmation that uses both.
        lock->CoinsLockBtn_Click(c.price);
        if (c.chooseOverlay)
            lock->GetName_Click(eng().find("Level3/LevelLock3"));
        else
            at("Popup").setActive(true);
        // Clears the earlier sounds so that the first event afterwards is the purchase's own.
        recorder().clearEvents();
        auto& carrier = *eng().find("Screen")->components()[1];
        // Some rows end in a content error, and guarded logs it so the checks below still run.
        eng().guarded(&carrier, "Unlock_Procedure_Coins", [&] { lock->Unlock_Procedure_Coins(); });
        const std::string label = std::string(c.carrier) + " " + std::to_string(c.balance);
        EXPECT_EQ(eng().prefs().getInt(game::keys::TotalCoins), c.balanceAfter) << label;
        EXPECT_EQ(eng().prefs().getInt("LevelLock3"), c.opened ? 1 : 0) << label;
        // A refused purchase must not write the key at all, not even as 0, so presence is checked
        // apart from the value.
        EXPECT_EQ(eng().prefs().hasKey("LevelLock3"), c.opened) << label;
        EXPECT_EQ(at("Level3/LevelLock3").activeSelf(), !c.opened) << label;
        EXPECT_EQ(comp<engine::Button>("Level3").interactable, c.opened) << label;
        EXPECT_EQ(at("NeedCoins").activeSelf(), c.popupOffered) << label;
        EXPECT_EQ(events("vibrate").size(), c.popupOffered ? 1u : 0u) << label;
        EXPECT_FALSE(at("Popup").activeSelf()) << label << ": the confirm popup always closes";
        // Judged by the balance and not by the lock: the free carrier opens the overlay with 30
        // coins before and after, so no "coin_sub" sound may play there.
        const bool paid = c.balanceAfter != c.balance;
        EXPECT_EQ(!sounds().empty() && sounds().front().clip == "coin_sub", paid) << label;
        if (paid) {
            EXPECT_EQ(comp<engine::Text>("Bar").text, std::to_string(c.balanceAfter))
                << "the coin bar shows it at once";
        }
        // Both faults give one line: confirming with nothing chosen, and an already paid overlay
        // missing from the list. Having 29 coins for a price of 30 is ordinary play and logs
        // nothing.
        const bool faulty = !c.chooseOverlay || !c.listed;
        EXPECT_EQ(logLines("content error").size(), faulty ? 1u : 0u) << label;
        if (!c.listed) {
            EXPECT_EQ(logLines("field On_Coins_Lock").size(), 1u) << label;
        }
    }
}

TEST_F(ShellTest, PaidOverlayOpensInAnotherSceneAndAfterARestart) {
    const testsupport::ScratchFolder scratch("salon_shell_restart");
    const auto& dir = scratch.path();
    // The first run buys and the second only loads. Both use the same data folder, so the saved
    // values are what links them.
    for (int run = 0; run < 2; ++run) {
        // The old engine goes first, then the platform state is reset, and only then is a new
        // engine built on the folder. The second run therefore cannot lean on anything kept in
        // memory.
        engine_.reset();
        platform::reset();
        engine::Engine::Config config;
        config.dataDir = dir.string();
        engine_ = std::make_unique<engine::Engine>(config);
        if (run == 0) {
            eng().prefs().setInt(game::keys::TotalCoins, 40);
            load(lockScreen("PayingCarrier"), "Map");
            frames(1);
            auto* lock = dynamic_cast<game::CoinLock*>(eng().find("Screen")->components()[1].get());
            lock->CoinsLockBtn_Click(30);
            lock->GetName_Click(eng().find("Level3/LevelLock3"));
            lock->Unlock_Procedure_Coins();
            EXPECT_EQ(eng().prefs().getInt("FirstTime"), 1);
        } else {
            load(lockScreen("PayingCarrier"), "Braids"); // the same overlay name elsewhere
        }
        frames(2);
        // The second run opens the lock in "Braids" although it was bought in "Map", because the
        // key holds the overlay's name and not the scene's.
        EXPECT_FALSE(at("Level3/LevelLock3").activeSelf()) << "run " << run;
        EXPECT_TRUE(comp<engine::Button>("Level3").interactable) << "run " << run;
        // 40 - 30 = 10 after the purchase, and still 10 in the second run: restoring a lock takes
        // no coins.
        EXPECT_EQ(eng().prefs().getInt(game::keys::TotalCoins), 10);
    }
    // The scratch folder object ends with this function, so the engine that keeps its data there
    // has to be gone before that.
    engine_.reset();
}

TEST_F(ShellTest, EconomyGrantsFiftyOnceAndCreditsTheWashing) {
    json economy = {
        {"name", "Economy"},
        {"components", {{{"type", "Text"}}, {{"type", "Economy"}, {"Total", "Economy"}}}}};
    load({economy});
    frames(2);
    EXPECT_EQ(eng().prefs().getInt(game::keys::TotalCoins), 50);
    EXPECT_EQ(comp<engine::Text>("Economy").text, "50");
    game::Economy::instance()->UpdateCoins(10);
    // The saved balance changes at once, 50 + 10 = 60, while the text waits for the next frame.
    // The bar in CoinLockBuys differs: it shows a payment straight away.
    EXPECT_EQ(eng().prefs().getInt(game::keys::TotalCoins), 60);
    EXPECT_EQ(comp<engine::Text>("Economy").text, "50") << "a salon bar shows it next frame";
    frames(1);
    EXPECT_EQ(comp<engine::Text>("Economy").text, "60");
    // Loads the same scene again with the saved values kept, so the component starts a second time
    // and would show a repeated grant as 110.
    eng().scenes().load("Fixture");
    frames(2);
    EXPECT_EQ(eng().prefs().getInt(game::keys::TotalCoins), 60) << "no second grant";
}

// Coins earned in the level line before the first salon scene stay: the grant adds its 50
// (found by the random player, which saw 450 of 500 coins vanish in the dress-up scene).
TEST_F(ShellTest, EconomyGrantKeepsCoinsEarnedBefore) {
    eng().prefs().setInt(game::keys::TotalCoins, 500);
    json economy = {
        {"name", "Economy"},
        {"components", {{{"type", "Text"}}, {{"type", "Economy"}, {"Total", "Economy"}}}}};
    load({economy});
    frames(2);
    EXPECT_EQ(eng().prefs().getInt(game::keys::TotalCoins), 550);
    // The flag is set here as well, although the player already had coins: the balance is no sign
    // of whether the grant was made.
    EXPECT_EQ(eng().prefs().getInt(game::keys::FirstPlay1), 1);
}

// Economy2's item button B under three group levels, with its overlay at child `index`.
json economy2Scene(int overlayIndex, const std::string& pressedName) {
    // The button that gets pressed is a child of the overlay, so the purchase has to climb from it
    // to reach the overlay and the item.
    json overlay = {
        {"name", "Overlay"},
        {"children", {{{"name", pressedName}, {"components", {{{"type", "Button"}}}}}}}};
    json children = json::array();
    // Fills the places before the overlay. An index of 2 gives Deco0, Deco1, Overlay, so code that
    // took the first child would hide a decoration.
    for (int i = 0; i < overlayIndex; ++i)
        children.push_back({{"name", "Deco" + std::to_string(i)}});
    children.push_back(overlay);
    json item = {{"name", "Crown"},
                 {"components", {{{"type", "Button"}, {"interactable", false}}}},
                 {"children", children}};
    // The depth matters because the saved key joins the item's name with that of the group three
    // levels up: Crown under Jewels/Row/Grid is stored as "CrownJewels". Adding or removing a
    // level would change the key.
    json group = {{"name", "Jewels"},
                  {"children",
                   {{{"name", "Row"}, {"children", {{{"name", "Grid"}, {"children", {item}}}}}}}}};
    return json::array({group,
                        {{"name", "Broke"}, {"active", false}},
                        {{"name", "Economy"},
                         {"components",
                          {{{"type", "Economy2"},
                            {"lockItems", {"Jewels/Row/Grid/Crown"}},
                            {"notEnoughCoins", "Broke"}}}}}});
}

TEST_F(ShellTest, Economy2BuysFromThePressedCoinLockOnly) {
    struct Case {
        std::string scene;
        int overlayIndex;
        std::string pressed;
        int balance;
        int balanceAfter;
        bool opened;
    };
    // The price is 30 throughout: 40 leaves 10, and 20 is too little and stays 20. The last row
    // has enough coins but presses a child with another name, which must buy nothing.
    const Case cases[] = {{"HairMaking", 0, "CoinLock", 40, 10, true},
                          {"HairSelection", 0, "CoinLock", 40, 10, true},
                          {"HairSelection_vorla", 2, "CoinLock", 40, 10, true},
                          {"HairMaking", 0, "CoinLock", 20, 20, false},
                          {"HairMaking", 0, "Sparkle", 40, 40, false}}; // mend: nothing taken
    for (const Case& c : cases) {
        restart();
        eng().prefs().setInt(game::keys::TotalCoins, c.balance);
        load(economy2Scene(c.overlayIndex, c.pressed), c.scene);
        frames(1);
        auto& economy = comp<game::Economy2>("Economy");
        // The component works out the index from the scene's name: 2 for "HairSelection_vorla", 0
        // for the other two scenes.
        EXPECT_EQ(economy.overlayIndex(), c.overlayIndex) << c.scene;
        const std::string path = "Jewels/Row/Grid/Crown/Overlay/" + c.pressed;
        // UnlockItems receives just the price and learns which item is meant from the UI
        // selection, so the selection has to be set before the call.
        engine::ui::setSelectedObject(eng().find(path));
        eng().guarded(&economy, "UnlockItems", [&] { economy.UnlockItems(30); });
        const std::string label = c.scene + " " + c.pressed + " " + std::to_string(c.balance);
        EXPECT_EQ(eng().prefs().getInt(game::keys::TotalCoins), c.balanceAfter) << label;
        EXPECT_EQ(eng().prefs().getInt("CrownJewels"), c.opened ? 1 : 0) << label;
        EXPECT_EQ(at("Jewels/Row/Grid/Crown/Overlay").activeSelf(), !c.opened) << label;
        // The panel belongs to a lack of coins; pressing the wrong child must not bring it up.
        EXPECT_EQ(at("Broke").activeSelf(), c.balance < 30 && c.pressed == "CoinLock") << label;
        if (c.opened) {
            // The next visit restores it at start.
            eng().scenes().load(c.scene);
            frames(2);
            // Goes through the child index instead of the name, so it checks the very place that
            // the restore uses.
            EXPECT_FALSE(at("Jewels/Row/Grid/Crown").child(c.overlayIndex).activeSelf()) << label;
            EXPECT_TRUE(comp<engine::Button>("Jewels/Row/Grid/Crown").interactable) << label;
        }
    }
}

// One item with its overlay, and an object holding the lock handler together with the popup
// component. The overlay's name is again the saved key.
json videoLocks() {
    return json::array(
        {{{"name", "Dress"},
          {"components", {{{"type", "Button"}, {"interactable", false}}}},
          {"children", {{{"name", "VideoLock1"}, {"components", {{{"type", "Button"}}}}}}}},
         {{"name", "Locks"},
          {"components",
           {{{"type", "Working_LockHandle"}, {"On_Video_Lock", {"Dress/VideoLock1"}}},
            {{"type", "ConformationVideoPopup"}}}}}});
}

TEST_F(ShellTest, VideoLockResetKeepsAPaidKeyAndRunsOnce) {
    struct Case {
        int firstTime;
        // An empty value means the key was never written, which is not the same as a stored 0.
        std::optional<int> stored;
        int after;
    };
    // On a first start a missing key becomes 0 while a paid 1 survives. In the last row the first
    // start is already behind, and a stored 0 simply stays locked.
    for (const Case& c : {Case{0, std::nullopt, 0}, Case{0, 1, 1}, Case{1, 0, 0}}) {
        restart();
        eng().prefs().setInt(game::keys::FirstTime, c.firstTime);
        if (c.stored) eng().prefs().setInt("VideoLock1", *c.stored);
        load(videoLocks());
        frames(1);
        EXPECT_EQ(eng().prefs().getInt(game::keys::FirstTime), 1);
        // The default of -1 tells a missing key from a stored 0, which the usual default could not
        // do.
        EXPECT_EQ(eng().prefs().getInt("VideoLock1", -1), c.after);
        EXPECT_EQ(eng().prefs().hasKey("VideoLock1"), c.firstTime == 0 || c.stored.has_value());
        EXPECT_EQ(at("Dress/VideoLock1").activeSelf(), c.after != 1);
    }
}

// ---- tween helpers ------------------------------------------------------------------------

TEST_F(ShellTest, MoveHelperFormsAndTiming) {
    struct Case {
        // With 1 the move runs backwards, from EndPoint to the object's own place: the second row
        // starts at (3, -1) and ends at (1, 1).
        int toTransform;
        bool islocal;
        int loopType;
        Vec3 atStart, atHalf, atEnd; // x, y after the delay; z stays 5
    };
    // Start (1, 1), parent at (10, 0), end point (3, -1); linear, time 2, delay 0.5.
    const Case cases[] = {
        {0, true, 0, {1, 1, 5}, {2, 0, 5}, {3, -1, 5}},
        {1, true, 0, {3, -1, 5}, {2, 0, 5}, {1, 1, 5}},
        {0, false, 0, {11, 1, 5}, {7, 0, 5}, {3, -1, 5}},
        {0, true, 1, {1, 1, 5}, {2, 0, 5}, {3, -1, 5}},
        {0, true, 2, {1, 1, 5}, {2, 0, 5}, {3, -1, 5}},
    };
    // In the world-space row the start is the parent's 10 plus the local 1, so x runs from 11 to 3
    // and is (11 + 3) / 2 = 7 halfway. The local rows ignore the parent and pass x = 2.
    for (const Case& c : cases) {
        restart();
        json mover = {{"name", "Mover"},
                      {"position", {1, 1, 5}},
                      {"components",
                       {{{"type", "TweenMoveHelper"},
                         {"EndPoint", {3, -1, 9}},
                         {"islocal", c.islocal},
                         {"toTransform", c.toTransform},
                         {"loopType", c.loopType},
                         {"EaseType", 21},
                         {"time", 2},
                         {"delay", 0.5}}}}};
        load({{{"name", "Parent"}, {"position", {10, 0, 0}}, {"children", {mover}}}});
        auto& t = at("Parent/Mover").transform();
        // Reads the position in the space the helper works in, so the same expected numbers serve
        // both kinds of row.
        auto where = [&] { return c.islocal ? t.localPosition() : t.position(); };
        frames(1);
        // Uses up the delay of 0.5 s; the object must still stand at its start afterwards. The two
        // steps of 1 s then cover the 2 s move in halves.
        step(0.5f);
        const std::string label =
            std::to_string(c.toTransform) + std::to_string(c.islocal) + std::to_string(c.loopType);
        // The tolerance leaves room for one frame of offset: the world-space row covers 8 units in
        // 2 s, about 0.067 in a sixtieth of a second.
        auto near = [&](Vec3 a, Vec3 b) {
            EXPECT_NEAR(a.x, b.x, 0.1f) << label;
            EXPECT_NEAR(a.y, b.y, 0.1f) << label;
        };
        near(where(), c.atStart);
        // EndPoint asks for a z of 9, but the helper moves x and y and keeps the object's own
        // depth.
        EXPECT_FLOAT_EQ(t.localPosition().z, 5) << label;
        step(1.0f);
        near(where(), c.atHalf);
        step(1.0f);
        if (c.loopType == 1) {
            frames(2); // a pass ending on a frame shows its end; the next one starts over
            near(where(), c.atStart);
        } else {
            near(where(), c.atEnd);
        }
        if (c.loopType == 2) {
            step(2);
            near(where(), c.atStart); // ping-pong came back
        }
    }
}

TEST_F(ShellTest, MoveHelperPlayOnceNeverMovesAndAHiddenOneStartsWhenShown) {
    load({{{"name", "Still"},
           {"components",
            {{{"type", "TweenMoveHelper"}, {"EndPoint", {3, 3, 0}}, {"playOnce", true}}}}},
          {{"name", "Tool"},
           {"active", false},
           {"position", {-5, 0, 0}},
           {"components",
            {{{"type", "TweenMoveHelper"}, {"EndPoint", {0, -2.2, 0}}, {"time", 1}}}}}});
    // Three seconds are longer than the hidden tool's whole move, so a tween that ran while hidden
    // would show in the position checked next.
    step(3);
    EXPECT_EQ(at("Still").transform().position(), Vec3(0, 0, 0));
    EXPECT_EQ(at("Tool").transform().position(), Vec3(-5, 0, 0));
    at("Tool").setActive(true);
    // A little more than the move's 1 s, which begins at the showing and not at the load.
    step(1.1f);
    EXPECT_NEAR(at("Tool").transform().position().x, 0, 1e-4);
    EXPECT_NEAR(at("Tool").transform().position().y, -2.2, 1e-4);
    EXPECT_FALSE(game::TweenMoveHelper::playTweenForOnce) << "cleared by the first helper frame";
}

TEST_F(ShellTest, ScaleHelperGrowsFromNothingAtEveryShowing) {
    load({{{"name", "Pop"},
           {"active", false},
           {"components",
            {{{"type", "TweenScaleHelper"}, {"EndPoint", {2, 2, 0}}, {"time", 0.5}}}}}});
    auto& t = at("Pop").transform();
    // The second round shows that the growth starts afresh, not from the size the first one
    // reached.
    for (int round = 0; round < 2; ++round) {
        at("Pop").setActive(true);
        step(0.6f);
        EXPECT_NEAR(t.localScale().x, 2, 1e-4);
        EXPECT_NEAR(t.localScale().y, 2, 1e-4);
        at("Pop").setActive(false);
        // Hiding sets the scale to zero at once, z included, with no frame in between. The next
        // showing can then grow from nothing without flashing at full size.
        EXPECT_EQ(t.localScale(), Vec3(0, 0, 0));
    }
}

TEST_F(ShellTest, RotateHelperTurnsItsEulerAnglesAndScaleFromComesBack) {
    load({{{"name", "Spinner"},
           {"components",
            {{{"type", "TweenRotateHelper"},
              {"EndingRotation", {0, 0, 360}},
              {"time", 2},
              {"EaseType", 21},
              {"loopType", 1}}}}},
          {{"name", "Scaler"},
           {"scale", {0, 0, 1}},
           {"active", false},
           {"components",
            {{{"type", "TweenScaleHelper"},
              {"EndPoint", {1, 1, 0}},
              {"toTransform", 1},
              {"time", 0.5},
              {"EaseType", 21}}}}}});
    at("Scaler").setActive(true);
    frames(1);
    step(1.0f);
    // 360 degrees in 2 s is 180 after one second. One frame at sixty a second is worth 3 degrees,
    // so the tolerance of 1 does not hide a frame of offset.
    EXPECT_NEAR(at("Spinner").transform().localEulerAngles().z, 180, 1);
    EXPECT_NEAR(at("Scaler").transform().localScale().x, 0, 1e-4) << "from 1 back to 0, once";
    // The scaler has no loopType and its 0.5 s are over, so its tween must be finished, while the
    // spinner with loopType 1 goes on.
    EXPECT_FALSE(engine::tween::isPlaying(at("Scaler")));
    step(10.0f);
    EXPECT_TRUE(engine::tween::isPlaying(at("Spinner"))) << "loops endlessly";
}

TEST_F(ShellTest, HelperEaseNumbersAreTheLibraryCurves) {
    // The scene's number is cast straight to the engine's Ease value, so renumbering that enum
    // would change the curves that scenes get.
    for (int ease : {1, 10, 21, 24}) {
        restart();
        load({{{"name", "Mover"},
               {"components",
                {{{"type", "TweenMoveHelper"},
                  {"EndPoint", {1, 0, 0}},
                  {"EaseType", ease},
                  {"time", 1}}}}}});
        frames(1);
        step(0.5f);
        // The move runs from x = 0 to x = 1 in 1 s, so x after half a second is the curve's own
        // value at 0.5 and needs no scaling.
        const float expected =
            engine::tween::evaluate(static_cast<engine::tween::Ease>(ease), 0.5f);
        EXPECT_NEAR(at("Mover").transform().position().x, expected, 0.03f) << "ease " << ease;
    }
}

TEST_F(ShellTest, BreathingButtonKeepsTheOtherAxisAndStopsWhenHidden) {
    std::set<int> axesSeen;
    // The axis is random, so seeds are tried until both have come up, at most 19 of them. The
    // check after the loop fails if one axis never appears.
    for (uint64_t seed = 1; seed < 20 && axesSeen.size() < 2; ++seed) {
        restart();
        // Has to come before the load, because the component draws its axis when it is shown.
        eng().random().setSeed(seed);
        load({{{"name", "Btn"}, {"scale", {1, 1, 1}}, {"components", {{{"type", "BtnAnim"}}}}}});
        auto& anim = comp<game::BtnAnim>("Btn");
        const int axis = anim.RandNum; // drawn from the seeded source when shown
        axesSeen.insert(axis);
        auto& t = at("Btn").transform();
        step(0.5f);
        EXPECT_NEAR(axis == 0 ? t.localScale().x : t.localScale().y, 0.94f, 2e-3);
        EXPECT_NEAR(axis == 0 ? t.localScale().y : t.localScale().x, 1, 1e-4) << "other axis kept";
        EXPECT_NEAR(t.localScale().z, 0, 0.01f) << "z goes to 0 during the squeeze";
        // The way back runs 0.5 s but the next squeeze starts 0.4 s in: just before it the
        // scale is nearly back at the recorded one.
        step(0.38f);
        EXPECT_GT(axis == 0 ? t.localScale().x : t.localScale().y, 0.99f);
        EXPECT_GT(t.localScale().z, 0.9f) << "heading back to the recorded z";
        at("Btn").setActive(false);
        // The flag reads the other way round from its name: it is true while the button pulses and
        // false once it is hidden.
        EXPECT_FALSE(anim.Stop);
        EXPECT_EQ(eng().coroutineCount(), 0u) << "hidden: no pulse";
        at("Btn").setActive(true);
        EXPECT_TRUE(anim.Stop);
        // Exactly one coroutine after showing again means that the old pulse did not survive
        // beside the new one.
        EXPECT_EQ(eng().coroutineCount(), 1u) << "shown: pulsing again";
    }
    EXPECT_EQ(axesSeen.size(), 2u) << "both axes come up";
}

// ---- idle animations ----------------------------------------------------------------------

TEST_F(ShellTest, BlinkingResetsTimeScaleAndSwitchesOnTime) {
    // Set before the load so that the reset to 1 by the starting component can be seen.
    eng().time().timeScale = 0.25f;
    load({{{"name", "Eyes"},
           {"components", {{{"type", "Blinking"}}}},
           {"children", {{{"name", "Open"}}, {{"name", "Closed"}, {"active", false}}}}}});
    frames(1);
    EXPECT_FLOAT_EQ(eng().time().timeScale, 1);
    auto open = [&] { return at("Eyes/Open").activeSelf(); };
    auto closed = [&] { return at("Eyes/Closed").activeSelf(); };
    // The eyes stay open for 2 s and closed for 0.5 s, and the checks sit just beside each switch:
    // 1.95 is still open, 2.05 closed, 2.55 open again. The next closing is due at 2.5 + 2 = 4.5,
    // hence the look at 4.55.
    step(1.95f);
    EXPECT_TRUE(open());
    step(0.1f); // 2.05
    EXPECT_FALSE(open());
    EXPECT_TRUE(closed());
    step(0.5f); // 2.55
    EXPECT_TRUE(open());
    EXPECT_FALSE(closed());
    step(2.0f); // 4.55
    EXPECT_TRUE(closed());
}

TEST_F(ShellTest, RandomBlinkersStayInTheirRanges) {
    load({{{"name", "Ui"},
           {"components", {{{"type", "Canvas"}}}},
           {"children",
            {{{"name", "Eye"},
              {"components",
               {{{"type", "UiRect"}}, {{"type", "Image"}}, {{"type", "Eyeblink"}}}}}}}},
          {{"name", "Lid"},
           {"components", {{{"type", "Sprite"}}, {{"type", "EyeBlinksHAndler"}}}}}});
    auto& image = comp<engine::Image>("Ui/Eye");
    auto& sprite = comp<engine::Sprite>("Lid");
    const float frame = 1.0f / 60;
    // Each counter holds the length of the current stretch and falls back to 0 when the state
    // flips; the maxima keep the longest stretch seen.
    float imageOn = 0, imageOff = 0, spriteOn = 0;
    float maxImageOn = 0, maxImageOff = 0, maxSpriteOn = 0;
    int cycles = 0;
    bool lastImage = image.enabled();
    // 7200 frames, or two minutes at sixty frames a second.
    for (int i = 0; i < 60 * 120; ++i) {
        frames(1);
        if (image.enabled())
            imageOn += frame, imageOff = 0;
        else
            imageOff += frame, imageOn = 0;
        // The sprite blinker works through the alpha and leaves the component enabled, so full
        // alpha counts as on here.
        if (sprite.color.a == 1)
            spriteOn += frame;
        else
            spriteOn = 0;
        maxImageOn = std::max(maxImageOn, imageOn);
        maxImageOff = std::max(maxImageOff, imageOff);
        maxSpriteOn = std::max(maxSpriteOn, spriteOn);
        if (image.enabled() != lastImage) ++cycles;
        lastImage = image.enabled();
    }
    // Every switch counts, so a full cycle adds two. Even the longest cycle, 0.8 + 1.0 = 1.8 s,
    // fits about 66 times into 120 s and gives some 130 switches.
    EXPECT_GT(cycles, 100) << "50 and more cycles";
    // The two extra frames allow for a wait that ends between frames and for the frame in which
    // the change is seen.
    EXPECT_LE(maxImageOn, 0.8f + 2 * frame);
    EXPECT_LE(maxImageOff, 1.0f + 2 * frame);
    EXPECT_LE(maxSpriteOn, 0.3f + 2 * frame);
    at("Ui/Eye").setActive(false);
    // The sprite's coroutine is the one that remains, as its object is still shown.
    EXPECT_EQ(eng().coroutineCount(), 1u) << "hiding stops the image blinker only";
}

TEST_F(ShellTest, WinkPlaysAtEachShowing) {
    load({{{"name", "Lips"}},
          {{"name", "Closed"}},
          {{"name", "Brow"}, {"position", {0, 2.29, 0}}},
          {{"name", "Wink"},
           {"active", false},
           {"components",
            {{{"type", "WinkingOneEYE"},
              {"NormalLips", "Lips"},
              {"ClosedEyes", "Closed"},
              {"R_EyeBrow", "Brow"}}}}}});
    for (int round = 0; round < 2; ++round) {
        at("Wink").setActive(true);
        // Checked without a frame in between: the showing itself has to hide both objects.
        EXPECT_FALSE(at("Lips").activeSelf());
        EXPECT_FALSE(at("Closed").activeSelf());
        step(0.15f);
        // The brow drops by 0.08, from 2.29 to 2.21, within the first 0.15 s.
        EXPECT_NEAR(at("Brow").transform().localPosition().y, 2.21f, 1e-4);
        step(0.7f);
        EXPECT_TRUE(at("Lips").activeSelf());
        // The object hides itself when the wink is over, which lets the next round show it again.
        EXPECT_FALSE(at("Wink").activeSelf());
        // The brow is still on its way up after the wink object is hidden, so its return must not
        // depend on that object being active.
        step(0.2f);
        EXPECT_NEAR(at("Brow").transform().localPosition().y, 2.29f, 1e-4);
    }
}

TEST_F(ShellTest, EyeLensLeansTowardTheFingerAndSnapsBack) {
    load({{{"name", "Camera"}, {"components", {{{"type", "Camera"}}}}},
          {{"name", "Lens"}, {"position", {0.5, 0.5, 0}}, {"components", {{{"type", "Eye"}}}}}});
    frames(1);
    auto& input = engine::input::input();
    input.pointerDown({540, 960}); // far bottom right
    frames(1);
    const Vec3 rest{0.5f, 0.5f, 0};
    const Vec3 p = at("Lens").transform().localPosition();
    // The pointer is far away, yet the lens moves just 0.1 from its rest position: the distance is
    // capped and the pointer gives the direction.
    EXPECT_NEAR((p - rest).length(), 0.1f, 1e-4);
    EXPECT_GT(p.x, rest.x);
    // Screen y grows downward and world y upward, so a finger at the bottom of the screen pulls
    // the lens to a smaller y.
    EXPECT_LT(p.y, rest.y);
    input.pointerUp({540, 960});
    frames(1);
    // Compared exactly, as the lens is put back on its rest position in one go and does not ease
    // towards it.
    EXPECT_EQ(at("Lens").transform().localPosition(), rest) << "back in the release frame";
}

} // namespace
