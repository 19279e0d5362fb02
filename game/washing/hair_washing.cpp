/*
 * Sets up the washing scene from the saved character and leaves it for the scene that fits the
 * saved hairstyle. The two visits are linked by the static `_canSkip`: ToMaking sets it, and since
 * it outlives the component, the next start in the same run reads it to offer the skip. A paid-out
 * reward takes the same exit as a finished washing.
 */
#include "game/washing/hair_washing.h"

#include "engine/core/scenes.h"
#include "game/services/ads/ads_manager.h"
#include "game/shell/keys.h"
#include "game/stations/steps.h"
#include "game/washing/checked.h"

namespace game {

using stations::steps;

// A table, not arithmetic: 5 opens "6.HairBraided3" while 6 opens "6.HairBraided1". A number
// outside 5 to 9, such as 0, opens the studio.
const char* HairWashing::sceneForHair(int hairNumber) {
    switch (hairNumber) {
    case 5:
        return "6.HairBraided3";
    case 6:
        return "6.HairBraided1";
    case 7:
        return "6.HairBraided2";
    case 8:
        return "6.HairBraided4";
    case 9:
        return "6.HairBraided5";
    default:
        return "HairMaking";
    }
}

void HairWashing::start() {
    const int character = engine().prefs().getInt(keys::CharacterNumber);
    steps(*this, "Start",
          {
              [&] { AdsManager::Required().ShowBanner(); },
              [&] {
                  // Each entry is switched on or off, so character 3 shows entry 2 and hides the
                  // rest; a number beyond the list hides them all. The guard per entry keeps one
                  // unset reference from stopping the loop.
                  for (size_t i = 0; i < characters.size(); ++i)
                      engine().guarded(this, "Start", [&] {
                          characters[i]->setActive(character == static_cast<int>(i) + 1);
                      });
              },
              [&] {
                  // The button is only switched on here, so it has to start hidden in the scene's
                  // content.
                  if (_canSkip) skipBtn->setActive(true);
              },
              [&] { AdsManager::Required().ShowInterstitial({"HairWashstrt"}); },
          });
}

void HairWashing::ToMaking() {
    const int hair = engine().prefs().getInt(keys::HairNumber);
    // The panel goes up before the load is requested, so that it covers the change of scene.
    steps(*this, "ToMaking",
          {
              [&] { loadingPanel->setActive(true); },
              [&] { engine().scenes().load(sceneForHair(hair)); },
          });
    // ToMain does not set this: going back to the menu leaves the skip as it was.
    _canSkip = true;
}

void HairWashing::ToMain() {
    // Guarded on its own, so a missing panel cannot keep the player from the menu.
    engine().guarded(this, "ToMain", [&] { loadingPanel->setActive(true); });
    engine().scenes().load("menu");
}

void HairWashing::SkipBtnClicked() { skipPanel->setActive(true); }

// Going through ToMaking also sets `_canSkip`, so a skipped washing offers the skip again next
// time.
void HairWashing::RewardAfterWatchAd() { ToMaking(); }

SALON_REFLECT(HairWashing, r) {
    r.field("characters", &HairWashing::characters);
    r.field("skipBtn", &HairWashing::skipBtn);
    r.field("skipPanel", &HairWashing::skipPanel);
    r.staticField("_canSkip", &HairWashing::_canSkip);
    r.field("loadingPanel", &HairWashing::loadingPanel);
    r.method("ToMaking", &HairWashing::ToMaking);
    r.method("ToMain", &HairWashing::ToMain);
    r.method("SkipBtnClicked", &HairWashing::SkipBtnClicked);
    r.method("RewardAfterWatchAd", &HairWashing::RewardAfterWatchAd);
}

} // namespace game
