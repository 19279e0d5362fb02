/*
 * Ties ad and promotion panel changes to the moments when scene objects wake, start, show or hide.
 * Banner and MREC calls go to the ads manager through callAds, while the promotion panel is
 * switched directly.
 */
#include "game/services/ads/ad_call_points.h"

#include "game/shell/ads_call.h"

namespace game {

void HideBannerScript::onEnable() {
    callAds(*this, "OnEnable", [](AdsManager& ads) {
        ads.HideBanner();
        ads.ShowMREC();
    });
}

void HideBannerScript::onDisable() {
    callAds(*this, "OnDisable", [](AdsManager& ads) { ads.HideMREC(); });
}

SALON_REFLECT(HideBannerScript, r) {}

void LoadScreenWithNativeAd_LR::start() { gameObject().setActive(false); }

SALON_REFLECT(LoadScreenWithNativeAd_LR, r) {}

// The panel starts hidden whatever state the scene gave it. The instance is set even when promo is
// missing, so callers through it get a content error rather than a null instance.
void ShowCrossPromotion_LR::awake() {
    instance = this;
    if (promo)
        promo->setActive(false);
    else
        engine().reportContentError(this, "promo", "not set: there is no panel to show");
}

void ShowCrossPromotion_LR::ShowCrossPromo() {
    if (promo)
        promo->setActive(true);
    else
        engine().reportContentError(this, "promo", "not set: there is no panel to show");
}

void ShowCrossPromotion_LR::HideCrossPromo() {
    if (promo)
        promo->setActive(false);
    else
        engine().reportContentError(this, "promo", "not set: there is no panel to hide");
}

SALON_REFLECT(ShowCrossPromotion_LR, r) {
    r.field("promo", &ShowCrossPromotion_LR::promo);
    r.staticField("instance", &ShowCrossPromotion_LR::instance);
    r.method("ShowCrossPromo", &ShowCrossPromotion_LR::ShowCrossPromo);
    r.method("HideCrossPromo", &ShowCrossPromotion_LR::HideCrossPromo);
}

} // namespace game
