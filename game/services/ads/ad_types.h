// Shared ad enumerations and the impression record of the primary network.
#pragma once
#include <string>

namespace game {

enum class AdNetwork { Admob = 0, Applovin = 1, ironSource = 2 };
enum class AdFormat {
    Banner = 0,
    MREC = 1,
    Interstitial = 2,
    Rewarded = 3,
    AppOpen = 4,
    NativeAd = 5
};
enum class BannerWidth { Full = 0, Half = 1 };

// "Banner", "MREC", "Interstitial", "Rewarded", "AppOpen", "NativeAd".
const char* AdFormatName(AdFormat format);

// The primary network's ad of one format that was requested last.
struct AdImpressionData {
    int Index = 0;      // position of the unit identifier in its list
    std::string AdUnit; // the unit identifier
    AdFormat Format = AdFormat::Banner;
};

} // namespace game
