// Saved progress: the preference store's fixed key names, exactly as stored on devices.
#pragma once

namespace game::keys {

inline constexpr const char* TotalCoins = "TotalCoins";
inline constexpr const char* FirstPlay1 = "FirstPlay1";
inline constexpr const char* FirstTime = "FirstTime";
inline constexpr const char* CharacterNumber = "CharacterNumber";
inline constexpr const char* HairNumber = "HairNumber";
inline constexpr const char* SecondCharacter = "ch";
inline constexpr const char* PrivacyLock = "Privacy_Lock";
inline constexpr const char* AppOpenAd = "AppOpenAd";
inline constexpr const char* RateUs = "RateUs";
inline constexpr const char* PrivacyPolicy = "PrivacyPolicy";
inline constexpr const char* ShowAppOpen = "ShowAppOpen";
inline constexpr const char* AdsSettingsKey = "AdsSettings_Key";
inline constexpr const char* Score = "Score";
inline constexpr const char* VoiceOn = "VoiceOn"; // the voice prompts' switch, 1 by default

} // namespace game::keys
