// Ad settings: packaged values, the saved copy, remote values and their faults.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "game/services/ads/ads_remote_settings.h"
#include "game/services/ads/thread_dispatcher.h"
#include "game/shell/keys.h"
#include "nlohmann/json.hpp"
#include "services/support/ads_fixture.h"
#include "support/scratch_folder.h"

using game::AdsRemoteSettings;
using nlohmann::json;

namespace {

class Settings : public adtest::AdsFixture {
protected:
    std::string saved() { return eng().prefs().getString(game::keys::AdsSettingsKey); }
    // Compared with the saved text character by character, so key order, spacing and number format
    // matter here, not just the values. A changed default has to be changed here too.
    const std::string packaged =
        R"({"GA_ReportILRD":true,"GA_ReportEvents":false,"FB_ReportEvents":false,)"
        R"("ShowInternetPopup":true,"ShowMediationOn2GB":false,"AppOpenAfterXInterstitials":3,)"
        R"("AppOpenAfterXRewarded":3,"NextInterstitialDelay":5,"AdmobBannerRefreshTime":-1,)"
        R"("MaxBannerRetryTime":30,"MediationPings":250,"AdmobPings":600})";
    // Parse faults are reported as analytics events named "error"; only their params are kept,
    // since the tests look at severity and message.
    std::vector<json> parseErrors() {
        std::vector<json> out;
        for (auto& e : events("analytics"))
            if (e["name"] == "error") out.push_back(e["params"]);
        return out;
    }
};

// Each row stores a text, or nothing, and then loads the settings. A valid text overrides just the
// keys it has: "partial" gives delay 10 but keeps pings at 600. A faulty one is dropped whole:
// "wrongly typed" has a usable delay of 9, yet the result is the packaged 5.
TEST_F(Settings, LoadTable) {
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        int delay, pings;
        bool parseError;
        // True when the saved text must stay exactly as stored, without the packaged keys merged
        // in; false when the packaged text must replace it.
        bool keptStored;
    };
    const Case cases[] = {
        {"none saved", std::nullopt, 5, 600, false, false},
        {"partial", R"({"NextInterstitialDelay": 10})", 10, 600, false, true},
        {"unparsable", R"({"NextInterstitialDelay": 10,)", 5, 600, true, false},
        {"wrongly typed", R"({"AdmobPings": "fast", "NextInterstitialDelay": 9})", 5, 600, true,
         false},
        {"a fraction for a count", R"({"NextInterstitialDelay": 2.5})", 5, 600, true, false},
        {"empty object", "{}", 5, 600, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Stored before the first Instance() call after restart(), because that call is the one
        // that loads the settings.
        if (c.stored) eng().prefs().setString(game::keys::AdsSettingsKey, *c.stored);
        auto& s = AdsRemoteSettings::Instance();
        EXPECT_EQ(s.NextInterstitialDelay, c.delay);
        EXPECT_EQ(s.AdmobPings, c.pings);
        EXPECT_EQ(saved(), c.keptStored ? *c.stored : packaged);
        if (!c.keptStored) {
            EXPECT_FALSE(eng().prefs().dirty()) << "the packaged copy goes to the writer at once";
        }
        // One line, without the JSON.
        const auto loaded = logLines("Loaded RemoteSettings: ");
        ASSERT_EQ(loaded.size(), 1u);
        EXPECT_EQ(loaded[0].find('\n'), std::string::npos) << loaded[0];
        EXPECT_EQ(loaded[0].find('{'), std::string::npos) << loaded[0];
        auto errors = parseErrors();
        ASSERT_EQ(errors.size(), c.parseError ? 1u : 0u);
        if (c.parseError) {
            EXPECT_EQ(errors[0]["severity"], "Critical");
            EXPECT_EQ(errors[0]["message"].get<std::string>().rfind("RemoteConfig Parse : ", 0),
                      0u);
        }
    }
}

// The three sources have different delays, so the result tells which one won: 5 is packaged, 7 was
// saved earlier and 10 is remote. Data that is too short leaves 7 in place, while unparsable data
// falls back to 5, not to the previous 7.
TEST_F(Settings, RemoteDataTable) {
    struct Case {
        const char* name;
        std::string data;
        int delay;
        bool savedLine, parseError;
    };
    const Case cases[] = {
        {"one key", R"({"NextInterstitialDelay": 10})", 10, true, false},
        {"too short", "{}", 7, false, false},
        {"empty", "", 7, false, false},
        {"unparsable", R"({"NextInterstitialDelay": )", 5, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart();
        // Must come before the scene loads, so that the settings already hold 7 when the remote
        // data arrives.
        eng().prefs().setString(game::keys::AdsSettingsKey, R"({"NextInterstitialDelay": 7})");
        loadManagerScene();
        ASSERT_EQ(AdsRemoteSettings::Instance().NextInterstitialDelay, 7);
        manager().RemoteSettings->ParseData(c.data);
        EXPECT_EQ(AdsRemoteSettings::Instance().NextInterstitialDelay, c.delay);
        EXPECT_EQ(logLines("Saved RemoteSettings: ").size(), c.savedLine ? 1u : 0u);
        if (c.savedLine) {
            EXPECT_EQ(
                logLines("Saved RemoteSettings: 1 setting from the remote configuration").size(),
                1u);
            // The remote text replaces the saved one as received; the earlier text with 7 is not
            // merged into it.
            EXPECT_EQ(saved(), c.data);
        }
        EXPECT_EQ(parseErrors().size(), c.parseError ? 1u : 0u);
        if (c.parseError) {
            EXPECT_EQ(saved(), packaged) << "packaged values restored and saved";
        }
    }
}

TEST_F(Settings, FetchedValuesArriveFromTheServiceThread) {
    auto remote = std::make_unique<platform::StaticRemoteConfig>();
    // The platform takes ownership below; this plain pointer stays usable for driving the fetch as
    // long as the service is not replaced or reset.
    auto* service = remote.get();
    platform::setRemoteConfig(std::move(remote));
    loadManagerScene();
    game::ThreadDispatcher::Initialize();
    manager().RemoteSettings->Initialize();
    EXPECT_TRUE(manager().RemoteSettings->hasInitialized);
    EXPECT_EQ(service->fetches, 1);
    // finish() runs the fetch callback on this worker thread, which must not write the settings
    // itself. It hands the values to the dispatcher, and the next frame applies them.
    std::thread worker([&] {
        service->finish(true, {{"AdsSettings", R"({"MediationPings": 120, "AdmobPings": 450})"}});
    });
    // After the join the callback has certainly run, so the unchanged 250 below shows that the
    // values are waiting for a frame and not merely late.
    worker.join();
    EXPECT_EQ(AdsRemoteSettings::Instance().MediationPings, 250) << "applied on the main thread";
    frames(1);
    EXPECT_EQ(AdsRemoteSettings::Instance().MediationPings, 120);
    EXPECT_EQ(AdsRemoteSettings::Instance().AdmobPings, 450);

    service->finish(false);
    frames(1);
    EXPECT_EQ(AdsRemoteSettings::Instance().MediationPings, 120)
        << "a failed fetch changes nothing";
    service->finish(true, {});
    frames(1);
    EXPECT_EQ(AdsRemoteSettings::Instance().MediationPings, 120) << "no value: \"{}\", ignored";
}

TEST_F(Settings, FileSourceInTheDataFolder) {
    const testsupport::ScratchFolder scratch("salon_remote_settings_test");
    const auto& dir = scratch.path();
    {
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before the engine starts. AdsSettings is a nested object here, not a string as in the
        // test above.
        std::ofstream(dir / "remote_config.json")
            << R"({"AdsSettings": {"NextInterstitialDelay": 12}, "showAds": false})";
    }
    // The fixture's own engine was built without a data folder, so it is replaced by one that has
    // it.
    engine_.reset();
    engine::Engine::Config config;
    config.contentDir = std::string(SALON_SOURCE_DIR) + "/content";
    config.dataDir = dir.string();
    engine_ = std::make_unique<engine::Engine>(config);
    loadManagerScene();
    // The file already exists, but its values count only after a fetch; until then the packaged
    // default answers.
    EXPECT_EQ(platform::remoteConfig().getString("showAds", ""), "true") << "packaged default";
    game::ThreadDispatcher::Initialize();
    manager().RemoteSettings->Initialize();
    frames(2);
    EXPECT_EQ(AdsRemoteSettings::Instance().NextInterstitialDelay, 12);
    EXPECT_EQ(platform::remoteConfig().getString("showAds", ""), "false");
    // Both the engine and the platform services are dropped while the folder still exists, since
    // `scratch` goes out of scope before the fixture's destructor runs.
    engine_.reset();
    platform::reset();
}

} // namespace
