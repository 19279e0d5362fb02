// The simulated phone: links, toasts, vibration, sharing and its switches.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "platform/events.h"
#include "platform/platform.h"

namespace {

// Drives the simulated phone through platform::device() and checks what each call leaves behind in
// the event list, in the log or in the device's own getters. All three are global state, so the
// fixture clears the log, resets the platform and empties the events before each test. It resets
// the platform again afterwards, so that switches thrown in one test do not reach the next.
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::setEcho(false);
        engine::log::clear();
        platform::reset();
        platform::events::clear();
    }
    void TearDown() override { platform::reset(); }
};

TEST_F(DeviceTest, OnlyWebLinksLeaveTheGame) {
    struct Case {
        const char* url;
        bool opened;
    };
    // Only the http and https rows open; a store link, a local file, a script and an empty string
    // are refused.
    for (Case c : {Case{"https://example.com/privacy", true}, Case{"http://example.com", true},
                   Case{"market://details?id=x", false}, Case{"file:///etc/passwd", false},
                   Case{"javascript:alert(1)", false}, Case{"", false}}) {
        SCOPED_TRACE(c.url);
        // Cleared for each row, because the counts below are per link and would otherwise add up
        // across the loop.
        platform::events::clear();
        engine::log::clear();
        EXPECT_EQ(platform::device().openUrl(c.url), c.opened);
        auto opened = platform::events::since(0);
        EXPECT_EQ(opened.size(), c.opened ? 1u : 0u);
        // An accepted link leaves one event with its URL unchanged; a refused one leaves no event
        // and exactly one log line.
        if (c.opened)
            EXPECT_EQ(opened[0], (nlohmann::json{{"kind", "open_url"}, {"url", c.url}}));
        else
            EXPECT_EQ(engine::log::count(), 1u) << "refusals are logged";
    }
}

TEST_F(DeviceTest, ToastsAreLoggedAndSentOut) {
    platform::device().toast("Sorry, No Video Available!", true);
    auto e = platform::events::since(0);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0],
              (nlohmann::json{
                  {"kind", "toast"}, {"text", "Sorry, No Video Available!"}, {"long", true}}));
    // Only the last log line is compared, so the toast may be preceded by other lines but must not
    // be followed by one.
    EXPECT_EQ(engine::log::lines().back(), "Toast: Sorry, No Video Available!");
    EXPECT_EQ(platform::device().currentToast(), "Sorry, No Video Available!");
}

TEST_F(DeviceTest, VibrationAndShareAreEvents) {
    platform::device().vibrate();
    platform::device().share("/tmp/shared img.png", "Check My Progress", "Subject goes here");
    auto e = platform::events::since(0);
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0]["kind"], "vibrate");
    EXPECT_EQ(e[1]["kind"], "share");
    EXPECT_EQ(e[1]["subject"], "Subject goes here");
}

TEST_F(DeviceTest, FactsStartAsAPhoneAndFollowTheSwitches) {
    auto& d = platform::device();
    EXPECT_EQ(d.graphicsDeviceVersion(), "OpenGL ES 3.0");
    EXPECT_TRUE(d.internetReachable());
    EXPECT_TRUE(d.multiTouch());
    EXPECT_FALSE(d.screenNeverSleeps());
    EXPECT_TRUE(d.simulatedPing()) << "headless by default";
    d.setOnline(false);
    d.setMemoryMB(1500);
    d.setGraphics("OpenGL ES 2.0");
    // An empty optional means that no ping answer comes, which is different from an answer of 0
    // ms.
    d.setPingMs(std::nullopt);
    EXPECT_FALSE(d.internetReachable());
    EXPECT_EQ(d.memoryMB(), 1500);
    EXPECT_EQ(d.graphicsDeviceVersion(), "OpenGL ES 2.0");
    EXPECT_FALSE(d.pingMs().has_value());
    platform::reset();
    // The device is asked for again instead of going through d, so the check does not depend on
    // reset keeping the same object.
    EXPECT_TRUE(platform::device().internetReachable()) << "reset: a fresh phone";
}

} // namespace
