"""The dress-up scenes on the shipped content, played through the driver as a player would:
taps on tabs and items (trays dragged to reach an item out of sight), coin-locked items with
too few and with enough coins, the final show and its exits. Each run sets its starting
state (accepted policy, saved keys, the scene it starts from) and then plays by touch alone;
full-screen ads are closed by tapping their close box. Screenshots go to
build/artifacts/screens/dressup_*.png.
"""

import json
import os
import shutil
import tempfile
import unittest

from salon_driver import ROOT, Salon

SCREENS = os.path.join(ROOT, "build", "artifacts", "screens")
D = "DressUp"
CANVAS = D + "/Canvas"
CATEGORIES = [  # tab order: part under the character, picture name, locked item and price
    ("Blush", "blush", 5, 30), ("Crown", "crown", 5, 60), ("Dress", "dress", 5, 150),
    (None, "wig", 5, 120), ("EarRing", "earring", 5, 40), ("Eyes/Shadow", "eyeshadow", 5, 50),
    (None, "lens", 5, 80), (None, "lips", 5, 30), ("Neckless", "necklace", 5, 100)]
OVERLAYS = ["DU_Blush_5", "DU_Crown_5", "DU_Dress_5", "DU_Wig_5", "DU_Earring_5",
            "DU_EyeShadow_5", "DU_Lens_5", "DU_Lips_5", "DU_Necklace_5"]


class Player:
    """A finger on the game: taps that must land where aimed, ads closed by their box."""

    def __init__(self, game, name):
        self.g = game
        self.name = name
        self.cursor = 0
        self.seen = []

    def events(self, kind):
        answer = self.g.events(since=self.cursor)
        self.cursor = answer["next"]
        self.seen += answer["events"]
        return [e for e in self.seen if e["kind"] == kind]

    def close_ads(self):
        for _ in range(200):
            ad = self.g.ad_screen()
            if not ad["showing"]:
                return
            if not ad.get("closable"):
                self.g.step(seconds=0.25)
                continue
            x, y = ad["closeBox"]
            self.g.tap(x=x, y=y, space="screen")
            self.g.step(frames=2)
        raise AssertionError("an ad stayed on screen")

    def step(self, seconds):
        self.g.step(seconds=seconds)
        self.close_ads()

    def tap(self, path):
        self.close_ads()
        hit = self.g.click(path=path)["hit"]
        assert hit == path, "tapped %s but the press landed on %r" % (path, hit)
        self.g.step(frames=1)

    def item(self, q, i):
        return "%s/Panels/Panel%d/Items/%d" % (CANVAS, q, i)

    def reveal(self, q, i):
        """Drags the category's tray until its item i is well inside the screen."""
        for _ in range(4):
            x, y = self.g.find(path=self.item(q, i))["screen"]
            if 60 <= x <= 480:
                return
            dx = 270 - x
            start = 270 - max(-200, min(200, dx)) / 2
            self.g.drag(from_=[start, y], to=[start + max(-200, min(200, dx)), y],
                        space="screen", seconds=0.4)
            self.step(1.0)
        raise AssertionError("item %d of tray %d stays out of reach" % (i, q))

    def open_tab(self, q):
        self.tap("%s/mainGrid/Tab%d" % (CANVAS, q))
        assert self.g.find(path="%s/Panels/Panel%d" % (CANVAS, q))["active"]

    def picture(self, path):
        return self.g.get(path=path, component="Sprite", field="sprite")["value"]

    def shot(self, label):
        os.makedirs(SCREENS, exist_ok=True)
        self.g.screenshot(file=os.path.join(SCREENS, "dressup_%s_%s.png" % (self.name, label)))
        calls = self.g.stats()["drawCalls"]
        assert calls < 20, "%s: %d draw calls" % (label, calls)


def started(data, **options):
    """A device whose player accepted the policy earlier: the launch runs on to the menu and
    the ad networks have started and filled."""
    game = Salon(data=data, seed=5, **options)
    game.prefs_set(key="PrivacyPolicy", value=1)
    game.wait(scene="menu", timeout=30)
    game.step(seconds=8)
    return game


class DressUpTest(unittest.TestCase):
    def setUp(self):
        import tempfile
        self.data = tempfile.mkdtemp(prefix="salon-dressup-")

    def tearDown(self):
        import shutil
        shutil.rmtree(self.data, ignore_errors=True)

    def dress_every_category(self, p, root, item=1):
        """One item of each category by touch; the part's picture is the item's."""
        for q, (part, kind, _, _) in enumerate(CATEGORIES):
            p.open_tab(q)
            p.reveal(q, item)
            p.tap(p.item(q, item))
            picture = "dressup/%s_%d" % (kind, item + 1)
            if kind == "wig":
                wig = "%s/World/Wigs/Wig%d" % (D, item)
                self.assertTrue(p.g.find(path=wig)["active"])
            elif kind == "lens":
                self.assertEqual(p.picture(D + "/World/Lens1"), picture)
                self.assertEqual(p.picture(D + "/World/Lens2"), picture)
            elif kind == "lips":
                self.assertEqual(p.picture(D + "/World/Lips"), picture)
            else:
                self.assertEqual(p.picture(root + "/" + part), picture, kind)
        self.assertFalse(p.g.get(path=root + "/DefualtDress", component="Sprite",
                                 field="enabled")["value"], "the dress covers the default one")

    def final_show(self, p):
        while p.g.find(path=CANVAS + "/mainGrid/Nextbtn")["localScale"][0] < 1:
            p.step(0.25)
        p.tap(CANVAS + "/mainGrid/Nextbtn")
        self.assertFalse(p.g.find(path=CANVAS + "/mainGrid")["active"])
        bursts = [e["source"] for e in p.events("particles") if e["mode"] == "play"]
        shows = [b for b in bursts if b.startswith(D + "/World/abc")]
        self.assertEqual(shows[-3:], [D + "/World/abc1", D + "/World/abc2", D + "/World/abc3"])
        self.assertEqual(bursts[-1], D + "/Cheer/BigConfetti", "the character cheers too")
        p.g.step(seconds=0.5)
        p.shot("show")
        p.g.step(seconds=0.6)
        p.close_ads()
        self.assertTrue(p.g.find(path=CANVAS + "/FinalPopup")["active"])
        p.shot("popup")

    def test_braids_next_dresses_the_chosen_character_then_home(self):
        with started(self.data) as game:
            p = Player(game, "braids")
            game.prefs_set(key="CharacterNumber", value=3)
            game.load(scene="7.BraidDecoration")
            game.step(seconds=4.4)  # the braid decoration's Next grows in at 4 s
            p.tap("Canvas/NextBtn")
            game.wait(scene="MakeUp&DressUp")
            p.close_ads()
            shown = [c["name"] for c in game.children(path=D + "/World/Characters")["children"]
                     if c["active"]]
            self.assertEqual(shown, ["3"])
            p.shot("start")
            self.dress_every_category(p, D + "/World/Characters/3")
            p.shot("dressed")
            self.final_show(p)
            p.tap(CANVAS + "/FinalPopup/Home")
            game.wait(scene="menu")
            self.assertFalse(game.get(component="DressUpObj", field="_enableCharacter",
                                      static=True)["value"])
            loads = [e["scene"] for e in p.events("scene_load")]
            self.assertEqual(loads[-2:], ["MakeUp&DressUp", "menu"])

    def test_dress_up_scenes_dress_their_default_character_and_coin_locks_take_nothing(self):
        with started(self.data) as game:
            p = Player(game, "direct")
            game.prefs_set(key="TotalCoins", value=29)
            game.load(scene="DressUp")
            p.close_ads()
            bride = "Bride/1"  # nothing picked yet: the scene's default, Lily
            self.assertEqual(p.picture(bride), "characters/char1_front")
            self.dress_every_category(p, bride, item=2)

            # Too few coins: the offer of coins, a buzz, nothing saved.
            p.open_tab(0)
            p.reveal(0, 5)
            lock = p.item(0, 5) + "/" + OVERLAYS[0]
            p.tap(lock)
            self.assertEqual(game.get(path=CANVAS + "/UnlockPopup/Price", component="Text",
                                      field="text")["value"], "30")
            buzzes = len(p.events("vibrate"))
            p.tap(CANVAS + "/UnlockPopup/Yes")
            self.assertTrue(game.find(path=CANVAS + "/CoinsPopup")["active"])
            self.assertEqual(len(p.events("vibrate")), buzzes + 1)
            self.assertFalse(game.prefs(key=OVERLAYS[0])["exists"])
            self.assertEqual(game.prefs(key="TotalCoins")["value"], 29)
            p.shot("short")
            # A video from the offer pays 30: now the total reaches the price.
            p.tap(CANVAS + "/CoinsPopup/Video")
            game.step(seconds=2)
            self.assertEqual(game.ad_screen().get("format"), "Rewarded")
            game.step(seconds=15)  # watched to its end
            p.close_ads()
            p.step(0.5)
            self.assertEqual(game.prefs(key="TotalCoins")["value"], 59)
            self.assertEqual(game.get(path=CANVAS + "/CoinBar/Total", component="Text",
                                      field="text")["value"], "59")
            p.tap(lock)
            p.tap(CANVAS + "/UnlockPopup/Yes")
            self.assertFalse(game.find(path=lock)["active"])
            self.assertEqual(game.prefs(key=OVERLAYS[0])["value"], 1)
            self.assertEqual(game.prefs(key="TotalCoins")["value"], 59, "nothing is taken")
            p.tap(p.item(0, 5))
            self.assertEqual(p.picture(bride + "/Blush"), "dressup/blush_6")
            self.final_show(p)
            game.quit()

        # A fresh start in the map's dress-up scene: its own default character, and the item
        # bought before is open there too.
        with Salon(data=self.data, seed=6, scene="4.DressUp") as game:
            p = Player(game, "map")
            game.step(frames=2)
            self.assertEqual(p.picture("Bride/Front"), "characters/char3_front")
            self.assertFalse(game.find(path=p.item(0, 5) + "/" + OVERLAYS[0])["active"])
            self.assertTrue(game.find(path=p.item(1, 5) + "/" + OVERLAYS[1])["active"])
            p.tap(p.item(0, 0))
            self.assertEqual(p.picture("Bride/Front/Blush"), "dressup/blush_1")
            p.shot("start")


    # ---- from the studio --------------------------------------------------------------------

    def studio_run(self, game, exit_button):
        """Character 3, hairstyle 1, through the studio by touch (its own scenario's steps), a
        crown bought there for 40 of the 100 coins; then the exit button."""
        from studio_test import Studio, StudioE2E
        steps = StudioE2E("test_hairstyle_0_brushes_one_guide_then_the_brooch_comes")
        s = Studio(game, 3, 1, coins=100)
        steps.play_back_view(s, ["StraightArrow", "circularArrow"])
        steps.choose_front(s)
        game.click(path="Canvas/Exits/" + exit_button)
        return s

    def test_the_styled_character_is_dressed_bought_for_and_left_behind(self):
        with Salon(data=self.data, scene="HairWashing", seed=21) as game:
            p = Player(game, "studio")
            self.studio_run(game, "MakeUpBtn")
            game.wait(scene="MakeUp&DressUp")
            p.close_ads()
            styled = "CharVorla/Front3"
            self.assertTrue(game.find(path=styled)["activeInHierarchy"], "she came along")
            self.assertEqual(game.get(path=D, component="DressUpObj", field="Blush")["value"],
                             styled + "/Blush")
            own = [c["name"] for c in game.children(path=D + "/World/Characters")["children"]
                   if c["active"]]
            self.assertEqual(own, [], "the scene's own characters stay hidden")
            p.shot("start")
            self.dress_every_category(p, styled)
            p.shot("dressed")

            # 60 coins left from the studio: the 60 crown opens at its price, the 80 lenses
            # do not, the 30 blush does; nothing is taken. (This run has no ad manager: the
            # coin video is played in the plain dress-up's run.)
            self.assertEqual(game.prefs(key="TotalCoins")["value"], 60)
            for q, opens in [(1, True), (6, False), (0, True)]:
                p.open_tab(q)
                p.reveal(q, 5)
                lock = p.item(q, 5) + "/" + OVERLAYS[q]
                p.tap(lock)
                p.tap(CANVAS + "/UnlockPopup/Yes")
                self.assertEqual(not game.find(path=lock)["active"], opens, OVERLAYS[q])
                self.assertEqual(game.find(path=CANVAS + "/CoinsPopup")["active"], not opens)
                if not opens:
                    self.assertEqual(len(p.events("vibrate")), 1)
                    p.tap(CANVAS + "/CoinsPopup/Close")
                    self.assertFalse(game.find(path=CANVAS + "/Backdrop")["active"])
            self.assertEqual(game.prefs(key="TotalCoins")["value"], 60)
            p.open_tab(1)
            p.tap(p.item(1, 5))
            self.assertEqual(p.picture(styled + "/Crown"), "dressup/crown_6")

            self.final_show(p)
            p.tap(CANVAS + "/FinalPopup/Friends")
            self.assertTrue(game.find(path=CANVAS + "/AdCaller")["active"])
            game.wait(scene="CharacterSelection_vorla")
            self.assertIsNone(game.attempt("find", path="CharVorla").get("path"))
            game.load(scene="DressUp")
            for q, still_locked in [(0, False), (1, False), (6, True)]:
                self.assertEqual(game.find(path=p.item(q, 5) + "/" + OVERLAYS[q])["active"],
                                 still_locked, OVERLAYS[q])

    def test_the_studios_dress_up_exit_dresses_the_scenes_own_character(self):
        with Salon(data=self.data, scene="HairWashing", seed=22) as game:
            p = Player(game, "studio_dressup")
            self.studio_run(game, "DressUpBtn")
            game.wait(scene="DressUp")
            self.assertIsNone(game.attempt("find", path="CharVorla").get("path"),
                              "nothing is carried to the plain dress-up")
            # The character styled in the studio (Mia, 3), as the scene draws her.
            self.assertEqual(p.picture("Bride/3"), "characters/char3_front")
            self.assertFalse(game.find(path="Bride/1")["active"])
            self.dress_every_category(p, "Bride/3", item=3)
            p.shot("dressed")

    def test_each_locked_item_opens_at_its_price_and_not_one_coin_below(self):
        for q, (part, kind, item, price) in enumerate(CATEGORIES):
            for balance, opens in [(price - 1, False), (price, True)]:
                with self.subTest(kind=kind, balance=balance):
                    # Each attempt is a launch whose player has that many coins.
                    with Salon(data=self.data, scene="DressUp", seed=30 + q) as game:
                        game.prefs_set(key="TotalCoins", value=balance)
                        p = Player(game, "locks")
                        p.open_tab(q)
                        p.reveal(q, item)
                        lock = p.item(q, item) + "/" + OVERLAYS[q]
                        p.tap(lock)
                        p.tap(CANVAS + "/UnlockPopup/Yes")
                        self.assertEqual(not game.find(path=lock)["active"], opens)
                        self.assertEqual(game.prefs(key=OVERLAYS[q])["exists"], opens)
                        self.assertEqual(len(p.events("vibrate")), 0 if opens else 1)
                        self.assertEqual(game.prefs(key="TotalCoins")["value"], balance)
                        game.quit()
        with Salon(data=self.data, scene="4.DressUp") as game:
            p = Player(game, "locks")
            for q in range(len(CATEGORIES)):
                self.assertFalse(game.find(path=p.item(q, 5) + "/" + OVERLAYS[q])["active"])


if __name__ == "__main__":
    unittest.main()


class DressedDrawCalls(unittest.TestCase):
    """Every character dressed in the mix of pages that costs most (the studio's blush,
    crown and coloured hair beside the dress-up's eye shadow, dress, earrings and lenses),
    mid-blink, on the tray with two locks, then under the too-few-coins popup: under 20 draw
    calls. The character carried from the studio and the dress-up's own characters alike.
    The wigs share one page; each character wears the next one, so every wig is drawn on a
    carried and on an own character. The state is set up, not played."""

    LIMIT = 20

    def draw_calls(self, g, label, lids):
        self.assertFalse(g.ad_screen()["showing"], "a full-screen ad over " + label)
        g.set(path=lids, component="Sprite", field="color", value=[1, 1, 1, 1])  # mid-blink
        g.screenshot(file=os.path.join(SCREENS, "dressup_calls_%s.png" % label))
        return g.stats()["drawCalls"]

    def dressed(self, g, label, root, wig):
        def dress(method, arg=0):
            g.call(path=D, component="DressUpObj", method=method, arg=arg)
        for method in ("EyeShadowBtns", "DressBtns", "EaringsBtns", "LensBtns"):
            dress(method)
        dress("WigsBtns", wig)
        dress("MainGrids_Click", 2)  # the dresses: two locked items in sight
        key = "%s_wig%d" % (label, wig + 1)
        calls = {key: self.draw_calls(g, key, root + "/Eyes/Lids")}
        g.call(path=CANVAS + "/CoinBar", component="CoinsHandlerObj", method="CoinBar_Click")
        g.step(frames=20)  # the popup grows in
        key += "_coin_offer"
        calls[key] = self.draw_calls(g, key, root + "/Eyes/Lids")
        over = {k: v for k, v in calls.items() if v >= self.LIMIT}
        self.assertEqual(over, {}, "dressed frames at %d draw calls or more" % self.LIMIT)
        return calls

    def test_every_character_and_wig_stays_under_the_draw_call_budget(self):
        os.makedirs(SCREENS, exist_ok=True)
        data = tempfile.mkdtemp(prefix="salon-dressup-")
        self.addCleanup(shutil.rmtree, data, True)
        calls = {}
        with Salon(data=data, seed=5) as g:
            for network in ("primary", "mediation"):  # no full-screen ad over the looks
                g.ads(network=network, format="Interstitial", fill=False)
            g.ads(network="primary", format="AppOpen", fill=False)
            g.prefs_set(key="PrivacyPolicy", value=1)
            g.wait(scene="menu", timeout=30)
            for n in range(1, 8):
                wig = (n - 1) % 6
                # Carried from the studio with a hair colour, the studio's crown and nose ring.
                g.prefs_set(key="CharacterNumber", value=n)
                g.prefs_set(key="HairNumber", value=2)
                g.load(scene="HairMaking")
                studio = g.objects(component="MakingManager")["paths"][0]
                g.call(path=studio, component="MakingManager", method="FrontSwitch")
                g.step(seconds=1.5)  # the colour panel slides in
                g.click(path="Canvas/Colors/ColorPanel/Scroll/Content/1")
                front = "CharVorla/Front%d" % n
                for part, picture in (("Crown", "studio/crown_1"), ("NoseRing", "studio/nose_1")):
                    g.set(path=front + "/" + part, component="Sprite", field="sprite",
                          value=picture)
                g.call(path=studio, component="MakingManager", method="MakeUpScene")
                g.wait(scene="MakeUp&DressUp")
                g.step(seconds=0.5)
                calls.update(self.dressed(g, "carried%d" % n, front, wig))
                # The dress-up's own character n (the braided path's make-up).
                g.call(path=D, component="DressUpObj", method="DestroyReadyBride")
                g.set(component="DressUpObj", field="_enableCharacter", static=True, value=True)
                g.load(scene="MakeUp&DressUp")
                g.step(seconds=0.5)
                calls.update(self.dressed(g, "own%d" % n, D + "/World/Characters/%d" % n,
                                          5 - wig))
            g.load(scene="4.DressUp")
            g.step(seconds=0.5)
            calls.update(self.dressed(g, "level", "Bride/Front", 3))
        with open(os.path.join(SCREENS, "dressup_calls.json"), "w") as f:
            json.dump(calls, f, indent=1, sort_keys=True)
