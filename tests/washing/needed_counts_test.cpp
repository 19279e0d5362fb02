// The needed contacts of every stage by "CharacterNumber", as the tools take them at their
// stage's start, and the bar's step 1 / needed.
#include <gtest/gtest.h>

#include "game/washing/needed_counts.h"
#include "game/washing/target_counters.h"
#include "game/washing/wash_tools.h"
#include "washing/support/washing_support.h"

using namespace washtest;
using game::washing::neededContacts;
using game::washing::Stage;

namespace {

// Pins the contact counts of each stage to one table and checks them from two sides. The first
// test asks neededContacts directly. The second loads a scene per row and reads the count from the
// tool itself, together with the bar step it hands to the hub. Both take their rows from the same
// table, so a changed count is edited here once.
struct Expected {
    int character;
    int oil, shampoo, vorla, sponge, shower, towel;
};

// clang-format off
const Expected kTable[] = {
    {-1, 64, 30, 30, 62, 67, 30}, {0, 64, 30, 30, 62, 67, 30},
    {1, 64, 30, 30, 62, 67, 30},  {2, 56, 22, 22, 90, 90, 34},
    {3, 40, 22, 22, 50, 50, 21},  {4, 45, 40, 40, 79, 79, 35},
    {5, 63, 18, 18, 61, 61, 21},  {6, 64, 30, 30, 62, 67, 30},
    {7, 64, 30, 30, 62, 67, 30},  {8, 63, 18, 30, 61, 61, 21},
    {9, 63, 18, 30, 61, 61, 21},  {10, 64, 30, 30, 62, 67, 30},
    {42, 64, 30, 30, 62, 67, 30},
};
// clang-format on

TEST(NeededCounts, OneTableForEveryStage) {
    for (const Expected& e : kTable) {
        SCOPED_TRACE(e.character);
        EXPECT_EQ(neededContacts(Stage::Oil, e.character), e.oil);
        EXPECT_EQ(neededContacts(Stage::Shampoo, e.character), e.shampoo);
        EXPECT_EQ(neededContacts(Stage::ShampooVorla, e.character), e.vorla);
        EXPECT_EQ(neededContacts(Stage::Sponge, e.character), e.sponge);
        EXPECT_EQ(neededContacts(Stage::Shower, e.character), e.shower);
        EXPECT_EQ(neededContacts(Stage::Towel, e.character), e.towel);
    }
}

// WithParamInterface brings in the table row and nothing else; the test base and the scene helpers
// come from WashingTest.
class StageStart : public WashingTest, public ::testing::WithParamInterface<Expected> {};

// Each tool's stage start takes its count and sets the bar's step, on a scene whose lists are
// long enough for every stage.
TEST_P(StageStart, EachToolTakesItsCountAndTheBarStep) {
    const Expected& e = GetParam();
    struct Member {
        const char* path;
        bool pump;
        int expected;
    };
    // The bottle is listed twice because the pump flag decides which tool component the scene puts
    // on it. Character 8 shows the difference: 18 contacts plain, 30 with the pump.
    const Member members[] = {{"Bottle", false, e.shampoo},
                              {"Bottle", true, e.vorla},
                              {"Sponge", false, e.sponge},
                              {"Shower", false, e.shower},
                              {"Towel", false, e.towel}};
    // The dropper's stage starts with the scene.
    {
        Options o;
        o.character = e.character;
        load(o);
        auto& dropper = component<game::Drag>("Dropper");
        EXPECT_TRUE(dropper.stageStarted());
        EXPECT_EQ(dropper.neededCount(), e.oil);
        // The step is one over the count, so 64 contacts of 1/64 each fill the bar exactly.
        EXPECT_FLOAT_EQ(hub()._addAmountInFillBarAfterEachCollide, 1.0f / float(e.oil));
    }
    for (const Member& m : members) {
        SCOPED_TRACE(std::string(m.path) + (m.pump ? " (pump)" : ""));
        // The restart also empties the log, which the line count at the end of the loop depends
        // on.
        restart();
        Options o;
        o.character = e.character;
        o.pumpBottle = m.pump;
        load(o);
        auto* tool = dynamic_cast<game::WashTool*>(object(m.path).getComponent("WashTool"));
        ASSERT_NE(tool, nullptr);
        // Loading alone must not start this stage, so the count below is known to come from the
        // InitValue call.
        EXPECT_FALSE(tool->stageStarted());
        tool->InitValue();
        EXPECT_EQ(tool->neededCount(), m.expected);
        EXPECT_FLOAT_EQ(hub()._addAmountInFillBarAfterEachCollide, 1.0f / float(m.expected));
        EXPECT_EQ(logLines("Fill Bar Amount : ").size(), 2u) << "the dropper's and this one";
    }
}

INSTANTIATE_TEST_SUITE_P(ByCharacter, StageStart, ::testing::ValuesIn(kTable),
                         [](const auto& param) {
                             // Test names may hold letters, digits and underscores but no minus
                             // sign, so -1 becomes minus1.
                             const int c = param.param.character;
                             return c < 0 ? "minus" + std::to_string(-c) : std::to_string(c);
                         });

} // namespace
