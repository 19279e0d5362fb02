// The simulated ad SDKs by themselves: loads on their own thread after the fill table's delay,
// full-screen ads on the ad screen, rewards only when watched, paid values and events.
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/ads/simulated_mediation_sdk.h"
#include "platform/ads/simulated_primary_sdk.h"
#include "platform/events.h"
#include "platform/sim_thread.h"

using namespace platform::ads;

namespace {

// What the listeners heard, and on which thread.
struct Heard {
    // Guards both lists, since listeners are called on an SDK thread while the test reads on its
    // own.
    std::mutex m;
    std::vector<std::string> calls;
    // Grows together with calls, so the same index gives the thread on which that call was heard.
    std::vector<std::thread::id> threads;
    void operator()(const std::string& what) {
        std::lock_guard g(m);
        calls.push_back(what);
        threads.push_back(std::this_thread::get_id());
    }
    // Returns a copy made under the lock, so a comparison can run while further calls arrive.
    std::vector<std::string> got() {
        std::lock_guard g(m);
        return calls;
    }
};

// Holds what an SDK needs around it: the engine for the clock, the fill table for the answers and
// the screen for showing ads. Each test builds its SDK as a local on top of fill_ and screen_, so
// the SDK is gone before they are.
class SimulatedSdk : public ::testing::Test {
protected:
    SimulatedSdk() : eng_(engine::Engine::Config{}) {
        engine::log::setEcho(false);
        platform::events::clear();
    }
    // Runs before any member is destroyed, so the screen is reset while the engine still exists.
    ~SimulatedSdk() override { screen_.reset(); }
    // One frame, with the SDK threads synced before "the drain", as the dispatcher does.
    void frame(float dt = 1.0f / 60) {
        // The step comes first so that deliverDue sees the new time; the other way round, each
        // callback would arrive a frame late.
        eng_.step(dt);
        platform::frameSync::deliverDue(eng_.time().unscaledTime);
    }
    void seconds(float s) {
        // Adding one half rounds to the nearest frame instead of cutting off: 0.45 seconds gives
        // 27 frames and 0.1 gives 6, even if the float product falls just short.
        for (int i = 0; i < static_cast<int>(s * 60 + 0.5f); ++i)
            frame();
    }
    // Turns each callback into a word, so a test can compare the whole sequence in one go. The
    // callbacks keep a reference to h, which has to outlive the ad.
    FullScreenListener listen(Heard& h) {
        FullScreenListener l;
        l.onLoaded = [&h] { h("loaded"); };
        l.onFailedToLoad = [&h](const std::string&) { h("failed"); };
        l.onClosed = [&h] { h("closed"); };
        l.onPaid = [&h](const AdValue& v) {
            h("paid " + std::to_string(v.valueMicros) + " " + v.currencyCode);
        };
        l.onImpression = [&h] { h("impression"); };
        l.onUserEarnedReward = [&h] { h("reward"); };
        return l;
    }
    int eventCount(const std::string& kind) {
        int n = 0;
        for (auto& e : platform::events::since(0))
            n += e["kind"] == kind;
        return n;
    }

    engine::Engine eng_;
    FillTable fill_;
    AdScreen screen_;
};

TEST_F(SimulatedSdk, LoadsCompleteOnTheSdkThreadAfterTheirDelay) {
    fill_.set("primary", "Interstitial", "", true, 0.5);
    SimulatedPrimarySdk sdk(fill_, screen_);
    Heard heard;
    auto ad = sdk.createInterstitial("inter-0", listen(heard));
    ad->load({{{"npa", "1"}}});
    // 27 frames are 0.45 seconds, short of the 0.5 delay; the 6 frames that follow bring it to
    // 0.55.
    seconds(0.45f);
    EXPECT_TRUE(heard.got().empty());
    EXPECT_FALSE(ad->isLoaded());
    seconds(0.1f);
    EXPECT_EQ(heard.got(), (std::vector<std::string>{"loaded"}));
    // The listener runs on the SDK's thread and not on the caller's, so whatever it shares with
    // the main thread needs a lock, as in Heard.
    EXPECT_NE(heard.threads[0], std::this_thread::get_id());
    EXPECT_TRUE(ad->isLoaded());
    // The request event comes first in the list, as it is sent before any answer.
    auto req = platform::events::since(0)[0];
    EXPECT_EQ(req["kind"], "ad_request");
    EXPECT_EQ(req["network"], "primary");
    EXPECT_EQ(req["format"], "Interstitial");
    EXPECT_EQ(req["unit"], "inter-0");
    EXPECT_EQ(req["extras"]["npa"], "1");
}

TEST_F(SimulatedSdk, UnitWithoutFillFails) {
    // With a delay of 0 a single frame is enough for the answer to arrive.
    fill_.set("primary", "Rewarded", "reward-0", false, 0.0);
    SimulatedPrimarySdk sdk(fill_, screen_);
    Heard heard;
    auto ad = sdk.createRewarded("reward-0", listen(heard));
    ad->load({});
    frame();
    EXPECT_EQ(heard.got(), (std::vector<std::string>{"failed"}));
    EXPECT_EQ(eventCount("ad_failed"), 1);
}

TEST_F(SimulatedSdk, RewardedPaysOnlyWhenWatchedToItsEnd) {
    struct Case {
        const char* how;
        float watchFor;
        bool watch;
        bool reward;
    };
    // Closing after 2 seconds earns nothing and closing after 16 does, so the default length of
    // the ad lies between the two. The middle row waits for no time at all, because watch() itself
    // takes the ad to its end.
    for (Case c : {Case{"closed early", 2, false, false}, Case{"watch", 0, true, true},
                   Case{"closed after its end", 16, false, true}}) {
        SCOPED_TRACE(c.how);
        platform::events::clear();
        SimulatedPrimarySdk sdk(fill_, screen_);
        Heard heard;
        auto ad = sdk.createRewarded("reward-0", listen(heard));
        ad->load({});
        seconds(2);
        ad->show();
        EXPECT_TRUE(screen_.fullScreenShowing());
        // The game is paused under the ad, yet the ad's own time must run on, or the 16-second row
        // would never reach its end.
        EXPECT_TRUE(eng_.applicationPaused());
        seconds(c.watchFor);
        // Both calls return an empty string on success and end the ad, which also resumes the
        // game.
        EXPECT_EQ(c.watch ? screen_.watch() : screen_.close(), "");
        EXPECT_FALSE(eng_.applicationPaused());
        frame();
        // The reward, if earned, is heard before the close, so a game may decide on closing
        // whether to pay out. The paid value is in millionths: 500 is 0.0005 USD.
        std::vector<std::string> expected{"loaded", "impression", "paid 500 USD"};
        if (c.reward) expected.push_back("reward");
        expected.push_back("closed");
        EXPECT_EQ(heard.got(), expected);
        EXPECT_EQ(eventCount("ad_reward"), c.reward ? 1 : 0);
        EXPECT_FALSE(ad->isLoaded()) << "one show per ad";
    }
}

TEST_F(SimulatedSdk, OneFullScreenAdAtATime) {
    SimulatedPrimarySdk sdk(fill_, screen_);
    Heard a, b;
    auto first = sdk.createInterstitial("i", listen(a));
    auto second = sdk.createInterstitial("i", listen(b));
    first->load({});
    second->load({});
    seconds(2);
    first->show();
    // Refused while the first ad is on the screen: no show event is sent, and the ad is not used
    // up.
    second->show();
    EXPECT_EQ(eventCount("ad_show"), 1);
    EXPECT_TRUE(second->isLoaded()) << "still there for later";
    screen_.close();
    // With the screen free again, the same ad shows without another load.
    second->show();
    EXPECT_EQ(eventCount("ad_show"), 2);
}

TEST_F(SimulatedSdk, AppOpenAnswersWithAnAdThatPresentsAndDismisses) {
    SimulatedPrimarySdk sdk(fill_, screen_);
    Heard heard;
    std::shared_ptr<AppOpenAd> got;
    std::mutex m;
    sdk.loadAppOpen("open-0", Orientation::Portrait, {},
                    [&](std::shared_ptr<AppOpenAd> ad, const std::string& e) {
                        // The answer arrives on the SDK's thread, so the pointer is handed over
                        // under m. Heard takes its own lock inside this one, and nothing takes
                        // them in the opposite order.
                        std::lock_guard g(m);
                        got = ad;
                        heard(e.empty() ? "ad" : "error");
                    });
    seconds(1);
    ASSERT_EQ(heard.got(), (std::vector<std::string>{"ad"}));
    AppOpenListener l;
    l.onPresented = [&] { heard("presented"); };
    l.onDismissed = [&] { heard("dismissed"); };
    l.onFailedToPresent = [&](const std::string&) { heard("failed to present"); };
    l.onPaid = [&](const AdValue&) { heard("paid"); };
    std::shared_ptr<AppOpenAd> ad;
    {
        std::lock_guard g(m);
        ad = got;
    }
    // The ad object exists only once the load has answered, so its listener is attached here
    // rather than passed to the load.
    ad->setListener(l);
    ad->show();
    // A frame after each step lets its callbacks arrive before the next one, which keeps the order
    // in the final list fixed.
    frame();
    screen_.close();
    frame();
    ad->show(); // used up
    frame();
    EXPECT_EQ(heard.got(), (std::vector<std::string>{"ad", "presented", "paid", "dismissed",
                                                     "failed to present"}));
}

TEST_F(SimulatedSdk, BannersAreDrawnOnceLoadedAndShown) {
    SimulatedPrimarySdk sdk(fill_, screen_);
    Heard heard;
    BannerListener l;
    l.onLoaded = [&] { heard("loaded"); };
    l.onPaid = [&](const AdValue&) { heard("paid"); };
    auto banner = sdk.createBanner("b", {360, 56}, AdPosition::Bottom, l);
    banner->load({});
    EXPECT_TRUE(screen_.banners().empty());
    // No show() has been called yet: a banner appears by itself once it has loaded.
    seconds(1);
    ASSERT_EQ(screen_.banners().size(), 1u);
    EXPECT_EQ(screen_.banners()[0].height, 56);
    banner->hide();
    EXPECT_TRUE(screen_.banners().empty());
    // Hiding keeps the loaded ad, so show() brings it back without a new request; the final list
    // has just one "loaded" and one "paid".
    banner->show();
    EXPECT_EQ(screen_.banners().size(), 1u);
    banner->destroy();
    EXPECT_TRUE(screen_.banners().empty());
    EXPECT_EQ(heard.got(), (std::vector<std::string>{"loaded", "paid"}));
}

TEST_F(SimulatedSdk, MediationNeedsItsKeyAndServesByUnit) {
    SimulatedMediationSdk sdk(fill_, screen_);
    Heard heard;
    // Without a key this call is dropped, not kept for later. Two calls are made in all, and only
    // the one after setSdkKey is heard.
    sdk.initialize([&] { heard("started"); });
    seconds(2);
    EXPECT_TRUE(heard.got().empty()) << "no key, no start";
    sdk.setSdkKey("a-key");
    sdk.initialize([&] { heard("started"); });
    seconds(2);
    EXPECT_EQ(heard.got(), (std::vector<std::string>{"started"}));
    MediationFullScreenEvents ev;
    ev.onHidden = [&](const std::string& u, const AdInfo&) { heard("hidden " + u); };
    ev.onRevenuePaid = [&](const std::string&, const AdInfo& i) {
        heard("paid by " + i.networkName);
    };
    ev.onReceivedReward = [&](const std::string&, const AdInfo&) { heard("reward"); };
    // One subscription serves all rewarded units, and the unit is passed to each callback, as
    // "hidden r" shows.
    sdk.subscribeRewarded(ev);
    sdk.loadRewardedAd("r");
    // Loading is asynchronous here too, so the unit is not ready until its delay has passed.
    EXPECT_FALSE(sdk.isRewardedAdReady("r"));
    seconds(1);
    EXPECT_TRUE(sdk.isRewardedAdReady("r"));
    sdk.showRewardedAd("r");
    frame();
    screen_.watch();
    frame();
    EXPECT_EQ(heard.got(),
              (std::vector<std::string>{"started", "paid by AppLovin", "reward", "hidden r"}));
    // The key was handed to the SDK above, and no log line may repeat it.
    for (auto& line : engine::log::lines())
        EXPECT_EQ(line.find("a-key"), std::string::npos);
}

} // namespace
