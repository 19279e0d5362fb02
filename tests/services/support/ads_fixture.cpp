/*
 * Builds the world each ad test runs in and gives the tests ways to drive and observe it. The
 * constructor and restart() share one reset path that clears the process-wide state and creates a
 * new engine. A test then loads a build of JSON scenes, usually one with the manager object,
 * accepts the policy, starts the networks and steps time. Results are read back from the
 * platform's event list and the engine log. Scripted SDKs have to be installed before the networks
 * start if the manager is to use them.
 */
#include "ads_fixture.h"

#include "engine/core/log.h"
#include "game/services/ads/ad_constants.h"
#include "game/services/ads/ads_remote_settings.h"
#include "game/services/ads/analytics_manager.h"
#include "game/services/ads/thread_dispatcher.h"
#include "platform/events.h"

using nlohmann::json;

namespace adtest {

json managerObject(const json& fields) {
    // The adapters, the ping check and the fetcher sit on this same object, so the references all
    // name "Ads".
    json manager = {{"type", "AdsManager"},
                    {"Admob", "Ads"},
                    {"Applovin", "Ads"},
                    {"InternetSpeed", "Ads"},
                    {"RemoteSettings", "Ads"},
                    {"BannerIDs", {"banner-0", "banner-1", "banner-2"}},
                    {"MrecIDs", {"mrec-0", "mrec-1"}},
                    {"InterstitialIDs", {"inter-0", "inter-1"}},
                    {"RewardedIDs", {"reward-0", "reward-1"}},
                    {"AppOpenIDs", {"open-0", "open-1"}},
                    {"MaxBanner", "max-banner"},
                    {"MaxInterstitial", "max-inter"},
                    {"MaxRewarded", "max-reward"},
                    {"PrivacyPolicy", "https://example.com/privacy"}};
    // A given key replaces the default whole: passing BannerIDs with one entry leaves one banner
    // identifier, not four.
    for (auto& [k, v] : fields.items())
        manager[k] = v;
    return {{"name", "Ads"},
            {"components",
             {manager,
              {{"type", "AdNetworkAdmob"}},
              {{"type", "AdNetworkAppLovin"}},
              {{"type", "InternetSpeedTest"}},
              {{"type", "FetchAdsRemoteSettings"}}}}};
}

json sceneWith(std::vector<json> objects) { return {{"objects", objects}}; }

AdsFixture::AdsFixture() { restart(); }

void AdsFixture::restart() {
    // The engine goes first, while the platform services and statics its objects may use on the
    // way out are still there.
    engine_.reset();
    // These pointers do not own the SDKs; platform::reset() drops them, so a kept pointer would
    // dangle and primaryDouble() would hand it out.
    primary_ = nullptr;
    mediation_ = nullptr;
    engine::log::setEcho(false);
    engine::log::clear();
    platform::reset();
    platform::events::clear();
    // Cleared after platform::reset(), so that a callback queued by the previous run's SDK threads
    // cannot reach the new engine.
    game::ThreadDispatcher::Clear();
    game::ThreadDispatcher::isInitialized = false;
    game::AdsRemoteSettings::Reset();
    game::AnalyticsManager::PlacementName.clear();
    game::AdsManager::OnAdmobInitSuccess = nullptr;
    game::AdsManager::OnApplovinInitSuccess = nullptr;
    engine::Engine::Config config;
    config.contentDir = std::string(SALON_SOURCE_DIR) + "/content";
    // A fixed seed keeps random choices the same from run to run.
    config.seed = 7;
    engine_ = std::make_unique<engine::Engine>(config);
}

AdsFixture::~AdsFixture() {
    engine_.reset();
    platform::reset(); // joins the SDK threads
    // Cleared only after the threads are joined, when no callback can be added behind it.
    game::ThreadDispatcher::Clear();
    game::AdsRemoteSettings::Reset();
}

void AdsFixture::loadBuild(const std::vector<std::pair<std::string, json>>& scenes) {
    std::vector<std::string> names;
    for (auto& [name, file] : scenes) {
        eng().scenes().registerScene(name, file);
        // The order of `scenes` becomes the build order, which scenes opened by position depend
        // on. The list must not be empty, because front() is taken below.
        names.push_back(name);
    }
    eng().scenes().setCatalogue(names);
    eng().scenes().loadNow(names.front());
}

void AdsFixture::loadManagerScene(const json& fields) {
    loadBuild({{"Launch", sceneWith({managerObject(fields)})}});
}

game::AdsManager& AdsFixture::manager() {
    auto* m = game::AdsManager::Instance();
    // Throwing turns a forgotten loadManagerScene() into a failed test with a message instead of a
    // null dereference.
    if (!m) throw std::runtime_error("no ad manager");
    return *m;
}

void AdsFixture::startNetworks() {
    game::AdConstants::AcceptPolicy();
    manager().Initialize_AdNetworks();
    step(7.5f); // 1 + 1 + 1 + 3 s of start-up waits, then the SDK starts
}

platform::ads::ScriptedPrimarySdk& AdsFixture::primaryDouble() {
    // Installed on the first call and returned again afterwards, so a test can call this
    // repeatedly without replacing the SDK the manager already uses.
    if (!primary_) {
        auto sdk = std::make_unique<platform::ads::ScriptedPrimarySdk>();
        primary_ = sdk.get();
        platform::setPrimaryAds(std::move(sdk));
    }
    return *primary_;
}

platform::ads::ScriptedMediationSdk& AdsFixture::mediationDouble() {
    if (!mediation_) {
        auto sdk = std::make_unique<platform::ads::ScriptedMediationSdk>();
        mediation_ = sdk.get();
        platform::setMediationAds(std::move(sdk));
    }
    return *mediation_;
}

std::vector<json> AdsFixture::events(const std::string& kind) const {
    std::vector<json> out;
    // Reads from the start of the list, which restart() empties, so a table case sees its own
    // events only.
    for (auto& e : platform::events::since(0))
        if (kind.empty() || e["kind"] == kind) out.push_back(e);
    return out;
}

int AdsFixture::adEvents(const std::string& kind, const std::string& network,
                         const std::string& format) const {
    int n = 0;
    for (auto& e : events(kind))
        if (e["network"] == network && e["format"] == format) ++n;
    return n;
}

std::vector<std::string> AdsFixture::logLines(const std::string& containing) const {
    std::vector<std::string> out;
    for (auto& l : engine::log::lines())
        if (l.find(containing) != std::string::npos) out.push_back(l);
    return out;
}

std::vector<std::string> AdsFixture::toasts() const {
    std::vector<std::string> out;
    for (auto& e : events("toast"))
        out.push_back(e["text"]);
    return out;
}

} // namespace adtest
