// The progress bar: one step per counted contact, the "complete" effect from 0.98 on, and the
// step's log line.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "washing/support/washing_support.h"

using namespace washtest;

namespace {

class FillBar : public WashingTest {};

// The contact (1-based) whose step first brings the bar to 0.98, as the bar adds in floats.
int crossingContact(int count) {
    // The sum is built by repeated float addition and compared as a double, because k / count
    // computed in one go could round to the other side of 0.98.
    const float step = 1.0f / float(count);
    float fill = 0;
    // Five extra rounds leave room for rounding in the sum; -1 means the mark was not reached even
    // then. For 64 contacts, 63 / 64 is 0.984, so the answer is 63. For 10 contacts, nine steps
    // give only 0.9, so it is 10.
    for (int k = 1; k <= count + 5; ++k) {
        fill = std::min(1.0f, fill + step);
        if (static_cast<double>(fill) >= 0.98) return k;
    }
    return -1;
}

TEST_F(FillBar, TheEffectPlaysOnTheCrossingContactAndEveryLaterOne) {
    for (int count : {10, 21, 30, 40, 50, 64, 90}) {
        SCOPED_TRACE(count);
        restart();
        load(Options{});
        // Setting the count also empties the bar and shows it, which the next two checks rely on
        // before the first contact.
        hub().SetFillAmountAddAmount(count);
        EXPECT_FLOAT_EQ(component<engine::Image>("Canvas/ProgressBar/Fill").fill(), 0);
        EXPECT_TRUE(object("Canvas/ProgressBar").activeSelf());
        const int crossing = crossingContact(count);
        // Two contacts past the full count show that the effect goes on playing. With a count of
        // 10 the crossing is 10, so contact 9 expects no play, contact 10 one and contact 12
        // three.
        for (int k = 1; k <= count + 2; ++k) {
            hub().UpdateFillBarValue();
            EXPECT_EQ(particlePlays("SoundManager/Complete"), std::max(0, k - crossing + 1))
                << "contact " << k;
        }
        EXPECT_FLOAT_EQ(component<engine::Image>("Canvas/ProgressBar/Fill").fill(), 1)
            << "the image keeps the fill at most 1";
        // Above 50 contacts the 0.98 mark comes one contact early; left as it is.
        if (count != 50) {
            // For 50, forty-nine steps of 0.02 land right on the mark and rounding decides, so no
            // fixed contact is expected.
            EXPECT_EQ(crossing, count > 50 ? count - 1 : count);
        }
    }
}

TEST_F(FillBar, TheStepIsLoggedAsItIsSet) {
    load(Options{}); // the dropper's 64
    EXPECT_EQ(logLines("Fill Bar Amount : "),
              std::vector<std::string>{"Fill Bar Amount : 0.015625"});
    hub().SetFillAmountAddAmount(40);
    // The line from the load is still in the log, so only the last one belongs to this call: 1 /
    // 40 is 0.025.
    EXPECT_EQ(logLines("Fill Bar Amount : ").back(), "Fill Bar Amount : 0.025");
    EXPECT_FLOAT_EQ(hub()._addAmountInFillBarAfterEachCollide, 0.025f);
}

TEST_F(FillBar, ACountOfZeroOrLessLogsAndStepsByOne) {
    load(Options{});
    for (int bad : {0, -3}) {
        SCOPED_TRACE(bad);
        // Each bad count must log exactly one error, so the line of the round before has to go
        // first.
        engine::log::clear();
        hub().SetFillAmountAddAmount(bad);
        EXPECT_EQ(hub()._addAmountInFillBarAfterEachCollide, 1.0f);
        const auto errors = contentErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find("component References, method SetFillAmountAddAmount"),
                  std::string::npos)
            << errors[0];
        EXPECT_EQ(logLines("Fill Bar Amount : ").back(), "Fill Bar Amount : 1");
        // With a step of 1 a single contact fills the whole bar.
        hub().UpdateFillBarValue();
        EXPECT_FLOAT_EQ(component<engine::Image>("Canvas/ProgressBar/Fill").fill(), 1);
    }
}

TEST_F(FillBar, WithoutTheSoundManagerTheContactStillCounts) {
    Options o;
    o.shell = false;
    load(o);
    // A count of 1 makes the very first contact cross 0.98, which is the step that wants the
    // effect from the sound manager.
    hub().SetFillAmountAddAmount(1);
    object("Hub").sendMessage("UpdateFillBarValue"); // as a counter's guarded step calls it
    EXPECT_FLOAT_EQ(component<engine::Image>("Canvas/ProgressBar/Fill").fill(), 1);
    EXPECT_EQ(logLines("no SoundManager_Own in the scene").size(), 1u);
}

} // namespace
