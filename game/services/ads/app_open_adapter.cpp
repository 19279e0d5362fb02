/*
 * Turns ShowAppOpenOnLoad on at start, if AdConstants allows it, and off again on disable.
 */
#include "game/services/ads/app_open_adapter.h"

#include "game/services/ads/ad_constants.h"
#include "game/services/ads/ads_manager.h"

namespace game {

void AppOpenAdapter::start() {
    if (AdConstants::ShowAppOpenAfterwards())
        AdsManager::Required().Admob->ShowAppOpenOnLoad = true;
}

void AppOpenAdapter::onDisable() {
    // A missing manager or adapter is passed over here, whereas start requires a manager.
    if (auto* m = AdsManager::Instance(); m && m->Admob) m->Admob->ShowAppOpenOnLoad = false;
}

SALON_REFLECT(AppOpenAdapter, r) {}

} // namespace game
