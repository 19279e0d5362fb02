// The base of both ad network adapters. They sit on the ad manager's object.
#pragma once
#include "engine/core/engine.h"

namespace game {

class AdsManager;

class AdNetworkBase : public engine::Component {
    SALON_COMPONENT(AdNetworkBase)
public:
    bool isInitialized = false; // the network has finished starting

    virtual void Initialize() = 0;
    // With doRequest, a network that has nothing ready starts loading (and still answers false).
    virtual bool HasInterstitial(bool doRequest) = 0;
    virtual bool HasRewarded(bool doRequest) = 0;

protected:
    AdsManager& manager() const; // the manager on this object (a content error if none)
};

} // namespace game
