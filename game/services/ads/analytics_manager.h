// Placement events: the ad manager stores the placement names of each interstitial or
// rewarded request; the adapters report them when the ad is seen.
#pragma once
#include <string>
#include <vector>

#include "game/services/ads/ad_types.h"

namespace game {

struct AnalyticsManager {
    static inline std::vector<std::string> PlacementName;
    // 1 to 4 names: "Placements:F:n0:n1..." to game analytics (GA_ReportEvents) and
    // "Placements_F_n0_n1..." to app analytics (started, FB_ReportEvents). Else nothing.
    static void ReportPlacement(AdFormat format);
};

} // namespace game
