// A fresh engine and fresh platform stand-ins per test, and a launch-like scene holding the ad
// manager object with its adapters, ping check and remote fetcher.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scenes.h"
#include "game/services/ads/ads_manager.h"
#include "nlohmann/json.hpp"
#include "platform/ads/scripted_sdks.h"
#include "platform/platform.h"

namespace adtest {

// The ad manager object "Ads"; `fields` are merged into the AdsManager entry.
nlohmann::json managerObject(const nlohmann::json& fields = nlohmann::json::object());
nlohmann::json sceneWith(std::vector<nlohmann::json> objects);

class AdsFixture : public ::testing::Test {
protected:
    AdsFixture();
    ~AdsFixture() override;
    // A new run: fresh engine, stand-ins and statics (for table cases).
    void restart();

    engine::Engine& eng() { return *engine_; }
    // Registers the scenes, makes them the build (in order) and loads the first now.
    void loadBuild(const std::vector<std::pair<std::string, nlohmann::json>>& scenes);
    void loadManagerScene(const nlohmann::json& fields = nlohmann::json::object());
    game::AdsManager& manager();
    game::AdNetworkAdmob& admob() { return *manager().Admob; }
    game::AdNetworkAppLovin& applovin() { return *manager().Applovin; }

    void step(float seconds) { eng().stepSeconds(seconds); }
    void frames(int n) { eng().stepFrames(n); }
    // Accepts the policy, starts the networks and runs the start-up to its end.
    void startNetworks();

    platform::ads::ScriptedPrimarySdk& primaryDouble();
    platform::ads::ScriptedMediationSdk& mediationDouble();

    // Platform events of a kind (all kinds when empty), since the test began.
    std::vector<nlohmann::json> events(const std::string& kind = "") const;
    // ad_* events of a kind for a network and format.
    int adEvents(const std::string& kind, const std::string& network,
                 const std::string& format) const;
    std::vector<std::string> logLines(const std::string& containing) const;
    std::vector<std::string> toasts() const;

    std::unique_ptr<engine::Engine> engine_;

private:
    platform::ads::ScriptedPrimarySdk* primary_ = nullptr;
    platform::ads::ScriptedMediationSdk* mediation_ = nullptr;
};

} // namespace adtest
