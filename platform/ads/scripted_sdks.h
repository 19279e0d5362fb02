// Test doubles of the two ad SDKs: they record every call and complete nothing by
// themselves. A test fires the recorded listeners when it wants, from the thread it wants
// (SDK callbacks arrive on other threads), and reads what the adapter asked for.
#pragma once
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ads/mediation_sdk.h"
#include "platform/ads/primary_sdk.h"

namespace platform::ads {

// Banners and full-screen ads are held twice: the create calls return a shared pointer and keep a
// second one in the lists below. A test can therefore still reach an ad's listener and its flags
// after the adapter has let go of its own pointer.
class ScriptedPrimarySdk final : public PrimarySdk {
public:
    struct Banner final : BannerView {
        std::string unit;
        AdSize size;
        AdPosition position = AdPosition::Bottom;
        BannerListener listener;
        std::vector<AdRequest> loads;
        // True from the start because a real view shows itself once loaded unless hidden. It means
        // "not hidden", so it says nothing about whether a load has finished.
        bool shown = true, destroyed = false;
        // Keeps the whole request, so a test can check both the number of loads and the extras
        // sent with each, such as "npa".
        void load(const AdRequest& r) override { loads.push_back(r); }
        void show() override { shown = true; }
        void hide() override { shown = false; }
        void destroy() override { destroyed = true; }
    };
    struct FullScreen final : FullScreenAd {
        std::string unit;
        FullScreenListener listener;
        std::vector<AdRequest> loads;
        // load() leaves `loaded` alone; the test sets it to true to make isLoaded() answer yes,
        // usually together with firing onLoaded.
        bool loaded = false, destroyed = false;
        int shows = 0;
        void load(const AdRequest& r) override { loads.push_back(r); }
        bool isLoaded() const override { return loaded; }
        // Clearing `loaded` keeps the rule of one load, one show: isLoaded() is false until the
        // test sets it again. The call is counted even if nothing was loaded, and onClosed is left
        // for the test to fire.
        void show() override {
            ++shows;
            loaded = false;
        }
        void destroy() override { destroyed = true; }
    };
    // No method of the SDK double creates one of these. The test makes it and passes it to a
    // recorded AppOpenLoad's response, after which the adapter's setListener() and show() calls
    // can be read from it.
    struct AppOpen final : AppOpenAd {
        AppOpenListener listener;
        int shows = 0;
        bool destroyed = false;
        void setListener(AppOpenListener l) override { listener = std::move(l); }
        void show() override { ++shows; }
        void destroy() override { destroyed = true; }
    };
    // One unanswered app-open request. The test answers it by calling `response` with an ad, or
    // with null and an error text. The requested orientation is not recorded.
    struct AppOpenLoad {
        std::string unit;
        AdRequest request;
        AppOpenResponse response;
    };

    void setRequestConfiguration(const RequestConfiguration& c) override { config = c; }
    // A second call replaces the stored callback but still raises the count, so a test can detect
    // repeated starts.
    void initialize(std::function<void()> done) override {
        ++initializeCalls;
        onInitialized = std::move(done);
    }
    int fullWidth() const override { return 360; }
    // The height is fixed whatever the orientation: a full width of 360 gives {360, 56}, a size a
    // test can compare exactly.
    AdSize anchoredAdaptiveBannerSize(Orientation, int width) const override { return {width, 56}; }
    Orientation orientation() const override { return Orientation::Portrait; }
    std::shared_ptr<BannerView> createBanner(const std::string& unit, AdSize size, AdPosition p,
                                             BannerListener l) override {
        auto b = std::make_shared<Banner>();
        b->unit = unit, b->size = size, b->position = p, b->listener = std::move(l);
        // The list keeps the concrete Banner while the adapter sees only BannerView; both pointers
        // share one object, so a flag the adapter changes is visible here at once.
        banners.push_back(b);
        return b;
    }
    std::shared_ptr<FullScreenAd> createInterstitial(const std::string& unit,
                                                     FullScreenListener l) override {
        return make(interstitials, unit, std::move(l));
    }
    std::shared_ptr<FullScreenAd> createRewarded(const std::string& unit,
                                                 FullScreenListener l) override {
        return make(rewarded, unit, std::move(l));
    }
    void loadAppOpen(const std::string& unit, Orientation, const AdRequest& r,
                     AppOpenResponse response) override {
        appOpenLoads.push_back({unit, r, std::move(response)});
    }

    RequestConfiguration config;
    int initializeCalls = 0;
    std::function<void()> onInitialized;
    // In creation order: banners[0] is the first one the adapter asked for, and a recreated banner
    // is a new entry at the end.
    std::vector<std::shared_ptr<Banner>> banners;
    std::vector<std::shared_ptr<FullScreen>> interstitials, rewarded;
    std::vector<AppOpenLoad> appOpenLoads;

private:
    // Builds the ad for both full-screen formats; the list passed in is the only thing that tells
    // an interstitial from a rewarded ad.
    static std::shared_ptr<FullScreenAd> make(std::vector<std::shared_ptr<FullScreen>>& list,
                                              const std::string& unit, FullScreenListener l) {
        auto a = std::make_shared<FullScreen>();
        a->unit = unit, a->listener = std::move(l);
        list.push_back(a);
        return a;
    }
};

// State is kept per unit identifier. The maps are filled through operator[], so a call for a unit
// that was never created makes an entry and is recorded instead of being ignored.
class ScriptedMediationSdk final : public MediationSdk {
public:
    struct BannerState {
        BannerPosition position = BannerPosition::BottomCenter;
        std::map<std::string, std::string> extras;
        engine::Color background;
        // Unlike the primary double's banner, this one starts hidden and needs showBanner().
        bool autoRefresh = true, shown = false;
        int loads = 0;
    };

    void setSdkKey(const std::string& key) override { sdkKey = key; }
    void setHasUserConsent(bool c) override { consent = c; }
    void setIsAgeRestrictedUser(bool r) override { ageRestricted = r; }
    void initialize(std::function<void()> done) override {
        ++initializeCalls;
        onInitialized = std::move(done);
    }
    // Subscribing replaces the whole set of callbacks, and empty events leave empty functions
    // behind. A test must check a function before firing it, since calling an empty std::function
    // throws.
    void subscribeBanner(MediationBannerEvents e) override { bannerEvents = std::move(e); }
    void subscribeInterstitial(MediationFullScreenEvents e) override {
        interstitialEvents = std::move(e);
    }
    void subscribeRewarded(MediationFullScreenEvents e) override { rewardedEvents = std::move(e); }
    void createBanner(const std::string& unit, BannerPosition p) override {
        banners[unit].position = p;
        // Counts as a load because creating a banner starts one: createBanner() followed by
        // loadBanner() leaves `loads` at 2.
        ++banners[unit].loads;
    }
    void setBannerExtraParameter(const std::string& unit, const std::string& k,
                                 const std::string& v) override {
        banners[unit].extras[k] = v;
    }
    void setBannerBackgroundColor(const std::string& unit, engine::Color c) override {
        banners[unit].background = c;
    }
    void startBannerAutoRefresh(const std::string& unit) override {
        banners[unit].autoRefresh = true;
    }
    void stopBannerAutoRefresh(const std::string& unit) override {
        banners[unit].autoRefresh = false;
    }
    void loadBanner(const std::string& unit) override { ++banners[unit].loads; }
    void showBanner(const std::string& unit) override { banners[unit].shown = true; }
    void hideBanner(const std::string& unit) override { banners[unit].shown = false; }
    void loadInterstitial(const std::string& unit) override { ++interstitialLoads[unit]; }
    bool isInterstitialReady(const std::string& unit) const override {
        // Only the presence of the key counts, not the bool stored under it. A test makes an ad
        // ready by adding the entry and unready by erasing it.
        return ready.count("Interstitial:" + unit) > 0;
    }
    void showInterstitial(const std::string& unit) override {
        ++interstitialShows[unit];
        // Showing uses up the ad, so the adapter must load again and the test must add the entry
        // again before the next one is ready.
        ready.erase("Interstitial:" + unit);
    }
    void loadRewardedAd(const std::string& unit) override { ++rewardedLoads[unit]; }
    bool isRewardedAdReady(const std::string& unit) const override {
        return ready.count("Rewarded:" + unit) > 0;
    }
    void showRewardedAd(const std::string& unit) override {
        ++rewardedShows[unit];
        ready.erase("Rewarded:" + unit);
    }

    std::string sdkKey;
    bool consent = false, ageRestricted = false;
    int initializeCalls = 0;
    std::function<void()> onInitialized;
    MediationBannerEvents bannerEvents;
    MediationFullScreenEvents interstitialEvents, rewardedEvents;
    std::map<std::string, BannerState> banners;
    std::map<std::string, int> interstitialLoads, rewardedLoads, interstitialShows, rewardedShows;
    std::map<std::string, bool> ready; // "Interstitial:<unit>" / "Rewarded:<unit>"
};

} // namespace platform::ads
