// The primary network's adapter: banner, MREC, interstitial, rewarded and app-open ads, each
// format walking its ordered list of unit identifiers (a failed load moves to the next, a
// closed ad starts again from the first). SDK callbacks only enqueue their work.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "game/services/ads/ad_network_base.h"
#include "game/services/ads/ad_types.h"
#include "platform/ads/primary_sdk.h"

namespace game {

class AdNetworkAdmob : public AdNetworkBase {
    SALON_COMPONENT(AdNetworkAdmob)
public:
    std::shared_ptr<platform::ads::BannerView> bannerView, mrecView;
    std::shared_ptr<platform::ads::FullScreenAd> interstitialAd, rewardedAd;
    std::shared_ptr<platform::ads::AppOpenAd> appOpenAd;
    int bannerIndex = 0, mrecIndex = 0, interIndex = 0, rewardIndex = 0, appOpenIndex = 0;
    bool m_IsShowingAppOpenAd = false;
    bool logGA_ILRD = false;
    bool MrecStatus = false, BannerStatus = false;
    bool MrecWasActive = false, BannerWasActive = false;
    bool LoadingAppOpen = false;
    bool ShowAppOpenOnLoad = false;
    AdImpressionData bannerImp, mrecImp, interImp, rewardedImp, appOpenImp;
    float BannerRefreshTime = -1; // seconds; -1 until the SDK has started
    float BannerTimer = 0;        // seconds the current banner has been on screen

    void Initialize() override;
    bool HasInterstitial(bool doRequest) override;
    bool HasRewarded(bool doRequest) override;

    void SetConfigurations();
    void ShowBanner();
    void HideBanner();
    void PauseBanner();
    void ResumeBanner();
    void DestroyBanner();
    void RefreshBanner(); // every frame, after the update stage
    void RequestBanner();
    void ShowMREC();
    void HideMREC();
    void PauseMrec();
    void ResumeMrec();
    void DestroyMREC();
    void RequestMREC();
    void ShowInterstitial();
    void RequestInterstitial();
    void ShowRewardedAd();
    void RequestRewardedAd();
    void RequestAppOpenAd();
    void ShowAppOpen();
    void LoadNextAppOpen();
    void DestroyAppOpen();
    platform::ads::AdRequest CreateAdRequest() const;

    // SDK events, on the main thread.
    void HandleInitCompleteAction();
    void BannerView_OnAdFailedToLoad(const std::string& error);
    void BannerView_OnPaidEvent(const platform::ads::AdValue& value);
    void MrecView_OnAdFailedToLoad(const std::string& error);
    void MrecView_OnPaidEvent(const platform::ads::AdValue& value);
    void InterstitialAd_OnAdClosed();
    void InterstitialAd_OnPaidEvent(const platform::ads::AdValue& value);
    void InterstitialAd_OnAdFailedToLoad(const std::string& error);
    void InterstitialAd_OnAdDidRecordImpression();
    void RewardedAd_OnAdClosed();
    void RewardedAd_OnPaidEvent(const platform::ads::AdValue& value);
    void RewardedAd_OnAdFailedToLoad(const std::string& error);
    void RewardedAd_OnUserEarnedReward();
    void RewardedAd_OnAdDidRecordImpression();
    void AppOpenResponse(std::shared_ptr<platform::ads::AppOpenAd> ad, const std::string& error);
    void AppOpenAd_OnPaidEvent(const platform::ads::AdValue& value);
    void AppOpenAd_OnAdDidDismissFullScreenContent();
    void AppOpenAd_OnAdFailedToPresentFullScreenContent(const std::string& error);
    void AppOpenAd_OnAdDidPresentFullScreenContent();

    void lateUpdate() override { RefreshBanner(); }

    // One format's walk over its ordered unit identifiers: where its list, position, last
    // impression, request number and analytics flag live.
    struct UnitWalk {
        AdFormat format;
        const char* listName;
        std::vector<std::string> AdsManager::*ids;
        int AdNetworkAdmob::*index;
        AdImpressionData AdNetworkAdmob::*impression;
        int AdNetworkAdmob::*serial;
        bool AdNetworkAdmob::*reportsToGameAnalytics;
    };

private:
    static const UnitWalk& Walk(AdFormat format);
    // A request of the format starts: the identifier at its position (or the test unit), the
    // impression noted, a new request number. "" (logged) when there is no identifier.
    std::string StartRequest(const UnitWalk& walk, int& serial);
    // A load failed: the next identifier if there is one (true), else back to the first.
    bool NextUnit(const UnitWalk& walk);
    // Whether the full-screen ad is there to show; if not, a request when asked for.
    bool Loaded(const std::shared_ptr<platform::ads::FullScreenAd>& ad,
                void (AdNetworkAdmob::*request)(), bool doRequest);
    // A full-screen ad's events, to these handlers on the main thread.
    platform::ads::FullScreenListener
    FullScreenEvents(const UnitWalk& walk, int serial, void (AdNetworkAdmob::*closed)(),
                     void (AdNetworkAdmob::*failed)(const std::string&),
                     void (AdNetworkAdmob::*paid)(const platform::ads::AdValue&),
                     void (AdNetworkAdmob::*impression)());
    void ResetBanner();
    void ResetMrec();
    void ReportRevenue(const AdImpressionData& imp, const platform::ads::AdValue& value,
                       bool gameAnalytics) const;
    // Each request gets a number; events of an ad replaced since are dropped.
    int bannerSerial_ = 0, mrecSerial_ = 0, interSerial_ = 0, rewardSerial_ = 0, appOpenSerial_ = 0;
    // The game-analytics subscription of the ad of each format (logGA_ILRD at its request).
    bool bannerGA_ = false, mrecGA_ = false, interGA_ = false, rewardGA_ = false,
         appOpenGA_ = false;
};

} // namespace game
