// The mediation ad network's SDK: one banner, interstitial and rewarded unit each, addressed
// by unit identifier; the SDK runs its own waterfall. Calls are made on the main thread;
// listeners are called on the SDK's own thread.
#pragma once
#include <functional>
#include <string>

#include "engine/core/math.h"

namespace platform::ads {

enum class BannerPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};

struct AdInfo {
    std::string adUnitIdentifier;
    std::string networkName; // the network that served the ad
    double revenue = 0;      // in US dollars
};

struct MediationBannerEvents {
    std::function<void(const std::string& unit, const AdInfo&)> onLoaded;
    std::function<void(const std::string& unit, const std::string& error)> onLoadFailed;
    std::function<void(const std::string& unit, const AdInfo&)> onRevenuePaid;
};

struct MediationFullScreenEvents {
    std::function<void(const std::string& unit, const AdInfo&)> onHidden;
    std::function<void(const std::string& unit, const AdInfo&)> onRevenuePaid;
    std::function<void(const std::string& unit, const AdInfo&)> onReceivedReward; // rewarded
};

class MediationSdk {
public:
    virtual ~MediationSdk() = default;
    virtual void setSdkKey(const std::string& key) = 0; // kept secret: never logged
    virtual void setHasUserConsent(bool consent) = 0;
    virtual void setIsAgeRestrictedUser(bool restricted) = 0;
    virtual void initialize(std::function<void()> onInitialized) = 0;

    // Subscriptions replace the earlier ones of that format; empty events unsubscribe.
    virtual void subscribeBanner(MediationBannerEvents events) = 0;
    virtual void subscribeInterstitial(MediationFullScreenEvents events) = 0;
    virtual void subscribeRewarded(MediationFullScreenEvents events) = 0;

    // Creating a banner starts its load.
    virtual void createBanner(const std::string& unit, BannerPosition position) = 0;
    virtual void setBannerExtraParameter(const std::string& unit, const std::string& key,
                                         const std::string& value) = 0;
    virtual void setBannerBackgroundColor(const std::string& unit, engine::Color color) = 0;
    virtual void startBannerAutoRefresh(const std::string& unit) = 0;
    virtual void stopBannerAutoRefresh(const std::string& unit) = 0;
    virtual void loadBanner(const std::string& unit) = 0;
    virtual void showBanner(const std::string& unit) = 0;
    virtual void hideBanner(const std::string& unit) = 0;

    virtual void loadInterstitial(const std::string& unit) = 0;
    virtual bool isInterstitialReady(const std::string& unit) const = 0;
    virtual void showInterstitial(const std::string& unit) = 0;
    virtual void loadRewardedAd(const std::string& unit) = 0;
    virtual bool isRewardedAdReady(const std::string& unit) const = 0;
    virtual void showRewardedAd(const std::string& unit) = 0;
};

} // namespace platform::ads
