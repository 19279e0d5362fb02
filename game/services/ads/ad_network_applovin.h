// The mediation network's adapter: one banner, interstitial and rewarded unit each (the SDK
// runs its own waterfall); its banner is loaded again on a timer after a failure. Never
// started on devices that render through OpenGL ES 2.0.
#pragma once
#include <string>

#include "game/services/ads/ad_network_base.h"
#include "platform/ads/mediation_sdk.h"

namespace game {

class AdNetworkAppLovin : public AdNetworkBase {
    SALON_COMPONENT(AdNetworkAppLovin)
public:
    std::string BannerID, InterstitialID, RewardedID;
    bool BannerStatus = false;
    bool BannerWasActive = false;
    bool BannerLoaded = false;
    bool LoadingBanner = false;
    float BannerRetryTime = -1; // seconds; -1 until the SDK has started
    float RetryTimer = 0;

    void Initialize() override;
    bool HasInterstitial(bool doRequest) override;
    bool HasRewarded(bool doRequest) override;

    void AssignIDs();
    void InitializeBannerAds();
    bool HasBanner() const;
    void ShowBanner();
    void HideBanner();
    void PauseBanner();
    void ResumeBanner();
    void InitializeInterstitialAds();
    void RequestInterstitial();
    void ShowInterstitial();
    void InitializeRewardedAds();
    void RequestRewardedAd();
    void ShowRewardedAd();

    // SDK events, on the main thread.
    void OnSdkInitializedEvent();
    void Banner_OnAdLoadedEvent();
    void Banner_OnAdLoadFailedEvent(const std::string& error);
    void OnBannerAdRevenuePaidEvent(const platform::ads::AdInfo& info);
    void Interstitial_OnAdHiddenEvent();
    void Interstitial_OnAdRevenuePaidEvent(const platform::ads::AdInfo& info);
    void Rewarded_OnAdHiddenEvent();
    void Rewarded_OnAdReceivedRewardEvent();
    void Rewarded_OnAdRevenuePaidEvent(const platform::ads::AdInfo& info);

    void lateUpdate() override; // the banner retry

private:
    void ReportRevenue(const char* format, const platform::ads::AdInfo& info) const;
    bool impressionsToGameAnalytics_ = false;
};

} // namespace game
