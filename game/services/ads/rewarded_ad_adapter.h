// A rewarded-video button target: asks the manager for a video and runs the designer-bound
// reward list when the network reports the reward. Each call replaces the manager's stored
// reward, so only the last request's list runs.
#pragma once
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"

namespace game {

class RewardedAdAdapter : public engine::Component {
    SALON_COMPONENT(RewardedAdAdapter)
public:
    std::vector<std::string> PlacementName;
    engine::Event OnRewardComplete;

    void CallRewardedAd();
};

} // namespace game
