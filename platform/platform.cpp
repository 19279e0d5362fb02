#include "platform/platform.h"

#include <cstdlib>

#include "engine/core/engine.h"
#include "platform/ads/simulated_mediation_sdk.h"
#include "platform/ads/simulated_primary_sdk.h"
#include "platform/jobs.h"
#include "platform/screen_capture.h"

namespace platform {

namespace {
struct Hub {
    Options options;
    SimulatedDevice device;
    std::unique_ptr<PingService> ping;
    ads::FillTable fill;
    bool fillLoaded = false;
    ads::AdScreen screen;
    std::unique_ptr<ads::PrimarySdk> primary;
    std::unique_ptr<ads::MediationSdk> mediation;
    std::unique_ptr<RemoteConfig> remote;
    AnalyticsLog analyticsLog;
    bool analyticsReady = false;
    std::unique_ptr<GameAnalytics> game;
    std::unique_ptr<AppAnalytics> app;
};

Hub& hub() {
    static Hub h;
    // The close box appears as the fill table says for that network, format and unit.
    static const bool closeRuleSet = [] {
        h.screen.setCloseRule([](const ads::FullScreenShow& show) {
            return adFill().lookup(show.network, show.format, show.unit).closeAfter;
        });
        return true;
    }();
    (void)closeRuleSet;
    return h;
}

void prepareAnalytics() {
    Hub& h = hub();
    if (h.analyticsReady) return;
    h.analyticsReady = true;
    std::string dir = dataDir();
    h.analyticsLog.setFile(dir.empty() ? "" : dir + "/analytics.jsonl");
    h.game = std::make_unique<GameAnalytics>(h.analyticsLog);
    h.app = std::make_unique<AppAnalytics>(h.analyticsLog);
}
} // namespace

void configure(Options options) {
    hub().options = std::move(options);
    reset();
}

void reset() {
    Hub& h = hub();
    // SDKs first: their threads stop before the screen and the fill table they use change.
    h.primary.reset();
    h.mediation.reset();
    h.remote.reset();
    jobs::shutdown(); // requests and file work in flight end; nothing is delivered
    // Stepped runs wait for their jobs at each frame's delivery point; real time does not.
    jobs::setDeterministic(h.options.headless);
    setFrameReader(nullptr);
    h.ping.reset();
    h.screen.reset();
    h.fill.reset();
    h.fillLoaded = false;
    h.device = SimulatedDevice{};
    // The desktop build answers pings by simulation unless a real probe is asked for: a
    // development machine or CI must not reach out to the pinged public address by itself.
    if (!h.options.headless && std::getenv("SALON_REAL_PING")) h.device.useRealPing();
    h.analyticsReady = false;
    h.game.reset();
    h.app.reset();
}

std::string contentDir() {
    if (!hub().options.contentDir.empty()) return hub().options.contentDir;
    if (auto* e = engine::Engine::currentOrNull(); e && !e->config().contentDir.empty())
        return e->config().contentDir;
    return std::string(SALON_SOURCE_DIR) + "/content";
}

std::string dataDir() {
    if (!hub().options.dataDir.empty()) return hub().options.dataDir;
    if (auto* e = engine::Engine::currentOrNull()) return e->config().dataDir;
    return "";
}

SimulatedDevice& device() { return hub().device; }

std::unique_ptr<PingProbe> startPing(const std::string& address) {
    Hub& h = hub();
    if (h.ping) return h.ping->start(address);
    if (h.device.simulatedPing()) return SimulatedPingService(h.device.pingMs()).start(address);
    return TcpPingService().start(address);
}

void setPingService(std::unique_ptr<PingService> service) { hub().ping = std::move(service); }

ads::FillTable& adFill() {
    Hub& h = hub();
    if (!h.fillLoaded) {
        h.fillLoaded = true;
        h.fill.loadFile(contentDir() + "/settings/ad_fill.json");
    }
    return h.fill;
}

ads::AdScreen& adScreen() { return hub().screen; }

ads::PrimarySdk& primaryAds() {
    Hub& h = hub();
    if (!h.primary) h.primary = std::make_unique<ads::SimulatedPrimarySdk>(adFill(), h.screen);
    return *h.primary;
}

ads::MediationSdk& mediationAds() {
    Hub& h = hub();
    if (!h.mediation)
        h.mediation = std::make_unique<ads::SimulatedMediationSdk>(adFill(), h.screen);
    return *h.mediation;
}

void setPrimaryAds(std::unique_ptr<ads::PrimarySdk> sdk) { hub().primary = std::move(sdk); }
void setMediationAds(std::unique_ptr<ads::MediationSdk> sdk) { hub().mediation = std::move(sdk); }

RemoteConfig& remoteConfig() {
    Hub& h = hub();
    if (!h.remote)
        h.remote = makeRemoteConfig(contentDir() + "/settings/remote_config.json", dataDir());
    return *h.remote;
}

void setRemoteConfig(std::unique_ptr<RemoteConfig> config) { hub().remote = std::move(config); }

GameAnalytics& gameAnalytics() {
    prepareAnalytics();
    return *hub().game;
}

AppAnalytics& appAnalytics() {
    prepareAnalytics();
    return *hub().app;
}

} // namespace platform
