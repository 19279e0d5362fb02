// Content faults of both games: each gives one line naming the scene, object, component and
// field, and the game goes on with what it has.
#include <gtest/gtest.h>

#include <functional>

#include "game/minigames/cards_obj.h"
#include "game/minigames/diff_obj.h"
#include "minigames/support/minigames_support.h"

namespace {

using namespace mgtest;
using game::CardsObj;
using game::DiffObj;

// Shared by both games' fault tests: one helper plays a card game to its end whatever is missing
// from the deck, the other checks the shape of the single error line.
class Faults : public MiniGameTest {
protected:
    // Plays every pair the dealt cards can make, by name, as fast as the turns allow.
    void playEveryPair(const std::vector<std::string>& names) {
        auto& cards = component<CardsObj>("Game");
        // Passes at once if the count is already 1, so a test may tap a card first, as long as it
        // calls this before the next tick moves the count on.
        ASSERT_TRUE(until([&] { return cards.num == 1; }, 3));
        // Groups the card indices by name. Cards left out of play are inactive and are skipped, so
        // a partner left alone forms a group of one.
        std::map<std::string, std::vector<int>> byName;
        for (size_t i = 0; i < names.size(); ++i)
            if (object(cardPath(names, static_cast<int>(i))).activeSelf())
                byName[names[i]].push_back(static_cast<int>(i));
        for (auto& [name, list] : byName)
            for (size_t k = 0; k + 1 < list.size(); k += 2) {
                tap(cardPath(names, list[k]));
                // Gives the first card time to finish turning before its partner is tapped.
                seconds(0.25f);
                tap(cardPath(names, list[k + 1]));
                seconds(0.25f);
            }
        // The end is decided on a tick, not on the last tap, so the wait has to span a whole 2 s
        // interval.
        ASSERT_TRUE(until([&] { return cards.over(); }, 2.1f)) << "the end comes";
    }
    // Requires exactly one content error since the records were last cleared, so a fault that also
    // sets off a second message fails here.
    void expectOneLine(const std::string& field, const std::string& part) {
        const auto errors = contentErrors();
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "" : errors[0] + "\n" + errors.back());
        const std::string& line = errors[0];
        // rfind with position 0 tests that the line starts with this text.
        EXPECT_EQ(line.rfind("content error: scene ", 0), 0u) << line;
        EXPECT_NE(line.find("object Game"), std::string::npos) << line;
        // The colon closes the field name, so a longer name that merely begins the same way does
        // not match.
        EXPECT_NE(line.find("field " + field + ": "), std::string::npos) << line;
        EXPECT_NE(line.find(part), std::string::npos) << line;
    }
};

// ---- cards ------------------------------------------------------------------------------------

struct CardFault {
    const char* name;
    // Applied to fresh default options, so each case has just its own fault.
    std::function<void(CardOptions&)> change;
    // The field the error line must name.
    const char* field;
    // Text that must appear somewhere in the line; it need not be the whole message.
    const char* line;
    int pairs; // the pairs the game then ends after
};
void PrintTo(const CardFault& c, std::ostream* os) { *os << c.name; }

class CardFaults : public Faults, public ::testing::WithParamInterface<CardFault> {};

TEST_P(CardFaults, GiveOneLineAndTheGameEndsWhenEveryPairThereIsIsFound) {
    const CardFault& c = GetParam();
    CardOptions o;
    c.change(o);
    eng().prefs().setInt("TotalCoins", 0);
    loadCards(o);
    start();
    // Must come before clearRecords(), since the line is logged while the scene loads and starts.
    expectOneLine(c.field, c.line);
    EXPECT_EQ(component<CardsObj>("Game").pairsInPlay(), c.pairs);
    clearRecords();
    playEveryPair(o.names);
    EXPECT_EQ(component<CardsObj>("Game").completeCounter, c.pairs);
    // The payout does not shrink with the deck: a game of 6 or 7 pairs still pays 30.
    EXPECT_EQ(eng().prefs().getInt("TotalCoins"), 30);
    // Reading element 0 does no harm when the list is empty, because GoogleTest builds the message
    // only when the check fails.
    EXPECT_TRUE(contentErrors().empty()) << contentErrors()[0];
}

// The default deck is 16 cards in 8 pairs, with partners side by side at the start of the list.
// Renaming card 1 to "solo" breaks the "bow" pair and leaves 7. Renaming card 3 to "bow" strands a
// "comb" and a third "bow", again 7. Leaving out card 4 or 9 strands its partner, which must not
// cause a second line.
std::vector<CardFault> cardFaults() {
    return {
        {"ANameOnce", [](CardOptions& o) { o.names[1] = "solo"; }, "All_Cards",
         "16 cards whose names do not pair up (\"bow\" once, \"solo\" once); the game ends "
         "after 7 pairs",
         7},
        {"ANameThreeTimes", [](CardOptions& o) { o.names[3] = "bow"; }, "All_Cards",
         "(\"bow\" 3 times, \"comb\" once)", 7},
        {"TwelveCards", [](CardOptions& o) { o.names.resize(12); }, "All_Cards",
         "12 cards, not 16; the game ends after 6 pairs", 6},
        {"ACardWithoutItsCover", [](CardOptions& o) { o.noCover = {4}; }, "All_Cards",
         "All_Cards[4] (mirror) has no cover (child 0): left out of play", 7},
        {"ACardWithoutItsCollider", [](CardOptions& o) { o.noCollider = {9}; }, "All_Cards",
         "All_Cards[9] (flower) has no box collider: left out of play", 7},
    };
}

INSTANTIATE_TEST_SUITE_P(Deck, CardFaults, ::testing::ValuesIn(cardFaults()),
                         [](const auto& p) { return std::string(p.param.name); });

// The cards are placed during the load, so the positions can be read without start(). Cards 12 to
// 15 find no place and must stay exactly at startPosition().
TEST_F(Faults, FewerPlacesThanCardsLeaveTheLastCardsWhereTheSceneHasThem) {
    CardOptions o;
    o.places = 12;
    loadCards(o);
    expectOneLine("CardPlaces", "12 places for 16 cards; the last 4 keep their scene places");
    for (int i = 12; i < 16; ++i)
        EXPECT_EQ(object(cardPath(o.names, i)).transform().localPosition(), startPosition(i));
}

TEST_F(Faults, ACardLeftOutIsHiddenAndTakesNoTap) {
    CardOptions o;
    o.noCollider = {9};
    loadCards(o);
    start();
    EXPECT_FALSE(object(cardPath(o.names, 9)).activeSelf());
    seconds(2.1f);
    // Checks for the missing CardClick component instead of sending a tap, after enough time for a
    // tick to pass.
    EXPECT_FALSE(object(cardPath(o.names, 9)).getComponent<game::CardClick>());
}

// ---- designer references ----------------------------------------------------------------------

struct UnsetCase {
    // Serves three purposes: the name expected in the error line, the test's name, and the key
    // that decides which game to run.
    const char* field;
    std::function<void(Shell&)> change;
};
void PrintTo(const UnsetCase& c, std::ostream* os) { *os << c.field; }

class Unset : public Faults, public ::testing::WithParamInterface<UnsetCase> {};

// A missing reference is reported once, as the scene comes up, and the end must still pay 30 on
// top of the 5 there at the start. ClockText runs through both games in turn, ResetBtn through the
// difference game alone, and the others through the cards alone.
TEST_P(Unset, SkipsItsStepAndTheCoinsStillComeOnce) {
    const UnsetCase& c = GetParam();
    eng().prefs().setInt("TotalCoins", 5);
    const bool cardsHaveIt = std::string(c.field) != "ResetBtn";
    if (cardsHaveIt) {
        CardOptions o;
        c.change(o.shell);
        loadCards(o);
        start();
        expectOneLine(c.field, "not set");
        clearRecords();
        playEveryPair(o.names);
        seconds(1);
        EXPECT_EQ(eng().prefs().getInt("TotalCoins"), 35);
        // The step that lacks its object is skipped silently during play, with no further lines.
        EXPECT_TRUE(contentErrors().empty());
    }
    // One side of each comparison is a std::string, so the text is compared and not the pointers.
    if (std::string(c.field) == "ResetBtn" || c.field == std::string("ClockText")) {
        DiffOptions o;
        c.change(o.shell);
        loadDiff(o);
        start();
        expectOneLine(c.field, "not set");
        // Sets the flag directly, with no tap. The tick at 2 s reads it, and the button is full
        // size at 2.3 s, within the 2.5 s wait.
        DiffObj::WrongSelect = true; // a loss: Restart and Next
        seconds(2.5f);
        EXPECT_TRUE(component<DiffObj>("Game").over());
        EXPECT_EQ(scaleOf("End/NextBtn"), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shell, Unset,
    ::testing::Values(UnsetCase{"ClockText", [](Shell& s) { s.clock = false; }},
                      UnsetCase{"Needle1", [](Shell& s) { s.needle1 = false; }},
                      UnsetCase{"Needle2", [](Shell& s) { s.needle2 = false; }},
                      UnsetCase{"Star1", [](Shell& s) { s.star1 = false; }},
                      UnsetCase{"Star2", [](Shell& s) { s.star2 = false; }},
                      UnsetCase{"Star3", [](Shell& s) { s.star3 = false; }},
                      UnsetCase{"NextBtn", [](Shell& s) { s.next = false; }},
                      UnsetCase{"ResetBtn", [](Shell& s) { s.reset = false; }}),
    [](const auto& p) { return std::string(p.param.field); });

// ---- the shell --------------------------------------------------------------------------------

TEST_F(Faults, WithoutASoundManagerEachCallLogsAndThePlayGoesOn) {
    CardOptions o;
    o.shell.sounds = false;
    eng().prefs().setInt("TotalCoins", 0);
    loadCards(o);
    start();
    ASSERT_TRUE(until([&] { return component<CardsObj>("Game").num == 1; }, 3));
    // From here the records hold only what the single card turn logs.
    clearRecords();
    tap(cardPath(o.names, 0));
    seconds(0.25f);
    ASSERT_EQ(contentErrors().size(), 1u);
    EXPECT_NE(contentErrors()[0].find("no SoundManagerObj in this scene"), std::string::npos);
    EXPECT_EQ(coverY(cardPath(o.names, 0)), 0) << "the card turned all the same";
    clearRecords();
    // This taps card 0 again although it is already face up; that tap turns nothing, so 16 taps
    // make 15 turns.
    playEveryPair(o.names);
    seconds(1);
    // 15 more turns, the coin sound and the completion sound: one line each.
    EXPECT_EQ(contentErrors().size(), 17u);
    EXPECT_EQ(eng().prefs().getInt("TotalCoins"), 30);
    EXPECT_EQ(scaleOf("End/NextBtn"), 1);
}

TEST_F(Faults, WithoutACoinBarTheEndLogsOnceAndPaysNothing) {
    DiffOptions o;
    o.shell.coins = false;
    eng().prefs().setInt("TotalCoins", 3);
    loadDiff(o);
    start();
    // Marks the round as won without a tap, so no tap sound or log mixes with the end.
    DiffObj::completionBool = true;
    clearRecords();
    // The tick comes at 2 s and the Next button is full size 0.7 s later, so 3 s covers the whole
    // end.
    seconds(3);
    ASSERT_TRUE(component<DiffObj>("Game").over());
    ASSERT_EQ(contentErrors().size(), 1u);
    EXPECT_NE(contentErrors()[0].find("no CoinsHandlerObj in this scene"), std::string::npos);
    EXPECT_EQ(eng().prefs().getInt("TotalCoins"), 3);
    EXPECT_EQ(scaleOf("End/Star1"), 1) << "the rest of the end goes on";
    EXPECT_EQ(scaleOf("End/NextBtn"), 1);
}

// ---- sets -------------------------------------------------------------------------------------

struct SetFault {
    const char* name;
    std::function<void(DiffOptions&)> change;
    const char* field;
    const char* line;
};
void PrintTo(const SetFault& c, std::ostream* os) { *os << c.name; }

class SetFaults : public Faults, public ::testing::WithParamInterface<SetFault> {};

// One set is drawn per load, yet faults in Set0, Set1 and Set2 must all be reported, so the check
// has to cover more than the drawn set. The line is expected before start().
TEST_P(SetFaults, GiveOneLineAtWakeAndTheClockRuns) {
    const SetFault& c = GetParam();
    DiffOptions o;
    c.change(o);
    loadDiff(o);
    expectOneLine(c.field, c.line);
    start();
    seconds(2.1f);
    // The ticks at 0 and 2 s take the count to 29 and then 28, even with no sets at all.
    EXPECT_EQ(component<DiffObj>("Game").num, 28);
}

INSTANTIATE_TEST_SUITE_P(
    Sets, SetFaults,
    ::testing::Values(SetFault{"NoSets", [](DiffOptions& o) { o.sets.clear(); }, "All_Sets",
                               "empty: there is nothing to find"},
                      SetFault{"NoOddPiece", [](DiffOptions& o) { o.sets[1] = setOf(9, -1); },
                               "All_Sets", "All_Sets[1] (Set1) has no piece tagged \"Right\""},
                      SetFault{"TwoOddPieces", [](DiffOptions& o) { o.sets[0][4].right = true; },
                               "All_Sets", "All_Sets[0] (Set0) has 2 pieces tagged \"Right\""},
                      SetFault{"APieceWithoutItsCollider",
                               [](DiffOptions& o) { o.sets[2][7].collider = false; }, "All_Sets",
                               "Board/Sets/Set2/Piece7 has no box collider: left out of play"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(Faults, FewerPlacesThanPiecesLeaveTheLastPiecesWhereTheSceneHasThem) {
    DiffOptions o;
    // With a single set the draw can only give Set0, so the message and the paths below are known
    // in advance.
    o.sets = {setOf(12, 0)};
    o.places = 8;
    loadDiff(o);
    expectOneLine("Places", "8 places for 12 pieces of Set0; the last 4 keep their scene places");
    // Pieces 0 to 7 use up the 8 places; 8 to 11 must not have moved.
    for (int i = 8; i < 12; ++i)
        EXPECT_EQ(object("Board/Sets/Set0/Piece" + std::to_string(i)).transform().localPosition(),
                  startPosition(i));
}

} // namespace
