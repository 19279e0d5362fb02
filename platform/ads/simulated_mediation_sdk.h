// A working stand-in of the mediation ad SDK, built like the primary one
// (simulated_primary_sdk.h): its own thread, the fill table's delays, the ad screen, ad_*
// events.
#pragma once
#include <memory>

#include "platform/ads/ad_fill.h"
#include "platform/ads/ad_screen.h"
#include "platform/ads/mediation_sdk.h"

namespace platform::ads {

// Declared only, so the mutex and thread behind it stay out of this header.
struct SimCore;

// Banner calls take effect only after createBanner() has made the unit. Full-screen units need no
// such step, because their slot appears on first use.
class SimulatedMediationSdk final : public MediationSdk {
public:
    SimulatedMediationSdk(const FillTable& fill, AdScreen& screen);
    ~SimulatedMediationSdk() override;

    void setSdkKey(const std::string& key) override;
    void setHasUserConsent(bool consent) override;
    void setIsAgeRestrictedUser(bool restricted) override;
    // Call setSdkKey() first: with an empty key the callback is never run.
    void initialize(std::function<void()> onInitialized) override;
    // A later subscription replaces the earlier one, and jobs already queued use the newer one.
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
    // No callback reports the outcome; ask isInterstitialReady() before showing.
    void loadInterstitial(const std::string& unit) override;
    bool isInterstitialReady(const std::string& unit) const override;
    void showInterstitial(const std::string& unit) override;
    void loadRewardedAd(const std::string& unit) override;
    bool isRewardedAdReady(const std::string& unit) const override;
    void showRewardedAd(const std::string& unit) override;

    bool hasUserConsent() const;
    bool isAgeRestrictedUser() const;

    // Public so that a file-local helper can take it as a parameter.
    struct State;

private:
    // Interstitial and rewarded calls both end in these methods; the format picks the slots and
    // the subscription.
    void loadFullScreen(Format format, const std::string& unit);
    bool ready(Format format, const std::string& unit) const;
    void showFullScreen(Format format, const std::string& unit);
    std::shared_ptr<SimCore> core_;
    // Banner and full-screen jobs hold this weakly, so they do nothing once the SDK is gone.
    std::shared_ptr<State> state_;
};

} // namespace platform::ads
