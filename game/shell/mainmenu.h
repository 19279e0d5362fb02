// The main menu: play, the global sound switch, the privacy panel and the store links.
#pragma once
#include "engine/core/engine.h"
#include "engine/ui/ui.h"

namespace game {

class MainmenuObj : public engine::Component {
    SALON_COMPONENT(MainmenuObj)
public:
    engine::Ref<engine::GameObject> PLayBtn, PrivacyPolicy, MainPanel, AdsCallerObj;
    engine::Ref<engine::Image> SoundBtn;
    engine::SpriteAsset SoundOff, SOundOn;

    void start() override;
    engine::Task MenuStart();
    void PlayClick();
    void PrivacyClick();
    void Accept_Click();
    void VisitSite_Click();
    void RatUs_Click();
    void MoreGames_Click();
    void SoundControl();

    // The developer account of the store's developer page (content/settings/store.json).
    static std::string developerId(std::string* why = nullptr);
};

} // namespace game
