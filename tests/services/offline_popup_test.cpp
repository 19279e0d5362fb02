// The offline popup: when a scene entered offline shows it, what it holds (time, audio, the
// oil dropper, banners), Retry offline and online, a second check, leaving the scene under it,
// and the dropper whose own start would unlock it.
#include <gtest/gtest.h>

#include "engine/sound/sound.h"
#include "game/services/ads/ad_constants.h"
#include "game/services/no_internet_popup.h"
#include "game/washing/wash_tools.h"
#include "services/support/ads_fixture.h"

using nlohmann::json;
using namespace adtest;

namespace {

// A room with the check, its popup and the oil dropper, whose start unlocks the dropper.
json room(bool pauses = true) {
    // Popup starts inactive, so activeSelf is true only once the check has shown it. The single
    // pauses flag drives both the clock and the audio setting. Check has to stay the first object
    // with NoInternetPopup as its first component, because a later test edits it by index.
    return sceneWith({
        {{"name", "Check"},
         {"components",
          {{{"type", "NoInternetPopup"},
            {"Popup", "Popup"},
            {"PauseTimeScale", pauses},
            {"MuteAudioListner", pauses}}}}},
        {{"name", "Popup"}, {"active", false}},
        {{"name", "OilDropper"},
         {"position", {0, -2}},
         {"components", {{{"type", "Sprite"}}, {{"type", "Drag"}}}}},
    });
}

class Offline : public AdsFixture {
protected:
    // The manager's launch, the room and a plain scene to leave for. With `networks` the ad
    // networks start first (that takes 7.5 s) and the banner shows.
    void launch(bool networks) {
        // Called for their effect: the doubles have to be in place before the manager's scene
        // loads.
        primaryDouble();
        mediationDouble();
        loadBuild({{"Launch", sceneWith({managerObject()})},
                   {"Room", room()},
                   {"Hall", sceneWith({{{"name", "Plain"}}})}});
        // Returning here means almost no game time has passed when the room is entered, which
        // gives the "too early" case. The other path spends 7.5 s and so is past the three-second
        // limit.
        if (!networks) return;
        startNetworks();
        // The double doesn't report by itself, so the test plays the SDK's answer. A frame then
        // passes before the banner is asked for.
        primaryDouble().onInitialized();
        frames(1);
        admob().ShowBanner();
        ASSERT_TRUE(admob().BannerStatus);
    }
    void enter(const char* scene = "Room") {
        eng().scenes().load(scene);
        frames(2); // the switch, then the scene's starts and the check
    }
    bool popupUp() { return eng().find("Popup")->activeSelf(); }
    float timeScale() { return eng().time().timeScale; }
    // Asks both the manager's own flag and the newest banner of the double, so a flag that says
    // one thing while the SDK shows another is caught. The flag comes first: while it is false,
    // back() isn't reached on a list that may be empty.
    bool bannerShown() { return admob().BannerStatus && primaryDouble().banners.back()->shown; }
};

TEST_F(Offline, ThePopupComesOnlyAfterThreeSecondsWhenAllowedAndOffline) {
    // Runs all eight combinations. Only late, allowed and offline together may show the popup; in
    // the other seven nothing at all may be held.
    for (bool late : {false, true})
        for (bool allowed : {true, false})
            for (bool online : {true, false}) {
                SCOPED_TRACE(::testing::Message()
                             << "late " << late << " allowed " << allowed << " online " << online);
                // Starts the app over for each combination, so that neither the elapsed time nor a
                // popup from the round before carries into the next.
                restart();
                launch(late);
                game::AdsRemoteSettings::Instance().ShowInternetPopup = allowed;
                platform::device().setOnline(online);
                enter();
                ASSERT_EQ(eng().scenes().activeName(), "Room");
                const bool shows = late && allowed && !online;
                EXPECT_EQ(popupUp(), shows);
                EXPECT_EQ(timeScale(), shows ? 0.0f : 1.0f);
                EXPECT_EQ(engine::sound::globalPause(), shows);
                // The dropper's start unlocks dragging and the popup locks it. The lock must win
                // whichever runs first, so a false here in the showing case means it wasn't
                // overwritten.
                EXPECT_EQ(game::Drag::interactable, !shows) << "the dropper started first";
                // Without the networks no banner was ever asked for, so there is nothing to
                // compare.
                if (late) {
                    EXPECT_EQ(bannerShown(), !shows);
                }
                EXPECT_EQ(game::NoInternetPopup::Showing() != nullptr, shows);
            }
}

TEST_F(Offline, RetryOfflineKeepsThePopupAndOnlineResumesPlay) {
    launch(true);
    platform::device().setOnline(false);
    enter();
    ASSERT_TRUE(popupUp());
    auto& popup = *eng().find("Check")->getComponent<game::NoInternetPopup>();
    // Still offline, so Retry must leave every hold in place. The frames after it would reveal one
    // that is released late.
    popup.Retry();
    frames(3);
    EXPECT_TRUE(popupUp());
    EXPECT_EQ(timeScale(), 0.0f);
    EXPECT_FALSE(game::Drag::interactable);
    EXPECT_FALSE(bannerShown());
    const double before = eng().time().time;
    frames(30);
    // With the time scale at 0 each frame adds nothing, so the two times can be compared exactly.
    EXPECT_EQ(eng().time().time, before) << "the game clock stands while the popup is up";

    platform::device().setOnline(true);
    popup.Retry();
    // No frame runs between Retry and these checks: the popup and its holds have to be undone
    // within the call itself.
    EXPECT_FALSE(popupUp());
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(engine::sound::globalPause());
    EXPECT_TRUE(game::Drag::interactable);
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(game::NoInternetPopup::Showing(), nullptr);
}

TEST_F(Offline, ASecondCheckWhileUpChangesNothingAndRetryStillBringsTheBannerBack) {
    launch(true);
    platform::device().setOnline(false);
    enter();
    auto& popup = *eng().find("Check")->getComponent<game::NoInternetPopup>();
    // The first check has already hidden the banner. If this one noted the banner's state afresh,
    // it would remember "hidden" and Retry would have nothing to bring back.
    popup.CheckInternet();
    frames(1);
    EXPECT_TRUE(popupUp());
    platform::device().setOnline(true);
    popup.Retry();
    EXPECT_TRUE(bannerShown()) << "the second check must not have forgotten the banner";
    EXPECT_EQ(timeScale(), 1.0f);
}

TEST_F(Offline, LeavingTheSceneUnderThePopupUndoesItsPauses) {
    launch(true);
    platform::device().setOnline(false);
    enter();
    ASSERT_TRUE(popupUp());
    // Nobody presses Retry here and the device stays offline. The holds are global, so they would
    // stay on in Hall unless the popup lets go of them when its scene is left.
    enter("Hall"); // a loading screen moves on in real time, popup or not
    EXPECT_EQ(eng().scenes().activeName(), "Hall");
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(engine::sound::globalPause());
    EXPECT_TRUE(game::Drag::interactable);
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(game::NoInternetPopup::Showing(), nullptr);
    // A time scale of 1 alone doesn't show that the clock runs again, so the test also lets some
    // frames pass and compares.
    const double before = eng().time().time;
    frames(6);
    EXPECT_GT(eng().time().time, before);
}

TEST_F(Offline, APopupWithoutItsObjectTakesNoPause) {
    launch(true);
    json bare = room();
    // Removes only the reference to the popup object and leaves both pause settings on. A check
    // that paused first and looked for the object afterwards would freeze the game with no popup
    // to press Retry on.
    bare["objects"][0]["components"][0].erase("Popup");
    // Replaces the Room that launch registered, so it has to come before enter.
    eng().scenes().registerScene("Room", bare);
    platform::device().setOnline(false);
    enter();
    EXPECT_EQ(timeScale(), 1.0f);
    EXPECT_FALSE(engine::sound::globalPause());
    EXPECT_TRUE(game::Drag::interactable);
    EXPECT_TRUE(bannerShown());
    auto lines = logLines("field Popup: not set");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("scene Room, object Check, component NoInternetPopup"),
              std::string::npos)
        << lines[0];
}

} // namespace
