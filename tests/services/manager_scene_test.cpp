// The manager in scenes: one instance across loads, the rewarded button's reward list, the
// app-open adapter and calls without a manager.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "game/services/ads/ad_constants.h"
#include "game/services/ads/app_open_adapter.h"
#include "game/services/ads/rewarded_ad_adapter.h"
#include "game/shell/keys.h"
#include "services/support/ads_fixture.h"

using nlohmann::json;
using namespace adtest;

namespace {

// Counts its starts and the rewards bound to it.
class RewardProbe : public engine::Component {
    SALON_COMPONENT(RewardProbe)
public:
    // Static, so the counts can be read after a scene load has destroyed the probes. They also
    // outlive a single test, which is why the fixture's constructor sets them back.
    static inline int starts = 0, rewards = 0;
    // Names the object whose probe was called, which tells two buttons in one scene apart.
    static inline std::vector<std::string> rewardedObjects;
    void start() override { ++starts; }
    void Reward() {
        ++rewards;
        rewardedObjects.push_back(gameObject().name());
    }
};
// The scene's OnRewardComplete list finds the method by the string "Reward", so it has to be
// reflected under exactly that name.
SALON_REFLECT(RewardProbe, r) { r.method("Reward", &RewardProbe::Reward); }

// Builds a button whose reward list points back at itself: target is the button's own name, so the
// probe on the same object counts the reward. A second button in the scene needs another name.
json rewardButton(const std::string& name, std::vector<std::string> placements = {}) {
    return {{"name", name},
            {"components",
             {{{"type", "RewardedAdAdapter"},
               {"PlacementName", placements},
               {"OnRewardComplete",
                {{{"target", name}, {"component", "RewardProbe"}, {"method", "Reward"}}}}},
              {{"type", "RewardProbe"}}}}};
}

class ManagerScene : public AdsFixture {
protected:
    // gtest makes a new fixture for each test, so clearing the statics here keeps one test's
    // rewards out of the next.
    ManagerScene() {
        RewardProbe::starts = RewardProbe::rewards = 0;
        RewardProbe::rewardedObjects.clear();
    }
    std::vector<std::string> contentErrors() { return logLines("content error:"); }
};

TEST_F(ManagerScene, TheFirstManagerSurvivesLoadsAndCopiesNeverStart) {
    json launch = sceneWith({managerObject()});
    json copy = managerObject();
    // Only the copy in Menu carries a probe, not the manager in Launch. Any start counted below
    // must therefore come from a copy that lived long enough to start.
    copy["components"].push_back({{"type", "RewardProbe"}});
    json again = sceneWith({copy});
    loadBuild({{"Launch", launch}, {"Menu", again}});
    auto* first = game::AdsManager::Instance();
    ASSERT_NE(first, nullptr);
    frames(1);
    // Two rounds, because the second load brings a fresh copy to a manager that has already
    // survived one load.
    for (int load = 0; load < 2; ++load) {
        eng().scenes().load("Menu");
        frames(3);
        EXPECT_EQ(game::AdsManager::Instance(), first);
        EXPECT_EQ(eng().findComponents<game::AdsManager>(true).size(), 1u) << "the copy is gone";
        EXPECT_EQ(RewardProbe::starts, 0) << "nothing on the copy started";
    }
    EXPECT_TRUE(contentErrors().empty());
}

TEST_F(ManagerScene, RewardedButtonRunsItsListOnlyWhenTheVideoIsWatched) {
    loadBuild({{"Wash", sceneWith({managerObject(), rewardButton("Skip", {"VideoAd"})})}});
    startNetworks();
    platform::device().setPingMs(300); // the primary network serves
    step(3);                           // the rewarded video has loaded
    auto& button = *eng().find("Skip")->getComponent<game::RewardedAdAdapter>();

    // The call only asks for the ad. The network is chosen once the ping has answered after 300
    // ms, so the test steps a second before it looks at the screen.
    button.CallRewardedAd();
    step(1);
    ASSERT_TRUE(platform::adScreen().fullScreenShowing());
    EXPECT_TRUE(eng().applicationPaused()) << "a full-screen ad pauses the game like a phone";
    // Closing and watching are the two ways out of the ad. Closing must give the game back without
    // paying, so rewards stays 0 here and goes to 1 only after watch below.
    platform::adScreen().close(); // early
    step(1);
    EXPECT_FALSE(eng().applicationPaused());
    EXPECT_EQ(RewardProbe::rewards, 0);

    // The closed video can't be shown again, so the second attempt needs time for a new one to
    // load.
    step(3); // the next video loads
    button.CallRewardedAd();
    step(1);
    ASSERT_TRUE(platform::adScreen().fullScreenShowing());
    platform::adScreen().watch();
    step(1);
    EXPECT_EQ(RewardProbe::rewards, 1);
    EXPECT_EQ(adEvents("ad_reward", "primary", "Rewarded"), 1);
}

TEST_F(ManagerScene, OnlyTheLastButtonsRewardRuns) {
    loadBuild({{"Wash", sceneWith({managerObject(), rewardButton("A"), rewardButton("B")})}});
    startNetworks();
    platform::device().setPingMs(300);
    step(3);
    eng().find("A")->getComponent<game::RewardedAdAdapter>()->CallRewardedAd();
    // Both calls are made before any time passes, so B's request arrives while A's ping is still
    // out. B replaces A's reward as well as its request, which is why there is one show and one
    // reward.
    eng().find("B")->getComponent<game::RewardedAdAdapter>()->CallRewardedAd();
    step(1);
    platform::adScreen().watch();
    step(1);
    EXPECT_EQ(RewardProbe::rewardedObjects, (std::vector<std::string>{"B"}));
    EXPECT_EQ(adEvents("ad_show", "primary", "Rewarded"), 1);
}

TEST_F(ManagerScene, ARewardWhoseSceneIsGoneIsOneContentError) {
    json wash = sceneWith({managerObject(), rewardButton("Skip")});
    loadBuild({{"Wash", wash}, {"Menu", sceneWith({})}});
    startNetworks();
    platform::device().setPingMs(300);
    step(3);
    eng().find("Skip")->getComponent<game::RewardedAdAdapter>()->CallRewardedAd();
    step(1);
    ASSERT_TRUE(platform::adScreen().fullScreenShowing());
    // The ad is still on screen while its scene goes away, taking the Skip button and its probe
    // with it. The reward list then names a target that no longer exists when the video ends.
    eng().scenes().load("Menu");
    frames(2);
    platform::adScreen().watch();
    step(1);
    // Both halves matter: the reward must not run on a destroyed object, and its loss must be
    // logged once rather than pass in silence.
    EXPECT_EQ(RewardProbe::rewards, 0);
    ASSERT_EQ(contentErrors().size(), 1u);
    EXPECT_NE(contentErrors()[0].find("reward dropped"), std::string::npos);
}

TEST_F(ManagerScene, CallsWithoutAManagerAreOneContentErrorEach) {
    // The scene has no manager object, so both adapters have to cope with a missing instance.
    loadBuild({{"Alone",
                sceneWith({rewardButton("Skip"),
                           {{"name", "Open"}, {"components", {{{"type", "AppOpenAdapter"}}}}}})}});
    game::AdConstants::ShowAppOpenAfterwards(); // not the first query any more
    frames(2);
    EXPECT_EQ(contentErrors().size(), 1u) << "the app-open adapter's start";
    engine::Event press; // as the button's click binding calls it
    // Bound by component and method name, so the press goes through reflection as it does from
    // scene content and not through a direct C++ call.
    press.add(*eng().find("Skip"), "RewardedAdAdapter", "CallRewardedAd");
    press.invoke();
    // The count is cumulative: one error from the app-open adapter's start and one from this
    // press. That is why the press's message is read at index 1.
    EXPECT_EQ(contentErrors().size(), 2u);
    EXPECT_NE(contentErrors()[1].find("no AdsManager"), std::string::npos);
}

TEST_F(ManagerScene, AppOpenAdapterArmsTheAutoShowFromTheSecondQueryOn) {
    json scene = sceneWith(
        {managerObject(), {{"name", "Open"}, {"components", {{{"type", "AppOpenAdapter"}}}}}});
    loadBuild({{"Menu", scene}, {"Other", sceneWith({})}});
    frames(1);
    EXPECT_FALSE(admob().ShowAppOpenOnLoad) << "first query of the app's life";
    EXPECT_TRUE(eng().prefs().hasKey(game::keys::ShowAppOpen));
    // Loading Menu again gives a new adapter whose start asks a second time. The first answer was
    // recorded in the prefs, so this time the auto-show is armed.
    eng().scenes().load("Menu");
    frames(2);
    EXPECT_TRUE(admob().ShowAppOpenOnLoad);
    // Arming lasts only as long as the adapter is active: switching its object off has to clear
    // the flag again, or an app-open ad could still show itself on load.
    eng().find("Open")->setActive(false);
    EXPECT_FALSE(admob().ShowAppOpenOnLoad);
}

TEST_F(ManagerScene, DesignerDefaultsAreChildDirected) {
    loadManagerScene();
    EXPECT_TRUE(manager().IsForFamily);
    EXPECT_FALSE(manager().PersonalizedAds);
    EXPECT_EQ(manager().AppOpenTimer, 3);
    EXPECT_EQ(manager().NextAppOpenDelay, 5);
    // -1 stands for memory not yet measured, so this also checks that loading the scene alone
    // doesn't measure it.
    EXPECT_EQ(manager().RamSize, -1);
    // Reflected under the names the content uses.
    const auto& t = game::AdsManager::staticType();
    // Scene files refer to these by string. Renaming a C++ member without keeping its reflected
    // name would leave that content pointing at nothing, which the compiler can't notice.
    for (const char* f : {"PersonalizedAds", "IsForFamily", "TestAds", "Admob", "Applovin",
                          "InternetSpeed", "RemoteSettings", "BannerIDs", "AdmobBannerSize",
                          "MaxBannerBg", "PrivacyPolicy", "InterstitialTimer"})
        EXPECT_NE(t.findField(f), nullptr) << f;
    for (const char* m : {"Initialize_AdNetworks", "ShowBanner", "HideBanner", "ShowInterstitial",
                          "ShowInterstitial_Static", "ShowMREC", "RepositionMREC", "ShowAppOpen",
                          "SetAppOpenAutoShow"})
        EXPECT_NE(t.findMethod(m), nullptr) << m;
}

} // namespace
