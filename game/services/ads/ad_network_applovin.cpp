/*
 * Starts the mediation SDK, keeps a banner, an interstitial and a rewarded ad loaded, and reports
 * what they earn. Everything hangs on OnSdkInitializedEvent, which copies the unit identifiers
 * from the manager, subscribes to each format's events and starts the first loads. From then on
 * the SDK's events, brought over by onMainThread, drive the work: a hidden full-screen ad asks for
 * the next one, and a banner result sets the flags that lateUpdate reads for its retry. The show
 * methods use identifiers that are assigned only once the SDK has started.
 */
#include "game/services/ads/ad_network_applovin.h"

#include "engine/core/log.h"
#include "game/services/ads/ad_types.h"
#include "game/services/ads/ads_manager.h"
#include "game/services/ads/ads_remote_settings.h"
#include "game/services/ads/analytics_manager.h"
#include "game/services/ads/thread_dispatcher.h"
#include "platform/platform.h"

namespace game {

using platform::ads::AdInfo;

void AdNetworkAppLovin::Initialize() {
    // A prefix test: "OpenGL ES 2.0" stops here, "OpenGL ES 3.2" goes on. After a stop
    // isInitialized stays false, so the Has methods answer false and lateUpdate does nothing.
    if (platform::device().graphicsDeviceVersion().rfind("OpenGL ES 2", 0) == 0) {
        engine::log::info("AdNetworkAppLovin: OpenGL ES 2.0 device; mediation network not started");
        return;
    }
    auto& m = manager();
    auto& sdk = platform::mediationAds();
    // Age restriction, consent and key are set before initialize(), so that the SDK starts with
    // them in force.
    sdk.setIsAgeRestrictedUser(m.IsForFamily);
    sdk.setHasUserConsent(m.PersonalizedAds);
    sdk.setSdkKey(AdsManager::MaxSdkKey());
    sdk.initialize(onMainThread(this, [](AdNetworkAppLovin& a) { a.OnSdkInitializedEvent(); }));
}

// AssignIDs must come before the three Initialize calls, which load with the identifiers it
// copies.
void AdNetworkAppLovin::OnSdkInitializedEvent() {
    isInitialized = true;
    AssignIDs();
    InitializeRewardedAds();
    InitializeInterstitialAds();
    InitializeBannerAds();
    const auto& settings = AdsRemoteSettings::Instance();
    // Replaces the initial -1, which keeps the retry off; a setting of zero or less leaves it off.
    BannerRetryTime = static_cast<float>(settings.MaxBannerRetryTime);
    impressionsToGameAnalytics_ = settings.GA_ReportILRD;
    if (AdsManager::OnApplovinInitSuccess) AdsManager::OnApplovinInitSuccess();
}

void AdNetworkAppLovin::AssignIDs() {
    auto& m = manager();
    BannerID = m.MaxBanner;
    InterstitialID = m.MaxInterstitial;
    RewardedID = m.MaxRewarded;
}

// ---- banner -----------------------------------------------------------------------------

void AdNetworkAppLovin::InitializeBannerAds() {
    if (BannerID.empty()) {
        engine::log::warn("AdNetworkAppLovin: MaxBanner is empty; no banner loaded");
        return;
    }
    auto& m = manager();
    auto& sdk = platform::mediationAds();
    platform::ads::MediationBannerEvents events;
    events.onLoadFailed = onMainThread(this, [](AdNetworkAppLovin& a, std::string, std::string e) {
        a.Banner_OnAdLoadFailedEvent(e);
    });
    events.onLoaded = onMainThread(
        this, [](AdNetworkAppLovin& a, std::string, AdInfo) { a.Banner_OnAdLoadedEvent(); });
    events.onRevenuePaid = onMainThread(
        this, [](AdNetworkAppLovin& a, std::string, AdInfo i) { a.OnBannerAdRevenuePaidEvent(i); });
    // Subscribed before createBanner, so that the result of the load it starts finds its handlers
    // in place.
    sdk.subscribeBanner(std::move(events));
    LoadingBanner = true; // creating the banner starts its load
    sdk.createBanner(BannerID, m.MaxBannerPos);
    // Auto-refresh waits for a banner: Banner_OnAdLoadedEvent turns it on and a failure turns it
    // off again, which leaves reloading after a failure to lateUpdate.
    sdk.stopBannerAutoRefresh(BannerID);
    sdk.setBannerExtraParameter(BannerID, "adaptive_banner", "true");
    sdk.setBannerBackgroundColor(BannerID, m.MaxBannerBg);
}

void AdNetworkAppLovin::Banner_OnAdLoadedEvent() {
    BannerLoaded = true;
    LoadingBanner = false;
    platform::mediationAds().startBannerAutoRefresh(BannerID);
    auto& m = manager();
    // Through this hook the manager can put the loaded banner in place of the primary network's.
    if (m.OnMaxBannerLoaded) m.OnMaxBannerLoaded();
}

// Clearing both flags is what lets lateUpdate count towards the next attempt. The error text is
// not used.
void AdNetworkAppLovin::Banner_OnAdLoadFailedEvent(const std::string&) {
    BannerLoaded = false;
    LoadingBanner = false;
    platform::mediationAds().stopBannerAutoRefresh(BannerID);
    auto& m = manager();
    if (m.OnMaxBannerFailed) m.OnMaxBannerFailed();
}

void AdNetworkAppLovin::lateUpdate() {
    // Time counts only while no banner is loaded or loading. With BannerRetryTime at 10, a load
    // starts in the first frame that takes RetryTimer above 10, and LoadingBanner then halts the
    // count until the SDK answers.
    if (!isInitialized || BannerLoaded || LoadingBanner || BannerRetryTime <= 0) return;
    RetryTimer += engine().time().deltaTime;
    if (RetryTimer > BannerRetryTime) {
        RetryTimer = 0;
        LoadingBanner = true;
        platform::mediationAds().loadBanner(BannerID);
    }
}

bool AdNetworkAppLovin::HasBanner() const { return isInitialized && BannerLoaded; }

void AdNetworkAppLovin::ShowBanner() {
    // Records that this banner is meant to be on screen; the manager's failure hook reads it to
    // decide whether the primary banner must step in.
    BannerStatus = true;
    platform::mediationAds().showBanner(BannerID);
}

void AdNetworkAppLovin::HideBanner() {
    // Before the SDK has started there is no banner to hide, and BannerStatus keeps its value.
    if (!isInitialized) return;
    BannerStatus = false;
    platform::mediationAds().hideBanner(BannerID);
}

void AdNetworkAppLovin::PauseBanner() {
    // Must be saved before HideBanner, which clears BannerStatus; in the other order ResumeBanner
    // would find nothing to bring back.
    BannerWasActive = BannerStatus;
    HideBanner();
}

void AdNetworkAppLovin::ResumeBanner() {
    if (BannerWasActive) ShowBanner();
}

void AdNetworkAppLovin::OnBannerAdRevenuePaidEvent(const AdInfo& info) {
    ReportRevenue("Banner", info);
}

// ---- interstitial -----------------------------------------------------------------------

void AdNetworkAppLovin::InitializeInterstitialAds() {
    platform::ads::MediationFullScreenEvents events;
    events.onHidden = onMainThread(
        this, [](AdNetworkAppLovin& a, std::string, AdInfo) { a.Interstitial_OnAdHiddenEvent(); });
    events.onRevenuePaid = onMainThread(this, [](AdNetworkAppLovin& a, std::string, AdInfo i) {
        a.Interstitial_OnAdRevenuePaidEvent(i);
    });
    platform::mediationAds().subscribeInterstitial(std::move(events));
    RequestInterstitial();
}

void AdNetworkAppLovin::RequestInterstitial() {
    if (InterstitialID.empty()) {
        engine::log::warn("AdNetworkAppLovin: MaxInterstitial is empty; nothing loaded");
        return;
    }
    platform::mediationAds().loadInterstitial(InterstitialID);
}

bool AdNetworkAppLovin::HasInterstitial(bool doRequest) {
    // Until the SDK has started, doRequest is ignored rather than remembered for later.
    if (!isInitialized) return false;
    bool ready = platform::mediationAds().isInterstitialReady(InterstitialID);
    if (!ready && doRequest) RequestInterstitial();
    return ready;
}

void AdNetworkAppLovin::ShowInterstitial() {
    platform::mediationAds().showInterstitial(InterstitialID);
}

void AdNetworkAppLovin::Interstitial_OnAdHiddenEvent() {
    AnalyticsManager::ReportPlacement(AdFormat::Interstitial);
    // The next load starts as soon as this ad closes, so that an ad can be ready for the next
    // show.
    RequestInterstitial();
}

void AdNetworkAppLovin::Interstitial_OnAdRevenuePaidEvent(const AdInfo& info) {
    ReportRevenue("Interstitial", info);
}

// ---- rewarded ---------------------------------------------------------------------------

void AdNetworkAppLovin::InitializeRewardedAds() {
    platform::ads::MediationFullScreenEvents events;
    events.onHidden = onMainThread(
        this, [](AdNetworkAppLovin& a, std::string, AdInfo) { a.Rewarded_OnAdHiddenEvent(); });
    events.onRevenuePaid = onMainThread(this, [](AdNetworkAppLovin& a, std::string, AdInfo i) {
        a.Rewarded_OnAdRevenuePaidEvent(i);
    });
    // Earning the reward is an event of its own. onHidden also comes for an ad closed early, so
    // the payout cannot depend on it.
    events.onReceivedReward = onMainThread(this, [](AdNetworkAppLovin& a, std::string, AdInfo) {
        a.Rewarded_OnAdReceivedRewardEvent();
    });
    platform::mediationAds().subscribeRewarded(std::move(events));
    RequestRewardedAd();
}

void AdNetworkAppLovin::RequestRewardedAd() {
    if (RewardedID.empty()) {
        engine::log::warn("AdNetworkAppLovin: MaxRewarded is empty; nothing loaded");
        return;
    }
    platform::mediationAds().loadRewardedAd(RewardedID);
}

bool AdNetworkAppLovin::HasRewarded(bool doRequest) {
    if (!isInitialized) return false;
    bool ready = platform::mediationAds().isRewardedAdReady(RewardedID);
    if (!ready && doRequest) RequestRewardedAd();
    return ready;
}

void AdNetworkAppLovin::ShowRewardedAd() { platform::mediationAds().showRewardedAd(RewardedID); }

void AdNetworkAppLovin::Rewarded_OnAdHiddenEvent() {
    AnalyticsManager::ReportPlacement(AdFormat::Rewarded);
    RequestRewardedAd();
}

void AdNetworkAppLovin::Rewarded_OnAdReceivedRewardEvent() {
    auto& m = manager();
    // The callback is the one stored by the latest ShowRewarded call that got past its internet
    // check.
    if (m.OnRewardCompleted) m.OnRewardCompleted();
}

void AdNetworkAppLovin::Rewarded_OnAdRevenuePaidEvent(const AdInfo& info) {
    ReportRevenue("Rewarded", info);
}

// ---- revenue ----------------------------------------------------------------------------

void AdNetworkAppLovin::ReportRevenue(const char* format, const AdInfo& info) const {
    std::string f = format;
    // The two reports are independent: this one depends on GA_ReportILRD alone, the next on app
    // analytics having started.
    if (impressionsToGameAnalytics_)
        platform::gameAnalytics().adImpression("AppLovin", {{"format", f},
                                                            {"unit", info.adUnitIdentifier},
                                                            {"network", info.networkName},
                                                            {"value", info.revenue}});
    if (!platform::appAnalytics().started()) return;
    // For a banner with the unit "abc" this sends the ad_unit_name "Banner_abc" and the ad_format
    // "Applovin_Banner".
    platform::appAnalytics().logEvent("ad_impression",
                                      {{"ad_platform", "AppLovin"},
                                       {"ad_source", info.networkName},
                                       {"ad_unit_name", f + "_" + info.adUnitIdentifier},
                                       {"ad_format", "Applovin_" + f},
                                       {"value", info.revenue},
                                       {"currency", "USD"}});
}

SALON_REFLECT_DERIVED(AdNetworkAppLovin, AdNetworkBase, r) {
    r.field("BannerID", &AdNetworkAppLovin::BannerID);
    r.field("InterstitialID", &AdNetworkAppLovin::InterstitialID);
    r.field("RewardedID", &AdNetworkAppLovin::RewardedID);
    r.field("BannerStatus", &AdNetworkAppLovin::BannerStatus);
    r.field("BannerWasActive", &AdNetworkAppLovin::BannerWasActive);
    r.field("BannerLoaded", &AdNetworkAppLovin::BannerLoaded);
    r.field("LoadingBanner", &AdNetworkAppLovin::LoadingBanner);
    r.field("BannerRetryTime", &AdNetworkAppLovin::BannerRetryTime);
    r.field("RetryTimer", &AdNetworkAppLovin::RetryTimer);
    r.method("ShowBanner", &AdNetworkAppLovin::ShowBanner);
    r.method("HideBanner", &AdNetworkAppLovin::HideBanner);
    r.method("ShowInterstitial", &AdNetworkAppLovin::ShowInterstitial);
    r.method("ShowRewardedAd", &AdNetworkAppLovin::ShowRewardedAd);
    // Comes after the manager's -1000, so a duplicate manager has switched the object off before
    // this adapter would wake.
    r.order(-900);
}

} // namespace game
