// The primary ad network's SDK, as the game's adapter uses it: banner views, interstitials,
// rewarded videos and app-open ads, each created for a unit identifier and loaded with a
// request. Calls are made on the main thread; every listener is called on the SDK's own
// thread, so a listener must only hand its work to the main thread.
#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform::ads {

struct RequestConfiguration {
    bool tagForUnderAgeOfConsent = false;
};

struct AdRequest {
    std::map<std::string, std::string> extras; // e.g. "npa" = "1"
};

struct AdValue {
    long long valueMicros = 0;
    std::string currencyCode;
};

struct AdSize {
    int width = 0, height = 0;
    bool operator==(const AdSize&) const = default;
};
constexpr AdSize kMediumRectangle{300, 250};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
enum class Orientation { Portrait, Landscape };

struct BannerListener {
    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onFailedToLoad;
    std::function<void(const AdValue&)> onPaid;
};

class BannerView {
public:
    virtual ~BannerView() = default;
    virtual void load(const AdRequest& request) = 0; // shows itself when loaded unless hidden
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void destroy() = 0; // no listener is called afterwards
};

struct FullScreenListener {
    std::function<void()> onLoaded;
    std::function<void(const std::string& error)> onFailedToLoad;
    std::function<void()> onClosed;
    std::function<void(const AdValue&)> onPaid;
    std::function<void()> onImpression;
    std::function<void()> onUserEarnedReward; // rewarded ads only
};

// An interstitial or rewarded ad: one load, one show.
class FullScreenAd {
public:
    virtual ~FullScreenAd() = default;
    virtual void load(const AdRequest& request) = 0;
    virtual bool isLoaded() const = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

struct AppOpenListener {
    std::function<void()> onPresented;
    std::function<void(const std::string& error)> onFailedToPresent;
    std::function<void()> onDismissed;
    std::function<void(const AdValue&)> onPaid;
};

class AppOpenAd {
public:
    virtual ~AppOpenAd() = default;
    virtual void setListener(AppOpenListener listener) = 0;
    virtual void show() = 0;
    virtual void destroy() = 0;
};

// Called once per load: an ad, or null and an error.
using AppOpenResponse = std::function<void(std::shared_ptr<AppOpenAd>, const std::string& error)>;

class PrimarySdk {
public:
    virtual ~PrimarySdk() = default;
    virtual void setRequestConfiguration(const RequestConfiguration& config) = 0;
    virtual void initialize(std::function<void()> onComplete) = 0;

    virtual int fullWidth() const = 0; // the screen's width in ad units
    virtual AdSize anchoredAdaptiveBannerSize(Orientation orientation, int width) const = 0;
    virtual Orientation orientation() const = 0;

    virtual std::shared_ptr<BannerView> createBanner(const std::string& unit, AdSize size,
                                                     AdPosition position,
                                                     BannerListener listener) = 0;
    virtual std::shared_ptr<FullScreenAd> createInterstitial(const std::string& unit,
                                                             FullScreenListener listener) = 0;
    virtual std::shared_ptr<FullScreenAd> createRewarded(const std::string& unit,
                                                         FullScreenListener listener) = 0;
    virtual void loadAppOpen(const std::string& unit, Orientation orientation,
                             const AdRequest& request, AppOpenResponse response) = 0;
};

} // namespace platform::ads
