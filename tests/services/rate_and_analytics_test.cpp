// The rate panel's schedule over a run and across runs, its store button, and the analytics
// start that waits for the privacy policy and happens once a run.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/ui/ui.h"
#include "game/services/ads/ad_constants.h"
#include "game/services/rate_us.h"
#include "game/shell/keys.h"
#include "services/support/ads_fixture.h"
#include "support/scratch_folder.h"

using nlohmann::json;
using namespace adtest;

namespace {

// The Store button carries two handlers, run from one click: GoingToStore, then HideAllPanel, both
// bound by name to the RateUs component on "Rate". The panel starts inactive, so an active one was
// opened by the component.
json rateScene() {
    auto bind = [](const char* method) {
        return json{{"target", "Rate"}, {"component", "RateUs"}, {"method", method}};
    };
    return sceneWith({
        {{"name", "Rate"},
         {"components", {{{"type", "RateUs"}, {"oth", "Rate/Panel"}}}},
         {"children", {{{"name", "Panel"}, {"active", false}}}}},
        {{"name", "Canvas"},
         {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
         {"children",
          {{{"name", "Store"},
            {"components",
             {{{"type", "UiRect"}, {"size", {200, 100}}},
              {{"type", "Image"}},
              {{"type", "Button"}, {"onClick", {bind("GoingToStore"), bind("HideAllPanel")}}}}}}}}},
        {{"name", "Analytics"}, {"components", {{{"type", "StartAnalytics"}}}}},
    });
}

class Services : public AdsFixture {
protected:
    // A new run on `dataDir` (empty: memory only): statics as at launch.
    void newRun(const std::string& dataDir = "") {
        restart();
        // restart() does not touch this static, so a count left by an earlier test in the same
        // process would shift the schedule.
        game::RateUs::counter = 1;
        if (!dataDir.empty()) {
            // Assigning straight from make_unique would build the second engine while the first
            // still lived, so the old one goes first.
            engine_.reset();
            engine::Engine::Config config;
            config.contentDir = std::string(SALON_SOURCE_DIR) + "/content";
            config.dataDir = dataDir;
            engine_ = std::make_unique<engine::Engine>(config);
        }
        // "Launch" is loaded at once and "Rated" is only registered, so no rate start happens
        // before shownAt() asks for one.
        loadBuild({{"Launch", sceneWith({managerObject()})}, {"Rated", rateScene()}});
    }
    // The rate scene's starts, one per load; which of them showed the panel (1-based).
    std::vector<int> shownAt(int loads) {
        std::vector<int> shown;
        for (int i = 1; i <= loads; ++i) {
            // Each load rebuilds the scene from its JSON with the panel inactive, so a panel
            // opened by one start cannot be counted for the next.
            eng().scenes().load("Rated");
            frames(2);
            if (eng().find("Rate/Panel")->activeSelf()) shown.push_back(i);
        }
        return shown;
    }
};

TEST_F(Services, TheRatePanelComesAtTheThirdFifthAndSeventhStart) {
    newRun();
    EXPECT_EQ(shownAt(7), (std::vector<int>{3, 5, 7}));
    std::vector<std::string> counts;
    for (auto& l : engine::log::lines())
        if (l.rfind("RateUs: counter ", 0) == 0) counts.push_back(l.substr(16));
    // The first line reads 2, one above the 1 set by newRun. Starts 3, 5 and 7 log 4 and show the
    // panel; the start after a showing logs 3 again, so later showings need two starts, not three.
    EXPECT_EQ(counts, (std::vector<std::string>{"2", "3", "4", "3", "4", "3", "4"}));
}

TEST_F(Services, AfterTheStoreButtonThePanelNeverComesAgainEvenInALaterRun) {
    const testsupport::ScratchFolder scratch("salon_rate_test");
    const auto& dir = scratch.path();
    newRun(dir.string());
    ASSERT_EQ(shownAt(3), (std::vector<int>{3}));
    eng().find("Canvas/Store")->getComponent<engine::Button>()->click();
    EXPECT_EQ(eng().prefs().getInt(game::keys::RateUs), 1);
    EXPECT_FALSE(eng().find("Rate/Panel")->activeSelf()) << "the button also closes it";
    EXPECT_EQ(shownAt(6), std::vector<int>{});
    // The next engine learns of the rating only from this folder, so the value is written out
    // before newRun drops the current engine.
    eng().prefs().flush();
    newRun(dir.string());
    EXPECT_EQ(shownAt(7), std::vector<int>{});
    EXPECT_EQ(game::RateUs::counter, 1) << "a rated game does not even count";
    // `scratch` leaves scope before the fixture's destructor runs, so the engine using that folder
    // must go here.
    engine_.reset();
}

TEST_F(Services, AnalyticsStartsOnlyAfterConsentAndOnceARun) {
    newRun();
    eng().scenes().load("Rated");
    frames(2);
    EXPECT_FALSE(platform::gameAnalytics().started());
    EXPECT_EQ(logLines("StartAnalytics: the privacy policy is not accepted yet").size(), 1u);
    game::AdConstants::AcceptPolicy();
    // Three loads give three chances to start; the single log line below shows that the later two
    // did nothing.
    for (int i = 0; i < 3; ++i) {
        eng().scenes().load("Rated");
        frames(2);
    }
    EXPECT_TRUE(platform::gameAnalytics().started());
    EXPECT_EQ(logLines("StartAnalytics: game analytics started").size(), 1u) << "once a run";
}

} // namespace
