// The ads a player meets, played by real pointer events through the input system: every
// full-screen ad takes every press until its close box is tapped, the box appears only when
// the network's rule allows, a rewarded video closed early pays nothing, and a banner's or
// the MREC's own rectangle keeps presses from the game beneath it.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "services/support/ads_fixture.h"

using nlohmann::json;
using namespace adtest;

namespace {

// Counts what reaches the game: presses on its collider and clicks of a button bound to it.
class TouchCounter : public engine::Component {
    SALON_COMPONENT(TouchCounter)
public:
    int presses = 0, clicks = 0, drags = 0, releases = 0, worldClicks = 0;
    void onPointerDown(const engine::PointerEvent&) override { ++presses; }
    void onPointerDrag(const engine::PointerEvent&) override { ++drags; }
    void onPointerUp(const engine::PointerEvent&) override { ++releases; }
    void onPointerClick(const engine::PointerEvent&) override { ++worldClicks; }
    void Clicked() { ++clicks; }
};

SALON_REFLECT(TouchCounter, r) { r.method("Clicked", &TouchCounter::Clicked); }

// A button over the top half of the screen, a collider over all of it (the bottom half is
// the world's).
json gameBeneath() {
    json camera = {{"name", "Main Camera"}, {"components", {{{"type", "Camera"}}}}};
    json world = {{"name", "Field"},
                  {"components",
                   {{{"type", "BoxCollider"}, {"size", {40, 40}}}, {{"type", "TouchCounter"}}}}};
    json button = {
        {"name", "TopBtn"},
        {"components",
         {{{"type", "UiRect"}, {"anchorMin", {0, 0.5}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}},
          {{"type", "Image"}},
          {{"type", "Button"},
           {"onClick",
            {{{"target", "Field"}, {"component", "TouchCounter"}, {"method", "Clicked"}}}}}}}};
    json canvas = {{"name", "Canvas"},
                   {"components", {{{"type", "Canvas"}, {"referenceResolution", {540, 960}}}}},
                   {"children", {button}}};
    return json::array({camera, world, canvas});
}

constexpr engine::Vec2 kOnButton{270, 300}, kOnWorld{270, 700};

class AdTouch : public AdsFixture {
protected:
    void SetUp() override {
        std::vector<json> objects{managerObject()};
        for (auto& o : gameBeneath())
            objects.push_back(o);
        loadBuild({{"Launch", sceneWith(objects)}});
        // As the native and web hosts do: the ads are the top pointer layer.
        engine::input::addPointerLayer(eng(), platform::adScreen(), engine::input::kOverlayLayer);
        startNetworks();
        platform::device().setPingMs(400); // the primary network serves
        step(3);
        // The resume after a closed ad may bring an app-open ad; only its own case wants one.
        manager().AppOpenTimer = 1e9f;
        manager().NextAppOpenDelay = 1000000;
        counter_ = eng().find("Field")->getComponent<TouchCounter>();
        ASSERT_TRUE(counter_);
    }

    void tap(engine::Vec2 p) {
        auto& in = engine::input::input();
        in.pointerDown(p);
        frames(1);
        in.pointerUp(p);
        frames(1);
    }
    engine::Vec2 closeBox() {
        return platform::ads::AdScreen::closeBox(eng().screenWidth(), eng().screenHeight())
            .centre();
    }
    // Steps until a full-screen ad shows (at most 3 s).
    bool waitForAd() {
        for (int i = 0; i < 180 && !platform::adScreen().fullScreenShowing(); ++i)
            frames(1);
        return platform::adScreen().fullScreenShowing();
    }
    int reached() const { return counter_->presses + counter_->clicks; }

    TouchCounter* counter_ = nullptr;
};

struct FullScreenCase {
    const char* name;
    platform::ads::Format format;
    double closeAfter; // the shipped fill table's rule
    std::function<void(game::AdsManager&, int& rewards)> show;
};

TEST_F(AdTouch, EachFullScreenAdTakesEveryPressUntilItsCloseBoxIsTapped) {
    const FullScreenCase cases[] = {
        {"interstitial", platform::ads::Format::Interstitial, 2,
         [](game::AdsManager& m, int&) { m.ShowInterstitial({"GameEnd"}); }},
        {"rewarded", platform::ads::Format::Rewarded, 5,
         [](game::AdsManager& m, int& rewards) { m.ShowRewarded([&rewards] { ++rewards; }); }},
        {"app-open", platform::ads::Format::AppOpen, 1,
         [](game::AdsManager& m, int&) {
             m.AppOpenTimer = 0;
             m.ShowAppOpen();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int rewards = 0;
        step(6); // past the interstitial pacing of the case before
        c.show(manager(), rewards);
        ASSERT_TRUE(waitForAd());
        ASSERT_EQ(platform::adScreen().current()->format, c.format);
        const int before = reached();

        tap(kOnButton);
        tap(kOnWorld);
        tap(closeBox()); // the box is not there yet
        EXPECT_EQ(reached(), before) << "nothing of the game hears a press under the ad";
        EXPECT_TRUE(platform::adScreen().fullScreenShowing());
        EXPECT_FALSE(platform::adScreen().closable());

        step(static_cast<float>(c.closeAfter));
        ASSERT_TRUE(platform::adScreen().closable());
        tap(closeBox());
        EXPECT_FALSE(platform::adScreen().fullScreenShowing()) << "a tap on the box closes it";
        step(0.5f);
        EXPECT_EQ(reached(), before) << "the closing tap reaches nothing beneath";
        EXPECT_EQ(rewards, 0) << "closed before its end: no reward";

        tap(kOnButton);
        tap(kOnWorld);
        EXPECT_EQ(reached(), before + 2) << "with the ad gone the game hears presses again";
    }
}

TEST_F(AdTouch, ARewardedVideoPaysOnlyWhenClosedAfterItsFullTime) {
    int rewards = 0;
    manager().ShowRewarded([&rewards] { ++rewards; });
    ASSERT_TRUE(waitForAd());
    const double length = platform::adScreen().current()->length;
    EXPECT_EQ(length, 15);
    step(static_cast<float>(length) - 0.5f);
    tap(closeBox()); // half a second early
    step(0.5f);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(adEvents("ad_reward", "primary", "Rewarded"), 0);

    step(3); // the next video loads
    manager().ShowRewarded([&rewards] { ++rewards; });
    ASSERT_TRUE(waitForAd());
    step(static_cast<float>(length));
    tap(closeBox());
    step(0.5f);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(adEvents("ad_reward", "primary", "Rewarded"), 1);
}

TEST_F(AdTouch, AFingerAlreadyDownWhenTheAdOpensIsTheAds) {
    struct Case {
        const char* name;
        engine::Vec2 at;
    };
    for (Case c : {Case{"on a world collider", kOnWorld}, Case{"on a button", kOnButton}}) {
        SCOPED_TRACE(c.name);
        step(6);
        auto& in = engine::input::input();
        in.pointerDown(c.at);
        frames(2);
        const int presses = counter_->presses, clicks = counter_->clicks;
        manager().ShowInterstitial({"GameEnd"});
        ASSERT_TRUE(waitForAd());
        const int drags = counter_->drags, releases = counter_->releases;
        if (c.at.y == kOnWorld.y) {
            EXPECT_EQ(releases, 1) << "the game hears the press end";
        }
        in.pointerMove(c.at + engine::Vec2{30, 0});
        frames(3);
        in.pointerUp(c.at);
        frames(2);
        EXPECT_EQ(counter_->drags, drags) << "no drag under the ad";
        EXPECT_EQ(counter_->releases, releases);
        EXPECT_EQ(counter_->worldClicks, 0);
        EXPECT_EQ(counter_->clicks, clicks) << "the button under the finger is not clicked";
        EXPECT_EQ(counter_->presses, presses);
        step(2.5f);
        tap(closeBox());
        EXPECT_FALSE(platform::adScreen().fullScreenShowing());
    }
}

TEST_F(AdTouch, ABannerAndTheMrecKeepPressesOnThemFromTheGame) {
    manager().ShowBanner();
    manager().ShowMREC();
    step(1);
    const auto rects = platform::adScreen().bannerRects(eng().screenWidth(), eng().screenHeight());
    ASSERT_EQ(rects.size(), 2u);
    for (const auto& [placement, r] : rects) {
        SCOPED_TRACE(platform::ads::formatName(placement.format));
        const int before = reached();
        tap(r.centre());
        EXPECT_EQ(reached(), before);
    }
    // Beside them the game hears the press: above the MREC, at the top of the world's half.
    const int before = reached();
    tap({270, 500});
    EXPECT_EQ(reached(), before + 1);
    manager().HideBanner();
    manager().HideMREC();
    step(0.1f);
    tap(rects[0].second.centre());
    EXPECT_EQ(reached(), before + 2) << "a hidden banner takes nothing";
}

} // namespace
