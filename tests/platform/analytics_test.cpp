// Analytics: JSON lines in the data folder and `analytics` events.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/analytics.h"
#include "platform/events.h"
#include "support/scratch_folder.h"

// Two wrappers, one for game calls and one for app calls, write through a single shared
// AnalyticsLog, and the same three calls are then read back from its two outputs. One output is
// the file set by setFile, with one JSON document per line; the other is the process-wide event
// list, which is cleared first so that its count starts at zero.
TEST(Analytics, EventsGoToTheFileAndOut) {
    const testsupport::ScratchFolder scratch("salon_analytics_test");
    const auto file = scratch.path() / "analytics.jsonl";
    platform::events::clear();
    platform::AnalyticsLog log;
    log.setFile(file.string());
    platform::GameAnalytics game(log);
    platform::AppAnalytics app(log);
    game.designEvent("Placements:Interstitial:GameEnd");
    game.errorEvent(platform::GameAnalytics::Severity::Critical, "RemoteConfig Parse : bad");
    app.logEvent("ad_impression", {{"value", 0.5}});
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    // The log object is still alive here, so each line has to reach the file by the time its call
    // returns, not when the log is destroyed.
    for (std::string l; std::getline(in, l);)
        lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 3u);
    // Whole objects are compared, so an extra key fails too, and a call without parameters must
    // write an empty object rather than null or no key.
    EXPECT_EQ(lines[0], (nlohmann::json{{"service", "game"},
                                        {"name", "Placements:Interstitial:GameEnd"},
                                        {"params", nlohmann::json::object()}}));
    EXPECT_EQ(lines[1]["params"]["severity"], "Critical");
    EXPECT_EQ(lines[2]["service"], "app");
    auto events = platform::events::since(0);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2]["kind"], "analytics");
    EXPECT_EQ(events[2]["name"], "ad_impression");
    EXPECT_EQ(events[2]["params"]["value"], 0.5);
}
