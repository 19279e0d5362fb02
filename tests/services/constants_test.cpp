// Saved flags of AdConstants and the store link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/prefs.h"
#include "game/services/ads/ad_constants.h"
#include "game/services/store_link.h"
#include "game/shell/keys.h"
#include "services/support/ads_fixture.h"
#include "support/scratch_folder.h"

using game::AdConstants;

namespace {

class Constants : public adtest::AdsFixture {};

// An optional keeps a missing entry apart from a saved 0. Both count as not accepted, and so do 2
// and -1, so a plain non-zero test would not do.
TEST_F(Constants, PolicyIsAcceptedOnlyAtExactlyOne) {
    struct Case {
        std::optional<int> saved;
        bool accepted;
    };
    for (Case c : {Case{std::nullopt, false}, Case{0, false}, Case{1, true}, Case{2, false},
                   Case{-1, false}}) {
        SCOPED_TRACE(c.saved ? std::to_string(*c.saved) : "missing");
        // Clears the value of the previous case; without it the missing case would depend on the
        // order of the list.
        eng().prefs().deleteAll();
        if (c.saved) eng().prefs().setInt(game::keys::PrivacyPolicy, *c.saved);
        EXPECT_EQ(AdConstants::PolicyAccepted(), c.accepted);
    }
}

TEST_F(Constants, AcceptPolicyReachesTheDiskAtOnce) {
    // Declared first so that the folder outlives the engine, which is closed at the end of the
    // test before the folder goes.
    const testsupport::ScratchFolder scratch("salon_constants_test");
    const auto& dir = scratch.path();
    engine_.reset();
    engine::Engine::Config config;
    config.dataDir = dir.string();
    engine_ = std::make_unique<engine::Engine>(config);
    AdConstants::AcceptPolicy();
    EXPECT_FALSE(eng().prefs().dirty()) << "handed to the writer, not left for the frame's end";
    // Waits for the writer, so that the second Prefs object reads a finished file instead of
    // racing it.
    eng().prefs().settle();
    engine::Prefs reread(dir.string());
    EXPECT_EQ(reread.getInt(game::keys::PrivacyPolicy), 1);
    engine_.reset();
}

TEST_F(Constants, AppOpenMarkerAnswersFalseOnceThenTrue) {
    // The first call answers false and leaves the marker behind; later calls find it and answer
    // true.
    EXPECT_FALSE(AdConstants::ShowAppOpenAfterwards());
    EXPECT_TRUE(eng().prefs().hasKey(game::keys::ShowAppOpen));
    EXPECT_TRUE(AdConstants::ShowAppOpenAfterwards());
    EXPECT_TRUE(AdConstants::ShowAppOpenAfterwards());
}

TEST_F(Constants, InternetFollowsTheDevice) {
    EXPECT_TRUE(AdConstants::InternetAvailable());
    platform::device().setOnline(false);
    EXPECT_FALSE(AdConstants::InternetAvailable());
}

TEST_F(Constants, TestUnitsForEveryFormat) {
    using game::AdFormat;
    // rfind with position 0 matches only at the start, so this is a prefix check.
    for (auto f : {AdFormat::Banner, AdFormat::MREC, AdFormat::Interstitial, AdFormat::Rewarded,
                   AdFormat::AppOpen, AdFormat::NativeAd})
        EXPECT_EQ(AdConstants::GetAdmobTestID(f).rfind("ca-app-pub-3940256099942544/", 0), 0u);
    EXPECT_EQ(AdConstants::GetAdmobTestID(AdFormat::MREC),
              AdConstants::GetAdmobTestID(AdFormat::Banner));
    // 9 lies outside the formats listed above and must give an empty id, not another format's.
    EXPECT_EQ(AdConstants::GetAdmobTestID(static_cast<AdFormat>(9)), "");
}

TEST_F(Constants, RateUsLinkEncodesThePackageIdentifier) {
    loadManagerScene();
    EXPECT_EQ(manager().RateUsLink(),
              "https://play.google.com/store/apps/details?id=com.lumiroot.kids.hairsalon");
    // Reserved characters are escaped byte by byte: the space becomes %20, and é, two bytes in
    // UTF-8, becomes %C3%A9.
    platform::device().setAppIdentifier("a b&c=d/#?é");
    EXPECT_EQ(manager().RateUsLink(), "https://play.google.com/store/apps/details?id="
                                      "a%20b%26c%3Dd%2F%23%3F%C3%A9");
    EXPECT_EQ(game::StoreLink(game::StorePage::Developer, "Lumiroot Games"),
              "https://play.google.com/store/apps/dev?id=Lumiroot%20Games");
    // Letters, digits and - . _ ~ pass through unchanged, so ordinary package names stay readable.
    EXPECT_EQ(game::PercentEncode("com.studio.app_2-x~"), "com.studio.app_2-x~");
}

} // namespace
