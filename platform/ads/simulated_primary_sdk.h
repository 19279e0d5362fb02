// A working stand-in of the primary ad SDK: starts, loads and shows complete on its own
// thread after the delays of the fill table (frame-clock time, so stepped runs are
// deterministic). Full-screen ads go on the ad screen; banners are drawn there. Every call and
// completion is an ad_* event (network, format, unit; value and currency when paid).
#pragma once
#include <memory>

#include "platform/ads/ad_fill.h"
#include "platform/ads/ad_screen.h"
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

} // namespace platform::ads
