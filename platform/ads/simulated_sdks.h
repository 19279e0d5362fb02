// Working stand-ins of the two ad SDKs: each has its own thread on which starts, loads and
// shows complete after the delays of the fill table (frame-clock time, so stepped runs are
// deterministic). Full-screen ads go on the ad screen; banners are drawn there. Every call
// and completion is an ad_* event (network, format, unit; value and currency when paid).
#pragma once
#include <memory>

#include "platform/ads/ad_fill.h"
#include "platform/ads/ad_screen.h"
#include "platform/ads/mediation_sdk.h"
#include "platform/ads/primary_sdk.h"

namespace platform::ads {

struct SimCore; // shared by an SDK and the ad objects it handed out

class SimulatedPrimarySdk final : public PrimarySdk {
public:
    SimulatedPrimarySdk(const FillTable& fill, AdScreen& screen);
    ~SimulatedPrimarySdk() override; // stops the thread; ads still held go quiet

    void setRequestConfiguration(const RequestConfiguration& config) override;
    void initialize(std::function<void()> onComplete) override;
    int fullWidth() const override { return AdScreen::kScreenUnits; }
    AdSize anchoredAdaptiveBannerSize(Orientation orientation, int width) const override;
    Orientation orientation() const override;
    std::shared_ptr<BannerView> createBanner(const std::string& unit, AdSize size,
                                             AdPosition position, BannerListener listener) override;
    std::shared_ptr<FullScreenAd> createInterstitial(const std::string& unit,
                                                     FullScreenListener listener) override;
    std::shared_ptr<FullScreenAd> createRewarded(const std::string& unit,
                                                 FullScreenListener listener) override;
    void loadAppOpen(const std::string& unit, Orientation orientation, const AdRequest& request,
                     AppOpenResponse response) override;

    RequestConfiguration requestConfiguration() const;

private:
    std::shared_ptr<SimCore> core_;
    RequestConfiguration config_;
};

class SimulatedMediationSdk final : public MediationSdk {
public:
    SimulatedMediationSdk(const FillTable& fill, AdScreen& screen);
    ~SimulatedMediationSdk() override;

    void setSdkKey(const std::string& key) override;
    void setHasUserConsent(bool consent) override;
    void setIsAgeRestrictedUser(bool restricted) override;
    void initialize(std::function<void()> onInitialized) override;
    void subscribeBanner(MediationBannerEvents events) override;
    void subscribeInterstitial(MediationFullScreenEvents events) override;
    void subscribeRewarded(MediationFullScreenEvents events) override;
    void createBanner(const std::string& unit, BannerPosition position) override;
    void setBannerExtraParameter(const std::string& unit, const std::string& key,
                                 const std::string& value) override;
    void setBannerBackgroundColor(const std::string& unit, engine::Color color) override;
    void startBannerAutoRefresh(const std::string& unit) override;
    void stopBannerAutoRefresh(const std::string& unit) override;
    void loadBanner(const std::string& unit) override;
    void showBanner(const std::string& unit) override;
    void hideBanner(const std::string& unit) override;
    void loadInterstitial(const std::string& unit) override;
    bool isInterstitialReady(const std::string& unit) const override;
    void showInterstitial(const std::string& unit) override;
    void loadRewardedAd(const std::string& unit) override;
    bool isRewardedAdReady(const std::string& unit) const override;
    void showRewardedAd(const std::string& unit) override;

    bool hasUserConsent() const;
    bool isAgeRestrictedUser() const;

    struct State;

private:
    void loadFullScreen(Format format, const std::string& unit);
    bool ready(Format format, const std::string& unit) const;
    void showFullScreen(Format format, const std::string& unit);
    std::shared_ptr<SimCore> core_;
    std::shared_ptr<State> state_;
};

} // namespace platform::ads
