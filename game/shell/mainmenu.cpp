/*
 * Handles the main menu's buttons and what happens when the menu opens. The start coroutine makes
 * the ad calls and uses a flag shared with character selection to tell whether the player has been
 * through Play. The privacy handlers switch two panels and store the player's choice in the
 * preferences. The store buttons first obtain an identifier, from the device or from a settings
 * file, then build a link and pass it to openLink. A missing piece is mostly reported as a content
 * error under the handler's or field's name.
 */
#include "game/shell/mainmenu.h"

#include <fstream>

#include "engine/core/scenes.h"
#include "engine/sound/sound.h"
#include "game/selection/character_selection.h"
#include "game/services/store_link.h"
#include "game/shell/ads_call.h"
#include "game/shell/keys.h"
#include "nlohmann/json.hpp"
#include "platform/platform.h"

namespace game {

namespace {
// Each object is checked on its own, so when one of the two privacy panels is missing, the other
// still switches.
void show(const engine::Ref<engine::GameObject>& o, bool on, engine::Component& c,
          const char* field) {
    if (o)
        o->setActive(on);
    else
        c.engine().reportContentError(&c, field, "not set");
}

void openLink(engine::Component& c, const char* operation, const std::string& url) {
    if (url.empty()) {
        c.engine().reportContentError(&c, operation, "the link is empty");
        return;
    }
    platform::device().openUrl(url);
}
} // namespace

void MainmenuObj::start() { startCoroutine(MenuStart(), "MenuStart"); }

engine::Task MainmenuObj::MenuStart() {
    callAds(*this, "MenuStart", [](AdsManager& ads) { ads.ShowBanner(); });
    // PlayClick sets this flag, so the object is hidden on the first menu and shown when the menu
    // starts again after Play. It must be read before the next line clears it.
    if (AdsCallerObj) AdsCallerObj->setActive(characterSelection::FromCharSelection);
    characterSelection::FromCharSelection = false;
    callAds(*this, "MenuStart", [](AdsManager& ads) { ads.ShowAppOpen(); });
    engine().prefs().setInt(keys::AppOpenAd, 1);
    co_await engine::wait(2);
}

void MainmenuObj::PlayClick() {
    engine().scenes().load("LoadingScene");
    characterSelection::FromCharSelection = true;
}

void MainmenuObj::PrivacyClick() {
    show(MainPanel, true, *this, "MainPanel");
    show(PrivacyPolicy, true, *this, "PrivacyPolicy");
}

void MainmenuObj::Accept_Click() {
    engine().prefs().setInt(keys::PrivacyLock, 1);
    show(PrivacyPolicy, false, *this, "PrivacyPolicy");
    show(MainPanel, false, *this, "MainPanel");
}

void MainmenuObj::VisitSite_Click() {
    callAds(*this, "VisitSite_Click",
            [this](AdsManager& ads) { openLink(*this, "VisitSite_Click", ads.PrivacyPolicy); });
    engine().prefs().setInt(keys::PrivacyLock, 1);
}

void MainmenuObj::RatUs_Click() {
    // Asked from the device at each click, so the link follows the identifier the app is installed
    // under.
    const std::string id = platform::device().appIdentifier();
    if (id.empty()) {
        engine().reportContentError(this, "RatUs_Click", "the app identifier is empty");
        return;
    }
    openLink(*this, "RatUs_Click", StoreLink(StorePage::AppDetails, id));
}

void MainmenuObj::MoreGames_Click() {
    std::string why;
    const std::string id = developerId(&why);
    if (id.empty()) {
        engine().reportContentError(this, "MoreGames_Click", why);
        return;
    }
    openLink(*this, "MoreGames_Click", StoreLink(StorePage::Developer, id));
}

void MainmenuObj::SoundControl() {
    if (!SoundBtn) engine::contentError("SoundBtn is not set");
    // The sprite on the button is the switch's only state: SoundOff means muted, and anything else
    // counts as on. Nothing here saves the choice.
    if (SoundBtn->sprite == SoundOff) {
        SoundBtn->sprite = SOundOn;
        engine::sound::setGlobalVolume(1);
    } else {
        SoundBtn->sprite = SoundOff;
        engine::sound::setGlobalVolume(0);
    }
}

// Reads the file anew at each call. On failure it returns an empty string and fills why if given;
// on success why is left untouched.
std::string MainmenuObj::developerId(std::string* why) {
    const std::string file = engine::engine().config().contentDir + "/settings/store.json";
    std::ifstream in(file);
    const bool opened = in.is_open();
    // With exceptions turned off, damaged JSON comes back as a discarded value. That is not an
    // object, so it fails the check below instead of throwing.
    auto j = opened ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    // The order matters: contains and the lookup by key are reached only for an object, and the
    // type is tested only for a key that exists. A number as developerId, such as 42, gets the
    // same message as a missing one.
    if (!opened || !j.is_object() || !j.contains("developerId") || !j["developerId"].is_string()) {
        if (why)
            *why = file + (!opened          ? " cannot be read"
                           : !j.is_object() ? " is not one JSON object (damaged?)"
                                            : " has no \"developerId\" text");
        return "";
    }
    return j["developerId"].get<std::string>();
}

SALON_REFLECT(MainmenuObj, r) {
    r.field("PLayBtn", &MainmenuObj::PLayBtn);
    r.field("PrivacyPolicy", &MainmenuObj::PrivacyPolicy);
    r.field("MainPanel", &MainmenuObj::MainPanel);
    r.field("AdsCallerObj", &MainmenuObj::AdsCallerObj);
    r.field("SoundBtn", &MainmenuObj::SoundBtn);
    r.field("SoundOff", &MainmenuObj::SoundOff);
    r.field("SOundOn", &MainmenuObj::SOundOn);
    r.method("PlayClick", &MainmenuObj::PlayClick);
    r.method("PrivacyClick", &MainmenuObj::PrivacyClick);
    r.method("Accept_Click", &MainmenuObj::Accept_Click);
    r.method("VisitSite_Click", &MainmenuObj::VisitSite_Click);
    r.method("RatUs_Click", &MainmenuObj::RatUs_Click);
    r.method("MoreGames_Click", &MainmenuObj::MoreGames_Click);
    r.method("SoundControl", &MainmenuObj::SoundControl);
}

} // namespace game
