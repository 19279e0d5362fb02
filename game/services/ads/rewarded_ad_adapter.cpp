/*
 * Hands the manager a reward callback that can outlive the button that asked for the video.
 */
#include "game/services/ads/rewarded_ad_adapter.h"

#include "game/services/ads/ads_manager.h"

namespace game {

void RewardedAdAdapter::CallRewardedAd() {
    AdsManager& manager = AdsManager::Required();
    // Both objects are captured as Refs, since the reward may arrive after this scene is unloaded.
    // If self is then empty, the callback reports the lost reward through the manager; if both are
    // gone, it does nothing.
    engine::Ref<RewardedAdAdapter> self(this);
    engine::Ref<AdsManager> owner(&manager);
    manager.ShowRewarded(
        [self, owner] {
            if (RewardedAdAdapter* adapter = self.get()) {
                if (!adapter->OnRewardComplete.empty()) adapter->OnRewardComplete.invoke();
            } else if (AdsManager* m = owner.get()) {
                m->engine().reportContentError(
                    m, "OnRewardCompleted", "the rewarded button's scene is gone; reward dropped");
            }
        },
        PlacementName);
}

SALON_REFLECT(RewardedAdAdapter, r) {
    r.field("PlacementName", &RewardedAdAdapter::PlacementName);
    r.field("OnRewardComplete", &RewardedAdAdapter::OnRewardComplete);
    r.method("CallRewardedAd", &RewardedAdAdapter::CallRewardedAd);
}

} // namespace game
