// Small ad call points a scene designer places: the banner giving way to the MREC while an
// object shows, a native-ad slot of a loading screen, and the cross-promotion panel switch.
#pragma once
#include "engine/core/engine.h"

namespace game {

// While its object is shown, the banner gives way to the MREC. Hiding the object hides the
// MREC and leaves the banner hidden.
class HideBannerScript : public engine::Component {
    SALON_COMPONENT(HideBannerScript)
public:
    void onEnable() override;
    void onDisable() override;
};

// A loading screen's native-ad slot: hides its own object as soon as the scene starts.
class LoadScreenWithNativeAd_LR : public engine::Component {
    SALON_COMPONENT(LoadScreenWithNativeAd_LR)
public:
    void start() override;
};

// Shows and hides a designer-set cross-promotion panel; `instance` is the one that woke last.
class ShowCrossPromotion_LR : public engine::Component {
    SALON_COMPONENT(ShowCrossPromotion_LR)
public:
    engine::Ref<engine::GameObject> promo;
    static inline engine::Ref<ShowCrossPromotion_LR> instance;

    void awake() override;
    void ShowCrossPromo();
    void HideCrossPromo();
};

} // namespace game
