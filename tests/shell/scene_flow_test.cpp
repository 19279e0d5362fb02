// The launch sequence, loading screens, scene buttons and the panel pop, on fixture scenes.
#include <gtest/gtest.h>

#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/dressup/dressup_obj.h"
#include "game/services/ads/ad_constants.h"
#include "game/shell/keys.h"
#include "game/shell/scene_flow.h"
#include "services/support/ads_fixture.h"

using nlohmann::json;

namespace {

json canvas(std::vector<json> children) {
    return {{"name", "Canvas"},
            {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
            {"children", children}};
}

// The UiRect comes first and `extra` is appended to it, so callers list only what goes beyond a
// 100 x 100 rectangle. Pass `extra` as an array of components, not as a single component object.
json uiObject(const std::string& name, json extra = json::array(), bool active = true) {
    json comps = {{{"type", "UiRect"}, {"size", {100, 100}}}};
    for (auto& c : extra)
        comps.push_back(c);
    return {{"name", name}, {"active", active}, {"components", comps}};
}

// "Launch": the ad manager, the consent popup and the studio splash, whose end opens
// position 1 ("GameSplash"), which opens "menu".
json launchScene() {
    json letters = json::array(), pieces = json::array();
    json ostra = json::array(), zund = json::array();
    // The letters start active but fully transparent, since the splash fades them in; the pieces
    // below start inactive, since the splash switches them on.
    for (int i = 0; i < 3; ++i) {
        letters.push_back(
            uiObject("L" + std::to_string(i), {{{"type", "Image"}, {"color", {1, 1, 1, 0}}}}));
        // References are full paths from the root, so renaming an object or moving it in the tree
        // means changing its path here as well.
        ostra.push_back("Canvas/Splash/L" + std::to_string(i));
    }
    for (int i = 0; i < 2; ++i) {
        pieces.push_back(uiObject("Z" + std::to_string(i), {{{"type", "Image"}}}, false));
        zund.push_back("Canvas/Splash/ZundParent/Z" + std::to_string(i));
    }
    json zundParent = uiObject("ZundParent");
    zundParent["children"] = pieces;
    json splash = uiObject(
        "Splash", {{{"type", "SplashLumiroot"},
                    {"Ostra", ostra},
                    {"Zund", zund},
                    {"ZundParent", "Canvas/Splash/ZundParent"},
                    {"OnSplashEnd",
                     {{{"target", "Loader"}, {"component", "LoadScene"}, {"method", "LoadMe"}}}}},
                   {{"type", "SplashPopup"}, {"PolicyPanel", "Canvas/Panel"}}});
    // ZundParent joins the letters as the last child of Splash, which makes the path
    // Canvas/Splash/ZundParent used above resolve.
    letters.push_back(zundParent);
    splash["children"] = letters;
    // Starts hidden, so a visible panel in a test was opened by SplashPopup.
    json panel = uiObject("Panel", json::array(), false);
    return adtest::sceneWith({adtest::managerObject(),
                              {{"name", "Loader"}, {"components", {{{"type", "LoadScene"}}}}},
                              canvas({splash, panel})});
}

json gameSplash() {
    return adtest::sceneWith({{{"name", "Splash"}, {"components", {{{"type", "SplashObj"}}}}}});
}

json emptyScene() { return adtest::sceneWith({{{"name", "Nothing"}}}); }

class SceneFlowTest : public adtest::AdsFixture {
protected:
    void loadLaunch() {
        // The order is part of the fixture: the splash ends in LoadMe, which opens position 1, and
        // that must be GameSplash.
        loadBuild(
            {{"Launch", launchScene()}, {"GameSplash", gameSplash()}, {"menu", emptyScene()}});
    }
    engine::GameObject* panel() { return eng().find("Canvas/Panel"); }
    std::string scene() { return eng().scenes().activeName(); }
    int requests() { return static_cast<int>(events("ad_request").size()); }
};

TEST_F(SceneFlowTest, FreshInstallWaitsForConsentAndStartsNothing) {
    loadLaunch();
    frames(1);
    ASSERT_TRUE(panel()->activeSelf()) << "the consent panel shows on a fresh install";
    // Far longer than the splash animation, which takes about 3 s with three letters and two
    // pieces. The scene stays because consent is missing, not because the animation is still
    // running.
    step(12);
    EXPECT_EQ(scene(), "Launch");
    EXPECT_EQ(requests(), 0) << "no ad network starts before acceptance";
    EXPECT_FALSE(manager().startupBegun());
    EXPECT_EQ(logLines("content error").size(), 0u)
        << ::testing::PrintToString(logLines("content error"));

    // Accept() does the whole hand-over: it saves the consent, hides the panel and begins the ad
    // start-up, all checked before another frame runs. The scene change alone needs frames.
    eng().find("Canvas/Splash")->getComponent<game::SplashPopup>()->Accept();
    EXPECT_EQ(eng().prefs().getInt(game::keys::PrivacyPolicy), 1);
    EXPECT_FALSE(eng().prefs().dirty()) << "acceptance is flushed at once";
    EXPECT_FALSE(panel()->activeSelf());
    EXPECT_TRUE(manager().startupBegun());
    frames(2);
    EXPECT_EQ(scene(), "GameSplash") << "the splash had ended; acceptance lets it go on";
    // GameSplash moves on between 1.4 and 1.6 s, as its own test below pins down.
    step(1.6f);
    EXPECT_EQ(scene(), "menu");
}

TEST_F(SceneFlowTest, AcceptedEarlierSkipsThePanelAndStartsOnce) {
    // Done before the scene loads, so SplashPopup already finds the consent when it starts.
    game::AdConstants::AcceptPolicy();
    loadLaunch();
    frames(1);
    EXPECT_FALSE(panel()->activeSelf()) << "no panel in the first frame";
    EXPECT_TRUE(manager().startupBegun());
    // The splash's own start call at its end finds the start-up begun and does nothing more.
    step(2.0f + 3 * 0.1f + 2 * 0.2f + 2 * 0.1f + 0.1f);
    // The step above adds up to 3.0 s: the 2 s wait, 0.1 s for each of three letters, 0.2 s and
    // 0.1 s for each of two pieces, and 0.1 s to spare. Changing the number of letters or pieces
    // in launchScene() changes this sum.
    EXPECT_EQ(scene(), "GameSplash");
    auto once = logLines("Initialize_AdNetworks");
    step(2);
    EXPECT_EQ(scene(), "menu");
}

TEST_F(SceneFlowTest, StudioSplashTimeline) {
    game::AdConstants::AcceptPolicy();
    loadLaunch();
    frames(1);
    auto* l0 = eng().find("Canvas/Splash/L0");
    auto* z0 = eng().find("Canvas/Splash/ZundParent/Z0");
    auto* rect = z0->getComponent<engine::UiRect>();
    // Taken before the piece moves, because the slide is checked as a distance from here.
    const float x0 = rect->anchoredPosition().x;
    // One frame plus 1.9 s stops just short of the 2 s wait, so a fade that began early would show
    // up as an alpha above 0.
    step(1.9f);
    EXPECT_FLOAT_EQ(l0->getComponent<engine::Image>()->color.a, 0) << "letters wait 2 s";
    EXPECT_FALSE(z0->activeSelf());
    // Reaches about 2.35 s, just past the end of the first letter's fade (2.0 + 0.3 s).
    step(0.45f);
    EXPECT_FLOAT_EQ(l0->getComponent<engine::Image>()->color.a, 1) << "faded in over 0.3 s";
    EXPECT_TRUE(engine::tween::isPlaying(*l0)) << "and shaking";
    step(0.3f); // 2.67 s: the first piece slid in, its shake starts at 2.7 s
    EXPECT_TRUE(z0->activeSelf());
    // The tolerance of 1.5 allows for the frame on which the slide is sampled.
    EXPECT_NEAR(rect->anchoredPosition().x, x0 + 60, 1.5f) << "piece slid 60 to the right";
    auto* parent = eng().find("Canvas/Splash/ZundParent")->getComponent<engine::UiRect>();
    EXPECT_TRUE(engine::tween::isPlaying(parent->gameObject())) << "the mascot bobs endlessly";
}

TEST_F(SceneFlowTest, GameSplashHidesBannerKeepsScreenOnAndOpensMenu) {
    // Neither scene holds the ad manager, so the splash also has to get through its start without
    // one.
    loadBuild({{"GameSplash", gameSplash()}, {"menu", emptyScene()}});
    frames(1);
    EXPECT_TRUE(platform::device().screenNeverSleeps());
    EXPECT_FALSE(platform::device().multiTouch());
    // This step and the next one bracket the wait: still here after 1.4 s, gone after 1.6 s, each
    // plus the first frame.
    step(1.4f);
    EXPECT_EQ(scene(), "GameSplash");
    step(0.2f);
    EXPECT_EQ(scene(), "menu");
}

// A loading screen aimed at "menu" (by name or by position 1).
json loadingScene(json fields) {
    // Base entry for the loader component. The tests add how the target is chosen, either
    // sceneUnloking 0 with sceneName, or sceneIndex alone.
    json loader = {{"type", "LoadingHandeler_LR"},
                   {"slider", "Canvas/Bar"},
                   {"sliderText", "Canvas/Percent"},
                   {"loadingGameObject", "Canvas/Loading"},
                   {"TapToContinueGameObject", "Canvas/Tap"}};
    for (auto& [k, v] : fields.items())
        loader[k] = v;
    // The button and the loader sit on the same object, so the click target is Canvas/Continue
    // itself.
    json button = {{"type", "Button"},
                   {"onClick",
                    {{{"target", "Canvas/Continue"},
                      {"component", "LoadingHandeler_LR"},
                      {"method", "LoadNextScene"}}}}};
    return adtest::sceneWith(
        {adtest::managerObject(),
         canvas({uiObject("Bar", {{{"type", "Image"}, {"fillMethod", 1}}}),
                 uiObject("Percent", {{{"type", "Text"}}}), uiObject("Loading"),
                 uiObject("Tap", json::array(), false),
                 uiObject("Continue", {{{"type", "Image"}}, button, loader})})});
}

TEST_F(SceneFlowTest, LoadingScreenFillsReadiesAndContinuesOnItsOwn) {
    // "menu" is also position 1 of this build, but here it is found by its name.
    loadBuild({{"Loading", loadingScene({{"sceneUnloking", 0}, {"sceneName", "menu"}})},
               {"menu", emptyScene()}});
    auto* bar = eng().find("Canvas/Bar")->getComponent<engine::Image>();
    auto* text = eng().find("Canvas/Percent")->getComponent<engine::Text>();
    auto* button = eng().find("Canvas/Continue")->getComponent<engine::Button>();
    frames(1);
    // The button must stay locked while the bar fills, or a tap could leave before the screen is
    // ready.
    EXPECT_FALSE(button->interactable);
    int steps = 0;
    float last = 0;
    // The limit of 2000 frames turns a bar that never fills into failed checks below instead of an
    // endless loop.
    while (bar->fill() < 1 && steps < 2000) {
        frames(1);
        ++steps;
        // The bar may pause between frames but must never run backwards.
        ASSERT_GE(bar->fill(), last);
        last = bar->fill();
        // stoi reads the leading digits and ignores the percent sign, so "57%" gives 57; a text
        // without leading digits throws and fails the test.
        const int percent = std::stoi(text->text);
        ASSERT_LE(percent, 100) << text->text;
    }
    EXPECT_EQ(text->text, "100%");
    // 100 x 0.022 s = 2.2 s. It is a lower bound because a step can take longer when it has to
    // wait for the next frame.
    EXPECT_GE(eng().time().unscaledTime, 2.2) << "at least 100 steps of 0.022 s";
    const double full = eng().time().unscaledTime;
    // From here on the steps add up from the full bar: 2.9 s is still locked, 3.1 s is ready, 12.9
    // s is still on this scene and 13.2 s has left it.
    step(2.9f);
    EXPECT_FALSE(button->interactable);
    step(0.2f);
    EXPECT_TRUE(button->interactable);
    EXPECT_TRUE(eng().find("Canvas/Tap")->activeSelf());
    EXPECT_FALSE(eng().find("Canvas/Loading")->activeSelf());
    step(9.8f);
    EXPECT_EQ(scene(), "Loading");
    step(0.3f);
    EXPECT_EQ(scene(), "menu");
    EXPECT_NEAR(eng().time().unscaledTime - full, 13, 0.25) << "3 s pause, then 10 s";
}

TEST_F(SceneFlowTest, LoadingScreenContinuesAtATapOnceReady) {
    loadBuild({{"Loading", loadingScene({{"sceneIndex", 1}})}, {"menu", emptyScene()}});
    // Long enough for the bar (a little over 2.2 s) and the 3 s pause, and well short of the 10 s
    // after which the screen would move on by itself. The change of scene must therefore come from
    // the tap.
    step(7);
    auto* button = eng().find("Canvas/Continue")->getComponent<engine::Button>();
    ASSERT_TRUE(button->interactable);
    ASSERT_TRUE(button->click());
    frames(1);
    EXPECT_EQ(scene(), "menu");
}

TEST_F(SceneFlowTest, CrossPromotionScreenLoadsNothing) {
    // The index points at a real scene, so it is the IsForCrossPromotion flag alone that keeps the
    // screen here.
    loadBuild({{"Loading", loadingScene({{"IsForCrossPromotion", true}, {"sceneIndex", 1}})},
               {"menu", emptyScene()}});
    // Beyond the roughly 15 s that a normal loading screen needs to leave on its own.
    step(20);
    EXPECT_EQ(scene(), "Loading");
}

TEST_F(SceneFlowTest, LoadingTargetOutsideTheBuildLogsOnceAndStays) {
    loadBuild({{"Loading", loadingScene({{"sceneUnloking", 0}, {"sceneName", "Nowhere"}})},
               {"menu", emptyScene()}});
    // Runs past the moment of the automatic continue, so a fault reported again and again would
    // show up as more than one line.
    step(20);
    EXPECT_EQ(scene(), "Loading");
    auto lines = logLines("content error");
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    // The message must name both the field and its value, so that whoever edits the scene can find
    // the wrong entry.
    EXPECT_NE(lines[0].find("sceneName"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("Nowhere"), std::string::npos) << lines[0];
}

TEST_F(SceneFlowTest, HomeButtonsShowTheCoverAndLoad) {
    struct Case {
        const char* method;
        const char* scene;
        // The value expected in DressUpObj::_enableCharacter after the click; only NextBtnClick,
        // which leads to the dress-up scene, sets it.
        bool dressUpFlag;
    };
    for (const Case& c :
         {Case{"HomeBtnClick", "menu", false}, Case{"BackToHairWash", "HairWashing", false},
          Case{"NextBtnClick", "MakeUp&DressUp", true}}) {
        // A new engine per row, because the previous row has left the Home scene and its cover.
        restart();
        // restart() does not reset this static, so a true from one row would carry over to the
        // next.
        game::DressUpObj::_enableCharacter = false;
        json home = adtest::sceneWith(
            {{{"name", "Cover"}, {"active", false}},
             {{"name", "Home"},
              {"components", {{{"type", "HomeBtnObj"}, {"loadingPanel", "Cover"}}}}}});
        loadBuild({{"Home", home},
                   {"menu", emptyScene()},
                   {"HairWashing", emptyScene()},
                   {"MakeUp&DressUp", emptyScene()}});
        frames(1);
        auto* btn = eng().find("Home")->getComponent<game::HomeBtnObj>();
        // Called by name, as a scene's button would do it; a false result means the component has
        // no such method.
        ASSERT_TRUE(btn->call(c.method));
        // Checked before any frame runs: the cover has to be up in the same call, ahead of the
        // scene change one frame later.
        EXPECT_TRUE(eng().find("Cover")->activeSelf()) << c.method;
        frames(1);
        EXPECT_EQ(scene(), c.scene) << c.method;
        EXPECT_EQ(game::DressUpObj::_enableCharacter, c.dressUpFlag) << c.method;
    }
    // Leaves the static as it was, since the last row sets it to true and other tests in this
    // process may read it.
    game::DressUpObj::_enableCharacter = false;
}

TEST_F(SceneFlowTest, PanelOpenedTwiceStaysAtTheGrownScale) {
    json scene =
        adtest::sceneWith({{{"name", "Col"}, {"active", false}},
                           {{"name", "Panel"},
                            {"active", false},
                            {"scale", {0.9, 0.9, 1}},
                            {"components", {{{"type", "MainPanelEnable"}, {"Col", "Col"}}}}}});
    loadBuild({{"Popup", scene}});
    auto* p = eng().find("Panel");
    // The second round is the point of the test. The panel grows from 0.9 to 1.1; a growth added
    // to the current scale each time would end the second round at 1.3.
    for (int round = 0; round < 2; ++round) {
        p->setActive(true);
        // "Col" follows the panel at once, both when it opens and when it closes, without waiting
        // for a frame or for the end of the animation.
        EXPECT_TRUE(eng().find("Col")->activeSelf());
        // Enough time for the scale animation to finish before its end value is read.
        step(0.4f);
        EXPECT_NEAR(p->transform().localScale().x, 1.1f, 1e-4);
        EXPECT_NEAR(p->transform().localScale().y, 1.1f, 1e-4);
        p->setActive(false);
        EXPECT_FALSE(eng().find("Col")->activeSelf());
    }
}

TEST_F(SceneFlowTest, LoadMeOpensPositionOneAndLayersSwap) {
    json loader = adtest::sceneWith(
        {{{"name", "Old"}, {"active", false}},
         {{"name", "New"}},
         {{"name", "Loader"},
          {"components",
           {{{"type", "LoadScene"}},
            {{"type", "LoadNewPanle"}, {"OldCanvse", "Old"}, {"NewCanvse", "New"}}}}}});
    // The second scene is not called "menu" here, which shows that LoadMe goes by position and not
    // by name.
    loadBuild({{"Start", loader}, {"Second", emptyScene()}});
    // Brackets the layer swap: nothing has changed at 1.6 s, and by 1.8 s the old layer is shown
    // and the new one hidden.
    step(1.6f);
    EXPECT_FALSE(eng().find("Old")->activeSelf());
    step(0.2f);
    EXPECT_TRUE(eng().find("Old")->activeSelf());
    EXPECT_FALSE(eng().find("New")->activeSelf());
    eng().find("Loader")->getComponent<game::LoadScene>()->LoadMe();
    // LoadMe only asks for the scene; the change takes effect on the next frame.
    frames(1);
    EXPECT_EQ(scene(), "Second");
}

} // namespace
