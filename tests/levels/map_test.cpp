// The level map on fixture scenes: choosing a level (footprints, their times, the load), the
// mini-game buttons, the drifting decorations, the coin lock on level 4 and the page viewer.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/scenes.h"
#include "engine/tween/tween.h"
#include "engine/ui/ui.h"
#include "game/selection/selection_obj.h"
#include "game/services/ads/analytics_manager.h"
#include "game/shell/keys.h"
#include "levels/support/levels_support.h"
#include "platform/platform.h"

using namespace levelstest;
using engine::Vec3;

namespace {

// Length of one frame at 60 per second. It also serves as the tolerance for times, because the
// tests only see the state at the end of a frame.
constexpr double kFrame = 1.0 / 60;

// Each test builds the map scene from MapOptions, so a test can leave out one part (footprints,
// decorations, coin bar, lock entry) and see how the map copes without it.
class MapTest : public LevelsTest {
protected:
    void openMap(const MapOptions& o = {}) { open("2.Selection", mapScene(o)); }
    game::SelectionObj& map() { return comp<game::SelectionObj>("Map"); }
    // Looks up Foot0 up to Foot(of - 1) by path, so a scene built with fewer footprints needs a
    // matching count here.
    int footprintsShown(int of = 11) {
        int n = 0;
        for (int k = 0; k < of; ++k)
            n += at("Canvas/Foot" + std::to_string(k)).activeSelf() ? 1 : 0;
        return n;
    }
};

// Footprint k shows 0.01 + 0.1 * (k + 1) s after the press, and the level loads 0.5 s after the
// last one. Level 2 has four: the last (k = 3) shows at 0.41 s and the load comes at 0.91 s. Level
// 1 has none and loads at 0.51 s.
TEST_F(MapTest, ChoosingALevelWalksItsTrailThenOpensIt) {
    struct Case {
        int level, footprints;
        double loadAt; // seconds after the press
        const char* scene;
    };
    const Case cases[] = {{1, 0, 0.51, "3.HairSPA"},
                          {2, 4, 0.91, "5.HairCutting"},
                          {3, 5, 1.01, "6.1.HairBraidSelec"},
                          {4, 11, 1.61, "4.DressUp"}};
    for (const Case& c : cases) {
        restart();
        openMap();
        EXPECT_EQ(map().step, 0) << "the start sets it";
        EXPECT_FALSE(platform::device().multiTouch()) << "the map switches multi-touch off";
        // Level 4 is locked in the scene; open it so its button takes the press.
        comp<engine::Button>("Canvas/Level4").interactable = true;
        const std::string label = "level " + std::to_string(c.level);
        // Emptied just before the press, so the count of one below covers this click alone.
        soundLog_.clear();
        const double pressedAt = eng().time().time;
        clickButton("Canvas/Level" + std::to_string(c.level));
        EXPECT_TRUE(at("Canvas/Cover").activeSelf()) << label;
        EXPECT_EQ(map().Btn_Clicked, c.level) << label;
        EXPECT_EQ(sounds("Sound").size(), 1u) << label << ": a click";
        // -1 stands for "not seen yet". Footprints beyond the level's own trail must still hold it
        // at the end.
        std::vector<double> shownAt(11, -1);
        double loadedAt = -1;
        // 200 frames are 3.3 s, about twice the longest walk. If the level never loads, loadedAt
        // stays -1 and the time check fails instead of the loop running on.
        for (int f = 0; f < 200 && loadedAt < 0; ++f) {
            frames(1);
            const double t = eng().time().time - pressedAt;
            // Checked before the footprints are looked up: they belong to the map, which is gone
            // once the level's scene is current.
            if (scene() != "2.Selection") {
                loadedAt = t;
                break;
            }
            for (int k = 0; k < 11; ++k)
                if (shownAt[k] < 0 && at("Canvas/Foot" + std::to_string(k)).activeSelf())
                    shownAt[k] = t;
        }
        EXPECT_EQ(scene(), c.scene) << label;
        // A load due at 0.51 s falls between frame 30 (0.500 s) and frame 31 (0.517 s), so it can
        // be seen up to one frame late. The extra 1e-6 takes up rounding.
        EXPECT_NEAR(loadedAt, c.loadAt, kFrame + 1e-6) << label;
        for (int k = 0; k < 11; ++k) {
            if (k < c.footprints)
                EXPECT_NEAR(shownAt[k], 0.01 + 0.1 * (k + 1), kFrame + 1e-6) << label << " #" << k;
            else
                EXPECT_LT(shownAt[k], 0) << label << " #" << k << " stays hidden";
        }
        EXPECT_TRUE(contentErrors().empty()) << label;
    }
}

TEST_F(MapTest, ATrailFootprintGrowsToTwoThirds) {
    openMap();
    comp<game::SelectionObj>("Map").BtnClick(2);
    // 8 frames are 0.133 s: after the first footprint at 0.11 s and before the second at 0.21 s.
    frames(8); // the first footprint shows at 0.11 s
    auto& foot = at("Canvas/Foot0");
    EXPECT_TRUE(foot.activeSelf());
    // 20 frames in all, 0.333 s, so the footprint has had about 0.22 s to reach its final scale.
    // The map is still loaded, as level 2 opens only at 0.91 s.
    frames(12);
    EXPECT_NEAR(foot.transform().localScale().x, 0.68f, 1e-4f);
    EXPECT_NEAR(foot.transform().localScale().y, 0.68f, 1e-4f);
}

TEST_F(MapTest, ALevelOutsideOneToFourOpensNothingAndLeavesTheMapLive) {
    // 0 and 5 are the nearest values on either side of the valid range; -1 covers negative
    // numbers.
    for (int level : {0, 5, -1}) {
        restart();
        openMap();
        map().BtnClick(level);
        // Two seconds outlast the longest walk (1.61 s), so a load that was merely delayed would
        // show up here.
        frames(120);
        const std::string label = "level " + std::to_string(level);
        EXPECT_EQ(scene(), "2.Selection") << label;
        EXPECT_FALSE(at("Canvas/Cover").activeSelf()) << label << ": no cover left behind";
        EXPECT_EQ(footprintsShown(), 0) << label;
        EXPECT_EQ(contentErrors().size(), 1u) << label;
        // The map still answers.
        clickButton("Canvas/Level2");
        // One second covers level 2's 0.91 s, which proves the rejected call left no state that
        // blocks a later choice.
        frames(60);
        EXPECT_EQ(scene(), "5.HairCutting") << label;
    }
}

TEST_F(MapTest, ASecondChoiceDuringTheWalkIsIgnored) {
    openMap();
    clickButton("Canvas/Level2");
    // 0.167 s into the walk: the first footprint is out, the load is still to come.
    frames(10);
    clickButton("Canvas/Level3");
    EXPECT_EQ(map().Btn_Clicked, 2);
    // 55 frames since the first press, 0.917 s, just past level 2's load at 0.91 s. The second
    // press must neither replace the level nor restart the walk.
    frames(45);
    EXPECT_EQ(scene(), "5.HairCutting");
}

// Level 4 wants eleven footprints but the scene has four. The walk still takes its full time: at
// 96 frames (1.600 s) the map is up, at 98 (1.633 s) the load due at 1.61 s has happened.
TEST_F(MapTest, AShortTrailShowsTheFootprintsThereAreThenTheLevel) {
    openMap({.footprints = 4});
    EXPECT_EQ(contentErrors().size(), 1u) << "one line at the start names FootSteps";
    EXPECT_EQ(logLines("field FootSteps").size(), 1u);
    comp<engine::Button>("Canvas/Level4").interactable = true;
    clickButton("Canvas/Level4");
    frames(96);
    EXPECT_EQ(footprintsShown(4), 4);
    EXPECT_EQ(scene(), "2.Selection");
    frames(2);
    EXPECT_EQ(scene(), "4.DressUp");
    EXPECT_EQ(contentErrors().size(), 1u) << "the walk adds no line";
}

TEST_F(MapTest, MiniGameButtonsOpenTheirGamesAtOnce) {
    for (auto [button, game] : {std::pair{"Canvas/DiffBtn", "DiffFindGame"},
                                std::pair{"Canvas/CardsBtn", "CardMiniGame"}}) {
        restart();
        openMap();
        clickButton(button);
        // One frame is enough because these buttons have no walk before the load.
        frames(1);
        EXPECT_EQ(scene(), game);
    }
}

// Every 4 s a round gives each of the four decorations a new drift to a random point, at 25 units
// per second. A drift of 500 units lasts 20 s, so several rounds start before it ends, and the
// test follows them all for 300 s.
TEST_F(MapTest, DecorationsDriftAtAConstantSpeedToPointsInRange) {
    // Seeded before the map opens, since the first round already draws its targets at the start.
    eng().random().setSeed(11);
    openMap();
    const char* names[] = {"Cloud1", "Cloud2", "Mini1", "Mini2"};
    std::map<const engine::GameObject*, Vec3> before; // positions at the end of the last frame
    for (auto* n : names)
        before[&at("Canvas/" + std::string(n))] =
            at("Canvas/" + std::string(n)).transform().localPosition();
    // Lower than any start time, so the first call of collect takes in the round begun at the
    // start.
    double lastSeen = -1;
    int started = 0, rounds = 0, stillRunningChecked = 0;
    std::vector<game::SelectionObj::Drift> all;
    // Drifts already there from the start's round.
    auto collect = [&] {
        bool newRound = false;
        for (const auto& d : map().drifts()) {
            // The list can still hold drifts from earlier rounds; the start time tells new ones
            // apart. lastSeen moves only after the loop, so all four drifts of a round pass even
            // when they share one start time.
            if (d.startedAt <= lastSeen) continue;
            newRound = true;
            ++started;
            EXPECT_GE(d.target.x, -240.0f);
            EXPECT_LE(d.target.x, 240.0f);
            EXPECT_GE(d.target.y, -540.0f);
            EXPECT_LE(d.target.y, 540.0f);
            EXPECT_EQ(d.target.z, 0.0f);
            EXPECT_NEAR(d.seconds, (d.target - d.from).length() / 25.0f, 1e-4f);
            // Kept as a copy with its move handle, so the drift can still be asked whether it is
            // playing in later rounds.
            all.push_back(d);
        }
        if (!newRound) return;
        ++rounds;
        // Relies on the list being in order of start, with the newest drift last.
        lastSeen = map().drifts().back().startedAt;
        // Every drift that has time left is still under way: a new one stops none.
        const double now = eng().time().time;
        for (const auto& d : all)
            if (d.startedAt + d.seconds > now + kFrame) {
                EXPECT_TRUE(d.move.isPlaying()) << "started " << d.startedAt;
                ++stillRunningChecked;
            }
    };
    collect();
    // Each round starts from where the decorations are.
    for (const auto& d : all)
        EXPECT_NEAR((d.from - before[d.decoration.get()]).length(), 0, 1e-3f);
    for (int f = 0; f < 300 * 60; ++f) {
        // Taken before the frame runs: a round that starts in the next frame sets out from the
        // positions this one left.
        for (auto* n : names)
            before[&at("Canvas/" + std::string(n))] =
                at("Canvas/" + std::string(n)).transform().localPosition();
        // Marks where the new drifts begin. Only those can be compared with the positions just
        // stored; older ones set out from elsewhere.
        const size_t known = all.size();
        frames(1);
        collect();
        for (size_t i = known; i < all.size(); ++i)
            EXPECT_NEAR((all[i].from - before[all[i].decoration.get()]).length(), 0, 1e-3f);
    }
    // 300 / 4 = 75 rounds, plus the one at the start.
    EXPECT_EQ(rounds, 76) << "the start's round, then one every 4 s for 300 s";
    EXPECT_EQ(started, 76 * 4);
    // Guards the check inside collect, which would pass without testing anything if no drift had
    // time left.
    EXPECT_GT(stillRunningChecked, 300) << "rounds overlap: long drifts outlive several rounds";
    // Drifts end when their time is up.
    for (const auto& d : all)
        if (d.startedAt + d.seconds < eng().time().time - kFrame) {
            EXPECT_FALSE(d.move.isPlaying());
        }
}

TEST_F(MapTest, AnUnsetDecorationIsSkipped) {
    openMap({.decorations = false});
    EXPECT_EQ(contentErrors().size(), 4u) << "one line for each unset decoration";
    // 10 s take in the rounds due at 4 s and 8 s, so an error repeated by each round would raise
    // the count above four.
    frames(600);
    EXPECT_TRUE(map().drifts().empty());
    EXPECT_EQ(contentErrors().size(), 4u) << "no line per round";
}

// ---- the coin lock on level 4 --------------------------------------------------------------

TEST_F(MapTest, Level4OpensForSixtyCoinsForGood) {
    struct Case {
        int balance;
        bool keyedBefore;
        int balanceAfter;
        bool opened, offersVideo;
    };
    // Exactly the price leaves 0, one coin short changes nothing and offers the video, and 200 -
    // 60 leaves 140.
    const Case cases[] = {
        {60, false, 0, true, false},
        {59, false, 59, false, true},
        {200, false, 140, true, false},
    };
    for (const Case& c : cases) {
        restart();
        eng().prefs().setInt(game::keys::TotalCoins, c.balance);
        openMap();
        const std::string label = std::to_string(c.balance);
        EXPECT_EQ(eng().prefs().getInt(game::keys::FirstTime), 1) << label;
        EXPECT_FALSE(comp<engine::Button>("Canvas/Level4").interactable);
        clickButton("Canvas/Level4/MapLvl4Lock");
        EXPECT_TRUE(at("Canvas/Confirm").activeSelf()) << label;
        EXPECT_TRUE(at("Canvas/Dim").activeSelf()) << label;
        EXPECT_EQ(comp<engine::Text>("Canvas/PriceText").text, "60");
        // Drops the sound of the click on the lock, leaving only what the Yes button plays.
        soundLog_.clear();
        clickButton("Canvas/Confirm/Yes");
        frames(1);
        EXPECT_EQ(coins(), c.balanceAfter) << label;
        // The purchase is stored under the name of the overlay object, so renaming that object in
        // the scene would lose what players have opened.
        EXPECT_EQ(eng().prefs().hasKey("MapLvl4Lock"), c.opened) << label;
        EXPECT_EQ(at("Canvas/Level4/MapLvl4Lock").activeSelf(), !c.opened) << label;
        EXPECT_EQ(comp<engine::Button>("Canvas/Level4").interactable, c.opened) << label;
        EXPECT_EQ(at("Canvas/Broke").activeSelf(), c.offersVideo) << label;
        EXPECT_EQ(events("vibrate").size(), c.offersVideo ? 1u : 0u) << label;
        EXPECT_FALSE(at("Canvas/Confirm").activeSelf()) << label;
        const bool paid = c.balance != c.balanceAfter;
        EXPECT_EQ(sounds("Sound").size() == 1 && sounds("Sound")[0] == "Sound coin_sub", paid)
            << label;
        if (paid) {
            EXPECT_EQ(comp<engine::Text>("Bar").text, std::to_string(c.balanceAfter));
        }
        // Opened for good: a new visit finds it open and takes nothing.
        eng().scenes().load("2.Selection");
        frames(2);
        EXPECT_EQ(at("Canvas/Level4/MapLvl4Lock").activeSelf(), !c.opened) << label;
        EXPECT_EQ(coins(), c.balanceAfter) << label;
        EXPECT_TRUE(contentErrors().empty()) << label;
    }
}

// The stored key alone does not open the level at the start, because only listed overlays are
// restored. Confirming then finds the key and opens it without charge: 80 stays 80 instead of
// dropping to 20.
TEST_F(MapTest, ALevelPaidBeforeButNotListedOpensWithoutTakingCoins) {
    eng().prefs().setInt(game::keys::TotalCoins, 80);
    eng().prefs().setInt("MapLvl4Lock", 1);
    openMap({.listLock = false});
    EXPECT_TRUE(at("Canvas/Level4/MapLvl4Lock").activeSelf()) << "not listed: not restored";
    clickButton("Canvas/Level4/MapLvl4Lock");
    clickButton("Canvas/Confirm/Yes");
    EXPECT_EQ(coins(), 80);
    EXPECT_FALSE(at("Canvas/Level4/MapLvl4Lock").activeSelf());
    EXPECT_TRUE(comp<engine::Button>("Canvas/Level4").interactable);
    EXPECT_EQ(logLines("field On_Coins_Lock").size(), 1u);
}

TEST_F(MapTest, NoCoinBarTakesNothing) {
    // Exactly the price, so only the absent coin bar can stop the purchase. Balance, key and
    // overlay must all stay as they were.
    eng().prefs().setInt(game::keys::TotalCoins, 60);
    openMap({.coinBar = false});
    clickButton("Canvas/Level4/MapLvl4Lock");
    clickButton("Canvas/Confirm/Yes");
    frames(1);
    EXPECT_EQ(coins(), 60);
    EXPECT_FALSE(eng().prefs().hasKey("MapLvl4Lock"));
    EXPECT_TRUE(at("Canvas/Level4/MapLvl4Lock").activeSelf());
    EXPECT_EQ(logLines("no CoinsHandlerObj").size(), 1u);
}

// ---- the page viewer -----------------------------------------------------------------------

TEST_F(MapTest, ThePageViewerTurnsFourPagesBetweenItsArrows) {
    openMap();
    auto& viewer = comp<game::ScrollerItemMove>("Canvas/Viewer");
    // Gives the page number only when a single page is visible. None or several give -1, so a page
    // left showing behind the new one fails the test.
    auto shown = [&] {
        int page = -1, visible = 0;
        for (int p = 0; p < 4; ++p)
            if (at("Canvas/Viewer/Page" + std::to_string(p)).activeSelf()) {
                page = p;
                ++visible;
            }
        return visible == 1 ? page : -1;
    };
    struct Press {
        const char* arrow;
        int count;
        bool next, prev;
    };
    // Each row starts from the page the row before it left, so the order matters: up from 0 to 3,
    // back to 0, then forward once to show that Next still works. Next is hidden only on page 3
    // and Prev only on page 0.
    const Press presses[] = {
        {"Next", 1, true, true}, {"Next", 2, true, true}, {"Next", 3, false, true},
        {"Prev", 2, true, true}, {"Prev", 1, true, true}, {"Prev", 0, true, false},
        {"Next", 1, true, true},
    };
    EXPECT_FALSE(at("Canvas/Viewer/Prev").activeSelf());
    for (const Press& p : presses) {
        clickButton(std::string("Canvas/Viewer/") + p.arrow);
        const std::string label = std::string(p.arrow) + " to " + std::to_string(p.count);
        EXPECT_EQ(viewer.count, p.count) << label;
        EXPECT_EQ(shown(), p.count) << label;
        EXPECT_EQ(at("Canvas/Viewer/Next").activeSelf(), p.next) << label;
        EXPECT_EQ(at("Canvas/Viewer/Prev").activeSelf(), p.prev) << label;
    }
    // Past either end: ignored.
    viewer.count = 3;
    // Called directly, because the arrow that would go past the end is hidden there.
    viewer.NextClicked();
    EXPECT_EQ(viewer.count, 3);
    viewer.count = 0;
    viewer.PrevClicked();
    EXPECT_EQ(viewer.count, 0);
    EXPECT_TRUE(contentErrors().empty());
}

TEST_F(MapTest, AnUnsetArrowOrPageIsSkipped) {
    openMap();
    auto& viewer = comp<game::ScrollerItemMove>("Canvas/Viewer");
    viewer.next.reset();
    viewer.items[2].reset();
    // The count goes 1, 2, 3 and passes through the empty slot 2 like any other page.
    for (int i = 0; i < 3; ++i)
        viewer.NextClicked();
    EXPECT_EQ(viewer.count, 3);
    EXPECT_TRUE(at("Canvas/Viewer/Page3").activeSelf());
    EXPECT_FALSE(at("Canvas/Viewer/Page0").activeSelf());
    EXPECT_TRUE(at("Canvas/Viewer/Next").activeSelf()) << "not ours to hide any more";
    viewer.prev.reset();
    viewer.PrevClicked();
    // Going back lands on the empty slot: page 3 is hidden although there is no page to show in
    // its place.
    EXPECT_EQ(viewer.count, 2);
    EXPECT_FALSE(at("Canvas/Viewer/Page3").activeSelf());
    EXPECT_TRUE(contentErrors().empty());
}

TEST_F(MapTest, TheViewerCoversTheMapForTwoSecondsThenAsksForAnInterstitial) {
    // A static list that outlives the scene, so names left by earlier tests must go before the
    // viewer adds its own.
    game::AnalyticsManager::PlacementName.clear();
    openMap();
    EXPECT_TRUE(at("Canvas/Viewer/AdLoading").activeSelf());
    // 118 frames are 1.97 s, just short of the two seconds; the two frames after the checks
    // complete them.
    frames(118);
    EXPECT_TRUE(at("Canvas/Viewer/AdLoading").activeSelf());
    EXPECT_TRUE(game::AnalyticsManager::PlacementName.empty());
    frames(2);
    EXPECT_FALSE(at("Canvas/Viewer/AdLoading").activeSelf());
    EXPECT_EQ(game::AnalyticsManager::PlacementName, std::vector<std::string>{"ScrlerStrt"});
}

} // namespace
