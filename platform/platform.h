// The outside world in one place: the simulated phone, ping, the two ad SDKs and their
// screen, remote configuration and analytics. Each is created on first use as the working
// stand-in; tests install doubles with the set... calls and start afresh with reset().
// Main thread only (the services' own threads never come through here).
//
// Driver switches: device().setOnline / setMemoryMB / setGraphics / setPingMs;
// adFill().set(network, format, unit, fill, delay); adScreen().close() / watch().
#pragma once
#include <memory>
#include <string>

#include "platform/ads/ad_fill.h"
#include "platform/ads/ad_screen.h"
#include "platform/ads/mediation_sdk.h"
#include "platform/ads/primary_sdk.h"
#include "platform/analytics.h"
#include "platform/device.h"
#include "platform/ping.h"
#include "platform/remote_config.h"

namespace platform {

struct Options {
    std::string contentDir; // empty: the running engine's content folder
    std::string dataDir;    // empty: the running engine's data folder (none: memory only)
    bool headless = true;   // headless runs answer pings by simulation and wait for their
                            // jobs (platform/jobs.h) at each frame, so they stay deterministic
};

void configure(Options options); // also resets
void reset();                    // drops every service (joins their threads) and doubles
std::string contentDir();
std::string dataDir();

SimulatedDevice& device();
std::unique_ptr<PingProbe> startPing(const std::string& address);
void setPingService(std::unique_ptr<PingService> service); // null: back to the device's

ads::FillTable& adFill(); // loaded from <content>/settings/ad_fill.json on first use
ads::AdScreen& adScreen();
ads::PrimarySdk& primaryAds();
ads::MediationSdk& mediationAds();
void setPrimaryAds(std::unique_ptr<ads::PrimarySdk> sdk);
void setMediationAds(std::unique_ptr<ads::MediationSdk> sdk);

RemoteConfig& remoteConfig(); // as <content>/settings/remote_config.json names
void setRemoteConfig(std::unique_ptr<RemoteConfig> config);

GameAnalytics& gameAnalytics(); // lines go to <data>/analytics.jsonl
AppAnalytics& appAnalytics();

} // namespace platform
