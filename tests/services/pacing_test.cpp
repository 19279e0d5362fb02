// The ad manager's pacing and routing, on SDK doubles: interstitial and rewarded timers and
// counts, the ping routing, app-open requests, placement events, memory and the start-up.
#include <gtest/gtest.h>

#include "game/services/ads/ad_constants.h"
#include "game/services/ads/analytics_manager.h"
#include "game/services/ads/thread_dispatcher.h"
#include "platform/events.h"
#include "services/support/ads_fixture.h"

using nlohmann::json;
using namespace adtest;
using game::AdsRemoteSettings;

namespace {

class Pacing : public AdsFixture {
protected:
    // Both networks started on doubles, nothing loaded yet.
    void ready() {
        // The doubles must exist before the scene loads and the networks start, since ready then
        // asserts that each was initialized exactly once. A test that calls ready repeatedly has
        // to restart in between.
        primaryDouble();
        mediationDouble();
        loadManagerScene();
        startNetworks();
        ASSERT_EQ(primaryDouble().initializeCalls, 1);
        primaryDouble().onInitialized();
        ASSERT_EQ(mediationDouble().initializeCalls, 1);
        mediationDouble().onInitialized();
        frames(1);
        ASSERT_TRUE(admob().isInitialized);
        ASSERT_TRUE(applovin().isInitialized);
    }
    // Returns the newest request, and each load adds another one. Look it up again after a load:
    // flags and show counts set on the earlier object don't carry over.
    platform::ads::ScriptedPrimarySdk::FullScreen& primaryInterstitial() {
        return *primaryDouble().interstitials.back();
    }
    platform::ads::ScriptedPrimarySdk::FullScreen& primaryRewarded() {
        return *primaryDouble().rewarded.back();
    }
    // The manager keeps its timers as float, so the engine's clock is brought to the same type
    // before they are compared.
    float now() { return static_cast<float>(eng().time().time); }
    // No value means the ping is never answered, which is a different case from a slow answer.
    void ping(std::optional<int> ms) { platform::device().setPingMs(ms); }
};

TEST_F(Pacing, FirstInterstitialShowsAtOnceAndASecondWithinTheDelayDoesNothing) {
    ready();
    ping(300);
    primaryInterstitial().loaded = true;
    float asked = now();
    manager().ShowInterstitial({"GameEnd"});
    step(1);
    EXPECT_EQ(primaryInterstitial().shows, 1);
    float timer = manager().InterstitialTimer;
    // Set by the ping's answer (300 ms and a frame or two later): 5 s on from then.
    EXPECT_GT(timer, asked + 5.3f);
    EXPECT_LT(timer, asked + 5.4f);

    // The first ad was never reported closed, so the newest request is still the one that was
    // shown. Its shows must stay at 1, and the unchanged size rules out a new load.
    auto before = primaryDouble().interstitials.size();
    primaryInterstitial().loaded = true; // as if another had loaded
    manager().ShowInterstitial({"GameEnd"});
    step(1);
    EXPECT_EQ(primaryInterstitial().shows, 1) << "held by the timer";
    EXPECT_EQ(primaryDouble().interstitials.size(), before);
    EXPECT_EQ(manager().InterstitialTimer, timer);
}

TEST_F(Pacing, NotReadyCountsNothingButTheAnsweredPingRequestsALoad) {
    ready();
    struct Case {
        int pingMs;
        bool mediationAsked;
    };
    // At 300 ms only the primary network is asked to load. At 100 ms mediation is asked too, and
    // the primary still gets its request.
    for (Case c : {Case{300, false}, Case{100, true}}) {
        SCOPED_TRACE(c.pingMs);
        // Clears the timer so that it can't be the reason why nothing shows.
        manager().ResetInterstitialTime();
        ping(c.pingMs);
        auto primaryLoads = primaryDouble().interstitials.size();
        // The start-up and the round before may already have counted loads here, so the check
        // below uses the difference.
        int mediationLoads = mediationDouble().interstitialLoads["max-inter"];
        float appOpen = manager().AppOpenTimer;
        manager().ShowInterstitial({"Selection"});
        step(1);
        EXPECT_EQ(manager().InterstitialCount, 0);
        EXPECT_EQ(manager().AppOpenTimer, appOpen);
        EXPECT_EQ(primaryDouble().interstitials.size(), primaryLoads + 1)
            << "primary asked to load";
        EXPECT_EQ(mediationDouble().interstitialLoads["max-inter"] - mediationLoads,
                  c.mediationAsked ? 1 : 0);
    }
}

TEST_F(Pacing, InterstitialOpportunitiesOneToThreePushTheAppOpenTimerAndTheFourthLetsItBe) {
    ready();
    ping(300);
    // The count runs 1, 2, 3, then wraps to 0 on the fourth opportunity and is 1 again on the
    // fifth. The fifth round is there to prove the wrap.
    for (int opportunity = 1; opportunity <= 5; ++opportunity) {
        SCOPED_TRACE(opportunity);
        // A shown ad holds the next one for 5 s but each round steps only 1 s, so without this the
        // second round would be refused by the timer.
        manager().ResetInterstitialTime();
        primaryInterstitial().loaded = true;
        // Zero is a mark: if it is still 0 after the call, the call left the timer alone, and
        // otherwise it holds now plus 5.
        manager().AppOpenTimer = 0;
        manager().ShowInterstitial({"GameEnd"});
        // Checked before any time passes, because the opportunity counts when the ad is asked for
        // and not when the ping answers.
        if (opportunity == 4) {
            EXPECT_EQ(manager().InterstitialCount, 0);
            EXPECT_EQ(manager().AppOpenTimer, 0) << "the 4th lets an app-open ad follow";
        } else {
            EXPECT_EQ(manager().InterstitialCount, opportunity == 5 ? 1 : opportunity);
            EXPECT_NEAR(manager().AppOpenTimer, now() + 5, 1e-3f);
        }
        step(1);
    }
}

TEST_F(Pacing, RewardedOpportunitiesCountTheSameWayAndHoldTheNextInterstitial) {
    ready();
    ping(300);
    for (int opportunity = 1; opportunity <= 4; ++opportunity) {
        SCOPED_TRACE(opportunity);
        primaryRewarded().loaded = true;
        manager().AppOpenTimer = 0;
        manager().ShowRewarded([] {}, {"VideoAd"});
        EXPECT_EQ(manager().RewardedCount, opportunity == 4 ? 0 : opportunity);
        EXPECT_EQ(manager().AppOpenTimer == 0, opportunity == 4);
        step(1);
        EXPECT_GT(manager().InterstitialTimer, now()) << "no interstitial right after a video";
        EXPECT_EQ(primaryRewarded().shows, 1);
        // Closing makes the manager request a new video, so primaryRewarded() returns a fresh
        // object in the next round. That is why shows is 1 every time and doesn't add up.
        primaryRewarded().listener.onClosed(); // the next request starts over
        frames(1);
    }
}

TEST_F(Pacing, RewardedOfflineToastsAndKeepsNoReward) {
    ready();
    platform::device().setOnline(false);
    bool paid = false;
    manager().ShowRewarded([&] { paid = true; }, {"VideoAd"});
    // No frame has run yet: the offline case is settled inside the call, without a ping. An empty
    // OnRewardCompleted then makes sure the refused reward can't be paid out by a later ad.
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Sorry, No Internet Connection!"}));
    EXPECT_FALSE(manager().OnRewardCompleted);
    EXPECT_TRUE(events("toast")[0]["long"].get<bool>());
}

TEST_F(Pacing, PingDecidesTheNetwork) {
    struct Case {
        std::optional<int> ms;
        int mediationShows, primaryShows;
        std::vector<std::string> toasts;
    };
    const Case cases[] = {
        {0, 0, 1, {}},
        {100, 1, 0, {}},
        {400, 0, 1, {}},
        {700, 0, 0, {}},
        {std::nullopt, 0, 0, {"Poor Internet Connections!"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms ? std::to_string(*c.ms) : "no answer");
        // Drops the events of the round before, whose toasts would otherwise be counted in this
        // one.
        platform::events::clear();
        ready();
        ping(c.ms);
        // Both networks have an ad ready, so the ping alone decides which of them shows.
        primaryInterstitial().loaded = true;
        mediationDouble().ready["Interstitial:max-inter"] = true;
        manager().ShowInterstitial({"GameEnd"});
        // Long enough for the slowest case, 700 ms, to be answered, so that no show means it was
        // refused and not merely pending.
        step(2);
        EXPECT_EQ(mediationDouble().interstitialShows["max-inter"], c.mediationShows);
        EXPECT_EQ(primaryInterstitial().shows, c.primaryShows);
        EXPECT_EQ(toasts(), c.toasts);
        EXPECT_EQ(manager().InterstitialTimer > 0, c.mediationShows + c.primaryShows > 0)
            << "a ping slower than AdmobPings or none at all leaves the timer alone";
        restart();
    }
}

TEST_F(Pacing, ASecondRequestCancelsTheFirstsPing) {
    ready();
    ping(100);
    mediationDouble().ready["Rewarded:max-reward"] = true;
    int first = 0, second = 0;
    manager().ShowRewarded([&] { ++first; }, {"VideoAd"});
    // Lets the first request get under way, so the second one meets a ping that is still out.
    frames(2);
    manager().ShowRewarded([&] { ++second; }, {"VideoAd"});
    step(1);
    EXPECT_EQ(mediationDouble().rewardedShows["max-reward"], 1) << "only one ping answered";
    mediationDouble().rewardedEvents.onReceivedReward("max-reward", {});
    frames(1);
    // Only one callback is kept at a time. The second request overwrites the first, so the one
    // video pays one reward, to the last caller.
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1) << "the reward of the last request runs";
}

TEST_F(Pacing, TwoAppOpenRequestsInOneFrameShowOneAdAndTheBannerComesBack) {
    ready();
    auto& loads = primaryDouble().appOpenLoads;
    ASSERT_EQ(loads.size(), 1u);
    auto ad = std::make_shared<platform::ads::ScriptedPrimarySdk::AppOpen>();
    // Start-up has already made the first app-open request; answering it by hand gives the manager
    // an ad to show.
    loads[0].response(ad, "");
    frames(1);
    ASSERT_TRUE(admob().appOpenAd);
    admob().ShowBanner();
    ASSERT_TRUE(admob().BannerStatus);

    manager().AppOpenTimer = 0;
    manager().ShowAppOpen(); // the resume notification
    // Both calls come before the next frame, so the second can't rely on anything that happens
    // only once the ad has been presented. The request itself has to block it.
    manager().ShowAppOpen(); // the menu's start
    frames(1);
    EXPECT_EQ(ad->shows, 1);
    EXPECT_NEAR(manager().AppOpenTimer, now() + 5, 0.05f);
    // The double doesn't send these by itself. Dismissing is what brings the banner back and
    // starts the next load, taking the requests from one to two.
    ad->listener.onPresented();
    ad->listener.onDismissed();
    frames(1);
    EXPECT_TRUE(admob().BannerStatus) << "banners shown again after the ad";
    EXPECT_EQ(primaryDouble().appOpenLoads.size(), 2u) << "the next app-open ad loads";
}

TEST_F(Pacing, AppOpenWaitsForItsTimer) {
    ready();
    primaryDouble().appOpenLoads[0].response(
        std::make_shared<platform::ads::ScriptedPrimarySdk::AppOpen>(), "");
    frames(1);
    manager().ExtendAppOpenTime();
    // The manager holds the ad through its interface, so the cast is needed to reach the show
    // count. The pointer is taken now so that the count can still be read after the ad has been
    // shown.
    auto ad =
        std::dynamic_pointer_cast<platform::ads::ScriptedPrimarySdk::AppOpen>(admob().appOpenAd);
    manager().ShowAppOpen();
    frames(1);
    EXPECT_EQ(ad->shows, 0);
    // Just past the 5 s that ExtendAppOpenTime added.
    step(5.1f);
    // The second request isn't made directly: coming back from the pause has to trigger it.
    eng().setApplicationPaused(true);
    eng().setApplicationPaused(false); // back from the background
    frames(1);
    EXPECT_EQ(ad->shows, 1);
}

TEST_F(Pacing, PlacementEventsNeedOneToFourNames) {
    ready();
    auto& settings = AdsRemoteSettings::Instance();
    // With both services on, a valid placement gives two events, the game one first and the app
    // one second. They carry the same names, joined by colons in one and underscores in the other.
    settings.GA_ReportEvents = true;
    settings.FB_ReportEvents = true;
    struct Case {
        std::vector<std::string> names;
        std::string game, app;
    };
    const Case cases[] = {
        {{}, "", ""},
        {{"GameEnd"}, "Placements:Interstitial:GameEnd", "Placements_Interstitial_GameEnd"},
        {{"a", "b", "c", "d"},
         "Placements:Interstitial:a:b:c:d",
         "Placements_Interstitial_a_b_c_d"},
        {{"a", "b", "c", "d", "e"}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.size());
        platform::events::clear();
        game::AnalyticsManager::PlacementName = c.names;
        game::AnalyticsManager::ReportPlacement(game::AdFormat::Interstitial);
        auto got = events("analytics");
        if (c.game.empty()) {
            EXPECT_TRUE(got.empty());
            continue;
        }
        ASSERT_EQ(got.size(), 2u);
        EXPECT_EQ(got[0]["service"], "game");
        EXPECT_EQ(got[0]["name"], c.game);
        EXPECT_EQ(got[1]["service"], "app");
        EXPECT_EQ(got[1]["name"], c.app);
    }
}

TEST_F(Pacing, PlacementEventFollowsTheSeenInterstitial) {
    ready();
    AdsRemoteSettings::Instance().GA_ReportEvents = true;
    ping(300);
    primaryInterstitial().loaded = true;
    manager().ShowInterstitial({"HairWashstrt"});
    step(1);
    // Showing the ad must not report the placement yet. Other events may have been sent, so only
    // the newest is compared, and empty() is asked first because back() needs an element.
    EXPECT_TRUE(events("analytics").empty() ||
                events("analytics").back()["name"] != "Placements:Interstitial:HairWashstrt");
    // The report hangs on the SDK's impression, so the placement names given to ShowInterstitial
    // have to be kept until then.
    primaryInterstitial().listener.onImpression();
    frames(1);
    ASSERT_FALSE(events("analytics").empty());
    EXPECT_EQ(events("analytics").back()["name"], "Placements:Interstitial:HairWashstrt");
}

TEST_F(Pacing, RamIsTakenUpToTheNextTenth) {
    loadManagerScene();
    struct Case {
        int mb;
        float gb;
    };
    // Megabytes are divided by 1024 and rounded up to a tenth: 1025 gives 1.001 and so 1.1, 1500
    // gives 1.46 and so 1.5, 900 gives 0.88 and so 0.9. Exact values such as 1024 and 2048 must
    // not be pushed up a step.
    for (Case c : {Case{1024, 1.0f}, Case{1025, 1.1f}, Case{1500, 1.5f}, Case{2048, 2.0f},
                   Case{3000, 3.0f}, Case{900, 0.9f}}) {
        SCOPED_TRACE(c.mb);
        platform::device().setMemoryMB(c.mb);
        // Puts back the "not measured" mark; without it Ram would return the value of the case
        // before.
        manager().RamSize = -1;
        EXPECT_EQ(manager().Ram(), c.gb);
        // A second measurement would give 8.0, so getting the old value proves that the first one
        // is kept.
        platform::device().setMemoryMB(8192);
        EXPECT_EQ(manager().Ram(), c.gb) << "measured once";
    }
}

TEST_F(Pacing, MediationStartsOnlyWithEnoughMemoryAndNotOnGles2) {
    struct Case {
        int mb;
        bool onTwoGB;
        const char* graphics;
        int starts;
    };
    // 900 MB is too little even with the setting on. 1500 and 2048 MB start only with it. 2150 MB
    // rounds up to 2.1 and needs no setting, while OpenGL ES 2.0 rules mediation out even at 4096
    // MB.
    const Case cases[] = {
        {900, true, "OpenGL ES 3.0", 0},   {1500, false, "OpenGL ES 3.0", 0},
        {1500, true, "OpenGL ES 3.0", 1},  {2048, false, "OpenGL ES 3.0", 0},
        {2048, true, "OpenGL ES 3.0", 1},  {2150, false, "OpenGL ES 3.0", 1},
        {4096, false, "OpenGL ES 2.0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mb) + " MB, " + c.graphics);
        primaryDouble();
        mediationDouble();
        platform::device().setMemoryMB(c.mb);
        platform::device().setGraphics(c.graphics);
        loadManagerScene();
        // Has to be set before the networks start, because that is when the memory is weighed.
        AdsRemoteSettings::Instance().ShowMediationOn2GB = c.onTwoGB;
        startNetworks();
        EXPECT_EQ(mediationDouble().initializeCalls, c.starts);
        EXPECT_TRUE(manager().OnMaxBannerLoaded) << "set whether or not the network started";
        EXPECT_TRUE(manager().OnMaxBannerFailed);
        restart();
    }
}

TEST_F(Pacing, StartUpNeedsTheAcceptedPolicyAndRunsOncePerRun) {
    primaryDouble();
    mediationDouble();
    loadManagerScene();
    manager().Initialize_AdNetworks();
    // Longer than a normal start takes, so zero calls means it was refused and not just late.
    step(10);
    EXPECT_EQ(primaryDouble().initializeCalls, 0);
    EXPECT_EQ(logLines("privacy policy not accepted").size(), 1u);
    EXPECT_FALSE(game::ThreadDispatcher::isInitialized) << "nothing starts before acceptance";

    game::AdConstants::AcceptPolicy();
    // The refused call above must not count as a start, or this one would be turned away too. Of
    // these two calls the first starts the networks and the second only logs.
    manager().Initialize_AdNetworks();
    manager().Initialize_AdNetworks(); // the studio splash's call at its end
    step(10);
    EXPECT_EQ(primaryDouble().initializeCalls, 1);
    EXPECT_EQ(mediationDouble().initializeCalls, 1);
    EXPECT_EQ(logLines("already started").size(), 1u);
    EXPECT_TRUE(platform::device().screenNeverSleeps());
}

TEST_F(Pacing, StartUpWaitsForTheNetwork) {
    primaryDouble();
    loadManagerScene();
    platform::device().setOnline(false);
    game::AdConstants::AcceptPolicy();
    manager().Initialize_AdNetworks();
    // Spans at least two of the 15 s polls, so the start has to keep waiting through failed ones
    // rather than give up after the first.
    step(40);
    EXPECT_EQ(primaryDouble().initializeCalls, 0);
    platform::device().setOnline(true);
    step(15 + 2.5f); // the next 15 s poll, then the fetch and one second
    EXPECT_EQ(primaryDouble().initializeCalls, 1);
}

} // namespace
