/*
 * Answers the ad code's questions from the device's network state, the saved preferences and a
 * fixed table of test units. It keeps no state of its own: what must last is written to the
 * preferences.
 */
#include "game/services/ads/ad_constants.h"

#include "engine/core/engine.h"
#include "game/shell/keys.h"
#include "platform/platform.h"

namespace game {

// With no default case, compilers can warn when a format is added but not named here. The final
// return serves values outside the enumeration.
const char* AdFormatName(AdFormat format) {
    switch (format) {
    case AdFormat::Banner:
        return "Banner";
    case AdFormat::MREC:
        return "MREC";
    case AdFormat::Interstitial:
        return "Interstitial";
    case AdFormat::Rewarded:
        return "Rewarded";
    case AdFormat::AppOpen:
        return "AppOpen";
    case AdFormat::NativeAd:
        return "NativeAd";
    }
    return "";
}

bool AdConstants::InternetAvailable() { return platform::device().internetReachable(); }

bool AdConstants::PolicyAccepted() { return engine::prefs().getInt(keys::PrivacyPolicy, 0) == 1; }

void AdConstants::AcceptPolicy() {
    engine::prefs().setInt(keys::PrivacyPolicy, 1);
    engine::prefs().save();
}

// Asking changes the answer: the first call writes the key and uses up the only false. The key's
// presence decides, not its value.
bool AdConstants::ShowAppOpenAfterwards() {
    if (engine::prefs().hasKey(keys::ShowAppOpen)) return true;
    engine::prefs().setInt(keys::ShowAppOpen, 1);
    return false;
}

std::string AdConstants::GetAdmobTestID(AdFormat format) {
    // The test units the primary network publishes for development builds.
    switch (format) {
    // MREC shares the banner's test unit.
    case AdFormat::Banner:
    case AdFormat::MREC:
        return "ca-app-pub-3940256099942544/6300978111";
    case AdFormat::Interstitial:
        return "ca-app-pub-3940256099942544/1033173712";
    case AdFormat::Rewarded:
        return "ca-app-pub-3940256099942544/5224354917";
    case AdFormat::AppOpen:
        return "ca-app-pub-3940256099942544/9257395921";
    case AdFormat::NativeAd:
        return "ca-app-pub-3940256099942544/2247696110";
    }
    return "";
}

} // namespace game
