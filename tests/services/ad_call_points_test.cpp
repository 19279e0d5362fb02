// The ad call points scenes place: the test panel's operations (against the simulated
// networks), the banner giving way to the MREC, the native-ad slot, the promotion switch and
// what each does without an ad manager.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "game/services/ads/ad_call_points.h"
#include "game/services/ads/analytics_manager.h"
#include "game/services/ads/test_ad_calls.h"
#include "game/services/rate_us.h"
#include "game/shell/keys.h"
#include "services/support/ads_fixture.h"

using nlohmann::json;
using namespace adtest;

namespace {

// One scene with an object for each call point. The Mrec object starts inactive, so a test can
// fire its HideBannerScript by switching it on. NativeAd starts active, and it is its own
// component that hides it at the scene's start.
json panelScene() {
    return sceneWith({
        {{"name", "Tester"},
         {"components", {{{"type", "TestAdCalls"}, {"RewardedText", "Canvas/Score"}}}}},
        {{"name", "Switch"},
         {"components", {{{"type", "ShowCrossPromotion_LR"}, {"promo", "Canvas/Promo"}}}}},
        {{"name", "Canvas"},
         {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
         {"children",
          {{{"name", "Score"}, {"components", {{{"type", "UiRect"}}, {{"type", "Text"}}}}},
           {{"name", "Promo"}},
           {{"name", "Mrec"},
            {"active", false},
            {"components", {{{"type", "UiRect"}}, {{"type", "HideBannerScript"}}}}},
           {{"name", "NativeAd"},
            {"components", {{{"type", "UiRect"}}, {{"type", "LoadScreenWithNativeAd_LR"}}}}}}}},
    });
}

class CallPoints : public AdsFixture {
protected:
    // With a manager, the Launch scene comes first in the build and holds it; Panel is loaded only
    // after the networks have had three seconds, and the manager outlives that change of scene.
    // Without one, Panel is the build's only scene. A failed ASSERT here returns from this helper
    // alone, and the calling test runs on.
    void open(bool withManager = true) {
        std::vector<std::pair<std::string, json>> build;
        if (withManager) build.push_back({"Launch", sceneWith({managerObject()})});
        build.push_back({"Panel", panelScene()});
        loadBuild(build);
        if (withManager) {
            startNetworks();
            step(3); // the networks started and filled their first ads
            eng().scenes().load("Panel");
        }
        frames(2);
        ASSERT_EQ(eng().scenes().activeName(), "Panel");
    }
    // Looks the component up by object name on each use, so it still works after a restart or a
    // scene load. call() must return true, and a failure prints the operation's name.
    void call(const std::string& op) {
        auto* tester = eng().find("Tester")->getComponent<game::TestAdCalls>();
        ASSERT_NE(tester, nullptr);
        ASSERT_TRUE(tester->call(op)) << op;
    }
    // Either network may be the one serving the banner, so one raised flag is enough.
    bool bannerShowing() { return admob().BannerStatus || applovin().BannerStatus; }
    std::string scoreText() {
        return eng().find("Canvas/Score")->getComponent<engine::Text>()->text;
    }
};

// Each row runs after its own restart, so a shown ad or banner does not carry over into the next
// one.
TEST_F(CallPoints, EachTestOperationDoesWhatItsButtonSays) {
    enum class Banner { Untouched, Shown, Hidden };
    struct Case {
        const char* op;
        const char* log;       // a line it logs, or ""
        const char* toast;     // its toast, or ""
        const char* placement; // the placement it stores, or ""
        // True also for VideoAd, which brings up an interstitial here and not a rewarded video.
        bool interstitial;     // an interstitial shows
        Banner banner;         // starting with the banner shown for HideBanner, hidden else
        const char* score;     // "Score" afterwards
    };
    // HideBanner logs the same "Calling Banner" line as ShowBanner but raises no toast.
    // VideoAdLovin is expected to leave no log line, toast, ad or placement that this test looks
    // for.
    const Case cases[] = {
        {"ShowBanner", "Calling Banner", "Calling banner ", "", false, Banner::Shown, "0"},
        {"HideBanner", "Calling Banner", "", "", false, Banner::Hidden, "0"},
        {"InterStitial", "", "", "Interstitial", true, Banner::Untouched, "0"},
        {"GamePause", "", "", "GamePause", true, Banner::Untouched, "0"},
        {"GameEnd", "", "", "GameEnd", true, Banner::Untouched, "0"},
        {"Selection", "", "", "Selection", true, Banner::Untouched, "0"},
        {"VideoAd", "", "", "VideoAd", true, Banner::Untouched, "0"},
        {"VideoAdLovin", "", "", "", false, Banner::Untouched, "0"},
        {"AddReward", "", "", "", false, Banner::Untouched, "300"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        restart();
        open();
        // The hide case needs a banner on screen first, otherwise a hidden banner afterwards would
        // prove nothing.
        if (c.banner == Banner::Hidden) {
            game::AdsManager::Instance()->ShowBanner();
            step(1);
            ASSERT_TRUE(bannerShowing());
        }
        // Both marks are taken after the banner set-up above, so that what it logged or sent is
        // not counted as the operation's own.
        const size_t logFrom = engine::log::count(), eventFrom = events().size();
        // PlacementName is static and collects entries, so it is emptied before the call; what it
        // holds afterwards came from this operation.
        game::AnalyticsManager::PlacementName.clear();
        call(c.op);
        step(1.5f); // the ping check, then the show
        std::vector<std::string> lines = engine::log::since(logFrom);
        // The whole line has to match. "Calling Banner" inside a longer line does not count.
        const bool logged = std::find(lines.begin(), lines.end(), c.log) != lines.end();
        EXPECT_EQ(logged, *c.log != 0);
        const auto all = events();
        std::vector<std::string> toasts, shows;
        for (size_t i = eventFrom; i < all.size(); ++i) {
            const json& e = all[i];
            if (e["kind"] == "toast") {
                toasts.push_back(e["text"]);
                EXPECT_TRUE(e["long"].get<bool>());
            }
            // value() gives an empty string when the event has no format, so such a show still
            // lands in the list and fails the comparison below instead of throwing.
            if (e["kind"] == "ad_show") shows.push_back(e.value("format", ""));
        }
        // Comparing whole lists checks the number too: a second toast fails just as a missing one
        // does.
        EXPECT_EQ(toasts,
                  *c.toast ? std::vector<std::string>{c.toast} : std::vector<std::string>{});
        EXPECT_EQ(shows, c.interstitial ? std::vector<std::string>{"Interstitial"}
                                        : std::vector<std::string>{});
        // For Untouched rows the banner's state is not checked at all.
        if (c.banner != Banner::Untouched) {
            EXPECT_EQ(bannerShowing(), c.banner == Banner::Shown);
        }
        EXPECT_EQ(game::AnalyticsManager::PlacementName, *c.placement
                                                             ? std::vector<std::string>{c.placement}
                                                             : std::vector<std::string>{});
        // The stored number is turned into text so that one column of the table checks both the
        // preference and the label on screen.
        EXPECT_EQ(std::to_string(eng().prefs().getInt(game::keys::Score)), c.score);
        EXPECT_EQ(scoreText(), c.score);
    }
}

// loadBuild has already brought Panel up once, so the scene is loaded again after the preference
// is set, and the label has to read 600 at its start. One AddReward then makes 600 + 300 = 900, in
// the label and in the preference alike.
TEST_F(CallPoints, TheScoreIsShownAtStartAndGrowsByThreeHundred) {
    loadBuild({{"Panel", panelScene()}});
    eng().prefs().setInt(game::keys::Score, 600);
    eng().scenes().load("Panel");
    frames(2);
    EXPECT_EQ(scoreText(), "600");
    call("AddReward");
    EXPECT_EQ(scoreText(), "900");
    EXPECT_EQ(eng().prefs().getInt(game::keys::Score), 900);
}

// Uses the SDK doubles, not the simulated networks, so that the primary adapter's flags can be
// read right after each switch, with no time stepped in between.
TEST_F(CallPoints, TheMrecTakesTheBannersPlaceWhileItsObjectShows) {
    primaryDouble();
    mediationDouble();
    loadManagerScene();
    startNetworks();
    // The double does not report readiness by itself. The test sends the callback, and the frame
    // after it lets the adapter act on it.
    primaryDouble().onInitialized();
    frames(1);
    // The build made by loadManagerScene does not come from open(), so Panel is registered and
    // listed here before it can be loaded by name.
    eng().scenes().registerScene("Panel", panelScene());
    eng().scenes().setCatalogue({"Launch", "Panel"});
    eng().scenes().load("Panel");
    frames(2);
    admob().ShowBanner();
    ASSERT_TRUE(admob().BannerStatus);
    // Activating the object does the swap within the call: the banner's flag falls and the MREC's
    // rises before another frame runs.
    eng().find("Canvas/Mrec")->setActive(true);
    EXPECT_FALSE(admob().BannerStatus);
    EXPECT_TRUE(admob().MrecStatus);
    eng().find("Canvas/Mrec")->setActive(false);
    EXPECT_FALSE(admob().MrecStatus);
    EXPECT_FALSE(admob().BannerStatus) << "the banner does not come back by itself";
    EXPECT_FALSE(eng().find("Canvas/NativeAd")->activeSelf()) << "hidden at the scene's start";
}

// Runs without a manager, since the promotion switch does not need one. The test button reaches
// the panel although TestAdCalls has no reference to it in the scene, and the static instance must
// be the component on Switch.
TEST_F(CallPoints, ThePromotionPanelIsHiddenAtWakeAndShownByTheTestButton) {
    loadBuild({{"Panel", panelScene()}});
    frames(1);
    EXPECT_FALSE(eng().find("Canvas/Promo")->activeSelf());
    EXPECT_EQ(game::ShowCrossPromotion_LR::instance.get(),
              eng().find("Switch")->getComponent<game::ShowCrossPromotion_LR>());
    call("ShowPromotion");
    EXPECT_TRUE(eng().find("Canvas/Promo")->activeSelf());
    game::ShowCrossPromotion_LR::instance->HideCrossPromo();
    EXPECT_FALSE(eng().find("Canvas/Promo")->activeSelf());
}

// With no manager, ShowBanner keeps its log line but loses the toast it has in the table above.
// Showing an interstitial, or activating the MREC object, leads to a logged error that names the
// component, and the test carries on past it.
TEST_F(CallPoints, WithoutAnAdManagerBannersOnlyLogAndTheRestSayWhy) {
    open(false);
    call("ShowBanner");
    call("HideBanner");
    EXPECT_EQ(logLines("Calling Banner").size(), 2u);
    EXPECT_TRUE(toasts().empty());
    call("InterStitial");
    auto errors = logLines("content error");
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("component TestAdCalls"), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find("no AdsManager"), std::string::npos);
    eng().find("Canvas/Mrec")->setActive(true);
    EXPECT_NE(logLines("component HideBannerScript").size(), 0u);
}

// Each component stands alone with its reference left out. Every one must log its own error
// exactly once, even though two frames run, and one component's error must not keep the others
// from starting.
TEST_F(CallPoints, UnsetReferencesAreNamedAndTheRestGoesOn) {
    json scene = sceneWith({
        {{"name", "Rate"}, {"components", {{{"type", "RateUs"}}}}},
        {{"name", "Switch"}, {"components", {{{"type", "ShowCrossPromotion_LR"}}}}},
        {{"name", "Promo"}, {"components", {{{"type", "SelfCrossPromotionHandler"}}}}},
        {{"name", "Tester"}, {"components", {{{"type", "TestAdCalls"}}}}},
    });
    // The counter is static, so it is set before the build loads and RateUs reads it. It goes from
    // 3 to 2 even though the panel is missing.
    game::RateUs::counter = 3; // this start shows the panel
    loadBuild({{"Bare", scene}});
    frames(2);
    for (const char* where : {"object Rate, component RateUs, field oth",
                              "object Switch, component ShowCrossPromotion_LR, field promo",
                              "object Promo, component SelfCrossPromotionHandler, field PromoImage",
                              "object Tester, component TestAdCalls, field RewardedText"}) {
        SCOPED_TRACE(where);
        auto lines = logLines(where);
        ASSERT_EQ(lines.size(), 1u);
        // rfind with position 0 tests for a prefix: the line must begin with the scene's name,
        // while logLines finds its text further along.
        EXPECT_EQ(lines[0].rfind("content error: scene Bare, ", 0), 0u) << lines[0];
    }
    EXPECT_EQ(game::RateUs::counter, 2) << "counted, with no panel to show";
}

} // namespace
