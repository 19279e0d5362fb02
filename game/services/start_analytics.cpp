/*
 * Starts the analytics behind two gates, the policy check and then the service's own started()
 * flag.
 */
#include "game/services/start_analytics.h"

#include "engine/core/log.h"
#include "game/services/ads/ad_constants.h"
#include "platform/platform.h"

namespace game {

void StartAnalytics::start() {
    // Nothing here waits for consent; the question is asked again when another such component
    // starts.
    if (!AdConstants::PolicyAccepted()) {
        engine::log::info("StartAnalytics: the privacy policy is not accepted yet; game "
                          "analytics stays off");
        return;
    }
    if (platform::gameAnalytics().started()) return; // once a run
    platform::gameAnalytics().start();
    engine::log::info("StartAnalytics: game analytics started");
}

SALON_REFLECT(StartAnalytics, r) {}

} // namespace game
