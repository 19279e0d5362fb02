/*
 * Layers ad settings from three sources: the field initialisers, the packaged JSON file and a copy
 * kept in the preferences. The first Instance call builds packaged_, copies it into instance_ and
 * runs Load on that copy. A remote fetch comes in later through OnFetchCompleted, ParseData and
 * Save, which stores the text and runs Load again. Load falls back on packaged_, so that object
 * has to exist before Load is called.
 */
#include "game/services/ads/ads_remote_settings.h"

#include <cstdint>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "game/services/ads/thread_dispatcher.h"
#include "game/shell/keys.h"
#include "nlohmann/json.hpp"
#include "platform/platform.h"

namespace game {

std::unique_ptr<AdsRemoteSettings> AdsRemoteSettings::instance_;
// Kept apart from instance_ and left unchanged after Initialize, so Load can go back to it when a
// saved copy is bad.
std::unique_ptr<AdsRemoteSettings> AdsRemoteSettings::packaged_;

namespace {
// Field table: one entry per key, in declaration order.
struct BoolField {
    const char* name;
    bool AdsRemoteSettings::*member;
};
struct IntField {
    const char* name;
    int AdsRemoteSettings::*member;
};
// ToJson and Overwrite both walk these tables. A setting without a row is left out of the saved
// copy, and its key is ignored on reading.
constexpr BoolField kBools[] = {
    {"GA_ReportILRD", &AdsRemoteSettings::GA_ReportILRD},
    {"GA_ReportEvents", &AdsRemoteSettings::GA_ReportEvents},
    {"FB_ReportEvents", &AdsRemoteSettings::FB_ReportEvents},
    {"ShowInternetPopup", &AdsRemoteSettings::ShowInternetPopup},
    {"ShowMediationOn2GB", &AdsRemoteSettings::ShowMediationOn2GB},
};
constexpr IntField kInts[] = {
    {"AppOpenAfterXInterstitials", &AdsRemoteSettings::AppOpenAfterXInterstitials},
    {"AppOpenAfterXRewarded", &AdsRemoteSettings::AppOpenAfterXRewarded},
    {"NextInterstitialDelay", &AdsRemoteSettings::NextInterstitialDelay},
    {"AdmobBannerRefreshTime", &AdsRemoteSettings::AdmobBannerRefreshTime},
    {"MaxBannerRetryTime", &AdsRemoteSettings::MaxBannerRetryTime},
    {"MediationPings", &AdsRemoteSettings::MediationPings},
    {"AdmobPings", &AdsRemoteSettings::AdmobPings},
};
} // namespace

std::string AdsRemoteSettings::ToJson() const {
    // ordered_json keeps the order of insertion; the plain json type would sort the keys by name.
    nlohmann::ordered_json j;
    for (auto& f : kBools)
        j[f.name] = this->*f.member;
    for (auto& f : kInts)
        j[f.name] = this->*f.member;
    return j.dump();
}

bool AdsRemoteSettings::Overwrite(const std::string& json, std::string& error) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(json);
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return false;
    }
    // Text such as [] or 5 parses without an exception, so the top-level type needs its own test.
    if (!j.is_object()) {
        error = "expected a JSON object";
        return false;
    }
    // Fields are written to a copy that is assigned back at the end, so a wrong type in a late key
    // also undoes the keys read before it.
    AdsRemoteSettings next = *this;
    for (auto& f : kBools) {
        auto it = j.find(f.name);
        // An absent key keeps the value this object holds now. After an earlier Save in the same
        // run, that need not be the packaged value.
        if (it == j.end()) continue;
        if (!it->is_boolean()) {
            error = std::string(f.name) + ": expected true or false, got " + it->dump();
            return false;
        }
        next.*f.member = it->get<bool>();
    }
    for (auto& f : kInts) {
        auto it = j.find(f.name);
        if (it == j.end()) continue;
        // The range is tested before the cast to int: 3000000000 is above INT32_MAX and is
        // refused. 5.0 is refused too, because the parser stores it as a floating-point number.
        if (!it->is_number_integer() || it->get<long long>() < INT32_MIN ||
            it->get<long long>() > INT32_MAX) {
            error = std::string(f.name) + ": expected a whole number, got " + it->dump();
            return false;
        }
        next.*f.member = static_cast<int>(it->get<long long>());
    }
    *this = next;
    return true;
}

AdsRemoteSettings& AdsRemoteSettings::Instance() {
    if (!instance_) Initialize();
    return *instance_;
}

void AdsRemoteSettings::Initialize() {
    // A repeated call does nothing; the packaged file is read again only after Reset.
    if (instance_) return;
    // The packaged asset; a fault there leaves the field initialisers.
    packaged_ = std::make_unique<AdsRemoteSettings>();
    std::string file = platform::contentDir() + "/settings/RemoteSettings.json";
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    // This catches a file that did not open. An empty file passes here and fails in Overwrite as a
    // parse error, so it gets the other warning.
    if (!in)
        engine::log::warn(file + ": $: cannot be read; ad settings defaults used");
    else if (!packaged_->Overwrite(text.str(), error))
        engine::log::warn(file + ": $: " + error + "; ad settings defaults used");
    // Load works on a copy, which leaves packaged_ as it was read.
    instance_ = std::make_unique<AdsRemoteSettings>(*packaged_);
    instance_->Load();
}

namespace {
// "12 settings": how many the JSON object holds (one line in the log, not the JSON itself).
std::string settingsCount(const std::string& json) {
    // With exceptions turned off, bad text yields a discarded value, which is not an object and
    // counts as 0. Keys that the field tables do not know are counted too.
    const auto j = nlohmann::json::parse(json, nullptr, false);
    const size_t n = j.is_object() ? j.size() : 0;
    return std::to_string(n) + (n == 1 ? " setting" : " settings");
}
} // namespace

void AdsRemoteSettings::Load() {
    auto& prefs = engine::prefs();
    std::string from = "the saved copy";
    if (prefs.hasKey(keys::AdsSettingsKey)) {
        std::string error;
        // A failed Overwrite changes no field, but the fields may still hold values from an
        // earlier copy, so the packaged ones are assigned back. They also replace the bad text in
        // the preferences; otherwise the next run would meet it and report it again.
        if (!Overwrite(prefs.getString(keys::AdsSettingsKey), error)) {
            platform::gameAnalytics().errorEvent(platform::GameAnalytics::Severity::Critical,
                                                 "RemoteConfig Parse : " + error);
            *this = *packaged_;
            prefs.setString(keys::AdsSettingsKey, packaged_->ToJson());
            prefs.save();
            from = "the packaged values, over a saved copy that did not parse";
        }
    } else {
        // From the next run on, this copy is found first and wins over the packaged file for each
        // key it holds, even if the packaged file has changed.
        prefs.setString(keys::AdsSettingsKey, packaged_->ToJson());
        prefs.save();
        from = "the packaged values, saved";
    }
    engine::log::info("Loaded RemoteSettings: " + from + " (" +
                      settingsCount(prefs.getString(keys::AdsSettingsKey)) + ")");
}

void AdsRemoteSettings::Save(const std::string& json) {
    // Only text that parses is announced as saved; a bad copy goes through Load's
    // parse-failure path, which restores the packaged values.
    AdsRemoteSettings probe = *this;
    std::string error;
    if (probe.Overwrite(json, error))
        engine::log::info("Saved RemoteSettings: " + settingsCount(json) +
                          " from the remote configuration");
    auto& prefs = engine::prefs();
    prefs.setString(keys::AdsSettingsKey, json);
    prefs.save();
    Load();
}

// The saved copy stays in the preferences, so the next Instance call reads the packaged file and
// applies that copy again. References obtained from Instance before this call are no longer valid.
void AdsRemoteSettings::Reset() {
    instance_.reset();
    packaged_.reset();
}

// ---- remote fetch ----------------------------------------------------------------------

void FetchAdsRemoteSettings::Initialize() {
    hasInitialized = true;
    auto& remote = platform::remoteConfig();
    // Subscribing comes before fetch so that the completion cannot be missed. The wrapper moves
    // the handler to the main thread and drops it if this component is gone by then.
    subscription_ = remote.subscribeFetchCompleted(onMainThread(
        this, [](FetchAdsRemoteSettings& f, platform::FetchStatus s) { f.OnFetchCompleted(s); }));
    remote.fetch();
}

void FetchAdsRemoteSettings::OnFetchCompleted(const platform::FetchStatus& status) {
    // A failed fetch leaves the current settings and the saved copy alone.
    if (!status.success) return;
    ParseData(platform::remoteConfig().getString("AdsSettings", "{}"));
}

void FetchAdsRemoteSettings::ParseData(std::string data) {
    // The "{}" default from OnFetchCompleted has 2 characters, so it stops here and does not
    // replace the saved copy.
    if (!data.empty() && data.size() >= 3) AdsRemoteSettings::Instance().Save(data);
}

void FetchAdsRemoteSettings::onDestroy() {
    // subscription_ holds a real handle only once Initialize has run.
    if (hasInitialized) platform::remoteConfig().unsubscribe(subscription_);
}

SALON_REFLECT(FetchAdsRemoteSettings, r) {
    r.field("hasInitialized", &FetchAdsRemoteSettings::hasInitialized);
    r.method("Initialize", &FetchAdsRemoteSettings::Initialize);
    r.method("ParseData", &FetchAdsRemoteSettings::ParseData);
}

} // namespace game
