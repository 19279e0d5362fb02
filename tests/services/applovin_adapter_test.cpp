// The mediation network's adapter on the SDK double: start flags and key, banner swap and
// retry, interstitial and rewarded readiness, rewards and revenue.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/log.h"
#include "game/services/ads/analytics_manager.h"
#include "platform/events.h"
#include "services/support/ads_fixture.h"

using nlohmann::json;

namespace {

// The key as the game ships it, read from its settings file.
std::string shippedKey() {
    // The path starts from SALON_SOURCE_DIR, so the test finds the file from any working
    // directory. A file that can't be read makes parse() throw and a missing entry makes at()
    // throw, so the caller never gets an empty key by mistake.
    std::ifstream in(std::string(SALON_SOURCE_DIR) + "/content/settings/mediation.json");
    return json::parse(in).at("sdkKey").get<std::string>();
}

class AppLovin : public adtest::AdsFixture {
protected:
    // Brings both networks up in the order the tests rely on: doubles first, then the scene, then
    // the start, then the primary network's callback before the mediation one. A failed ASSERT
    // returns from this helper only, not from the test that called it. The trailing frame matters,
    // since the effects of an SDK callback are read only after a frame has run.
    void ready(const json& fields = json::object()) {
        primaryDouble();
        mediationDouble();
        loadManagerScene(fields);
        startNetworks();
        primaryDouble().onInitialized();
        ASSERT_EQ(mediationDouble().initializeCalls, 1);
        mediationDouble().onInitialized();
        frames(1);
        ASSERT_TRUE(applovin().isInitialized);
    }
    platform::ads::ScriptedMediationSdk::BannerState& banner() {
        // at() throws when no banner has been created for this unit, so call it only after the
        // mediation network has reported its start.
        return mediationDouble().banners.at("max-banner");
    }
};

TEST_F(AppLovin, StartPassesChildAndConsentFlagsAndTheKey) {
    struct Case {
        bool family, personalized;
    };
    // The two cases are mirror images, so a pair of swapped flags fails, and so does a flag stuck
    // at one value. With {true, false} the SDK must see ageRestricted true and consent false.
    for (Case c : {Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(c.family);
        // ready() insists on exactly one initialize call, so each case begins from a restart.
        restart();
        ready({{"IsForFamily", c.family}, {"PersonalizedAds", c.personalized}});
        EXPECT_EQ(mediationDouble().ageRestricted, c.family);
        EXPECT_EQ(mediationDouble().consent, c.personalized);
        EXPECT_EQ(mediationDouble().sdkKey, shippedKey());
        EXPECT_EQ(applovin().BannerID, "max-banner");
        EXPECT_EQ(applovin().BannerRetryTime, 30);
        // One load of each full-screen format comes from the start alone; no test code has asked
        // for an ad yet.
        EXPECT_EQ(mediationDouble().rewardedLoads["max-reward"], 1);
        EXPECT_EQ(mediationDouble().interstitialLoads["max-inter"], 1);
    }
}

TEST_F(AppLovin, TheKeyIsASettingInNoSourceFileNoFieldNoLogLineAndNoEvent) {
    const std::string key = shippedKey();
    // The length is settled before the searches, because failing to find a cut-off key would prove
    // nothing about the full one.
    ASSERT_EQ(key.size(), 86u);
    // The content folder is left out because the settings file there is the one place the key
    // belongs.
    for (const char* dir : {"game", "engine", "platform", "app"})
        for (const auto& f : std::filesystem::recursive_directory_iterator(
                 std::filesystem::path(SALON_SOURCE_DIR) / dir)) {
            if (!f.is_regular_file()) continue;
            std::ifstream in(f.path(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(text.find(key), std::string::npos) << f.path();
        }
    EXPECT_EQ(game::AdsManager::staticType().findField("MaxSdkKey"), nullptr)
        << "no field a scene, a copy or the driver could read it from";
    // The simulated SDKs and the real flow, end to end: start, banner, interstitial.
    loadManagerScene();
    startNetworks();
    step(3);
    manager().ShowBanner();
    manager().ShowInterstitial({"GameEnd"});
    step(3);
    platform::adScreen().close();
    step(1);
    // The scans below would pass over an empty log or event list, so the run must first have
    // produced some events.
    ASSERT_GT(platform::events::count(), 5u);
    EXPECT_EQ(events("ad_init").size(), 2u) << "both networks started";
    for (auto& line : engine::log::lines())
        EXPECT_EQ(line.find(key), std::string::npos) << line;
    for (auto& e : platform::events::since(0))
        EXPECT_EQ(e.dump().find(key), std::string::npos) << e.dump();
}

TEST_F(AppLovin, BannerIsCreatedAdaptiveWithItsBackgroundAndRefreshOff) {
    // The green channel differs from its neighbours, 0.1 and 0.3, so reading 0.2 back also shows
    // that the channels kept their order.
    ready({{"MaxBannerBg", {0.1, 0.2, 0.3, 1}}});
    EXPECT_EQ(banner().extras.at("adaptive_banner"), "true");
    EXPECT_FALSE(banner().autoRefresh);
    EXPECT_FLOAT_EQ(banner().background.g, 0.2f);
    EXPECT_EQ(banner().position, platform::ads::BannerPosition::BottomCenter);
    // Created and already loading, but with refresh off: refresh is turned on only when the first
    // load succeeds, as the next test checks.
    EXPECT_TRUE(applovin().LoadingBanner);
}

TEST_F(AppLovin, LoadedBannerTakesOverAShowingPrimaryBannerAndGivesItBackOnFailure) {
    ready();
    manager().ShowBanner(); // mediation banner not loaded yet: the primary one
    ASSERT_TRUE(admob().BannerStatus);
    // A loaded mediation banner replaces the primary one only because a banner was already
    // showing. Both the status flag and the SDK double's view are checked, so the two can't drift
    // apart.
    mediationDouble().bannerEvents.onLoaded("max-banner", {});
    frames(1);
    EXPECT_TRUE(applovin().BannerLoaded);
    EXPECT_TRUE(banner().autoRefresh);
    EXPECT_FALSE(admob().BannerStatus);
    EXPECT_FALSE(primaryDouble().banners.back()->shown);
    EXPECT_TRUE(applovin().BannerStatus);
    EXPECT_TRUE(banner().shown);

    mediationDouble().bannerEvents.onLoadFailed("max-banner", "no fill");
    frames(1);
    EXPECT_FALSE(applovin().BannerLoaded);
    EXPECT_FALSE(applovin().BannerStatus);
    EXPECT_TRUE(admob().BannerStatus) << "the primary banner is back";
    EXPECT_TRUE(primaryDouble().banners.back()->shown);
}

TEST_F(AppLovin, FailedBannerIsRetriedAfterTheRetryTime) {
    struct Case {
        int retry;
        int loadsAfter40s;
    };
    // Every case starts with one load that fails. With 30 the count is still 1 after 29 seconds
    // and 2 after 40; with 0 or -5 there is no retry and it stays 1.
    for (Case c : {Case{30, 2}, Case{0, 1}, Case{-5, 1}}) {
        SCOPED_TRACE(c.retry);
        restart();
        primaryDouble();
        mediationDouble();
        loadManagerScene();
        // Set after the scene is loaded and before the networks start. ready() does both in one
        // go, which is why this test spells out the steps.
        game::AdsRemoteSettings::Instance().MaxBannerRetryTime = c.retry;
        startNetworks();
        mediationDouble().onInitialized();
        frames(1);
        EXPECT_EQ(banner().loads, 1);
        mediationDouble().bannerEvents.onLoadFailed("max-banner", "no fill");
        frames(1);
        step(29);
        EXPECT_EQ(banner().loads, 1);
        step(11);
        EXPECT_EQ(banner().loads, c.loadsAfter40s);
        if (c.loadsAfter40s == 2) {
            EXPECT_TRUE(applovin().LoadingBanner);
            // The second load gets no answer, and 40 seconds is longer than the retry time, so a
            // timer that ignored the load in flight would raise the count to 3.
            step(40);
            EXPECT_EQ(banner().loads, 2) << "no retry while a load is in flight";
        }
    }
}

TEST_F(AppLovin, ReadinessAsksTheSdkAndLoadsWhenAskedTo) {
    ready();
    // The argument decides whether a missing ad is also requested. Counting the load from the
    // start, the total goes 1 after false, 2 after true, and stays 2 once the SDK reports an ad
    // ready.
    EXPECT_FALSE(applovin().HasInterstitial(false));
    EXPECT_EQ(mediationDouble().interstitialLoads["max-inter"], 1);
    EXPECT_FALSE(applovin().HasInterstitial(true));
    EXPECT_EQ(mediationDouble().interstitialLoads["max-inter"], 2);
    mediationDouble().ready["Interstitial:max-inter"] = true;
    EXPECT_TRUE(applovin().HasInterstitial(true));
    EXPECT_EQ(mediationDouble().interstitialLoads["max-inter"], 2);
}

TEST_F(AppLovin, HiddenAdReportsItsPlacementAndLoadsTheNext) {
    ready();
    game::AdsRemoteSettings::Instance().GA_ReportEvents = true;
    // No ad is shown through the manager here, so the placement that the report name ends with is
    // set by hand.
    game::AnalyticsManager::PlacementName = {"VideoAd"};
    mediationDouble().rewardedEvents.onHidden("max-reward", {});
    frames(1);
    // The first load came from the start, the second from hiding the ad.
    EXPECT_EQ(mediationDouble().rewardedLoads["max-reward"], 2);
    ASSERT_FALSE(events("analytics").empty());
    EXPECT_EQ(events("analytics").back()["name"], "Placements:Rewarded:VideoAd");
}

TEST_F(AppLovin, RewardRunsTheManagersReward) {
    ready();
    int rewards = 0;
    manager().OnRewardCompleted = [&] { ++rewards; };
    // The reward callback is enough by itself; the ad does not have to be hidden first.
    mediationDouble().rewardedEvents.onReceivedReward("max-reward", {});
    frames(1);
    EXPECT_EQ(rewards, 1);
}

TEST_F(AppLovin, RevenueReportsCarryTheSixParameters) {
    ready();
    platform::appAnalytics().start();
    // Drops what the start recorded, so the single ad_impression found below must come from the
    // revenue callback.
    platform::events::clear();
    mediationDouble().interstitialEvents.onRevenuePaid("max-inter",
                                                       {"max-inter", "Mintegral", 0.0042});
    frames(1);
    std::vector<json> revenue;
    for (auto& e : events("analytics"))
        if (e["name"] == "ad_impression") revenue.push_back(e["params"]);
    ASSERT_EQ(revenue.size(), 1u);
    // The unit name joins the format and the unit id with an underscore, and the value is passed
    // on unscaled, 0.0042 in and 0.0042 out.
    EXPECT_EQ(revenue[0], (json{{"ad_platform", "AppLovin"},
                                {"ad_source", "Mintegral"},
                                {"ad_unit_name", "Interstitial_max-inter"},
                                {"ad_format", "Applovin_Interstitial"},
                                {"value", 0.0042},
                                {"currency", "USD"}}));
}

TEST_F(AppLovin, HideBannerWaitsForTheStart) {
    primaryDouble();
    mediationDouble();
    loadManagerScene();
    // The flag is set by hand because nothing has started that could set it. If HideBanner() went
    // ahead regardless, it would be cleared.
    applovin().BannerStatus = true;
    applovin().HideBanner();
    EXPECT_TRUE(applovin().BannerStatus) << "not started: nothing to hide";
}

} // namespace
