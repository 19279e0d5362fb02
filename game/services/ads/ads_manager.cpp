/*
 * Starts the two ad networks in a timed sequence and decides which of them serves each banner,
 * interstitial and rewarded request. The mediation network goes first when it has an ad (for
 * full-screen ads, only if the ping is fine), and the primary network is the fallback; MREC and
 * app-open ads come from the primary alone. InterstitialTimer and AppOpenTimer hold the time until
 * which those ads are held back, and showing one kind of ad can move the timer of another.
 * Callbacks that run later hold a Ref to the manager and stop if it is gone.
 */
#include "game/services/ads/ads_manager.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "engine/core/log.h"
#include "game/services/ads/ad_constants.h"
#include "game/services/ads/analytics_manager.h"
#include "game/services/ads/thread_dispatcher.h"
#include "game/services/store_link.h"
#include "nlohmann/json.hpp"
#include "platform/platform.h"

namespace game {

// Relies on contentError not returning, as there is no manager to hand back after it.
AdsManager& AdsManager::Required() {
    if (auto* m = Instance()) return *m;
    engine::contentError("no AdsManager in this run (the launch scene holds it)");
}

// InterstitialTimer and AppOpenTimer are both set from and compared with this clock, in seconds.
float AdsManager::now() const { return static_cast<float>(engine().time().time); }

// ---- singleton --------------------------------------------------------------------------

void AdsManager::awake() {
    AdsManager* existing = m_Instance.get();
    if (existing && existing != this) {
        // A copy in a scene loaded again: nothing else on it may wake or start.
        gameObject().setActive(false);
        engine().destroy(gameObject());
        return;
    }
    // The first manager to wake becomes the instance and outlives scene changes, so its timers,
    // counts and adapters carry over.
    m_Instance = this;
    engine().dontDestroyOnLoad(gameObject());
}

void AdsManager::onApplicationPause(bool paused) {
    // The instance test keeps a duplicate from asking for an ad; whether enough time has passed is
    // left to ShowAppOpen.
    if (!paused && m_Instance.get() == this) ShowAppOpen(); // back from the background
}

// ---- start-up ---------------------------------------------------------------------------

void AdsManager::Initialize_AdNetworks() {
    // Tested before startupBegun_ is set, so a call refused here can be repeated once the policy
    // is accepted.
    if (!AdConstants::PolicyAccepted()) {
        engine::log::info("AdsManager: privacy policy not accepted; ad networks not started");
        return;
    }
    if (startupBegun_) {
        engine::log::info("AdsManager: ad networks already started in this run");
        return;
    }
    // Set before the coroutine runs: StartUp may wait a long time for a connection, and a second
    // call meanwhile must not start another.
    startupBegun_ = true;
    platform::device().setScreenNeverSleeps(true);
    ThreadDispatcher::Initialize();
    AdsRemoteSettings::Initialize();
    startCoroutine(StartUp(), "StartUp");
}

engine::Task AdsManager::StartUp() {
    // Without a connection nothing below is started; the test is repeated every 15 seconds for as
    // long as it takes.
    while (!AdConstants::InternetAvailable())
        co_await engine::waitRealtime(15);
    co_await engine::endOfFrame();
    // Remote settings come first because later steps read them: the memory test below looks at
    // ShowMediationOn2GB six seconds of waits later (1 + 1 + 1 + 3).
    RemoteSettings->Initialize();
    co_await engine::waitRealtime(1);
    Admob->Initialize();
    co_await engine::waitRealtime(1);
    platform::appAnalytics().start();
    co_await engine::waitRealtime(1);
    platform::gameAnalytics().start();
    co_await engine::waitRealtime(3);
    // In whole tenths of a GB, so 2.0 and 1.0 compare exactly.
    long tenths = std::lround(Ram() * 10);
    // Above 2.0 GB mediation starts regardless, from 1.0 to 2.0 only if the setting allows it, and
    // below 1.0 not at all. For example 3072 MB gives 30 and passes, 1536 MB gives 15 and needs
    // the setting, 512 MB gives 5 and is refused.
    if (tenths > 20 || (tenths >= 10 && AdsRemoteSettings::Instance().ShowMediationOn2GB))
        Applovin->Initialize();
    engine::Ref<AdsManager> self(this);
    // Swaps a primary banner that is on screen for the mediation one just loaded. If the primary
    // is not showing, nothing is shown, so a load cannot bring up a banner nobody asked for.
    OnMaxBannerLoaded = [self] {
        AdsManager* m = self.get();
        if (!m) return;
        AdNetworkAdmob& primary = *m->Admob;
        if (!primary.BannerStatus) return;
        if (primary.bannerView) primary.bannerView->hide();
        primary.BannerTimer = 0;
        // Cleared so that the next load event does not repeat the swap.
        primary.BannerStatus = false;
        m->Applovin->ShowBanner();
    };
    // The way back: when the mediation banner that should be showing fails, the primary takes
    // over. Clearing BannerStatus makes later failed retries return at the test above instead of
    // showing the primary again.
    OnMaxBannerFailed = [self] {
        AdsManager* m = self.get();
        if (!m || !m->Applovin->BannerStatus) return;
        m->Admob->ShowBanner();
        m->Applovin->BannerStatus = false;
    };
}

float AdsManager::Ram() {
    // -1 means not measured yet; after the first call the stored value is returned.
    if (RamSize != -1) return RamSize;
    // Whole tenths of a GB, rounded up: 2048 MB is exactly 2.0.
    long long mb = std::max(0, platform::device().memoryMB());
    // Adding 1023 before the integer division by 1024 rounds up. 1900 MB gives (19000 + 1023) /
    // 1024 = 19, so 1.9; plain division would give 18.
    RamSize = static_cast<float>((mb * 10 + 1023) / 1024) / 10.0f;
    return RamSize;
}

// ---- banners ----------------------------------------------------------------------------

void AdsManager::ShowBanner() {
    // If the mediation banner is not loaded yet, the primary fills in and OnMaxBannerLoaded swaps
    // them later.
    if (Applovin->isInitialized && Applovin->BannerLoaded)
        Applovin->ShowBanner();
    else
        Admob->ShowBanner();
}

void AdsManager::HideBanner() {
    Applovin->HideBanner();
    Admob->HideBanner();
}

void AdsManager::DestroyBanner() {
    // The mediation banner is only hidden and stays loaded, so a later ShowBanner can use it at
    // once.
    Applovin->HideBanner();
    Admob->DestroyBanner();
}

// Unlike HideBanner, pausing notes which banners were on, so that ResumeAllBanners can bring back
// those and no others.
void AdsManager::HideAllBanners() {
    Admob->PauseBanner();
    Admob->PauseMrec();
    Applovin->PauseBanner();
}

void AdsManager::ResumeAllBanners() {
    Admob->ResumeBanner();
    Admob->ResumeMrec();
    Applovin->ResumeBanner();
}

void AdsManager::ShowMREC() { Admob->ShowMREC(); }
void AdsManager::HideMREC() { Admob->HideMREC(); }
void AdsManager::DestroyMREC() { Admob->DestroyMREC(); }

void AdsManager::RepositionMREC(int newPos) {
    auto pos = static_cast<platform::ads::AdPosition>(newPos);
    // Asking for the current position must not cost a loaded MREC; only a real change destroys it.
    if (pos == AdmobMrecPos) return;
    AdmobMrecPos = pos;
    DestroyMREC();
}

// ---- interstitials ----------------------------------------------------------------------

void AdsManager::CountAppOpenOpportunity(int& count, int allowAfter) {
    // With allowAfter at 2, the first and second calls push AppOpenTimer forward, and the third
    // takes the count to 3, resets it to 0 and leaves the timer alone. With 0, no call pushes it.
    ++count;
    if (count > allowAfter)
        count = 0; // this one lets an app-open ad follow
    else
        AppOpenTimer = now() + static_cast<float>(NextAppOpenDelay);
}

void AdsManager::ShowInterstitial(std::vector<std::string> placementName) {
    const auto& settings = AdsRemoteSettings::Instance();
    // HasInterstitial is false during the waiting time, so calls that come too early do not
    // advance the count.
    if (HasInterstitial())
        CountAppOpenOpportunity(InterstitialCount, settings.AppOpenAfterXInterstitials);
    if (now() <= InterstitialTimer) return;
    AnalyticsManager::PlacementName = std::move(placementName);
    engine::Ref<AdsManager> self(this);
    InternetSpeed->CheckPings([self](bool pingIsFine) {
        AdsManager* m = self.get();
        if (!m) return;
        // The wait restarts when the ping result arrives, whether or not an ad is then shown. With
        // a delay of 30 and a result at 100, the next interstitial must wait until after 130.
        m->InterstitialTimer =
            m->now() + static_cast<float>(AdsRemoteSettings::Instance().NextInterstitialDelay);
        // A poor ping skips mediation without even a load request. With a good one, a network that
        // has nothing ready starts loading and the turn passes to the primary.
        if (pingIsFine && m->Applovin->HasInterstitial(true))
            m->Applovin->ShowInterstitial();
        else if (m->Admob->HasInterstitial(true))
            m->Admob->ShowInterstitial();
    });
}

void AdsManager::ShowInterstitial_Static(std::vector<std::string> placementName) {
    const auto& settings = AdsRemoteSettings::Instance();
    if (HasInterstitial())
        CountAppOpenOpportunity(InterstitialCount, settings.AppOpenAfterXInterstitials);
    if (now() <= InterstitialTimer) return;
    AnalyticsManager::PlacementName = std::move(placementName);
    engine::Ref<AdsManager> self(this);
    // Waits for the ping check as ShowInterstitial does but ignores its result, since only the
    // primary network is used here.
    InternetSpeed->CheckPings([self](bool) {
        AdsManager* m = self.get();
        if (!m) return;
        m->InterstitialTimer =
            m->now() + static_cast<float>(AdsRemoteSettings::Instance().NextInterstitialDelay);
        if (m->Admob->HasInterstitial(true)) m->Admob->ShowInterstitial();
    });
}

void AdsManager::ShowInterstitialNamed(std::string placement) {
    // An empty name leaves the placement to the default argument instead of passing a list with
    // one empty entry.
    if (placement.empty())
        ShowInterstitial();
    else
        ShowInterstitial({std::move(placement)});
}

void AdsManager::ShowInterstitialStaticNamed(std::string placement) {
    if (placement.empty())
        ShowInterstitial_Static();
    else
        ShowInterstitial_Static({std::move(placement)});
}

bool AdsManager::HasInterstitial() {
    // Passing false keeps this a pure question: no load starts.
    return (Admob->HasInterstitial(false) || Applovin->HasInterstitial(false)) &&
           now() > InterstitialTimer;
}

bool AdsManager::ReadyForNextInterstitial() const { return now() > InterstitialTimer; }

void AdsManager::ExtendInterstitialTime() {
    InterstitialTimer =
        now() + static_cast<float>(AdsRemoteSettings::Instance().NextInterstitialDelay);
}

void AdsManager::ResetInterstitialTime() { InterstitialTimer = 0; }

// ---- rewarded ---------------------------------------------------------------------------

void AdsManager::ShowRewarded(std::function<void()> UserReward,
                              std::vector<std::string> placementName) {
    if (!AdConstants::InternetAvailable()) {
        platform::device().toast("Sorry, No Internet Connection!", true);
        return;
    }
    // Stored only after the internet test, so a refused call leaves the earlier callback in place.
    // The adapter calls it when the reward is earned.
    OnRewardCompleted = std::move(UserReward);
    AnalyticsManager::PlacementName = std::move(placementName);
    if (HasRewarded())
        CountAppOpenOpportunity(RewardedCount, AdsRemoteSettings::Instance().AppOpenAfterXRewarded);
    engine::Ref<AdsManager> self(this);
    InternetSpeed->CheckPings([self](bool pingIsFine) {
        AdsManager* m = self.get();
        if (!m) return;
        // A rewarded request also holds back the next interstitial, though it does not itself wait
        // for InterstitialTimer.
        m->InterstitialTimer =
            m->now() + static_cast<float>(AdsRemoteSettings::Instance().NextInterstitialDelay);
        if (pingIsFine && m->Applovin->HasRewarded(true))
            m->Applovin->ShowRewardedAd();
        else if (m->Admob->HasRewarded(true))
            m->Admob->ShowRewardedAd();
        else
            platform::device().toast("Sorry, No Video Available!", true);
    });
}

bool AdsManager::HasRewarded() { return Admob->HasRewarded(false) || Applovin->HasRewarded(false); }

// ---- app-open ---------------------------------------------------------------------------

void AdsManager::ShowAppOpen() {
    // Spares the queue a request that is already too early.
    if (!(now() > AppOpenTimer)) return;
    engine::Ref<AdsManager> self(this);
    ThreadDispatcher::Enqueue([self] {
        AdsManager* m = self.get();
        // Tested again here: two requests queued in one frame must not both show.
        if (!m || !(m->now() > m->AppOpenTimer)) return;
        // Moved before the ad is shown, which is what stops a second queued request: at time 50
        // with a delay of 30 the first sets 80, and the second finds 50 is not above it.
        m->AppOpenTimer = m->now() + static_cast<float>(m->NextAppOpenDelay);
        m->Admob->ShowAppOpen();
    });
}

void AdsManager::SetAppOpenAutoShow(bool value) { Admob->ShowAppOpenOnLoad = value; }

void AdsManager::ExtendAppOpenTime() {
    AppOpenTimer = now() + static_cast<float>(NextAppOpenDelay);
}

std::string AdsManager::MaxSdkKey() {
    const std::string file = platform::contentDir() + "/settings/mediation.json";
    std::ifstream in(file);
    // Parsed with exceptions off: a missing or malformed file gives a discarded value, which fails
    // is_object() and ends in the warning below.
    const auto j = nlohmann::json::parse(in, nullptr, false);
    if (in && j.is_object() && j.contains("sdkKey") && j["sdkKey"].is_string())
        return j["sdkKey"].get<std::string>();
    engine::log::warn("AdsManager: " + file +
                      " has no \"sdkKey\" text; the mediation network "
                      "starts without its key");
    return "";
}

std::string AdsManager::RateUsLink() const {
    return StoreLink(StorePage::AppDetails, platform::device().appIdentifier());
}

SALON_REFLECT(AdsManager, r) {
    r.field("PersonalizedAds", &AdsManager::PersonalizedAds);
    r.field("IsForFamily", &AdsManager::IsForFamily);
    r.field("TestAds", &AdsManager::TestAds);
    r.field("Admob", &AdsManager::Admob);
    r.field("Applovin", &AdsManager::Applovin);
    r.field("InternetSpeed", &AdsManager::InternetSpeed);
    r.field("RemoteSettings", &AdsManager::RemoteSettings);
    r.field("AppID", &AdsManager::AppID);
    r.field("BannerIDs", &AdsManager::BannerIDs);
    r.field("MrecIDs", &AdsManager::MrecIDs);
    r.field("InterstitialIDs", &AdsManager::InterstitialIDs);
    r.field("RewardedIDs", &AdsManager::RewardedIDs);
    r.field("AppOpenIDs", &AdsManager::AppOpenIDs);
    r.field("MaxBanner", &AdsManager::MaxBanner);
    r.field("MaxInterstitial", &AdsManager::MaxInterstitial);
    r.field("MaxRewarded", &AdsManager::MaxRewarded);
    r.field("AdmobBannerSize", &AdsManager::AdmobBannerSize);
    r.field("AdmobBannerPos", &AdsManager::AdmobBannerPos);
    r.field("AdmobMrecPos", &AdsManager::AdmobMrecPos);
    r.field("MaxBannerPos", &AdsManager::MaxBannerPos);
    r.field("MaxBannerBg", &AdsManager::MaxBannerBg);
    r.field("PrivacyPolicy", &AdsManager::PrivacyPolicy);
    r.field("MoreGames", &AdsManager::MoreGames);
    r.field("gifAdsDropboxLink", &AdsManager::gifAdsDropboxLink);
    r.field("textToShare", &AdsManager::textToShare);
    r.field("InterstitialCount", &AdsManager::InterstitialCount);
    r.field("InterstitialTimer", &AdsManager::InterstitialTimer);
    r.field("RewardedCount", &AdsManager::RewardedCount);
    r.field("AppOpenTimer", &AdsManager::AppOpenTimer);
    r.field("NextAppOpenDelay", &AdsManager::NextAppOpenDelay);
    r.field("RamSize", &AdsManager::RamSize);
    r.method("Initialize_AdNetworks", &AdsManager::Initialize_AdNetworks);
    r.method("ShowBanner", &AdsManager::ShowBanner);
    r.method("HideBanner", &AdsManager::HideBanner);
    r.method("DestroyBanner", &AdsManager::DestroyBanner);
    r.method("HideAllBanners", &AdsManager::HideAllBanners);
    r.method("ResumeAllBanners", &AdsManager::ResumeAllBanners);
    r.method("ShowMREC", &AdsManager::ShowMREC);
    r.method("HideMREC", &AdsManager::HideMREC);
    r.method("DestroyMREC", &AdsManager::DestroyMREC);
    r.method("RepositionMREC", &AdsManager::RepositionMREC);
    // Callers by name get the version that takes a single text, under the name of the one that
    // takes a list.
    r.method("ShowInterstitial", &AdsManager::ShowInterstitialNamed);
    r.method("ShowInterstitial_Static", &AdsManager::ShowInterstitialStaticNamed);
    r.method("ShowAppOpen", &AdsManager::ShowAppOpen);
    r.method("SetAppOpenAutoShow", &AdsManager::SetAppOpenAutoShow);
    r.method("ExtendInterstitialTime", &AdsManager::ExtendInterstitialTime);
    r.method("ResetInterstitialTime", &AdsManager::ResetInterstitialTime);
    r.method("ExtendAppOpenTime", &AdsManager::ExtendAppOpenTime);
    r.order(-1000); // wakes first: a copy deactivates itself before its companions wake
}

} // namespace game
