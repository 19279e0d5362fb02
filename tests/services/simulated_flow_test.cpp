// The manager with the simulated SDKs, end to end: first and later launches, overlays that
// pause the game, pacing across a closed interstitial, and the ad events.
#include <gtest/gtest.h>

#include "game/services/ads/ad_constants.h"
#include "game/shell/keys.h"
#include "platform/events.h"
#include "services/support/ads_fixture.h"

using nlohmann::json;
using namespace adtest;

namespace {

class Flow : public AdsFixture {
protected:
    int requests() { return static_cast<int>(events("ad_request").size()); }
};

TEST_F(Flow, FreshInstallStartsNothingUntilThePolicyIsAccepted) {
    loadManagerScene();
    manager().Initialize_AdNetworks(); // the splash's call
    // Longer than the 7.5 s that startNetworks() allows for a full start-up, so the silence comes
    // from the missing consent and not from a wait still running.
    step(12);
    EXPECT_EQ(requests(), 0);
    EXPECT_TRUE(events("ad_init").empty());
    EXPECT_TRUE(events("analytics").empty());

    game::AdConstants::AcceptPolicy();
    EXPECT_EQ(eng().prefs().getInt(game::keys::PrivacyPolicy), 1);
    // Two calls in a row copy the real sequence, where both the popup and the splash ask for the
    // start. The second must find the start-up under way, or each network would be initialized
    // twice.
    manager().Initialize_AdNetworks(); // the consent popup
    manager().Initialize_AdNetworks(); // the splash again
    step(10);
    auto inits = events("ad_init");
    ASSERT_EQ(inits.size(), 2u) << "each network started once";
    EXPECT_EQ(inits[0]["network"], "primary");
    EXPECT_TRUE(inits[0]["underAgeOfConsent"].get<bool>());
    EXPECT_EQ(inits[1]["network"], "mediation");
    EXPECT_TRUE(inits[1]["ageRestricted"].get<bool>());
    // One request per network and format: nothing repeats while no ad closes.
    for (auto [network, format] :
         std::vector<std::pair<const char*, const char*>>{{"primary", "Interstitial"},
                                                          {"primary", "Rewarded"},
                                                          {"primary", "AppOpen"},
                                                          {"mediation", "Interstitial"},
                                                          {"mediation", "Rewarded"},
                                                          {"mediation", "Banner"}})
        EXPECT_EQ(adEvents("ad_request", network, format), 1) << network << " " << format;
    // A long idle stretch shows that no timer asks for another ad while the loaded one is unused.
    step(30);
    EXPECT_EQ(adEvents("ad_request", "primary", "Interstitial"), 1);
}

// Follows one interstitial from showing to closing, then asks for a second one too early. Each
// step(1) gives the SDK callbacks time to reach the game before the events are counted.
TEST_F(Flow, InterstitialClosedByThePlayerAndTheNextHeldByTheTimer) {
    loadManagerScene();
    startNetworks();
    step(3);
    // The ping picks the network. With the packaged settings MediationPings is 250 and AdmobPings
    // is 600; 400 lies between them and gives the primary network, while the 60 used in the next
    // test gives mediation.
    platform::device().setPingMs(400); // primary network
    manager().ShowInterstitial({"GameEnd"});
    step(1);
    ASSERT_TRUE(platform::adScreen().fullScreenShowing());
    EXPECT_EQ(platform::adScreen().current()->network, platform::ads::Network::Primary);
    EXPECT_TRUE(eng().applicationPaused());
    EXPECT_EQ(adEvents("ad_show", "primary", "Interstitial"), 1);
    EXPECT_TRUE(platform::adScreen().covers({270, 480})) << "the ad takes the pointer";
    EXPECT_TRUE(platform::adScreen().fullScreenShowing()) << "only its close box closes it";

    // close() answers with an empty string when it closed an ad and with a reason otherwise, as
    // the last check of this test shows.
    EXPECT_EQ(platform::adScreen().close(), "");
    EXPECT_FALSE(eng().applicationPaused());
    step(1);
    EXPECT_EQ(adEvents("ad_closed", "primary", "Interstitial"), 1);
    EXPECT_EQ(adEvents("ad_paid", "primary", "Interstitial"), 1);
    // One request came from the start-up and one from the close.
    EXPECT_EQ(adEvents("ad_request", "primary", "Interstitial"), 2) << "closed: the next loads";
    EXPECT_FALSE(platform::adScreen().fullScreenShowing());
    // No app-open ad on the way back: the first opportunity pushed its timer.
    EXPECT_EQ(adEvents("ad_show", "primary", "AppOpen"), 0);

    step(1);
    // Only three one-second steps have passed since the first call. The next ad has been
    // requested, but the pacing timer still refuses to show it, so the show count stays at 1.
    manager().ShowInterstitial({"GameEnd"});
    step(1);
    EXPECT_EQ(adEvents("ad_show", "primary", "Interstitial"), 1) << "held by the timer";
    // Confirms that nothing from either network is showing, which the count for the primary
    // network alone would not tell.
    EXPECT_EQ(platform::adScreen().close(), "no ad is on screen");
}

TEST_F(Flow, FastPingShowsTheMediationInterstitial) {
    loadManagerScene();
    startNetworks();
    step(3);
    platform::device().setPingMs(60);
    manager().ShowInterstitial({"Selection"});
    step(1);
    ASSERT_TRUE(platform::adScreen().fullScreenShowing());
    EXPECT_EQ(platform::adScreen().current()->network, platform::ads::Network::Mediation);
    platform::adScreen().close();
    step(1);
    EXPECT_EQ(adEvents("ad_closed", "mediation", "Interstitial"), 1);
    // The reload after a close works per network: mediation asks for its own second ad here.
    EXPECT_EQ(adEvents("ad_request", "mediation", "Interstitial"), 2);
}

TEST_F(Flow, TheStaticInterstitialBoundByNameGoesToThePrimaryNetwork) {
    loadManagerScene();
    startNetworks();
    step(3);
    platform::device().setPingMs(60); // fast: ShowInterstitial would pick the mediation network
    // Looked up through the type's method table, the way a scene binding reaches it, so renaming
    // the method breaks this test before it breaks a scene.
    const auto* method = game::AdsManager::staticType().findMethod("ShowInterstitial_Static");
    ASSERT_NE(method, nullptr) << "scenes bind it by name";
    method->invoke(manager(), engine::Value(std::string("GameEnd")));
    step(1);
    ASSERT_TRUE(platform::adScreen().fullScreenShowing());
    EXPECT_EQ(platform::adScreen().current()->network, platform::ads::Network::Primary);
    EXPECT_EQ(adEvents("ad_show", "mediation", "Interstitial"), 0);
}

TEST_F(Flow, NoFillMeansNoVideoToast) {
    // Set before the networks start, so that the first rewarded load already fails and no ad is in
    // stock when the player asks.
    platform::adFill().set("primary", "Rewarded", "", false, 0.1);
    loadManagerScene();
    startNetworks();
    step(3);
    platform::device().setPingMs(400);
    manager().ShowRewarded([] {}, {"VideoAd"});
    step(1);
    EXPECT_FALSE(platform::adScreen().fullScreenShowing());
    EXPECT_EQ(toasts(), (std::vector<std::string>{"Sorry, No Video Available!"}));
    // RewardedIDs holds two entries, reward-0 and reward-1, and a miss on the first moves on to
    // the second. The count is a lower bound, so further tries do not break the test.
    EXPECT_GE(adEvents("ad_failed", "primary", "Rewarded"), 2) << "both identifiers tried";
}

TEST_F(Flow, AppOpenAdAfterComingBackFromTheBackground) {
    loadManagerScene();
    startNetworks();
    step(3);
    // The ad is asked for on the way back, so the pause and the resume are both needed; the step
    // before them gave it time to load.
    eng().setApplicationPaused(true);
    eng().setApplicationPaused(false);
    frames(1);
    ASSERT_TRUE(platform::adScreen().fullScreenShowing());
    EXPECT_EQ(platform::adScreen().current()->format, platform::ads::Format::AppOpen);
    // The ad is on screen one frame before this flag is checked, because the flag follows from the
    // SDK's callback and not from the show call.
    frames(1);
    EXPECT_TRUE(admob().m_IsShowingAppOpenAd);
    platform::adScreen().close(); // resumes, asks again: held by the timer just set
    step(1);
    EXPECT_FALSE(platform::adScreen().fullScreenShowing());
    EXPECT_FALSE(admob().m_IsShowingAppOpenAd);
    EXPECT_EQ(adEvents("ad_show", "primary", "AppOpen"), 1);
    EXPECT_EQ(adEvents("ad_request", "primary", "AppOpen"), 2) << "the next one loads";
}

TEST_F(Flow, BannersAreOnScreenOnceLoaded) {
    loadManagerScene();
    startNetworks();
    // Asked for before the banners have had time to load, so the request has to be remembered
    // until one arrives.
    manager().ShowBanner();
    step(3);
    auto banners = platform::adScreen().banners();
    // Both networks have banner identifiers in the scene, yet just one banner may be on screen.
    ASSERT_EQ(banners.size(), 1u);
    EXPECT_EQ(banners[0].network, platform::ads::Network::Mediation) << "loaded: it takes over";
    EXPECT_EQ(banners[0].vAlign, 1);
    engine::draw::DrawList list;
    platform::adScreen().appendQuads(list, 540, 960);
    // Uses the same 540 x 960 size as the quads above, or the containment check would compare two
    // different layouts. at(0) throws if no banner has a rectangle.
    const auto area = platform::adScreen().bannerRects(540, 960).at(0).second;
    EXPECT_EQ(area.y + area.h, 960) << "at the bottom";
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(list.quads.empty());
    for (const auto& q : list.quads)
        for (const auto& c : q.corners)
            EXPECT_TRUE(area.contains(c)) << "the banner draws inside its rectangle only";
    manager().HideBanner();
    EXPECT_TRUE(platform::adScreen().banners().empty());
    // Shown after HideBanner, so the single entry below has to be the MREC and not the earlier
    // banner.
    manager().ShowMREC();
    step(1);
    ASSERT_EQ(platform::adScreen().banners().size(), 1u);
    EXPECT_EQ(platform::adScreen().banners()[0].format, platform::ads::Format::MREC);
}

} // namespace
