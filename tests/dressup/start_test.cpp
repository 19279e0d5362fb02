// The scene's start: the banner, the opening interstitial, "FirstTime", and the Next button
// growing in after 4 s.
#include <gtest/gtest.h>

#include "dressup/support/dressup_fixture.h"
#include "platform/platform.h"

using namespace dresstest;

namespace {

class Start : public DressUpTest {};

TEST_F(Start, BannerInterstitialFirstTimeAndTheNextButtonGrowingIn) {
    registerLaunchOnly();
    startNetworks();
    manager().HideBanner();
    ASSERT_FALSE(admob().BannerStatus);
    EXPECT_EQ(eng().prefs().getInt("FirstTime"), 0);
    readyForInterstitial();
    eng().scenes().load("DressUp");
    frames(2); // the switch, then the scene's first frame
    const double opened = eng().time().time;
    EXPECT_TRUE(admob().BannerStatus) << "the banner is asked for";
    EXPECT_TRUE(interstitialAsked()) << "the opening interstitial is asked for";
    EXPECT_EQ(eng().prefs().getInt("FirstTime"), 1);

    engine::Transform& next = at("Canvas/mainGrid/Next").transform();
    EXPECT_EQ(next.localScale(), engine::Vec3(0, 0, 0));
    // The interstitial pauses the game, as on a phone: its time on screen is not the scene's,
    // and once it is closed the scene's 4 s go on where they stood.
    while (!platform::adScreen().fullScreenShowing() && eng().time().time - opened < 1)
        frames(1);
    ASSERT_TRUE(platform::adScreen().fullScreenShowing()) << "the interstitial shows";
    const double shown = eng().time().time;
    frames(120);
    EXPECT_EQ(eng().time().time, shown) << "no game time passes under the ad";
    EXPECT_EQ(next.localScale(), engine::Vec3(0, 0, 0));
    EXPECT_EQ(platform::adScreen().close(), "");
    while (eng().time().time - opened < 3.99)
        frames(1);
    EXPECT_EQ(next.localScale(), engine::Vec3(0, 0, 0)) << "still hidden just before 4 s";
    while (eng().time().time - opened < 4.2)
        frames(1);
    EXPECT_GT(next.localScale().x, 0.3f) << "growing";
    EXPECT_LT(next.localScale().x, 1.0f);
    while (eng().time().time - opened < 4.35 + 1.0 / 60)
        frames(1);
    EXPECT_EQ(next.localScale(), engine::Vec3(1, 1, 0)) << "z stays 0";
}

TEST_F(Start, FirstTimeStaysOneOnLaterVisits) {
    eng().prefs().setInt("FirstTime", 1);
    open("4.DressUp");
    EXPECT_EQ(eng().prefs().getInt("FirstTime"), 1);
    EXPECT_EQ(contentErrors(), std::vector<std::string>{});
}

} // namespace
