// Find the difference on fixture scenes: the layout, the countdown, the taps and the tick that
// decides, the rating.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/random.h"
#include "engine/core/scenes.h"
#include "engine/draw/camera.h"
#include "engine/sound/sound.h"
#include "game/minigames/diff_obj.h"
#include "minigames/support/minigames_support.h"

namespace {

using namespace mgtest;
using game::DiffObj;

// Tests run in virtual time: begin() loads and starts a scene, stepTo() and atCount() advance
// frames, and the path helpers find pieces of whichever set was drawn. The helpers read options_,
// so the scene on screen must have been built from those same options.
class DiffTest : public MiniGameTest {
protected:
    DiffObj& diff() { return component<DiffObj>("Game"); }

    // Keeps the options for shown(), then takes t0_ after start(), so sinceStart() counts from the
    // first tick and not from the load.
    void begin(const DiffOptions& o = {}) {
        options_ = o;
        loadDiff(o);
        start();
        t0_ = eng().time().time;
    }
    double sinceStart() { return eng().time().time - t0_; }
    void stepTo(double s) {
        // The small tolerance absorbs rounding in the summed frame times; without it a target that
        // falls on a frame could cost one frame too many.
        while (sinceStart() + 1e-6 < s)
            frames(1);
    }
    std::string piece(int i) {
        return "Board/Sets/Set" + std::to_string(diff().a) + "/Piece" + std::to_string(i);
    }
    const std::vector<Piece>& shown() { return options_.sets[static_cast<size_t>(diff().a)]; }
    // Path of the first piece marked right in the drawn set, or an empty string when the set has
    // none.
    std::string right() {
        for (size_t i = 0; i < shown().size(); ++i)
            if (shown()[i].right) return piece(static_cast<int>(i));
        return "";
    }
    // Path of the k-th piece that is not the odd one, counting from 0. The && lowers k only on
    // wrong pieces: with the odd piece at index 0, wrong(1) passes over Piece1 and returns Piece2.
    // Too large a k gives an empty string.
    std::string wrong(int k = 0) {
        for (size_t i = 0; i < shown().size(); ++i)
            if (!shown()[i].right && k-- == 0) return piece(static_cast<int>(i));
        return "";
    }
    // Finds which of the 12 fixture places the piece sits on by comparing local positions, with a
    // little slack for floats. Returns -1 when it is on none, so check the result before using it
    // as an index.
    int placeOf(const std::string& path) {
        const engine::Vec3 p = object(path).transform().localPosition();
        for (int k = 0; k < 12; ++k)
            if (engine::Vec3::distance(p, placePosition(k)) < 1e-4f) return k;
        return -1;
    }
    // Steps to just after the tick that shows `count`, so a tap lands before the next one.
    void atCount(int count) {
        // ASSERT_TRUE in a helper returns from the helper alone; the calling test carries on after
        // the failure.
        ASSERT_TRUE(until([&] { return diff().num == count; }));
    }

    DiffOptions options_;
    double t0_ = 0;
};

// ---- the layout -------------------------------------------------------------------------------

TEST_F(DiffTest, OneDrawForTheSetThenOnePerPieceInOrderTheSameForTheSameSeed) {
    for (uint64_t seed : {1ull, 3ull, 7ull, 2024ull}) {
        SCOPED_TRACE(seed);
        // The seed has to be set before begin(), because the set and the places are drawn while
        // the scene loads.
        restart(seed);
        begin();
        // A second stream with the same seed replays the game's draws in step, so any draw added,
        // dropped or reordered in the game breaks the match.
        engine::Random stream(seed);
        EXPECT_EQ(diff().a, stream.range(0, 3));
        for (int s = 0; s < 3; ++s)
            EXPECT_EQ(object("Board/Sets/Set" + std::to_string(s)).activeSelf(), s == diff().a);
        std::vector<int> left(12);
        for (int k = 0; k < 12; ++k)
            left[static_cast<size_t>(k)] = k;
        for (size_t i = 0; i < shown().size(); ++i) {
            // The draw is an index into the places still free, not a place number. If the first
            // two draws are both 4, the first piece goes to place 4 and the second to place 5,
            // since erasing 4 moves the rest down by one.
            const int r = stream.range(0, static_cast<int>(left.size()));
            EXPECT_EQ(placeOf(piece(static_cast<int>(i))), left[static_cast<size_t>(r)]);
            left.erase(left.begin() + r);
        }
        EXPECT_EQ(diff().Places.size(), left.size()) << "the places used are taken out";
    }
}

TEST_F(DiffTest, OverFiveHundredSeedsEverySetIsChosenAndEveryPieceReachesEveryPlace) {
    std::map<int, int> sets;
    // seen[i][k] becomes true once piece i has been found on place k.
    std::vector<std::vector<bool>> seen(12, std::vector<bool>(12, false)); // the 12-piece set
    for (uint64_t seed = 1; seed <= 500; ++seed) {
        eng().random().setSeed(seed);
        // No start() is needed here: the layout is already complete when the load returns.
        loadDiff();
        ++sets[diff().a];
        // Only Set2 has a piece for each of the 12 places, so only its layouts fill the table.
        if (diff().a != 2) continue;
        for (int i = 0; i < 12; ++i) {
            const int at = placeOf(piece(i));
            // Stops before a -1 from placeOf() is cast to size_t and used as an index.
            ASSERT_GE(at, 0);
            seen[static_cast<size_t>(i)][static_cast<size_t>(at)] = true;
        }
    }
    EXPECT_EQ(sets.size(), 3u);
    for (auto& [set, times] : sets)
        EXPECT_GT(times, 100) << "set " << set;
    for (size_t i = 0; i < 12; ++i)
        for (size_t k = 0; k < 12; ++k)
            EXPECT_TRUE(seen[i][k]) << "piece " << i << " never on place " << k;
}

TEST_F(DiffTest, RestartLoadsTheSceneAgainAndTakesTheNextSetFromTheStream) {
    restart(5);
    begin();
    engine::Random stream(5);
    stream.range(0, 3);
    // Skips the draws the first layout used, with the same shrinking bounds: 12, 11, 10 and so on.
    // This must run before RestrtBtn(), since shown() follows the set now on screen.
    for (size_t i = 0; i < shown().size(); ++i)
        stream.range(0, 12 - static_cast<int>(i));
    // The reload does not reseed, so the next draw in the stream picks the new game's set.
    const int next = stream.range(0, 3);
    seconds(1);
    diff().RestrtBtn();
    frames(2);
    EXPECT_EQ(eng().scenes().activeName(), "DiffFindGame");
    EXPECT_EQ(diff().a, next);
    EXPECT_EQ(diff().num, 29) << "a new game";
}

// ---- the countdown ----------------------------------------------------------------------------

TEST_F(DiffTest, TheFirstTickComesAtTheStartAndTheCountHasNoFloor) {
    begin();
    EXPECT_FLOAT_EQ(engine::Camera::main()->aspect(), 0.5625f);
    EXPECT_EQ(diff().num, 29);
    EXPECT_EQ(component<engine::Text>("Canvas/Clock").text, "29");
    // 1.97 and 2.02 lie on either side of the tick at 2 s, which pins the interval.
    stepTo(1.97);
    EXPECT_EQ(diff().num, 29);
    stepTo(2.02);
    EXPECT_EQ(diff().num, 28);
    // Ticks fall at 0, 2, 4 and so on up to 78 s. The first shows 29 and 39 more follow, so the
    // count is 29 - 39 = -10.
    stepTo(79);
    EXPECT_EQ(diff().num, -10);
    EXPECT_EQ(component<engine::Text>("Canvas/Clock").text, "-10");
    EXPECT_TRUE(component<engine::Animation>("Needles/N1").isPlaying());
}

// ---- taps and the deciding tick ---------------------------------------------------------------

struct FlagCase {
    const char* name;
    std::vector<bool> taps; // true: the odd piece
    // True when the round must end in a loss, which one wrong tap is enough to cause.
    bool lost;
    int coins;
};

void PrintTo(const FlagCase& c, std::ostream* os) { *os << c.name; }

class DiffFlags : public DiffTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(DiffFlags, TheTickDecidesAndAWrongTapLoses) {
    const FlagCase& c = GetParam();
    eng().prefs().setInt("TotalCoins", 100);
    begin();
    // Drops what the load and the first tick recorded, so the counts below belong to the taps
    // alone.
    clearRecords();
    // The deciding tick's hooks, heard as one-shots on the controller's object.
    auto& game = diff().gameObject();
    game.addComponent<engine::SoundSource>();
    diff().OnWin.add(game, "SoundSource", "PlayOneShot", "hook win");
    diff().OnLose.add(game, "SoundSource", "PlayOneShot", "hook lose");
    int wrongs = 0, rights = 0;
    for (bool isRight : c.taps) {
        // wrong(wrongs) picks a new piece for each wrong tap: TwoWrong taps wrong(0), then
        // wrong(1).
        tap(isRight ? right() : wrong(wrongs));
        (isRight ? rights : wrongs) += 1;
    }
    EXPECT_FALSE(diff().over()) << "taps are not blocked before the tick";
    // Each tap tells at once: the odd one a completion sound and "Right Ans"; any other a
    // click, a vibration and "Wrong Ans".
    EXPECT_EQ(soundsOf("complete"), rights);
    EXPECT_EQ(soundsOf("click"), wrongs);
    EXPECT_EQ(events("vibrate"), wrongs);
    EXPECT_EQ(static_cast<int>(logLines("Right Ans").size()), rights);
    EXPECT_EQ(static_cast<int>(logLines("Wrong Ans").size()), wrongs);

    EXPECT_EQ(soundsOf("hook"), 0) << "nothing is decided before the tick";
    // Ticks are 2 s apart, so 2.1 s is enough to reach the next one from anywhere in the interval.
    ASSERT_TRUE(until([&] { return diff().over(); }, 2.1f));
    EXPECT_EQ(diff().num, c.lost ? 29 : 28) << "a loss stops the clock before it counts";
    EXPECT_EQ(soundsOf("hook win"), c.lost ? 0 : 1);
    EXPECT_EQ(soundsOf("hook lose"), c.lost ? 1 : 0);
    EXPECT_EQ(eng().prefs().getInt("TotalCoins"), 100 + c.coins);
    EXPECT_FALSE(component<engine::Animation>("Needles/N1").isPlaying());
    EXPECT_FALSE(component<engine::Animation>("Needles/N2").isPlaying());
    for (size_t i = 0; i < shown().size(); ++i)
        EXPECT_FALSE(colliderOn(piece(static_cast<int>(i))));
    // 17 frames are about 0.283 s, just short of the 0.3 s growth; two more make about 0.317 s,
    // just past it.
    frames(17);
    if (c.lost) { // Restart and Next grow over 0.3 s; no star
        EXPECT_GT(scaleOf("End/ResetBtn"), 0);
        EXPECT_LT(scaleOf("End/ResetBtn"), 1);
        frames(2);
        EXPECT_EQ(scaleOf("End/ResetBtn"), 1);
        EXPECT_EQ(scaleOf("End/NextBtn"), 1);
    }
    // Long enough for the slowest part of a win, the Next button, which is full size 0.7 s after
    // the tick.
    seconds(1);
    for (const char* star : {"End/Star1", "End/Star2", "End/Star3"})
        EXPECT_EQ(scaleOf(star) > 0, !c.lost) << star;
    EXPECT_EQ(scaleOf("End/ResetBtn"), c.lost ? 1 : 0);
    EXPECT_EQ(scaleOf("End/NextBtn"), 1);

    // After the decision no piece takes a tap.
    clearRecords();
    tap(right());
    tap(wrong());
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(events("vibrate"), 0);
    EXPECT_TRUE(logLines("Wrong Ans").empty());
    EXPECT_TRUE(logLines("Right Ans").empty());
}

INSTANTIATE_TEST_SUITE_P(Taps, DiffFlags,
                         ::testing::Values(FlagCase{"TheOddOne", {true}, false, 30},
                                           FlagCase{"AnotherOne", {false}, true, 0},
                                           FlagCase{"WrongThenRight", {false, true}, true, 0},
                                           FlagCase{"RightThenWrong", {true, false}, true, 0},
                                           FlagCase{"TwoWrong", {false, false}, true, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// A tap takes effect on release. Here the press comes at 1.97 s and the release at 2.05 s, with
// the winning tick at 2 s between them, so the late release must not set WrongSelect or undo the
// payout.
TEST_F(DiffTest, APressBeforeTheDecidingTickReleasedAfterItDoesNothing) {
    eng().prefs().setInt("TotalCoins", 0);
    begin();
    stepTo(0.5);
    tap(right());
    stepTo(1.97);
    press(wrong());
    stepTo(2.05);
    ASSERT_TRUE(diff().over());
    // Cleared between press and release, so only the release can add to the records checked below.
    clearRecords();
    release();
    EXPECT_FALSE(DiffObj::WrongSelect);
    EXPECT_EQ(events("vibrate"), 0);
    EXPECT_TRUE(logLines("Wrong Ans").empty());
    EXPECT_EQ(eng().prefs().getInt("TotalCoins"), 30) << "the win stands";
}

// ---- the rating -------------------------------------------------------------------------------

struct DiffRatingCase {
    // The count on the clock when the odd piece is tapped; the rating uses the next count, one
    // lower.
    int clockAtTap;
    // Stars grown: (star, start delay); each grows over 0.3 s.
    std::vector<std::pair<const char*, float>> stars;
    int coins;
};

void PrintTo(const DiffRatingCase& c, std::ostream* os) { *os << "tap at " << c.clockAtTap; }

class DiffRating : public DiffTest, public ::testing::WithParamInterface<DiffRatingCase> {};

TEST_P(DiffRating, RatesByTheCountOfTheTickAfterTheTap) {
    const DiffRatingCase& c = GetParam();
    eng().prefs().setInt("TotalCoins", 100);
    begin();
    atCount(c.clockAtTap);
    tap(right());
    // The tap itself plays a completion sound; clearing it here lets the check after the loop
    // expect none.
    clearRecords();
    ASSERT_TRUE(until([&] { return diff().over(); }, 2.1f));
    EXPECT_EQ(diff().num, c.clockAtTap - 1);
    EXPECT_EQ(eng().prefs().getInt("TotalCoins"), 100 + c.coins);
    EXPECT_EQ(soundsOf("coin_add"), 1);

    std::map<std::string, float> delay;
    for (auto& [star, d] : c.stars)
        delay[std::string("End/") + star] = d;
    // Sixty frames cover one second, past the end of the last animation at 0.7 s.
    for (int f = 1; f <= 60; ++f) {
        frames(1);
        const float t = static_cast<float>(f) / 60;
        for (const char* star : {"End/Star1", "End/Star2", "End/Star3"}) {
            auto it = delay.find(star);
            if (it == delay.end()) {
                EXPECT_EQ(scaleOf(star), 0) << star << " stays hidden";
                continue;
            }
            // The 0.005 s margins are narrower than a frame and leave out only a frame that lands
            // on a boundary. With a 0.3 s delay the growth ends at 0.6 s, which is frame 36: that
            // frame is not judged, while 35 must be below 1 and 37 must be 1.
            const float done = it->second + 0.3f;
            if (t < it->second - 0.005f) {
                EXPECT_EQ(scaleOf(star), 0) << star << " waits at " << t;
            }
            if (t < done - 0.005f) {
                EXPECT_LT(scaleOf(star), 1) << star << " at " << t;
            }
            if (t > done + 0.005f) {
                EXPECT_EQ(scaleOf(star), 1) << star << " at " << t;
            }
        }
        // NextBtnShow 0.4 s after the tick grows the button over 0.3 s, without a sound.
        if (t < 0.395f) {
            EXPECT_EQ(scaleOf("End/NextBtn"), 0) << t;
        }
        if (t > 0.41f && t < 0.69f) {
            EXPECT_GT(scaleOf("End/NextBtn"), 0) << t;
            EXPECT_LT(scaleOf("End/NextBtn"), 1) << t;
        }
        if (t > 0.71f) {
            EXPECT_EQ(scaleOf("End/NextBtn"), 1) << t;
        }
    }
    EXPECT_EQ(soundsOf("complete"), 0) << "the Next button comes without a sound";
    EXPECT_EQ(scaleOf("End/ResetBtn"), 0);
}

// The cases sit on the edges of the rating. A tap at 22 is judged at 21 and earns three stars, 21
// is judged at 20 and earns two, 12 at 11 still earns two, and 11 at 10 earns one. Counts below
// zero stay at one star, which is Star3 and not Star1.
INSTANTIATE_TEST_SUITE_P(
    ByTheCount, DiffRating,
    ::testing::Values(DiffRatingCase{22, {{"Star1", 0}, {"Star2", 0.3f}, {"Star3", 0.34f}}, 30},
                      DiffRatingCase{21, {{"Star1", 0}, {"Star2", 0.34f}}, 20},
                      DiffRatingCase{12, {{"Star1", 0}, {"Star2", 0.34f}}, 20},
                      DiffRatingCase{11, {{"Star3", 0}}, 10}, DiffRatingCase{1, {{"Star3", 0}}, 10},
                      DiffRatingCase{-3, {{"Star3", 0}}, 10}),
    [](const auto& p) {
        // GoogleTest names may hold only letters, digits and underscores, so the minus sign is
        // spelled out: -3 becomes CountMinus3.
        return "Count" + std::string(p.param.clockAtTap < 0 ? "Minus" : "") +
               std::to_string(std::abs(p.param.clockAtTap));
    });

} // namespace
