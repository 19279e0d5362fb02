/*
 * Joins the stored placement names into one event id for each enabled analytics service, reading
 * the switches from the ad settings at each report.
 */
#include "game/services/ads/analytics_manager.h"

#include "game/services/ads/ads_remote_settings.h"
#include "platform/platform.h"

namespace game {

void AnalyticsManager::ReportPlacement(AdFormat format) {
    // The names are read but not cleared, so another report before the next request sends the same
    // ones again.
    const auto& names = PlacementName;
    if (names.empty() || names.size() > 4) return;
    std::string f = AdFormatName(format);
    const auto& settings = AdsRemoteSettings::Instance();
    if (settings.GA_ReportEvents) {
        std::string id = "Placements:" + f;
        for (const auto& n : names)
            id += ":" + n;
        platform::gameAnalytics().designEvent(id);
    }
    if (platform::appAnalytics().started() && settings.FB_ReportEvents) {
        std::string id = "Placements_" + f;
        for (const auto& n : names)
            id += "_" + n;
        platform::appAnalytics().logEvent(id);
    }
}

} // namespace game
