/*
 * Ties the offline popup to scene changes. onEnable subscribes; each change starts a coroutine
 * that waits a frame and calls CheckInternet, which opens the popup through ShowPopup if its tests
 * pass. Retry and onDisable are the ways back. The static showing_ names the component whose popup
 * is up, so the others neither open a second one nor end its pauses.
 */
#include "game/services/no_internet_popup.h"

#include "engine/core/scenes.h"
#include "engine/sound/sound.h"
#include "game/services/ads/ad_constants.h"
#include "game/services/ads/ads_remote_settings.h"
#include "game/shell/ads_call.h"
#include "game/washing/wash_tools.h"

namespace game {

void NoInternetPopup::onEnable() {
    // The listener keeps a Ref and tests it at each call, so a scene change that arrives once the
    // component is gone does nothing.
    engine::Ref<NoInternetPopup> self(this);
    subscription_ =
        engine().scenes().onActiveSceneChanged([self](const std::string&, const std::string&) {
            if (NoInternetPopup* p = self.get())
                p->engine().guarded(p, "OnActiveSceneChanged", [p] { p->OnActiveSceneChanged(); });
        });
}

void NoInternetPopup::onDisable() {
    engine().scenes().removeActiveSceneChanged(subscription_);
    subscription_ = 0;
    if (showing_.get() == this) {
        // Left under the popup (a loading screen moves on in real time): play goes on.
        Drag::interactable = true;
        release();
        callAds(*this, "OnDisable", [](AdsManager& ads) { ads.ResumeAllBanners(); });
    }
}

void NoInternetPopup::OnActiveSceneChanged() {
    startCoroutine(CheckAfterStarts(), "CheckInternet");
}

engine::Task NoInternetPopup::CheckAfterStarts() {
    co_await engine::nextFrame(); // the entered scene's starts have run
    CheckInternet();
}

void NoInternetPopup::CheckInternet() {
    // A scene entered at 1 s gets no popup, and nothing repeats the check later: it waits for the
    // next scene change or a bound call.
    if (engine().time().unscaledTime < kQuietSeconds) return;
    if (!AdsRemoteSettings::Instance().ShowInternetPopup) return;
    if (AdConstants::InternetAvailable()) return;
    if (showing_) return; // one popup at a time
    if (!Popup) {
        engine().reportContentError(this, "Popup", "not set: no popup, no pause taken");
        return;
    }
    ShowPopup(true);
    Drag::interactable = false;
    callAds(*this, "CheckInternet", [](AdsManager& ads) { ads.HideAllBanners(); });
}

// Switches the panel and the time and audio pauses. The dropper lock and the banners are left to
// the callers, CheckInternet and Retry.
void NoInternetPopup::ShowPopup(bool value) {
    if (!Popup) {
        engine().reportContentError(this, "Popup", "not set: no popup, no pause taken");
        return;
    }
    Popup->setActive(value);
    if (!value) {
        if (showing_.get() == this) release();
        return;
    }
    showing_ = this;
    if (PauseTimeScale) engine().time().timeScale = 0;
    if (MuteAudioListner) engine::sound::setGlobalPause(true);
}

// The same two flags decide what is paused and what is resumed, so they must keep their values
// while the popup is up.
void NoInternetPopup::release() {
    showing_ = nullptr;
    if (PauseTimeScale) engine().time().timeScale = 1;
    if (MuteAudioListner) engine::sound::setGlobalPause(false);
}

void NoInternetPopup::Retry() {
    if (!AdConstants::InternetAvailable()) return; // still offline: the popup stays
    Drag::interactable = true;
    ShowPopup(false);
    callAds(*this, "Retry", [](AdsManager& ads) { ads.ResumeAllBanners(); });
}

SALON_REFLECT(NoInternetPopup, r) {
    r.field("Popup", &NoInternetPopup::Popup);
    r.field("PauseTimeScale", &NoInternetPopup::PauseTimeScale);
    r.field("MuteAudioListner", &NoInternetPopup::MuteAudioListner);
    r.method("CheckInternet", &NoInternetPopup::CheckInternet);
    r.method("ShowPopup", &NoInternetPopup::ShowPopup);
    r.method("Retry", &NoInternetPopup::Retry);
}

} // namespace game
