// The ad pacing and ping thresholds. Packaged values come from content/settings/
// RemoteSettings.json; the copy saved under "AdsSettings_Key" overrides them, and the remote
// configuration's "AdsSettings" replaces that copy when it arrives (FetchAdsRemoteSettings).
#pragma once
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "platform/remote_config.h"

namespace game {

class AdsRemoteSettings {
public:
    bool GA_ReportILRD = true;
    bool GA_ReportEvents = false;
    bool FB_ReportEvents = false;
    bool ShowInternetPopup = true;
    bool ShowMediationOn2GB = false;
    int AppOpenAfterXInterstitials = 3;
    int AppOpenAfterXRewarded = 3;
    int NextInterstitialDelay = 5;   // seconds
    int AdmobBannerRefreshTime = -1; // seconds; negative: never
    int MaxBannerRetryTime = 30;     // seconds; 0 or less: never
    int MediationPings = 250;        // ms
    int AdmobPings = 600;            // ms

    // The one settings object of the run, loaded (Initialize) on first use.
    static AdsRemoteSettings& Instance();
    static void Initialize();
    // Applies the saved copy over the packaged values, or saves the packaged values; an
    // unparsable copy is reported to game analytics and replaced by the packaged values.
    void Load();
    // Saves `json` as the new copy (logged "Saved RemoteSettings" when it parses) and loads it.
    void Save(const std::string& json);

    std::string ToJson() const; // keys in declaration order
    // Overwrites the fields `json` names (others keep their values): all or nothing; false
    // with the reason when the text is not a JSON object or a field has the wrong type.
    bool Overwrite(const std::string& json, std::string& error);

    static void Reset(); // forgets the instance (tests: a new run)

private:
    static std::unique_ptr<AdsRemoteSettings> instance_;
    static std::unique_ptr<AdsRemoteSettings> packaged_;
};

// Fetches "AdsSettings" from the remote configuration and hands it to the settings object.
class FetchAdsRemoteSettings : public engine::Component {
    SALON_COMPONENT(FetchAdsRemoteSettings)
public:
    bool hasInitialized = false;

    void Initialize();
    void OnFetchCompleted(const platform::FetchStatus& status); // main thread
    void ParseData(std::string data);
    void onDestroy() override;

private:
    int subscription_ = 0;
};

} // namespace game
