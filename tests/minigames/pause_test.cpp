// Both clocks against what stops a phone's game time: the application in the background or
// under a full-screen ad, time scale 0; and content calling the tick again after the end.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ui/ui.h"
#include "game/minigames/cards_obj.h"
#include "game/minigames/diff_obj.h"
#include "minigames/support/minigames_support.h"
#include "platform/platform.h"

namespace {

using namespace mgtest;

enum class Game { Cards, Diff };
enum class Stop { Background, FullScreenAd, TimeScaleZero };

struct PauseCase {
    Game game;
    Stop stop;
};

void PrintTo(const PauseCase& c, std::ostream* os) {
    *os << (c.game == Game::Cards ? "cards" : "diff") << ", stop " << static_cast<int>(c.stop);
}

class Clocks : public MiniGameTest {
protected:
    // Loads the game and steps to its first tick of play; returns it as read from the game.
    std::function<int()> beginAtFirstTick(Game g, const Shell& shell = {}) {
        if (g == Game::Cards) {
            CardOptions o;
            o.shell = shell;
            loadCards(o);
            start();
            auto* cards = &component<game::CardsObj>("Game");
            // EXPECT and not ASSERT, because GoogleTest's ASSERT macros work only in functions
            // that return void.
            EXPECT_TRUE(until([=] { return cards->num == 1; }, 3));
            return [cards] { return cards->num; };
        }
        DiffOptions o;
        o.shell = shell;
        loadDiff(o);
        start();
        auto* diff = &component<game::DiffObj>("Game");
        return [diff] { return diff->num; };
    }
};

class ClockStops : public Clocks, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(ClockStops, TenSecondsStoppedBringNoTickAndTheNextComesAfterTwoSecondsOfPlay) {
    const PauseCase& c = GetParam();
    auto num = beginAtFirstTick(c.game);
    const int first = num();
    // Stops the clock partway through an interval, so the test also shows that the half second
    // already played is kept.
    seconds(0.5f);
    switch (c.stop) {
    case Stop::Background:
        eng().setApplicationPaused(true);
        break;
    case Stop::FullScreenAd:
        ASSERT_TRUE(platform::adScreen().present({}));
        ASSERT_TRUE(eng().applicationPaused()) << "a full-screen ad pauses the game";
        break;
    case Stop::TimeScaleZero:
        eng().time().timeScale = 0;
        break;
    }
    // Ten seconds would hold five ticks if the clock ran on while stopped.
    seconds(10);
    EXPECT_EQ(num(), first);
    switch (c.stop) {
    case Stop::Background:
        eng().setApplicationPaused(false);
        break;
    case Stop::FullScreenAd:
        EXPECT_EQ(platform::adScreen().close(), "");
        EXPECT_FALSE(eng().applicationPaused());
        break;
    case Stop::TimeScaleZero:
        eng().time().timeScale = 1;
        break;
    }
    // 0.5 s before the stop and 1.45 s after it make 1.95 s, just short of a tick; the next 0.1 s
    // takes it to 2.05 s.
    seconds(1.45f); // 1.95 s of play since the tick
    EXPECT_EQ(num(), first);
    seconds(0.1f);
    // Only a change is checked, so that one test serves both games whatever way each one counts.
    EXPECT_NE(num(), first);
}

INSTANTIATE_TEST_SUITE_P(Both, ClockStops,
                         ::testing::Values(PauseCase{Game::Cards, Stop::Background},
                                           PauseCase{Game::Cards, Stop::FullScreenAd},
                                           PauseCase{Game::Cards, Stop::TimeScaleZero},
                                           PauseCase{Game::Diff, Stop::Background},
                                           PauseCase{Game::Diff, Stop::FullScreenAd},
                                           PauseCase{Game::Diff, Stop::TimeScaleZero}));

class LateTicks : public Clocks, public ::testing::WithParamInterface<Game> {};

// Ends the game first, then has the Rebind button call the tick again, and checks that the count,
// the coins and the log show no second end.
TEST_P(LateTicks, ATickBoundInContentAfterTheEndDoesNothingAndLogsOneLine) {
    Shell shell;
    shell.rebindButton = true;
    eng().prefs().setInt("TotalCoins", 0);
    auto num = beginAtFirstTick(GetParam(), shell);
    if (GetParam() == Game::Cards) { // every pair at once
        auto& cards = component<game::CardsObj>("Game");
        // Sets the counter straight to its target, so the next tick ends the game with no cards
        // turned.
        cards.completeCounter = cards.pairsInPlay();
        ASSERT_TRUE(until([&] { return cards.over(); }, 2.1f));
    } else {
        game::DiffObj::completionBool = true;
        ASSERT_TRUE(until([&] { return component<game::DiffObj>("Game").over(); }, 2.1f));
    }
    const int coins = eng().prefs().getInt("TotalCoins");
    const int last = num();
    // The game must have paid already; otherwise the later check for unchanged coins would show
    // little.
    ASSERT_GT(coins, 0);
    clearRecords();
    ASSERT_TRUE(component<engine::Button>("Canvas/Rebind").click());
    // Longer than the 2 s interval, so a late call that set the clock going again would show up as
    // a second line or a changed count.
    seconds(3);
    EXPECT_EQ(num(), last);
    EXPECT_EQ(eng().prefs().getInt("TotalCoins"), coins);
    const auto errors = contentErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("method Time_Incre: called after the game ended"), std::string::npos)
        << errors[0];
}

INSTANTIATE_TEST_SUITE_P(Both, LateTicks, ::testing::Values(Game::Cards, Game::Diff));

} // namespace
