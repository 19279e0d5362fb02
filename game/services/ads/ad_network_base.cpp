/*
 * Finds the AdsManager afresh on each call, so the adapters hold no pointer to it, and registers
 * the members both adapters share.
 */
#include "game/services/ads/ad_network_base.h"

#include "game/services/ads/ads_manager.h"

namespace game {

AdsManager& AdNetworkBase::manager() const {
    if (auto* m = gameObject().getComponent<AdsManager>()) return *m;
    engine::contentError(std::string(typeName()) + " needs an AdsManager on its object");
}

SALON_REFLECT(AdNetworkBase, r) {
    r.field("isInitialized", &AdNetworkBase::isInitialized);
    r.method("Initialize", &AdNetworkBase::Initialize);
}

} // namespace game
