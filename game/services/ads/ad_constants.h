// Saved flags and fixed values the ad code asks for.
#pragma once
#include <string>

#include "game/services/ads/ad_types.h"

namespace game {

struct AdConstants {
    static bool InternetAvailable(); // false only when the device reports no network
    static bool PolicyAccepted();    // "PrivacyPolicy" is exactly 1
    static void AcceptPolicy();      // saves "PrivacyPolicy" = 1 and flushes at once
    // False on the first query of the app's life (and marks "ShowAppOpen"), true ever after.
    static bool ShowAppOpenAfterwards();
    // The primary network's published test unit of a format; empty for other values.
    static std::string GetAdmobTestID(AdFormat format);
};

} // namespace game
