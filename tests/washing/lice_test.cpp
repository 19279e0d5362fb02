// The lice: their pop-up on the head, the comb and its goal, the taps on the board and the
// crawling of each louse.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/ui/ui.h"
#include "game/shell/tween_helpers.h"
#include "game/washing/micros_movement.h"
#include "game/washing/wash_tools.h"
#include "washing/support/washing_support.h"

using namespace washtest;
using engine::Vec2;
using engine::Vec3;

namespace {

// The tolerance holds for each axis on its own, so the accepted area is a square around the point
// and not a circle.
bool near(Vec2 a, Vec2 b, float eps = 1e-3f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps;
}

class Lice : public WashingTest {
protected:
    // The comb at home with its goal open, as the towel's stage end leaves them.
    void combReady(int towelLice = 19) {
        // The number of lice in the towel's list ends up as the total on the counter, so 19 here
        // reads as "0 / 19" once the board is up.
        Options o;
        o.towelLice = towelLice;
        load(o);
        component<game::TowelDrag>("Towel").InitValue(); // totalInsect
        // The dropper lies on the home spot after a load. It has to move aside before the comb
        // takes that place, or a press there could pick up the wrong tool.
        object("Dropper").transform().setPosition({-4.43f, -2.2f, 0});
        object("Comb").transform().setPosition({0, -2.2f, 0});
        component<engine::BoxCollider>("combCollider").setEnabled(true);
        // One frame passes so that the moved tools and the opened goal are in effect before a test
        // starts to drag.
        frames(1);
    }
    std::string louse(int i) { return "Board/Lice/Louse" + std::to_string(i); }
    void tap(Vec2 at) {
        // Press and release each get a frame of their own, so the scene sees both of them.
        press(at);
        frames(1);
        release();
        frames(1);
    }
    std::string counterText() { return component<engine::Text>("Canvas/InsectCounter/Text").text; }
};

// ---- the pop-up on the head ----------------------------------------------------------------

TEST_F(Lice, ThePopUpPicksOneLouseEvery200msFromTheSeededSource) {
    // A hub and five lice only, so the pop-up is the one user of the random source.
    json lice = json::array(), paths = json::array();
    for (int i = 0; i < 5; ++i) {
        // Each louse starts hidden, with scale 0 in x and y and its tween switched off. A pick
        // therefore has to activate the object and also enable its helper, and the test looks at
        // both.
        lice.push_back({{"name", "L" + std::to_string(i)},
                        {"active", false},
                        {"scale", {0, 0, 1}},
                        {"components",
                         {{{"type", "TweenScaleHelper"},
                           {"enabled", false},
                           {"EndPoint", {1, 1, 1}},
                           {"time", 0.1}}}}});
        paths.push_back("Head/L" + std::to_string(i));
    }
    json file = {{"objects",
                  {{{"name", "Hub"}, {"components", {{{"type", "References"}, {"lices1", paths}}}}},
                   {{"name", "Head"}, {"children", lice}}}}};
    Options o;
    o.character = 9; // no character's start-up step touches the lists
    load(o, file);
    // A second source with the same seed, asked for the same range in the same order, predicts the
    // picks. This holds only while nothing else in the scene draws from the random source.
    engine::Random expectedSource(7);
    std::vector<int> expected;
    for (int k = 0; k < 5; ++k)
        expected.push_back(expectedSource.range(0, 5));

    auto shown = [&] {
        // A set is used because the same louse may be drawn twice. Picks of 2, 0, 2, 4, 1 would
        // leave four lice visible, not five.
        std::set<int> s;
        for (int i = 0; i < 5; ++i)
            if (object("Head/L" + std::to_string(i)).activeSelf()) s.insert(i);
        return s;
    };
    hub().LicesFunc(hub().targets[0].lices);
    EXPECT_EQ(shown(), (std::set<int>{expected[0]})) << "the first at once";
    EXPECT_EQ(hub().rand, expected[0]);
    // This offset puts the checks between two picks: they happen at 0.3, 0.5, 0.7 and 0.9 s, while
    // the picks are due at 0.2, 0.4, 0.6 and 0.8 s. A check right on a pick would depend on frame
    // rounding.
    seconds(0.1f);
    for (int k = 2; k <= 5; ++k) {
        seconds(0.2f);
        EXPECT_EQ(shown(), std::set<int>(expected.begin(), expected.begin() + k)) << k;
        EXPECT_EQ(hub().rand, expected[static_cast<size_t>(k - 1)]);
    }
    // Now at 1.1 s, past the time a sixth pick would be due.
    seconds(0.2f);
    EXPECT_EQ(shown(), std::set<int>(expected.begin(), expected.end())) << "five picks in 1 s";
    for (int i : shown())
        EXPECT_TRUE(
            object("Head/L" + std::to_string(i)).getComponent<game::TweenScaleHelper>()->enabled());
}

// ---- the comb ----------------------------------------------------------------------------------

TEST_F(Lice, ReleasingTheCombOffItsGoalOnlySendsItHome) {
    combReady();
    // The path ends to the right of the goal, so the release happens without any contact with it.
    drag("Comb", {{1.5f, -1}, {2, -0.5f}});
    EXPECT_FLOAT_EQ(object("Comb").transform().localEulerAngles().z, 0);
    // The way home takes less than this, so the comb must be lying exactly on its spot.
    seconds(1.1f);
    EXPECT_TRUE(near(object("Comb").transform().position().xy(), {0, -2.2f}, 1e-5f));
    EXPECT_TRUE(object("Comb").activeSelf());
    EXPECT_FALSE(object("Board").getComponent<game::TweenScaleHelper>()->enabled());
    // The board is still collapsed: its pop-up is a growth from scale 0, which only the goal may
    // start.
    EXPECT_EQ(object("Board").transform().localScale().x, 0);
    EXPECT_FALSE(object("Canvas/InsectCounter").activeSelf());
    EXPECT_TRUE(component<engine::BoxCollider>("combCollider").enabled());
    EXPECT_TRUE(object("Canvas/Hand").activeSelf()) << "the comb leaves the hint alone";
}

TEST_F(Lice, AtTheGoalTheBoardPopsUpAndASecondLaterTheCounterAndVoiceCome) {
    combReady();
    // The last argument keeps the finger down, so everything checked up to the release comes from
    // touching the goal and not from letting go.
    drag("Comb", {{0.5f, -1}, {0, 0.2f}}, false);
    EXPECT_TRUE(object("Board").getComponent<game::TweenScaleHelper>()->enabled());
    EXPECT_FALSE(object("Comb").activeSelf()) << "hidden at once";
    EXPECT_FALSE(component<engine::BoxCollider>("combCollider").enabled());
    EXPECT_FALSE(object("Canvas/InsectCounter").activeSelf());
    release(); // the finger lets go of the hidden comb: nothing more
    // The two waits bracket the delay of one second: at 0.5 s the board is at full size but the
    // counter is still hidden, and at 1.05 s the counter and the voice have come.
    seconds(0.5f);
    EXPECT_FLOAT_EQ(object("Board").transform().localScale().x, 1);
    EXPECT_FALSE(object("Canvas/InsectCounter").activeSelf());
    seconds(0.55f);
    EXPECT_TRUE(object("Canvas/InsectCounter").activeSelf());
    EXPECT_EQ(counterText(), "0 / 19");
    EXPECT_EQ(sounds("Hub").back(), "vo_kill_lice");
    EXPECT_FALSE(component<engine::BoxCollider>("Comb").enabled());
    seconds(1.0f);
    // The used comb ends at the parking spot on the left, not on the home spot where the drag
    // began.
    EXPECT_TRUE(near(object("Comb").transform().position().xy(), {-4.43f, -2.2f}, 1e-5f));
    EXPECT_EQ(contentErrors(), std::vector<std::string>{});
}

TEST_F(Lice, Tap18LeavesTheBoardUpAndTap19EndsIt) {
    combReady();
    // Resting lice, so each tap lands where the louse was seen.
    for (int i = 0; i < 19; ++i)
        component<game::MicrosMovement>(louse(i)).moveSpeed = 0;
    drag("Comb", {{0, 0.2f}}, false);
    release();
    // The wait covers the board's growth and the delay of one second, so the lice are at full size
    // and the counter is up before the first tap.
    seconds(1.2f);
    // Lice 0 to 17 are tapped, which leaves Louse18 for the kill that ends the stage.
    for (int i = 0; i < 18; ++i)
        tap(object(louse(i)).transform().position().xy());
    EXPECT_EQ(component<game::Combdrag>("Comb").laceCounter, 18);
    EXPECT_EQ(counterText(), "18 / 19");
    EXPECT_TRUE(object("Board").activeSelf());
    EXPECT_TRUE(object("Canvas/InsectCounter").activeSelf());
    EXPECT_FALSE(object("Canvas/MakingBtn").getComponent<game::TweenMoveHelper>()->enabled());

    hub().LicesFunc(hub().targets[0].lices); // lice on the head, to be cleared
    // The five picks on the head take less than a second. Waiting them out makes sure no louse
    // pops up after the last kill has cleared the heads.
    seconds(1.1f);
    tap(object(louse(18)).transform().position().xy());
    EXPECT_EQ(counterText(), "19 / 19");
    EXPECT_FALSE(object("Board").activeSelf());
    EXPECT_FALSE(object("Board/Lice").activeSelf());
    EXPECT_FALSE(object("Canvas/InsectCounter").activeSelf());
    EXPECT_TRUE(object("Canvas/MakingBtn").getComponent<game::TweenMoveHelper>()->enabled());
    // The last kill clears the lists of all seven characters, not only the one on show.
    for (int c = 1; c <= 7; ++c)
        for (int i = 0; i < 5; ++i)
            EXPECT_FALSE(
                object("Characters/Char" + std::to_string(c) + "/Lice/Lice" + std::to_string(i))
                    .activeSelf());
    EXPECT_EQ(sounds("Board/Lice/Louse18").back(), "louse_squash");
    EXPECT_EQ(contentErrors(), std::vector<std::string>{});
}

TEST_F(Lice, TheCounterReadsTheTowelsTotalWhateverItIs) {
    combReady(12); // a towel list of 12: the count to finish stays 19
    drag("Comb", {{0, 0.2f}}, false);
    release();
    seconds(1.2f);
    EXPECT_EQ(counterText(), "0 / 12");
    // The kills are reported directly, without taps. The board closes at the nineteenth although
    // the text has passed its total of 12.
    for (int i = 0; i < 19; ++i)
        component<game::Combdrag>("Comb").KillLace();
    EXPECT_EQ(counterText(), "19 / 12") << "left as it is";
    EXPECT_FALSE(object("Board").activeSelf());
}

// ---- a crawling louse ------------------------------------------------------------------------

class Louse : public WashingTest {
protected:
    // Inside this class the name hides the scene function that takes options, so these tests load
    // this small scene and nothing else.
    void scene() {
        // The wall waits 50 units below, out of reach, until a test moves it onto the louse.
        json file = json::parse(R"({"objects": [
          {"name": "Louse", "position": [0, 0], "components": [
            {"type": "CircleCollider", "radius": 0.2}, {"type": "Body"},
            {"type": "MicrosMovement", "moveSpeed": 1, "turnSpeed": 5}]},
          {"name": "Wall", "position": [0, -50], "components": [
            {"type": "BoxCollider", "size": [1, 1]}]}
        ]})");
        Options o;
        o.character = 9;
        load(o, file);
    }
    game::MicrosMovement& mm() { return component<game::MicrosMovement>("Louse"); }
    // Steps frame by frame and notes the time of each new wander point.
    std::vector<double> picksDuring(float s) {
        // A new pick is noticed by the direction value changing between two frames, so each time
        // is exact to one frame. The pick made before the call is only the starting value and is
        // not listed.
        std::vector<double> at;
        Vec3 last = mm().direction;
        const double until = eng().time().time + s;
        while (eng().time().time < until) {
            frames(1);
            if (!(mm().direction == last)) {
                at.push_back(eng().time().time);
                last = mm().direction;
            }
        }
        return at;
    }
};

TEST_F(Louse, PicksANewWanderPointEvery4To6Seconds) {
    scene();
    const Vec3 first = mm().direction;
    EXPECT_TRUE(first.x >= -2 && first.x <= 2 && first.y >= 0 && first.y <= 4) << "picked at once";
    // Even with the longest period of 6 s, picks at 6, 12 and 18 s fit into 19 s, so at least
    // three are certain.
    auto picks = picksDuring(19);
    ASSERT_GE(picks.size(), 3u);
    const double period = picks[1] - picks[0];
    // The slack of 0.02 is a little more than one frame, the finest step in which a pick can be
    // seen.
    EXPECT_GE(period, 4 - 0.02);
    EXPECT_LE(period, 6 + 0.02);
    // The period is random but drawn a single time. If it were drawn again for every pick, the
    // gaps would differ by up to 2 s.
    for (size_t i = 1; i < picks.size(); ++i)
        EXPECT_NEAR(picks[i] - picks[i - 1], period, 0.02) << "one period, drawn once";
    EXPECT_NEAR(picks[0], period, 0.05) << "the first repeat one period after the start";
}

TEST_F(Louse, HeadsForItsPointAndTurnsItsHeadThatWay) {
    scene();
    // Standing at the origin with the point at (3, 4), the distance is 5 and the unit direction is
    // (0.6, 0.8).
    object("Louse").transform().setPosition({0, 0, 0});
    mm().direction = {3, 4, 0};
    // The point was set by hand, so the turn has to be started by hand too. The flag must have
    // dropped by itself once the head has come round.
    mm().play = true;
    frames(1);
    EXPECT_NEAR(mm().dir.x, 0.6f, 1e-5f);
    EXPECT_NEAR(mm().dir.y, 0.8f, 1e-5f);
    const Vec3 before = object("Louse").transform().position();
    // Thirty frames are half a second, which at speed 1 means half a unit.
    frames(30);
    const Vec3 after = object("Louse").transform().position();
    EXPECT_NEAR(Vec3::distance(before, after), 0.5f, 0.01f) << "1 unit per second";
    // The head points up at angle 0, hence the 90 taken off: the direction lies at about 53.13
    // degrees, which gives a target of about -36.87.
    EXPECT_NEAR(mm().targetAngle, std::atan2(0.8f, 0.6f) * engine::kRad2Deg - 90, 1e-3f);
    // About 3.5 s have then passed. That is before the earliest new pick at 4 s and short of the
    // point 5 units away, so the target angle is still the one checked above.
    seconds(3);
    EXPECT_NEAR(object("Louse").transform().localEulerAngles().z, mm().targetAngle, 0.5f);
    EXPECT_FALSE(mm().play);
}

TEST_F(Louse, ABumpTurnsItAtOnceAndRestartsTheTimer2sAfterTheContactEnds) {
    scene();
    frames(2);
    // Into the wall, out again.
    object("Wall").transform().setPosition(object("Louse").transform().position());
    const Vec3 before = mm().direction;
    // The contact is reported within this one frame, and the new point must be there right away,
    // without waiting for the timer.
    frames(1);
    const Vec3 bumped = mm().direction;
    EXPECT_FALSE(bumped == before);
    // A bump draws from a wider box than the first pick, which kept to -2 to 2 and 0 to 4, so the
    // louse can also be sent downwards.
    EXPECT_TRUE(bumped.x >= -3 && bumped.x <= 3 && bumped.y >= -4 && bumped.y <= 4);
    object("Wall").transform().setPosition({0, -50, 0});
    // The end of the contact needs a frame to be noticed, and the 2 s are measured from there.
    frames(1);
    const double parted = eng().time().time;
    // Picks are due 2, 7 and 12 s after the parting, so 13 s hold three. After a bump the period
    // is a fixed 5 s and no longer the one drawn at the start.
    auto picks = picksDuring(13);
    ASSERT_GE(picks.size(), 3u);
    EXPECT_NEAR(picks[0] - parted, 2, 0.05);
    EXPECT_NEAR(picks[1] - picks[0], 5, 0.05);
    EXPECT_NEAR(picks[2] - picks[1], 5, 0.05);
}

} // namespace
