// The offline popup: entering a scene without a network connection (3 s or more after the
// app started, while the remote setting ShowInternetPopup allows it) shows a popup that
// holds play (time scale 0, audio paused, the oil dropper locked, banners hidden) until
// Retry finds the network.
//
// The check runs after the entered scene's starts, so nothing those starts switch on (the
// oil dropper unlocks itself when it starts) undoes the popup. One popup at a time: a check
// while one is up does nothing. Leaving the scene under the popup undoes its pauses as Retry
// does, without testing the network. The popup uses no scaled-time tween: it works at time
// scale 0.
#pragma once
#include "engine/core/engine.h"

namespace game {

class NoInternetPopup : public engine::Component {
    SALON_COMPONENT(NoInternetPopup)
public:
    engine::Ref<engine::GameObject> Popup;
    bool PauseTimeScale = false;
    bool MuteAudioListner = false;

    static constexpr double kQuietSeconds = 3; // real time after the app started

    void onEnable() override;
    void onDisable() override;
    void OnActiveSceneChanged();
    void CheckInternet();
    void ShowPopup(bool value);
    void Retry();

    // The popup that is up now, if any.
    static NoInternetPopup* Showing() { return showing_.get(); }

private:
    engine::Task CheckAfterStarts();
    void release(); // the popup's holds on play end
    int subscription_ = 0;
    static inline engine::Ref<NoInternetPopup> showing_;
};

} // namespace game
