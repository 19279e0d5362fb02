"""The two mini-games on the shipped scenes, played through `salon --drive` by taps: the card
game's deal, a mismatch and every pair, the rating and its coins, Next to the map; the
difference game's odd piece against the clock, a wrong piece, Restart and the sets in order;
the card game's clock through a trip to the background and the app-open ad that follows,
closed by its close box. Each run starts on a fresh install with --seed 7 and 100 coins."""

import os
import unittest

from driver_test import read_png
import grown_up
from salon_driver import ROOT, Salon

SEED = 7
SHOTS = os.path.join(ROOT, "build", "artifacts", "minigames")


def coins_for_cards(num):
    return 30 if num <= 20 else 20 if num <= 29 else 10


def stars_for_cards(num):
    return ["Star1", "Star2", "Star3"] if num <= 20 else ["Star1", "Star2"] if num <= 29 \
        else ["Star3"]


def stars_for_diff(num):
    return ["Star1", "Star2", "Star3"] if num >= 21 else ["Star1", "Star2"] if num >= 11 \
        else ["Star3"]


def close_ads_by_tap(g, seconds=30):
    """Taps the close box of every full-screen ad that shows, waiting for the box to appear."""
    closed = 0
    for _ in range(int(seconds / 0.2)):
        screen = g.ad_screen()
        if not screen["showing"]:
            return closed
        if not screen["closable"]:
            g.step(seconds=0.2)
            continue
        x, y = screen["closeBox"]
        g.tap(x=x, y=y, space="screen")
        g.step(frames=1)
        closed += 1
    raise AssertionError("an ad stayed on screen")


def setUpModule():
    os.makedirs(SHOTS, exist_ok=True)


class Run:
    """One fresh install with 100 coins, in a mini-game scene."""

    def __init__(self, g, scene):
        self.g = g
        g.prefs_set(key="TotalCoins", value=100)
        self.assert_scene = g.load(scene=scene)["scene"]

    def get(self, field, component, path="Game"):
        return self.g.get(path=path, component=component, field=field)["value"]

    def coins(self):
        return self.g.prefs(key="TotalCoins")["value"]

    def scale(self, path):
        return self.g.find(path=path)["localScale"][:2]

    def step_until(self, done, seconds=90, step=0.1):
        for _ in range(int(seconds / step)):
            if done():
                return
            self.g.step(seconds=step)
        raise AssertionError("did not happen within %s s" % seconds)


class CardGame(unittest.TestCase):
    def deal(self, g):
        run = Run(g, "CardMiniGame")
        cards = run.get("All_Cards", "CardsObj")
        # The deal happened at wake; play begins when the clock first shows 1.
        run.step_until(lambda: run.get("num", "CardsObj") == 1, seconds=3)
        places = {c: g.find(path=c)["localPosition"] for c in cards}
        return run, cards, places

    def test_a_mismatch_then_every_pair_rates_by_the_clock_and_next_opens_the_map(self):
        with Salon(seed=SEED) as g:
            run, cards, places = self.deal(g)
            names = {c: g.find(path=c)["name"] for c in cards}
            self.assertEqual(sorted(set(names.values())).__len__(), 8)
            first = cards[0]
            other = next(c for c in cards if names[c] != names[first])
            for c in (first, other):
                self.assertEqual(g.click(path=c)["hit"], c)
                g.step(seconds=0.3)
            g.step(seconds=0.4)
            self.assertEqual(run.get("completeCounter", "CardsObj"), 0)
            for c in (first, other):
                self.assertEqual(g.find(path=c + "/Cover")["localScale"][1], 1,
                                 "a mismatch turns back")
            by_name = {}
            for c in cards:
                by_name.setdefault(names[c], []).append(c)
            for pair in by_name.values():
                for c in pair:
                    self.assertEqual(g.click(path=c)["hit"], c)
                    g.step(seconds=0.25)
            self.assertEqual(run.get("completeCounter", "CardsObj"), 8)
            g.step(seconds=3)  # the tick that notices the end, the stars, Next
            num = run.get("num", "CardsObj")
            grown = stars_for_cards(num)
            for star in ("Star1", "Star2", "Star3"):
                self.assertEqual(run.scale("Canvas/" + star), [1, 1] if star in grown else [0, 0],
                                 "%s after %d ticks" % (star, num))
            self.assertEqual(run.scale("Canvas/NextBtn"), [1, 1])
            self.assertEqual(run.coins(), 100 + coins_for_cards(num))
            self.assertEqual(g.find(path="Canvas/CoinBar/Total")["components"][-1], "Text")
            self.assertEqual(g.get(path="Canvas/CoinBar/Total", component="Text",
                                   field="text")["value"], str(run.coins()))
            g.screenshot(file=os.path.join(SHOTS, "cards_end.png"))
            self.assertEqual(g.click(path="Canvas/NextBtn/Next")["hit"], "Canvas/NextBtn/Next")
            g.wait(scene="2.Selection", timeout=10)
            self.assertEqual(run.coins(), 100 + coins_for_cards(num), "paid once")

    def test_the_same_seed_deals_every_card_to_the_same_place(self):
        with Salon(seed=SEED) as g:
            _, _, first = self.deal(g)
        with Salon(seed=SEED) as g:
            _, _, second = self.deal(g)
        self.assertEqual(first, second)
        self.assertEqual(len({tuple(p) for p in first.values()}), 16, "one card a place")


class DiffGame(unittest.TestCase):
    def shown_pieces(self, run):
        a = run.get("a", "DiffObj")
        sets = run.get("All_Sets", "DiffObj")
        children = run.g.children(path=sets[a])["children"]
        return a, [sets[a] + "/" + c["name"] for c in children]

    def test_the_odd_piece_at_22_pays_30(self):
        with Salon(seed=SEED) as g:
            run = Run(g, "DiffFindGame")
            self.assertEqual(run.get("num", "DiffObj"), 29)
            run.step_until(lambda: run.get("num", "DiffObj") == 22, seconds=20, step=1 / 60)
            right = g.objects(tag="Right", activeOnly=True)["paths"]
            self.assertEqual(len(right), 1)
            self.assertEqual(g.click(path=right[0])["hit"], right[0])
            g.step(seconds=3)  # the deciding tick, the stars and Next
            self.assertEqual(run.get("num", "DiffObj"), 21)
            self.assertEqual(run.coins(), 130)
            for star in ("Star1", "Star2", "Star3"):
                self.assertEqual(run.scale("Canvas/" + star), [1, 1])
            self.assertEqual(run.scale("Canvas/NextBtn"), [1, 1])
            self.assertEqual(run.scale("Canvas/ResetBtn"), [0, 0])
            g.screenshot(file=os.path.join(SHOTS, "diff_win.png"))
            self.assertEqual(g.click(path="Canvas/NextBtn")["hit"], "Canvas/NextBtn")
            g.wait(scene="2.Selection", timeout=10)

    def lose_and_restart(self, g, times):
        """Taps a piece that is not the odd one, then Restart; the sets shown, in order."""
        run = Run(g, "DiffFindGame")
        shown = []
        for _ in range(times):
            a, pieces = self.shown_pieces(run)
            shown.append(a)
            right = g.objects(tag="Right", activeOnly=True)["paths"]
            wrong = next(p for p in pieces if p not in right)
            g.step(seconds=1)
            self.assertEqual(g.click(path=wrong)["hit"], wrong)
            g.step(seconds=2)
            self.assertEqual(run.scale("Canvas/ResetBtn"), [1, 1])
            self.assertEqual(run.scale("Canvas/NextBtn"), [1, 1])
            for star in ("Star1", "Star2", "Star3"):
                self.assertEqual(run.scale("Canvas/" + star), [0, 0])
            self.assertEqual(run.coins(), 100, "a loss pays nothing")
            self.assertEqual(g.click(path="Canvas/ResetBtn")["hit"], "Canvas/ResetBtn")
            g.wait(scene="DiffFindGame", timeout=5)
            g.step(frames=2)
            self.assertEqual(run.get("num", "DiffObj"), 29, "Restart begins a new game")
        a, _ = self.shown_pieces(run)
        shown.append(a)
        return shown

    def test_a_wrong_piece_loses_and_restart_plays_the_next_sets_the_same_every_run(self):
        with Salon(seed=SEED) as g:
            first = self.lose_and_restart(g, 4)
        with Salon(seed=SEED) as g:
            second = self.lose_and_restart(g, 4)
        self.assertEqual(first, second)
        self.assertGreater(len(set(first)), 1, "the stream deals other sets")


class Letterbox(unittest.TestCase):
    def test_a_landscape_screen_shows_the_game_at_9_16_between_black_bars(self):
        with Salon(seed=SEED, size=(960, 540)) as g:
            run = Run(g, "CardMiniGame")
            run.step_until(lambda: run.get("num", "CardsObj") == 1, seconds=3)
            view_x, view_w = (960 - 540 * 0.5625) / 2, 540 * 0.5625
            cards = run.get("All_Cards", "CardsObj")
            for c in cards:
                x, _ = g.find(path=c)["screen"]
                self.assertTrue(view_x < x < view_x + view_w, "%s at x %s" % (c, x))
            self.assertEqual(g.click(path=cards[0])["hit"], cards[0])
            self.assertIsNone(g.tap(x=50, y=270, space="screen")["hit"], "the bar takes nothing")
            self.assertIsNone(g.tap(x=900, y=500, space="screen")["hit"])
            shot = os.path.join(SHOTS, "cards_960x540.png")
            g.screenshot(file=shot)
            width, height, rows = read_png(shot)
            self.assertEqual((width, height), (960, 540))
            for x, y in ((20, 20), (300, 270), (660, 270), (940, 520)):
                self.assertEqual(rows[y][x][:3], (0, 0, 0), "a bar at %d, %d" % (x, y))
            self.assertNotEqual(rows[270][480][:3], (0, 0, 0), "the game in the middle")


class Pause(unittest.TestCase):
    def test_the_clock_holds_in_the_background_and_under_the_app_open_ad(self):
        with Salon(seed=SEED) as g:
            # A normal launch: consent, the splash, the menu and its ads, closed by touch.
            self.assertTrue(g.find(path="Canvas/Consent")["activeInHierarchy"])
            g.step(seconds=0.5)
            g.click(path="Canvas/Consent/Panel/AcceptBtn")
            grown_up.answer(g)
            g.wait(scene="menu", timeout=20)
            for _ in range(10):
                g.step(seconds=1)
                close_ads_by_tap(g)
            run = Run(g, "CardMiniGame")
            run.step_until(lambda: run.get("num", "CardsObj") == 1, seconds=3)
            g.step(seconds=0.5)
            self.assertTrue(g.app(action="background")["paused"])
            g.step(seconds=3)
            self.assertFalse(g.app(action="foreground")["paused"])
            run.step_until(lambda: g.ad_screen()["showing"], seconds=2, step=1 / 60)
            screen = g.ad_screen()
            g.screenshot(file=os.path.join(SHOTS, "cards_app_open.png"))
            self.assertEqual(screen["format"], "AppOpen")
            num = run.get("num", "CardsObj")
            g.step(seconds=10)
            self.assertEqual(run.get("num", "CardsObj"), num, "the ad does not eat the clock")
            self.assertEqual(num, 1)
            self.assertEqual(close_ads_by_tap(g), 1)
            self.assertFalse(g.ad_screen()["showing"])
            g.step(seconds=1.6)
            self.assertEqual(run.get("num", "CardsObj"), 2, "the clock goes on")


if __name__ == "__main__":
    unittest.main()
