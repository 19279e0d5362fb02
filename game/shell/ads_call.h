// Asks the ad manager for something on behalf of a component. A run without an ad manager
// (a scene started on its own) logs one content-error line naming the caller and goes on.
#pragma once
#include "game/services/ads/ads_manager.h"

namespace game {

template <class F> void callAds(engine::Component& caller, const char* operation, F&& fn) {
    if (AdsManager* ads = AdsManager::Instance())
        fn(*ads);
    else
        caller.engine().reportContentError(&caller, operation,
                                           "no AdsManager in this run (the launch scene holds it)");
}

} // namespace game
