/*
 * Requests, shows and replaces the primary network's ads in five formats and reports their
 * revenue. Each format walks its own list of unit identifiers: a failed load moves to the next
 * one, and the end of the list goes back to the first and stops the retries. SDK callbacks come
 * back through onMainThread, and those that change a format's state carry the serial of their
 * request, so answers about a replaced ad are dropped. Initialize comes first, because banners,
 * MRECs, app-open ads and the loaded checks all refuse to work until isInitialized is set.
 */
#include "game/services/ads/ad_network_admob.h"

#include "engine/core/log.h"
#include "game/services/ads/ad_constants.h"
#include "game/services/ads/ads_manager.h"
#include "game/services/ads/ads_remote_settings.h"
#include "game/services/ads/analytics_manager.h"
#include "game/services/ads/thread_dispatcher.h"
#include "platform/platform.h"

namespace game {

using platform::ads::AdValue;

// ---- start ------------------------------------------------------------------------------

void AdNetworkAdmob::Initialize() {
    // The request configuration goes in before the SDK starts, so the first ads, requested on
    // completion, already carry the consent-age tag.
    SetConfigurations();
    platform::primaryAds().initialize(
        onMainThread(this, [](AdNetworkAdmob& a) { a.HandleInitCompleteAction(); }));
}

void AdNetworkAdmob::SetConfigurations() {
    platform::ads::RequestConfiguration config;
    config.tagForUnderAgeOfConsent = manager().IsForFamily;
    platform::primaryAds().setRequestConfiguration(config);
}

void AdNetworkAdmob::HandleInitCompleteAction() {
    isInitialized = true;
    // Must be read before the first request: StartRequest copies it into the format's own flag, so
    // a later read would leave the rewarded ad with the old value.
    logGA_ILRD = AdsRemoteSettings::Instance().GA_ReportILRD;
    RequestRewardedAd();
    // A negative value turns the timed refresh off; see RefreshBanner.
    BannerRefreshTime = static_cast<float>(AdsRemoteSettings::Instance().AdmobBannerRefreshTime);
    RequestInterstitial();
    RequestAppOpenAd();
    // Called last, so a listener finds isInitialized set and the first full-screen requests
    // already made.
    if (AdsManager::OnAdmobInitSuccess) AdsManager::OnAdmobInitSuccess();
}

platform::ads::AdRequest AdNetworkAdmob::CreateAdRequest() const {
    platform::ads::AdRequest request;
    // "npa" set to "1" asks the network for non-personalized ads.
    request.extras["npa"] = manager().PersonalizedAds ? "0" : "1";
    return request;
}

// Gives the row that says where a format keeps its identifiers, position, impression, serial and
// analytics flag. The rows hold pointers to members, not values, so one static table serves
// StartRequest and NextUnit for each format in it.
const AdNetworkAdmob::UnitWalk& AdNetworkAdmob::Walk(AdFormat format) {
    using A = AdNetworkAdmob;
    static const UnitWalk walks[] = {
        {AdFormat::Banner, "BannerIDs", &AdsManager::BannerIDs, &A::bannerIndex, &A::bannerImp,
         &A::bannerSerial_, &A::bannerGA_},
        {AdFormat::MREC, "MrecIDs", &AdsManager::MrecIDs, &A::mrecIndex, &A::mrecImp,
         &A::mrecSerial_, &A::mrecGA_},
        {AdFormat::Interstitial, "InterstitialIDs", &AdsManager::InterstitialIDs, &A::interIndex,
         &A::interImp, &A::interSerial_, &A::interGA_},
        {AdFormat::Rewarded, "RewardedIDs", &AdsManager::RewardedIDs, &A::rewardIndex,
         &A::rewardedImp, &A::rewardSerial_, &A::rewardGA_},
        {AdFormat::AppOpen, "AppOpenIDs", &AdsManager::AppOpenIDs, &A::appOpenIndex, &A::appOpenImp,
         &A::appOpenSerial_, &A::appOpenGA_},
    };
    for (const UnitWalk& w : walks)
        if (w.format == format) return w;
    // A format without a row, such as NativeAd, gets the banner's.
    return walks[0];
}

// Opens a request: picks the unit, records what is being asked for and hands out a new serial. An
// empty result means there is nothing to load and nothing was changed, so the caller must return
// before it touches the ad it holds.
std::string AdNetworkAdmob::StartRequest(const UnitWalk& walk, int& serial) {
    const int index = this->*walk.index;
    const std::vector<std::string>& ids = manager().*walk.ids;
    std::string id;
    // Test mode takes the unit from the fixed table and ignores the list here, though NextUnit
    // still counts attempts by the list's length.
    if (manager().TestAds) {
        id = AdConstants::GetAdmobTestID(walk.format == AdFormat::MREC ? AdFormat::Banner
                                                                       : walk.format);
    } else {
        const std::string where = std::string(walk.listName) + "[" + std::to_string(index) + "]";
        // The sign is tested first, because a negative index cast to size_t would become a huge
        // number. An empty list fails at index 0, since 0 >= 0, and the warning names for example
        // "BannerIDs[0]".
        if (index < 0 || static_cast<size_t>(index) >= ids.size()) {
            engine::log::warn("AdNetworkAdmob: no unit identifier at " + where +
                              "; nothing loaded");
            return "";
        }
        id = ids[static_cast<size_t>(index)];
        if (id.empty()) {
            engine::log::warn("AdNetworkAdmob: " + where + " is empty; nothing loaded");
            return "";
        }
    }
    // Kept from the moment of the request, because a paid event brings only the amount and
    // ReportRevenue needs the position, unit and format too.
    this->*walk.impression = {index, id, walk.format};
    // This step is what makes older callbacks stale: when the serial goes from 4 to 5, a callback
    // that holds 4 no longer matches.
    serial = ++(this->*walk.serial);
    // Fixed per request, so a later change of logGA_ILRD affects only the requests made after it.
    this->*walk.reportsToGameAnalytics = logGA_ILRD;
    return id;
}

// Builds the listener shared by interstitial and rewarded ads; the caller passes the handlers as
// member pointers.
platform::ads::FullScreenListener
AdNetworkAdmob::FullScreenEvents(const UnitWalk& walk, int serial, void (AdNetworkAdmob::*closed)(),
                                 void (AdNetworkAdmob::*failed)(const std::string&),
                                 void (AdNetworkAdmob::*paid)(const AdValue&),
                                 void (AdNetworkAdmob::*impression)()) {
    // Closing and failing speak of one request: those of an ad replaced since are dropped.
    auto current = [field = walk.serial, serial](AdNetworkAdmob& a) { return a.*field == serial; };
    platform::ads::FullScreenListener l;
    l.onClosed = onMainThread(this, [current, closed](AdNetworkAdmob& a) {
        if (current(a)) (a.*closed)();
    });
    l.onFailedToLoad = onMainThread(this, [current, failed](AdNetworkAdmob& a, std::string e) {
        if (current(a)) (a.*failed)(e);
    });
    // Paid and impression events skip the serial check, so a late report still counts after the
    // next request has begun.
    l.onPaid = onMainThread(this, [paid](AdNetworkAdmob& a, AdValue v) { (a.*paid)(v); });
    l.onImpression = onMainThread(this, [impression](AdNetworkAdmob& a) { (a.*impression)(); });
    return l;
}

// Moves to the next unit and tells whether there is one. With three identifiers, index 0 goes to 1
// and 1 to 2 with true; from 2 it wraps to 0 with false. That false is what ends a run of
// failures; retrying on it would request without end while the device is offline.
bool AdNetworkAdmob::NextUnit(const UnitWalk& walk) {
    int& index = this->*walk.index;
    ++index;
    if (static_cast<size_t>(index) < (manager().*walk.ids).size()) return true;
    index = 0;
    return false;
}

// ---- banner -----------------------------------------------------------------------------

void AdNetworkAdmob::ShowBanner() {
    // BannerStatus means the banner is wanted on screen, not that it has loaded. A call before
    // initialization is dropped, not remembered.
    if (!isInitialized || BannerStatus) return;
    BannerStatus = true;
    if (bannerView)
        bannerView->show();
    else
        RequestBanner();
}

void AdNetworkAdmob::RequestBanner() {
    auto& m = manager();
    int serial = 0;
    const std::string id = StartRequest(Walk(AdFormat::Banner), serial);
    if (id.empty()) return;
    auto& sdk = platform::primaryAds();
    // Only the width is chosen here; the SDK works out the matching height for the current
    // orientation.
    int width = m.AdmobBannerSize == BannerWidth::Half ? 320 : sdk.fullWidth();
    auto size = sdk.anchoredAdaptiveBannerSize(sdk.orientation(), width);
    // The old view goes only once an identifier is known, so a request that finds none leaves it
    // in place.
    if (bannerView) bannerView->destroy();
    bannerView.reset();
    platform::ads::BannerListener l;
    l.onFailedToLoad = onMainThread(this, [serial](AdNetworkAdmob& a, std::string e) {
        if (a.bannerSerial_ == serial) a.BannerView_OnAdFailedToLoad(e);
    });
    l.onPaid =
        onMainThread(this, [](AdNetworkAdmob& a, AdValue v) { a.BannerView_OnPaidEvent(v); });
    // The listener is handed over at creation, before load, so that an early failure is not
    // missed.
    bannerView = sdk.createBanner(id, size, m.AdmobBannerPos, std::move(l));
    bannerView->load(CreateAdRequest());
}

// Returns the banner to its state before any request. Clearing BannerStatus matters most, as
// ShowBanner does nothing while it is set.
void AdNetworkAdmob::ResetBanner() {
    if (bannerView) bannerView->destroy();
    bannerView.reset();
    BannerTimer = 0;
    bannerIndex = 0;
    BannerStatus = false;
}

// When the list runs out, the reset also withdraws the wish to show, so the next ShowBanner starts
// again from the first identifier.
void AdNetworkAdmob::BannerView_OnAdFailedToLoad(const std::string&) {
    if (NextUnit(Walk(AdFormat::Banner)))
        RequestBanner();
    else
        ResetBanner();
}

void AdNetworkAdmob::BannerView_OnPaidEvent(const AdValue& value) {
    ReportRevenue(bannerImp, value, bannerGA_);
}

// Adds one frame's time per call, so it has to be called once a frame. Time counts only while the
// banner is wanted, and with a refresh time of 30 the banner is replaced on the first call that
// takes the timer past 30 s.
void AdNetworkAdmob::RefreshBanner() {
    if (!BannerStatus || BannerRefreshTime < 0) return;
    BannerTimer += engine().time().deltaTime;
    if (BannerTimer > BannerRefreshTime) {
        // The reset has to come first: with BannerStatus still set ShowBanner would return at
        // once, and with the old view still there it would show that again.
        ResetBanner();
        ShowBanner(); // a fresh request from the first identifier
    }
}

// The view is kept, so the next ShowBanner brings it back without a new request. The refresh timer
// starts over.
void AdNetworkAdmob::HideBanner() {
    if (bannerView) bannerView->hide();
    BannerTimer = 0;
    BannerStatus = false;
}

void AdNetworkAdmob::PauseBanner() {
    // Saved before HideBanner clears BannerStatus; ResumeBanner shows the banner again only if it
    // was wanted at this point.
    BannerWasActive = BannerStatus;
    HideBanner();
}

void AdNetworkAdmob::ResumeBanner() {
    if (BannerWasActive) ShowBanner();
}

void AdNetworkAdmob::DestroyBanner() { ResetBanner(); }

// ---- MREC -------------------------------------------------------------------------------

void AdNetworkAdmob::ShowMREC() {
    // Follows the same rules as ShowBanner, with MrecStatus as the wish to show. There is no timed
    // refresh for this format.
    if (!isInitialized || MrecStatus) return;
    MrecStatus = true;
    if (mrecView)
        mrecView->show();
    else
        RequestMREC();
}

void AdNetworkAdmob::RequestMREC() {
    auto& m = manager();
    int serial = 0;
    const std::string id = StartRequest(Walk(AdFormat::MREC), serial);
    if (id.empty()) return;
    // As with the banner, the old view is given up only after StartRequest has found a unit.
    if (mrecView) mrecView->destroy();
    mrecView.reset();
    platform::ads::BannerListener l;
    l.onFailedToLoad = onMainThread(this, [serial](AdNetworkAdmob& a, std::string e) {
        if (a.mrecSerial_ == serial) a.MrecView_OnAdFailedToLoad(e);
    });
    l.onPaid = onMainThread(this, [](AdNetworkAdmob& a, AdValue v) { a.MrecView_OnPaidEvent(v); });
    mrecView = platform::primaryAds().createBanner(id, platform::ads::kMediumRectangle,
                                                   m.AdmobMrecPos, std::move(l));
    mrecView->load(CreateAdRequest());
}

// Unlike ResetBanner this leaves MrecStatus alone, so callers that give up the MREC clear it
// themselves.
void AdNetworkAdmob::ResetMrec() {
    if (mrecView) mrecView->destroy();
    mrecView.reset();
    mrecIndex = 0;
}

void AdNetworkAdmob::MrecView_OnAdFailedToLoad(const std::string&) {
    if (NextUnit(Walk(AdFormat::MREC))) {
        RequestMREC();
    } else {
        manager().DestroyMREC();
        // Without this the next ShowMREC would be stopped by its own guard.
        MrecStatus = false;
    }
}

void AdNetworkAdmob::MrecView_OnPaidEvent(const AdValue& value) {
    ReportRevenue(mrecImp, value, mrecGA_);
}

void AdNetworkAdmob::HideMREC() {
    if (mrecView) mrecView->hide();
    MrecStatus = false;
}

void AdNetworkAdmob::PauseMrec() {
    // Must precede HideMREC, which clears the status that ResumeMrec depends on.
    MrecWasActive = MrecStatus;
    HideMREC();
}

void AdNetworkAdmob::ResumeMrec() {
    if (MrecWasActive) ShowMREC();
}

// A destroyed MREC is no longer meant to be on screen, so the next ShowMREC makes a new one.
void AdNetworkAdmob::DestroyMREC() {
    ResetMrec();
    MrecStatus = false;
}

// ---- interstitial -----------------------------------------------------------------------

void AdNetworkAdmob::RequestInterstitial() {
    // Interstitials are loaded ahead, at initialization and after each close, so that one can be
    // ready when it is asked for.
    int serial = 0;
    const std::string id = StartRequest(Walk(AdFormat::Interstitial), serial);
    if (id.empty()) return;
    // StartRequest has already raised the serial, so a close event caused by this destroy is
    // dropped and cannot start another request.
    if (interstitialAd) interstitialAd->destroy();
    auto l = FullScreenEvents(Walk(AdFormat::Interstitial), serial,
                              &AdNetworkAdmob::InterstitialAd_OnAdClosed,
                              &AdNetworkAdmob::InterstitialAd_OnAdFailedToLoad,
                              &AdNetworkAdmob::InterstitialAd_OnPaidEvent,
                              &AdNetworkAdmob::InterstitialAd_OnAdDidRecordImpression);
    interstitialAd = platform::primaryAds().createInterstitial(id, std::move(l));
    interstitialAd->load(CreateAdRequest());
}

// Shared check behind HasInterstitial and HasRewarded. It answers false even when it starts a
// request, since loading finishes later; with doRequest false it only looks.
bool AdNetworkAdmob::Loaded(const std::shared_ptr<platform::ads::FullScreenAd>& ad,
                            void (AdNetworkAdmob::*request)(), bool doRequest) {
    if (!isInitialized) return false;
    if (ad && ad->isLoaded()) return true;
    if (doRequest) (this->*request)();
    return false;
}

bool AdNetworkAdmob::HasInterstitial(bool doRequest) {
    return Loaded(interstitialAd, &AdNetworkAdmob::RequestInterstitial, doRequest);
}

void AdNetworkAdmob::ShowInterstitial() {
    // Checks only that an ad object exists; whether it has loaded is for HasInterstitial to tell.
    if (interstitialAd) interstitialAd->show();
}

void AdNetworkAdmob::InterstitialAd_OnAdClosed() {
    // A shown ad is spent, so its replacement is requested at once, starting again from the first
    // identifier.
    interIndex = 0;
    RequestInterstitial();
}

void AdNetworkAdmob::InterstitialAd_OnAdFailedToLoad(const std::string&) {
    if (NextUnit(Walk(AdFormat::Interstitial))) RequestInterstitial();
    // else it rests at the first until the manager asks again
}

void AdNetworkAdmob::InterstitialAd_OnPaidEvent(const AdValue& value) {
    ReportRevenue(interImp, value, interGA_);
}

void AdNetworkAdmob::InterstitialAd_OnAdDidRecordImpression() {
    AnalyticsManager::ReportPlacement(AdFormat::Interstitial);
}

// ---- rewarded ---------------------------------------------------------------------------

void AdNetworkAdmob::RequestRewardedAd() {
    // Same steps as the interstitial, plus the reward callback.
    int serial = 0;
    const std::string id = StartRequest(Walk(AdFormat::Rewarded), serial);
    if (id.empty()) return;
    if (rewardedAd) rewardedAd->destroy();
    auto l = FullScreenEvents(
        Walk(AdFormat::Rewarded), serial, &AdNetworkAdmob::RewardedAd_OnAdClosed,
        &AdNetworkAdmob::RewardedAd_OnAdFailedToLoad, &AdNetworkAdmob::RewardedAd_OnPaidEvent,
        &AdNetworkAdmob::RewardedAd_OnAdDidRecordImpression);
    // Added here because FullScreenEvents does not cover rewards. It has no serial check, so a
    // reward counts even if its ad has been replaced since.
    l.onUserEarnedReward =
        onMainThread(this, [](AdNetworkAdmob& a) { a.RewardedAd_OnUserEarnedReward(); });
    rewardedAd = platform::primaryAds().createRewarded(id, std::move(l));
    rewardedAd->load(CreateAdRequest());
}

bool AdNetworkAdmob::HasRewarded(bool doRequest) {
    return Loaded(rewardedAd, &AdNetworkAdmob::RequestRewardedAd, doRequest);
}

void AdNetworkAdmob::ShowRewardedAd() {
    if (rewardedAd) rewardedAd->show();
}

void AdNetworkAdmob::RewardedAd_OnAdClosed() {
    rewardIndex = 0;
    RequestRewardedAd();
}

void AdNetworkAdmob::RewardedAd_OnAdFailedToLoad(const std::string&) {
    if (NextUnit(Walk(AdFormat::Rewarded))) RequestRewardedAd();
}

void AdNetworkAdmob::RewardedAd_OnPaidEvent(const AdValue& value) {
    ReportRevenue(rewardedImp, value, rewardGA_);
}

void AdNetworkAdmob::RewardedAd_OnUserEarnedReward() {
    auto& m = manager();
    // The callback is optional and stays set after the call; nothing here clears it.
    if (m.OnRewardCompleted) m.OnRewardCompleted();
}

void AdNetworkAdmob::RewardedAd_OnAdDidRecordImpression() {
    AnalyticsManager::ReportPlacement(AdFormat::Rewarded);
}

// ---- app-open ---------------------------------------------------------------------------

void AdNetworkAdmob::RequestAppOpenAd() {
    int serial = 0;
    const std::string id = StartRequest(Walk(AdFormat::AppOpen), serial);
    if (id.empty()) return;
    // Set only after an identifier was found. Set any earlier, a return for lack of one would
    // leave it on and keep ShowAppOpen from ever requesting again.
    LoadingAppOpen = true;
    auto& sdk = platform::primaryAds();
    sdk.loadAppOpen(
        id, sdk.orientation(), CreateAdRequest(),
        onMainThread(this, [serial](AdNetworkAdmob& a, std::shared_ptr<platform::ads::AppOpenAd> ad,
                                    std::string error) {
            // A stale answer is dropped whole and leaves LoadingAppOpen set, as the flag now
            // belongs to the newer request.
            if (a.appOpenSerial_ == serial) a.AppOpenResponse(std::move(ad), error);
        }));
}

void AdNetworkAdmob::AppOpenResponse(std::shared_ptr<platform::ads::AppOpenAd> ad,
                                     const std::string& error) {
    LoadingAppOpen = false;
    // A missing ad counts as a failure even when no error text came with it.
    if (!error.empty() || !ad) {
        LoadNextAppOpen();
        return;
    }
    appOpenAd = std::move(ad);
    // Equals the serial of the request being answered, because the loading callback has just
    // compared the two.
    int serial = appOpenSerial_;
    auto current = [serial](AdNetworkAdmob& a) { return a.appOpenSerial_ == serial; };
    platform::ads::AppOpenListener l;
    l.onPresented = onMainThread(this, [current](AdNetworkAdmob& a) {
        if (current(a)) a.AppOpenAd_OnAdDidPresentFullScreenContent();
    });
    l.onFailedToPresent = onMainThread(this, [current](AdNetworkAdmob& a, std::string e) {
        if (current(a)) a.AppOpenAd_OnAdFailedToPresentFullScreenContent(e);
    });
    l.onDismissed = onMainThread(this, [current](AdNetworkAdmob& a) {
        if (current(a)) a.AppOpenAd_OnAdDidDismissFullScreenContent();
    });
    l.onPaid = onMainThread(this, [](AdNetworkAdmob& a, AdValue v) { a.AppOpenAd_OnPaidEvent(v); });
    appOpenAd->setListener(std::move(l));
    if (ShowAppOpenOnLoad) {
        // Cleared before the manager is called, so the wish to show on load is used up once.
        ShowAppOpenOnLoad = false;
        manager().ShowAppOpen(); // the manager applies its app-open timer
    }
}

// With no ad at hand this only requests one, unless a load is under way. That ad then waits for a
// later call, as ShowAppOpenOnLoad is not set here.
void AdNetworkAdmob::ShowAppOpen() {
    if (!isInitialized || m_IsShowingAppOpenAd) return;
    if (appOpenAd) {
        // Banners are taken down before the ad covers the screen; its dismissal brings them back
        // through ResumeAllBanners.
        manager().HideAllBanners();
        appOpenAd->show();
    } else if (!LoadingAppOpen) {
        RequestAppOpenAd();
    }
}

void AdNetworkAdmob::AppOpenAd_OnAdDidPresentFullScreenContent() { m_IsShowingAppOpenAd = true; }

void AdNetworkAdmob::AppOpenAd_OnAdDidDismissFullScreenContent() {
    // The dismissed ad is destroyed and the next one requested from the first identifier, ready
    // for a later ShowAppOpen.
    appOpenIndex = 0;
    m_IsShowingAppOpenAd = false;
    if (appOpenAd) appOpenAd->destroy();
    appOpenAd.reset();
    RequestAppOpenAd();
    manager().ResumeAllBanners();
}

void AdNetworkAdmob::AppOpenAd_OnAdFailedToPresentFullScreenContent(const std::string&) {
    LoadNextAppOpen();
}

// Common path for an ad that failed to load and one that failed to present. After the last
// identifier no request follows, and the walk rests at the first until ShowAppOpen asks again.
void AdNetworkAdmob::LoadNextAppOpen() {
    m_IsShowingAppOpenAd = false;
    if (appOpenAd) appOpenAd->destroy();
    appOpenAd.reset();
    if (NextUnit(Walk(AdFormat::AppOpen))) RequestAppOpenAd();
}

// Drops the ad without requesting another; the position in the identifier list stays as it is.
void AdNetworkAdmob::DestroyAppOpen() {
    m_IsShowingAppOpenAd = false;
    if (appOpenAd) appOpenAd->destroy();
    appOpenAd.reset();
}

void AdNetworkAdmob::AppOpenAd_OnPaidEvent(const AdValue& value) {
    ReportRevenue(appOpenImp, value, appOpenGA_);
}

// ---- revenue ----------------------------------------------------------------------------

void AdNetworkAdmob::ReportRevenue(const AdImpressionData& imp, const AdValue& value,
                                   bool gameAnalytics) const {
    std::string format = AdFormatName(imp.Format);
    // The network reports millionths of the currency unit: 2500 micros become 0.0025.
    double amount = static_cast<double>(value.valueMicros) / 1000000.0;
    if (gameAnalytics)
        platform::gameAnalytics().adImpression("Admob", {{"format", format},
                                                         {"unit", imp.AdUnit},
                                                         {"value", amount},
                                                         {"currency", value.currencyCode}});
    // Comes after the GameAnalytics report, so that one does not depend on the app analytics
    // having started.
    if (!platform::appAnalytics().started()) return;
    platform::appAnalytics().logEvent(
        "ad_impression",
        {{"ad_platform", "Admob"},
         {"ad_source", "Simple Admob"},
         {"ad_unit_name", format + "(" + std::to_string(imp.Index) + ")_" + imp.AdUnit},
         {"ad_format", "Admob_" + format},
         {"value", amount},
         {"currency", value.currencyCode}});
}

// Registers the walk positions, status flags and timer. Request serials, impression data and the
// per-request analytics flags are left out.
SALON_REFLECT_DERIVED(AdNetworkAdmob, AdNetworkBase, r) {
    r.field("bannerIndex", &AdNetworkAdmob::bannerIndex);
    r.field("mrecIndex", &AdNetworkAdmob::mrecIndex);
    r.field("interIndex", &AdNetworkAdmob::interIndex);
    r.field("rewardIndex", &AdNetworkAdmob::rewardIndex);
    r.field("appOpenIndex", &AdNetworkAdmob::appOpenIndex);
    r.field("m_IsShowingAppOpenAd", &AdNetworkAdmob::m_IsShowingAppOpenAd);
    r.field("logGA_ILRD", &AdNetworkAdmob::logGA_ILRD);
    r.field("MrecStatus", &AdNetworkAdmob::MrecStatus);
    r.field("BannerStatus", &AdNetworkAdmob::BannerStatus);
    r.field("MrecWasActive", &AdNetworkAdmob::MrecWasActive);
    r.field("BannerWasActive", &AdNetworkAdmob::BannerWasActive);
    r.field("LoadingAppOpen", &AdNetworkAdmob::LoadingAppOpen);
    r.field("ShowAppOpenOnLoad", &AdNetworkAdmob::ShowAppOpenOnLoad);
    r.field("BannerRefreshTime", &AdNetworkAdmob::BannerRefreshTime);
    r.field("BannerTimer", &AdNetworkAdmob::BannerTimer);
    r.method("ShowBanner", &AdNetworkAdmob::ShowBanner);
    r.method("HideBanner", &AdNetworkAdmob::HideBanner);
    r.method("PauseBanner", &AdNetworkAdmob::PauseBanner);
    r.method("ResumeBanner", &AdNetworkAdmob::ResumeBanner);
    r.method("DestroyBanner", &AdNetworkAdmob::DestroyBanner);
    r.method("ShowMREC", &AdNetworkAdmob::ShowMREC);
    r.method("HideMREC", &AdNetworkAdmob::HideMREC);
    r.method("DestroyMREC", &AdNetworkAdmob::DestroyMREC);
    r.method("ShowInterstitial", &AdNetworkAdmob::ShowInterstitial);
    r.method("ShowRewardedAd", &AdNetworkAdmob::ShowRewardedAd);
    r.method("ShowAppOpen", &AdNetworkAdmob::ShowAppOpen);
    r.order(-900); // after the manager, before the scene's callers
}

} // namespace game
