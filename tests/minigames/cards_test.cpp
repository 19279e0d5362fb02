// Card matching on fixture scenes: the deal, the covering, turns and pairs, the rating.
#include <gtest/gtest.h>

#include <map>

#include "engine/core/random.h"
#include "engine/draw/camera.h"
#include "engine/sound/sound.h"
#include "engine/tween/tween.h"
#include "game/minigames/cards_obj.h"
#include "minigames/support/minigames_support.h"
#include "platform/platform.h"

namespace {

using namespace mgtest;
using game::CardsObj;

// Fixture for the card tests. A test calls begin(), then either steps to set times with stepTo()
// or waits in playBegins() until the cards can be tapped. Cards are named by their index in deck_,
// not by the place they were dealt to, so card(3) is the same card under every seed.
class CardsTest : public MiniGameTest {
protected:
    CardsObj& cards() { return component<CardsObj>("Game"); }
    std::string card(int i) { return cardPath(deck_, i); }

    // deck_ is set first because card() builds its paths from it. The zero of sinceStart() is read
    // after start(), so the times in the tests count from the start of the game and not from the
    // engine's own clock.
    void begin(const CardOptions& o = {}) {
        deck_ = o.names;
        loadCards(o);
        start();
        t0_ = eng().time().time;
    }
    double sinceStart() { return eng().time().time - t0_; }
    void stepTo(double s) {
        // Stops on the first frame at or past s, so the targets in a test must rise. The small
        // slack keeps rounding in the summed frame times from costing one frame more.
        while (sinceStart() + 1e-6 < s)
            frames(1);
    }
    void playBegins() {
        // A failed ASSERT leaves only this helper and the test goes on, so later failures may
        // follow from this one.
        ASSERT_TRUE(until([&] { return object(card(0)).getComponent<game::CardClick>(); }, 3));
    }
    // Turns the two cards, letting each turn end.
    void pair(int a, int b) {
        tap(card(a));
        // A turn lasts 0.2 s and taps made during it are ignored, so the second tap must wait for
        // it.
        seconds(0.25f);
        tap(card(b));
        seconds(0.25f);
    }
    // The controller's hooks, heard as one-shots ("hook pair", "hook done") on its object.
    void hearHooks() {
        auto& game = cards().gameObject();
        if (!game.getComponent<engine::SoundSource>()) game.addComponent<engine::SoundSource>();
        cards().OnPairFound.add(game, "SoundSource", "PlayOneShot", "hook pair");
        cards().OnGameDone.add(game, "SoundSource", "PlayOneShot", "hook done");
    }
    // Where each card lies, as the index of its place (-1: on none).
    std::vector<int> placesTaken() {
        // Entry i is the place of card i: out[3] == 7 means card 3 lies on place 7. The tolerance
        // absorbs float rounding in the positions.
        std::vector<int> out;
        for (size_t i = 0; i < deck_.size(); ++i) {
            const engine::Vec3 p = object(card(static_cast<int>(i))).transform().localPosition();
            int at = -1;
            for (int k = 0; k < 16; ++k)
                if (engine::Vec3::distance(p, placePosition(k)) < 1e-4f) at = k;
            out.push_back(at);
        }
        return out;
    }

    std::vector<std::string> deck_ = standardDeck();
    double t0_ = 0;
};

// ---- the deal ---------------------------------------------------------------------------------

TEST_F(CardsTest, EachSeedDealsAPermutationOfThePlacesOneDrawPerCardInListOrder) {
    for (uint64_t seed : {1ull, 2ull, 7ull, 99ull, 123456789ull}) {
        SCOPED_TRACE(seed);
        // The restart puts the random source at the beginning of the seed's stream. A draw made
        // before the deal would shift every card against the model below.
        restart(seed);
        begin();
        const auto taken = placesTaken();
        // One draw per card, in list order, from the engine's source seeded so.
        engine::Random stream(seed);
        std::vector<int> left(16);
        for (int k = 0; k < 16; ++k)
            left[static_cast<size_t>(k)] = k;
        for (size_t i = 0; i < 16; ++i) {
            // The model of the deal: draw an index into the places still free, then remove that
            // place. A first draw of 2 takes place 2, and a second draw of 2 then takes place 3.
            // The last card draws from a range of one, which gives 0.
            const int r = stream.range(0, static_cast<int>(left.size()));
            EXPECT_EQ(taken[i], left[static_cast<size_t>(r)]) << "card " << i;
            left.erase(left.begin() + r);
        }
        EXPECT_TRUE(cards().CardPlaces.empty()) << "the places are used up while dealing";
        restart(seed);
        begin();
        EXPECT_EQ(placesTaken(), taken) << "the same seed deals the same";
    }
}

TEST_F(CardsTest, OverFiveHundredSeedsEveryCardLandsOnEveryPlace) {
    std::vector<std::vector<bool>> seen(16, std::vector<bool>(16, false));
    for (uint64_t seed = 1; seed <= 500; ++seed) {
        // Only the source is reseeded and the scene loaded again, without start(), since the cards
        // are dealt on loading. With uniform deals a given card misses a given place 500 times
        // with a chance of about 1 in 10^14, and the fixed seeds make the result repeatable.
        eng().random().setSeed(seed);
        loadCards();
        const auto taken = placesTaken();
        for (size_t i = 0; i < 16; ++i) {
            // Stops here on -1, which would index far outside the row once cast to size_t.
            ASSERT_GE(taken[i], 0);
            seen[i][static_cast<size_t>(taken[i])] = true;
        }
    }
    for (size_t i = 0; i < 16; ++i)
        for (size_t k = 0; k < 16; ++k)
            EXPECT_TRUE(seen[i][k]) << "card " << i << " never on place " << k;
}

// ---- the start and the covering -------------------------------------------------------------

TEST_F(CardsTest, FacesShowForOneAndAHalfSecondsThenTheCoversBounceShutAndPlayBegins) {
    // Switched on first, so that finding it off afterwards proves the start did it.
    platform::device().setMultiTouch(true);
    begin();
    EXPECT_FALSE(platform::device().multiTouch()) << "the start switches multi-touch off";
    ASSERT_TRUE(engine::Camera::main());
    EXPECT_FLOAT_EQ(engine::Camera::main()->aspect(), 0.5625f);
    EXPECT_EQ(cards().num, 0);
    EXPECT_TRUE(cards().clicked);

    stepTo(0.5);
    tap(card(0)); // in the preview: no card has its click handler yet
    stepTo(1.45);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(coverY(card(i)), 0) << card(i);

    // The covers begin at 1.5 s, so this is 0.1 s into their 0.4 s tween.
    stepTo(1.6);
    EXPECT_EQ(eng().system<engine::tween::Tweens>().running(), 16u) << "one tween a cover";
    const float rising = coverY(card(3));
    EXPECT_GT(rising, 0);
    EXPECT_LT(rising, 1);
    stepTo(1.7);
    tap(card(1)); // in the covering: nothing either

    stepTo(1.93); // the 0.4 s tween ended at 1.9
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(coverY(card(i)), 1) << card(i);
        EXPECT_FALSE(object(card(i)).getComponent<game::CardClick>());
    }
    EXPECT_EQ(cards().num, 0);
    EXPECT_EQ(soundsOf("click"), 0) << "taps before play turned nothing";

    // The clock's first tick and the click handlers arrive together at 2.0 s; the next tick is due
    // at 4.0 s, hence the checks at 3.97 and 4.02.
    stepTo(2.02); // 0.5 s after the covers began
    EXPECT_EQ(cards().num, 1);
    EXPECT_EQ(component<engine::Text>("Canvas/Clock").text, "1");
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(object(card(i)).getComponent<game::CardClick>()) << card(i);
    stepTo(3.97);
    EXPECT_EQ(cards().num, 1);
    stepTo(4.02);
    EXPECT_EQ(cards().num, 2) << "a tick every 2 s";
}

// ---- turning cards ----------------------------------------------------------------------------

struct TurnCase {
    const char* name;
    std::vector<std::pair<int, float>> taps; // card, then seconds to wait after its tap
    int completeCounter;
    std::set<int> open; // face up with the collider off; the others covered and tappable
    int clicks;         // click sounds
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TurnCase.
void PrintTo(const TurnCase& c, std::ostream* os) { *os << c.name; }

class CardTurns : public CardsTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(CardTurns, LeaveTheBoardAsTheRulesSay) {
    const TurnCase& c = GetParam();
    begin();
    playBegins();
    clearRecords();
    hearHooks();
    for (auto [i, wait] : c.taps) {
        tap(card(i));
        seconds(wait);
    }
    // The longest tail is a mismatch: 0.2 s for the turn and 0.25 s for the way back, 0.45 s after
    // the second tap.
    seconds(0.6f); // every turn and flip-back is over
    EXPECT_EQ(cards().completeCounter, c.completeCounter);
    EXPECT_EQ(soundsOf("hook pair"), c.completeCounter) << "OnPairFound, once a pair";
    EXPECT_TRUE(cards().clicked);
    for (int i = 0; i < 16; ++i) {
        const bool open = c.open.count(i) > 0;
        EXPECT_EQ(coverY(card(i)), open ? 0 : 1) << card(i);
        EXPECT_EQ(colliderOn(card(i)), !open) << card(i);
    }
    EXPECT_EQ(soundsOf("click"), c.clicks);
}

// Cards 2k and 2k+1 match, so 0 and 1 are a pair while 0 and 2 are not. Clicks count only the taps
// that turned a card: in ATapDuringTheFlipBack card 4 is tapped 0.3 s after card 2, before the
// flip-back ends at 0.45 s, so three taps give two clicks. In TheFirstCardAgain the open card's
// collider is off and the second tap finds nothing.
std::vector<TurnCase> turnCases() {
    std::vector<std::pair<int, float>> all;
    std::set<int> every;
    for (int i = 0; i < 16; ++i) {
        all.push_back({i, 0.25f});
        every.insert(i);
    }
    return {
        {"APair", {{0, 0.25f}, {1, 0.25f}}, 1, {0, 1}, 2},
        {"AMismatchTurnsBack", {{0, 0.25f}, {2, 0.6f}}, 0, {}, 2},
        {"AllEightPairs", all, 8, every, 16},
        {"ATapWhileACardTurns", {{0, 0}, {2, 0.3f}}, 0, {0}, 1},
        {"ATapDuringTheFlipBack", {{0, 0.25f}, {2, 0.3f}, {4, 0.6f}}, 0, {}, 2},
        {"ATapOnAnOpenCard", {{0, 0.25f}, {1, 0.25f}, {0, 0.25f}}, 1, {0, 1}, 2},
        {"TheFirstCardAgain", {{0, 0.25f}, {0, 0.25f}}, 0, {0}, 1},
    };
}

// The case names become test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Sequences, CardTurns, ::testing::ValuesIn(turnCases()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(CardsTest, TheGuardHoldsWhileACardTurnsAndWhileAMismatchTurnsBack) {
    begin();
    playBegins();
    tap(card(0));
    EXPECT_FALSE(cards().clicked);
    EXPECT_FALSE(colliderOn(card(0))) << "a turned card cannot pair with itself";
    seconds(0.2f);
    EXPECT_TRUE(cards().clicked);
    // The first card stays selected after its turn, waiting for the second.
    EXPECT_EQ(cards().SelectedCard.get(), &object(card(0)));

    tap(card(2));
    seconds(0.25f); // turned at 0.2 s: the pair is unequal and both go back over 0.25 s
    EXPECT_FALSE(cards().clicked);
    EXPECT_GT(coverY(card(0)), 0);
    EXPECT_LT(coverY(card(0)), 1);
    EXPECT_FALSE(colliderOn(card(0)));
    EXPECT_FALSE(colliderOn(card(2)));
    // Now 0.4 s after the second tap, still inside the flip-back; the next step, to 0.5 s, is past
    // its end at 0.45 s.
    seconds(0.15f);
    EXPECT_FALSE(cards().clicked);
    seconds(0.1f);
    EXPECT_TRUE(cards().clicked);
    // With the selection emptied, the next tap opens a new pair.
    EXPECT_FALSE(cards().SelectedCard);
    EXPECT_TRUE(colliderOn(card(0)));
    EXPECT_TRUE(colliderOn(card(2)));
}

// ---- the end and its rating -------------------------------------------------------------------

struct RatingCase {
    // The clock when the eighth pair is found. The end is noticed one tick later, so 19 here is
    // rated with the clock at 20.
    int clockAtLastPair;
    std::vector<std::pair<const char*, float>> stars; // grown, with their tween lengths
    int coins;
};

void PrintTo(const RatingCase& c, std::ostream* os) { *os << "last pair at " << c.clockAtLastPair; }

class CardRating : public CardsTest, public ::testing::WithParamInterface<RatingCase> {};

TEST_P(CardRating, GrowsTheStarsAndPaysByTheTickThatNoticesTheEnd) {
    const RatingCase& c = GetParam();
    // Set before the scene loads; a nonzero start shows that the award is added to the total and
    // does not replace it.
    eng().prefs().setInt("TotalCoins", 100);
    begin();
    playBegins();
    for (int k = 0; k < 7; ++k)
        pair(2 * k, 2 * k + 1);
    // Waiting for the tick itself leaves nearly the whole 2 s for the last pair, which takes about
    // 0.5 s.
    ASSERT_TRUE(until([&] { return cards().num == c.clockAtLastPair; }));
    pair(14, 15);
    ASSERT_EQ(cards().completeCounter, 8);
    EXPECT_EQ(cards().num, c.clockAtLastPair) << "the last pair is found before the next tick";
    object("Popups/Main").setActive(true); // the coin award closes the coin popups
    hearHooks();
    clearRecords();
    ASSERT_TRUE(until([&] { return cards().over(); }, 2.1f)) << "noticed within 2 s";
    EXPECT_EQ(soundsOf("hook done"), 1) << "OnGameDone with the rating";
    EXPECT_EQ(cards().num, c.clockAtLastPair + 1);
    EXPECT_FALSE(component<engine::Animation>("Needles/N1").isPlaying());
    EXPECT_FALSE(component<engine::Animation>("Needles/N2").isPlaying());
    EXPECT_EQ(eng().prefs().getInt("TotalCoins"), 100 + c.coins);
    EXPECT_EQ(component<engine::Text>("Canvas/Coins").text, std::to_string(100 + c.coins));
    EXPECT_EQ(soundsOf("coin_add"), 1);
    EXPECT_FALSE(object("Popups/Main").activeSelf());
    EXPECT_FALSE(object("Popups/Need").activeSelf());

    // Frame by frame from the deciding tick: each grown star reaches 1 at its length.
    std::map<std::string, float> length;
    for (auto& [star, seconds] : c.stars)
        length[std::string("End/") + star] = seconds;
    // Fifty frames are 0.83 s, past the end of the button's growth at 0.36 + 0.35 = 0.71 s.
    for (int f = 1; f <= 50; ++f) {
        frames(1);
        const float t = static_cast<float>(f) / 60;
        for (const char* star : {"End/Star1", "End/Star2", "End/Star3"}) {
            auto it = length.find(star);
            if (it == length.end()) {
                EXPECT_EQ(scaleOf(star), 0) << star << " stays hidden";
                continue;
            }
            // The margins skip only a frame that falls on the length itself, where rounding
            // decides. For 0.3 s that is frame 18: frame 17 (0.283 s) must be below 1 and frame 19
            // (0.317 s) must be at 1.
            if (t < it->second - 0.005f) {
                EXPECT_LT(scaleOf(star), 1) << star << " at " << t;
            }
            if (t > it->second + 0.005f) {
                EXPECT_EQ(scaleOf(star), 1) << star << " at " << t;
            }
        }
        // NextBtnShow comes 0.36 s after the tick, with a completion sound, and grows the
        // button over 0.35 s.
        if (t < 0.355f) {
            EXPECT_EQ(scaleOf("End/NextBtn"), 0) << t;
            EXPECT_EQ(soundsOf("complete"), 0) << t;
        }
        if (t > 0.37f) {
            EXPECT_EQ(soundsOf("complete"), 1) << t;
        }
        if (t > 0.37f && t < 0.7f) {
            EXPECT_LT(scaleOf("End/NextBtn"), 1) << t;
        }
        if (t > 0.72f) {
            EXPECT_EQ(scaleOf("End/NextBtn"), 1) << t;
        }
    }
    EXPECT_EQ(eng().prefs().getInt("TotalCoins"), 100 + c.coins) << "paid once";
    EXPECT_EQ(soundsOf("hook done"), 1) << "once";
}

// The values sit on both sides of each limit: three stars up to 19, two from 20 to 28, one from 29
// on, with 40 showing that the lowest rating holds. The single star of the lowest rating is Star3,
// not Star1.
INSTANTIATE_TEST_SUITE_P(
    ByTheClock, CardRating,
    ::testing::Values(RatingCase{19, {{"Star1", 0.3f}, {"Star2", 0.34f}, {"Star3", 0.36f}}, 30},
                      RatingCase{20, {{"Star1", 0.3f}, {"Star2", 0.34f}}, 20},
                      RatingCase{28, {{"Star1", 0.3f}, {"Star2", 0.34f}}, 20},
                      RatingCase{29, {{"Star3", 0.3f}}, 10}, RatingCase{40, {{"Star3", 0.3f}}, 10}),
    [](const auto& p) { return "Clock" + std::to_string(p.param.clockAtLastPair); });

} // namespace
