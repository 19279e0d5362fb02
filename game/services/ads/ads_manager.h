// The one object through which every scene asks for ads. It paces interstitials and app-open
// ads, routes each request to the mediation or the primary network by a quick ping, and
// hands the game's reward to the network that shows a rewarded video. The first manager to
// wake becomes the instance and survives every load; later copies remove themselves.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/services/ads/ad_network_admob.h"
#include "game/services/ads/ad_network_applovin.h"
#include "game/services/ads/ad_types.h"
#include "game/services/ads/ads_remote_settings.h"
#include "game/services/ads/internet_speed_test.h"
#include "game/shell/singleton_x.h"
#include "platform/ads/mediation_sdk.h"
#include "platform/ads/primary_sdk.h"

namespace game {

class AdsManager : public SingletonX<AdsManager> {
    SALON_COMPONENT(AdsManager)
public:
    // Designer-set.
    bool PersonalizedAds = false;
    bool IsForFamily = true;
    bool TestAds = false;
    engine::Ref<AdNetworkAdmob> Admob;
    engine::Ref<AdNetworkAppLovin> Applovin;
    engine::Ref<InternetSpeedTest> InternetSpeed;
    engine::Ref<FetchAdsRemoteSettings> RemoteSettings;
    std::string AppID;
    std::vector<std::string> BannerIDs, MrecIDs, InterstitialIDs, RewardedIDs, AppOpenIDs;
    std::string MaxBanner, MaxInterstitial, MaxRewarded;
    BannerWidth AdmobBannerSize = BannerWidth::Full;
    platform::ads::AdPosition AdmobBannerPos = platform::ads::AdPosition::Bottom;
    platform::ads::AdPosition AdmobMrecPos = platform::ads::AdPosition::BottomLeft;
    platform::ads::BannerPosition MaxBannerPos = platform::ads::BannerPosition::BottomCenter;
    engine::Color MaxBannerBg{0, 0, 0, 0};
    std::string PrivacyPolicy, MoreGames, gifAdsDropboxLink, textToShare;

    // Run-time.
    using OnAdnetworkInit = std::function<void()>;
    std::function<void()> OnRewardCompleted, OnMaxBannerLoaded, OnMaxBannerFailed;
    static inline OnAdnetworkInit OnAdmobInitSuccess, OnApplovinInitSuccess;
    int InterstitialCount = 0;
    float InterstitialTimer = 0; // game-clock seconds
    int RewardedCount = 0;
    float AppOpenTimer = 3;
    int NextAppOpenDelay = 5;
    float RamSize = -1; // GB, -1 until measured

    // The instance, or a content error naming the caller when this run has none.
    static AdsManager& Required();

    void awake() override;
    void onApplicationPause(bool paused) override;

    // Starts the networks once per run, and only after the privacy policy was accepted.
    void Initialize_AdNetworks();
    void ShowBanner();
    void HideBanner();
    void DestroyBanner();
    void HideAllBanners();
    void ResumeAllBanners();
    void ShowMREC();
    void HideMREC();
    void DestroyMREC();
    void RepositionMREC(int newPos);
    void ShowInterstitial(std::vector<std::string> placementName = {});
    void ShowInterstitial_Static(std::vector<std::string> placementName = {});
    void ShowRewarded(std::function<void()> UserReward,
                      std::vector<std::string> placementName = {});
    void ShowAppOpen();
    void SetAppOpenAutoShow(bool value);
    void ExtendInterstitialTime();
    void ResetInterstitialTime();
    void ExtendAppOpenTime();
    bool HasInterstitial();
    bool ReadyForNextInterstitial() const;
    bool HasRewarded();
    std::string RateUsLink() const;
    // The mediation SDK's key, a setting (content/settings/mediation.json, "sdkKey"); "" with
    // one log line naming the file when it is missing. It is never logged, shown or reflected.
    static std::string MaxSdkKey();
    float Ram();

    // The binding forms (one placement name, "" for none).
    void ShowInterstitialNamed(std::string placement);
    void ShowInterstitialStaticNamed(std::string placement);
    bool startupBegun() const { return startupBegun_; }

private:
    engine::Task StartUp();
    void CountAppOpenOpportunity(int& count, int allowAfter);
    float now() const;
    bool startupBegun_ = false;
};

} // namespace game
