// The primary network's adapter on the SDK double: waterfalls, refresh, exhaustion, request
// flags, app-open against the timer, rewards and revenue.
#include <gtest/gtest.h>

#include "game/services/ads/ad_constants.h"
#include "platform/events.h"
#include "services/support/ads_fixture.h"

using nlohmann::json;
using platform::ads::ScriptedPrimarySdk;

namespace {

class Admob : public adtest::AdsFixture {
protected:
    // The doubles are asked for before the manager scene loads, so they are in place when the
    // adapter starts. The fields override the manager's own for one test. The first ad requests go
    // out after onInitialized, once a frame has run.
    void ready(const json& fields = json::object()) {
        primaryDouble();
        mediationDouble();
        loadManagerScene(fields);
        startNetworks();
        primaryDouble().onInitialized();
        frames(1);
        ASSERT_TRUE(admob().isInitialized);
    }
    // The newest view made, whether banner or MREC, since the double keeps both in one list.
    // Destroyed views stay in it, so this may return a dead one. Call it again after each
    // waterfall step, and only once a view has been made.
    ScriptedPrimarySdk::Banner& banner() { return *primaryDouble().banners.back(); }
};

// Rewarded, interstitial and app-open are each requested once, from the first identifier. The
// app-open request counts as loading until the test answers it. A refresh time of -1 means the
// banner is not refreshed.
TEST_F(Admob, StartTagsChildrenAndRequestsRewardedInterstitialAndAppOpen) {
    ready();
    EXPECT_TRUE(primaryDouble().config.tagForUnderAgeOfConsent) << "IsForFamily on by default";
    ASSERT_EQ(primaryDouble().rewarded.size(), 1u);
    ASSERT_EQ(primaryDouble().interstitials.size(), 1u);
    ASSERT_EQ(primaryDouble().appOpenLoads.size(), 1u);
    EXPECT_EQ(primaryDouble().rewarded[0]->unit, "reward-0");
    EXPECT_EQ(primaryDouble().interstitials[0]->unit, "inter-0");
    EXPECT_EQ(primaryDouble().appOpenLoads[0].unit, "open-0");
    EXPECT_TRUE(admob().LoadingAppOpen);
    EXPECT_EQ(admob().BannerRefreshTime, -1);
}

// The flag is text, "1" when ads are not personalized and "0" when they are. It must be on the
// interstitial, app-open and banner requests alike, while the age tag follows IsForFamily.
TEST_F(Admob, RequestsCarryNpaByConsent) {
    struct Case {
        bool personalized, family;
        const char* npa;
    };
    for (Case c : {Case{false, true, "1"}, Case{true, false, "0"}}) {
        SCOPED_TRACE(c.npa);
        restart();
        ready({{"PersonalizedAds", c.personalized}, {"IsForFamily", c.family}});
        EXPECT_EQ(primaryDouble().config.tagForUnderAgeOfConsent, c.family);
        EXPECT_EQ(primaryDouble().interstitials[0]->loads.at(0).extras.at("npa"), c.npa);
        EXPECT_EQ(primaryDouble().appOpenLoads[0].request.extras.at("npa"), c.npa);
        admob().ShowBanner();
        EXPECT_EQ(banner().loads.at(0).extras.at("npa"), c.npa);
    }
}

TEST_F(Admob, BannerWaterfallShowsTheThirdAndRefreshStartsAgainFromTheFirst) {
    ready();
    game::AdsRemoteSettings::Instance().AdmobBannerRefreshTime = 20;
    // After ready() the adapter already holds -1 in its own field, so that one is set as well as
    // the remote setting.
    admob().BannerRefreshTime = 20;
    admob().ShowBanner();
    EXPECT_EQ(banner().unit, "banner-0");
    // A failure is handled on the next frame, not inside the callback, hence a frame after each
    // one. The adapter then destroys the failed view and makes another for the next identifier.
    banner().listener.onFailedToLoad("no fill");
    frames(1);
    EXPECT_EQ(banner().unit, "banner-1");
    EXPECT_TRUE(primaryDouble().banners[0]->destroyed);
    banner().listener.onFailedToLoad("no fill");
    frames(1);
    EXPECT_EQ(banner().unit, "banner-2");
    EXPECT_EQ(admob().bannerImp.Index, 2);
    EXPECT_TRUE(admob().BannerStatus);
    auto third = primaryDouble().banners.back();
    // With a refresh time of 20, 19.5 seconds must leave the view alone, and one more second, 20.5
    // in all, must replace it.
    step(19.5f);
    EXPECT_EQ(primaryDouble().banners.back(), third) << "not yet";
    step(1);
    EXPECT_TRUE(third->destroyed);
    EXPECT_EQ(banner().unit, "banner-0") << "the refresh starts from the first identifier";
    EXPECT_TRUE(admob().BannerStatus);
}

// The refresh time stays at its -1 from ready(), so two minutes pass with the same view.
TEST_F(Admob, NegativeRefreshTimeNeverRefreshes) {
    ready();
    admob().ShowBanner();
    auto first = primaryDouble().banners.back();
    step(120);
    EXPECT_EQ(primaryDouble().banners.size(), 1u);
    EXPECT_FALSE(first->destroyed);
}

// Three identifiers give three views and no fourth. After the last failure the view is gone and
// the index is back at 0, so nothing is retried until someone calls ShowBanner again.
TEST_F(Admob, BannerWaterfallExhaustedRestsAtTheFirstIdentifier) {
    ready();
    admob().ShowBanner();
    for (int i = 0; i < 3; ++i) {
        banner().listener.onFailedToLoad("no fill");
        frames(1);
    }
    EXPECT_EQ(primaryDouble().banners.size(), 3u);
    EXPECT_TRUE(banner().destroyed);
    EXPECT_FALSE(admob().bannerView);
    EXPECT_FALSE(admob().BannerStatus);
    EXPECT_EQ(admob().bannerIndex, 0);
    admob().ShowBanner();
    EXPECT_EQ(banner().unit, "banner-0") << "the next show starts over";
}

// A show while showing is ignored, and hiding keeps the loaded view. Show, show, hide, show
// therefore costs a single request.
TEST_F(Admob, SecondShowBannerDoesNothingWhileShowing) {
    ready();
    admob().ShowBanner();
    admob().ShowBanner();
    EXPECT_EQ(primaryDouble().banners.size(), 1u);
    admob().HideBanner();
    EXPECT_FALSE(banner().shown);
    admob().ShowBanner();
    EXPECT_EQ(primaryDouble().banners.size(), 1u) << "the view is kept while hidden";
    EXPECT_TRUE(banner().shown);
}

// What was showing is remembered separately for the banner and the MREC, so resuming brings back
// only the banner.
TEST_F(Admob, HideAllBannersRemembersWhatWasShowing) {
    ready();
    admob().ShowBanner();
    manager().HideAllBanners();
    EXPECT_FALSE(admob().BannerStatus);
    EXPECT_FALSE(banner().shown);
    EXPECT_FALSE(admob().MrecWasActive);
    manager().ResumeAllBanners();
    EXPECT_TRUE(admob().BannerStatus);
    EXPECT_TRUE(banner().shown);
    EXPECT_FALSE(admob().MrecStatus) << "the MREC was not showing";
}

// The MREC has two identifiers here. When the second one fails, the view, the status and the index
// are all reset, as after a DestroyMREC call.
TEST_F(Admob, MrecWaterfallEndsInTheManagersDestroy) {
    ready();
    manager().ShowMREC();
    EXPECT_EQ(banner().unit, "mrec-0");
    EXPECT_EQ(banner().size, platform::ads::kMediumRectangle);
    EXPECT_EQ(banner().position, platform::ads::AdPosition::BottomLeft);
    banner().listener.onFailedToLoad("no fill");
    frames(1);
    EXPECT_EQ(banner().unit, "mrec-1");
    banner().listener.onFailedToLoad("no fill");
    frames(1);
    EXPECT_FALSE(admob().mrecView);
    EXPECT_FALSE(admob().MrecStatus);
    EXPECT_EQ(admob().mrecIndex, 0);
}

// Asking for the corner it already has must keep the very same view. A new position destroys the
// view and only stores the place; no view is made until the next ShowMREC.
TEST_F(Admob, RepositionMrecOnlyWhenItMoves) {
    ready();
    manager().ShowMREC();
    auto view = admob().mrecView;
    manager().RepositionMREC(static_cast<int>(platform::ads::AdPosition::BottomLeft));
    EXPECT_EQ(admob().mrecView, view);
    manager().RepositionMREC(static_cast<int>(platform::ads::AdPosition::Top));
    EXPECT_FALSE(admob().mrecView);
    EXPECT_TRUE(banner().destroyed);
    EXPECT_EQ(manager().AdmobMrecPos, platform::ads::AdPosition::Top);
    EXPECT_FALSE(admob().MrecStatus) << "nothing is meant to be on screen any more";
    manager().ShowMREC();
    ASSERT_TRUE(admob().mrecView) << "the next ShowMREC creates it at its new place";
    EXPECT_EQ(banner().position, platform::ads::AdPosition::Top);
    EXPECT_TRUE(admob().MrecStatus);
}

// Destroying must clear the status and the index along with the view, so that the next show makes
// a new one, starting from mrec-0.
TEST_F(Admob, DestroyMrecWhileShowingLetsTheNextShowCreateIt) {
    ready();
    manager().ShowMREC();
    ASSERT_TRUE(admob().MrecStatus);
    manager().DestroyMREC();
    EXPECT_FALSE(admob().mrecView);
    EXPECT_FALSE(admob().MrecStatus);
    EXPECT_EQ(admob().mrecIndex, 0);
    // Counted after the destroy, so the one extra view can only come from the ShowMREC below.
    const size_t made = primaryDouble().banners.size();
    manager().ShowMREC();
    EXPECT_EQ(primaryDouble().banners.size(), made + 1) << "a new view";
    EXPECT_EQ(banner().unit, "mrec-0");
    EXPECT_TRUE(admob().mrecView);
}

TEST_F(Admob, InterstitialWaterfallExhaustedWaitsForTheNextRequest) {
    ready();
    // A reference, so the size and back() follow each new request the adapter makes.
    auto& list = primaryDouble().interstitials;
    list.back()->listener.onFailedToLoad("no fill");
    frames(1);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list.back()->unit, "inter-1");
    list.back()->listener.onFailedToLoad("no fill");
    frames(1);
    EXPECT_EQ(list.size(), 2u) << "nothing loads after the last identifier";
    EXPECT_EQ(admob().interIndex, 0);
    // With false the call only asks, and the list stays at two. With true it also answers no, but
    // sends a new request, the third.
    EXPECT_FALSE(admob().HasInterstitial(false));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_FALSE(admob().HasInterstitial(true));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.back()->unit, "inter-0") << "asked again: starts over";
}

// The first identifier fails so that the ad shown is the second, list[1]. Loading again after the
// close must then go back to inter-0 and not carry on from the index that worked.
TEST_F(Admob, ClosedInterstitialLoadsAgainFromTheFirst) {
    ready();
    auto& list = primaryDouble().interstitials;
    list.back()->listener.onFailedToLoad("no fill");
    frames(1);
    // The double's ads are not loaded until a test says so. HasInterstitial(true) then finds this
    // one ready and does not replace it.
    list.back()->loaded = true;
    EXPECT_TRUE(admob().HasInterstitial(true));
    admob().ShowInterstitial();
    EXPECT_EQ(list.back()->shows, 1);
    list.back()->listener.onClosed();
    frames(1);
    EXPECT_EQ(list.back()->unit, "inter-0");
    EXPECT_TRUE(list[1]->destroyed);
}

// Without the check, the late failure would move the index from 0 to 1 and skip an identifier for
// the request now under way.
TEST_F(Admob, StaleEventsOfAReplacedAdAreDropped) {
    ready();
    auto first = primaryDouble().interstitials.back();
    admob().HasInterstitial(true); // a new request replaces the first
    first->listener.onFailedToLoad("late failure");
    frames(1);
    EXPECT_EQ(admob().interIndex, 0) << "the replaced ad's failure moves nothing";
}

// Closing alone pays nothing; only the earned event does. That event is queued, so the count is
// still 0 right after the callback and becomes 1 on the next frame.
TEST_F(Admob, RewardOnlyWhenEarned) {
    ready();
    int rewards = 0;
    manager().OnRewardCompleted = [&] { ++rewards; };
    auto& ad = *primaryDouble().rewarded.back();
    ad.listener.onClosed(); // closed early: nothing
    frames(1);
    EXPECT_EQ(rewards, 0);
    // Fetched again because a closed ad is followed by a new request, and events must go to the
    // current ad to count.
    auto& next = *primaryDouble().rewarded.back();
    next.listener.onUserEarnedReward();
    EXPECT_EQ(rewards, 0) << "runs on the main thread, not in the SDK's callback";
    frames(1);
    EXPECT_EQ(rewards, 1);
}

// The timer is a moment in game time before which an app-open ad may not show by itself. At time
// 5, a timer of 15 holds the ad back and a timer of 4 lets it show once. The wish to show on load
// is used up in both cases, so a held-back ad does not pop up later.
TEST_F(Admob, AppOpenOnLoadRespectsTheManagersTimer) {
    struct Case {
        float timerAhead;
        int shows;
    };
    for (Case c : {Case{10, 0}, Case{-1, 1}}) {
        SCOPED_TRACE(c.timerAhead);
        restart();
        ready();
        manager().AppOpenTimer = static_cast<float>(eng().time().time) + c.timerAhead;
        manager().SetAppOpenAutoShow(true);
        auto ad = std::make_shared<ScriptedPrimarySdk::AppOpen>();
        // The load stays pending until the test answers it, which is why the timer and the
        // auto-show can be set first.
        primaryDouble().appOpenLoads[0].response(ad, "");
        frames(2);
        EXPECT_FALSE(admob().ShowAppOpenOnLoad) << "cleared either way";
        EXPECT_EQ(ad->shows, c.shows);
        EXPECT_FALSE(admob().LoadingAppOpen);
    }
}

// A null ad with an error text is a failed load. Two failures use up open-0 and open-1 and loading
// stops with the index at 0; ShowAppOpen then starts the third request from open-0.
TEST_F(Admob, AppOpenLoadErrorsWalkTheList) {
    ready();
    primaryDouble().appOpenLoads[0].response(nullptr, "no fill");
    frames(1);
    ASSERT_EQ(primaryDouble().appOpenLoads.size(), 2u);
    EXPECT_EQ(primaryDouble().appOpenLoads[1].unit, "open-1");
    primaryDouble().appOpenLoads[1].response(nullptr, "no fill");
    frames(1);
    EXPECT_EQ(primaryDouble().appOpenLoads.size(), 2u);
    EXPECT_EQ(admob().appOpenIndex, 0);
    admob().ShowAppOpen(); // nothing loaded, nothing loading: asks again
    EXPECT_EQ(primaryDouble().appOpenLoads.size(), 3u);
    EXPECT_EQ(primaryDouble().appOpenLoads[2].unit, "open-0");
}

// An empty entry and an empty list are reported differently, each once and with the field and
// index. In neither case does a request reach the SDK.
TEST_F(Admob, EmptyOrMissingIdentifiersLoadNothingAndSayWhere) {
    ready({{"InterstitialIDs", {""}}, {"RewardedIDs", json::array()}});
    EXPECT_TRUE(primaryDouble().interstitials.empty());
    EXPECT_TRUE(primaryDouble().rewarded.empty());
    EXPECT_EQ(logLines("AdNetworkAdmob: InterstitialIDs[0] is empty").size(), 1u);
    EXPECT_EQ(logLines("AdNetworkAdmob: no unit identifier at RewardedIDs[0]").size(), 1u);
}

// TestAds overrides the configured identifiers. The MREC has no test unit of its own here and uses
// the banner's.
TEST_F(Admob, TestAdsUseThePublishedUnits) {
    ready({{"TestAds", true}});
    EXPECT_EQ(primaryDouble().interstitials[0]->unit,
              game::AdConstants::GetAdmobTestID(game::AdFormat::Interstitial));
    manager().ShowMREC();
    EXPECT_EQ(banner().unit, game::AdConstants::GetAdmobTestID(game::AdFormat::Banner));
}

TEST_F(Admob, RevenueReportsCarryTheSixParameters) {
    ready();
    platform::appAnalytics().start();
    // Starting app analytics may send events of its own, so the list is emptied before the paid
    // event.
    platform::events::clear();
    auto& ad = *primaryDouble().interstitials.back();
    // The amount is in millionths of the currency: 2500 / 1,000,000 = 0.0025, the value expected
    // below. The unit name is built from format, index and identifier, here Interstitial, 0 and
    // inter-0.
    ad.listener.onPaid({2500, "EUR"});
    frames(1);
    std::vector<json> revenue;
    for (auto& e : events("analytics"))
        if (e["name"] == "ad_impression") revenue.push_back(e["params"]);
    ASSERT_EQ(revenue.size(), 1u);
    EXPECT_EQ(revenue[0], (json{{"ad_platform", "Admob"},
                                {"ad_source", "Simple Admob"},
                                {"ad_unit_name", "Interstitial(0)_inter-0"},
                                {"ad_format", "Admob_Interstitial"},
                                {"value", 0.0025},
                                {"currency", "EUR"}}));
    // GA_ReportILRD (on by default) also hands the impression to game analytics.
    bool ilrd = false;
    for (auto& e : events("analytics"))
        ilrd |= e["name"] == "ad_impression:Admob";
    EXPECT_TRUE(ilrd);
}

// Goes through the start by hand, not with ready(), to stop in the short span where the primary
// network is starting and app analytics is not. The two ASSERTs make sure the test really is in
// that span before the paid event is sent.
TEST_F(Admob, NoRevenueReportBeforeAppAnalyticsStarts) {
    primaryDouble();
    loadManagerScene();
    game::AdConstants::AcceptPolicy();
    manager().Initialize_AdNetworks();
    step(1.5f); // the primary network is starting, app analytics not yet
    ASSERT_EQ(primaryDouble().initializeCalls, 1);
    ASSERT_FALSE(platform::appAnalytics().started());
    primaryDouble().onInitialized();
    frames(1);
    primaryDouble().interstitials.back()->listener.onPaid({1000, "USD"});
    frames(1);
    for (auto& e : events("analytics"))
        EXPECT_NE(e["name"], "ad_impression");
}

} // namespace
