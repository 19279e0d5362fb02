"""The level line on the shipped content, played through the driver as a player plays it,
from a fresh install: the consent popup, the menu's Play and the loading screen to the map;
the spa by real drags (+10 three times); the hair cutting level (a cut, a growth and a
straightening by real drags, +30 at 8.35 s); level 4 bought with exactly 60 coins; both
mini-games won by taps (the card game's pairs, the difference game's odd piece) with their
coins; a second round of levels for the coins the dress-up level's locks ask; every locked
item of the dress-up level opened (it asks for the coins, takes none), dressed, the final
show and home; both locked braids bought, a braid traced arrow by arrow, its decoration
(a decoration kept, one thrown away) and the dress-up it leads to; then a relaunch that
finds every purchase kept. The coins are read after every award and purchase. Ads are
closed by tapping their close box. Screenshots go to build/artifacts/levels/.

Only taps, clicks, drags, waits, steps and screenshots play; state is read back with
find, get, children, objects, prefs and events (player_path_rules_test.py keeps the
shortcuts out of this file).
"""

import math
import os
import shutil
import tempfile
import unittest

import grown_up
from dressup_test import Player as Dresser
from salon_driver import ROOT, Salon

SHOTS = os.path.join(ROOT, "build", "artifacts", "levels")
SEED = 5
HAIR = [0, 4.5]  # the top of the spa girl's hair, where the sponge foams (world)


class Player:
    def __init__(self, game):
        self.g = game
        self.cursor = 0

    def events(self, kind):
        answer = self.g.events(since=self.cursor)
        self.cursor = answer["next"]
        return [e for e in answer["events"] if e["kind"] == kind]

    def close_ads(self):
        """Taps the close box of a full-screen ad for as long as one shows."""
        for _ in range(20):
            screen = self.g.ad_screen()
            if not screen["showing"]:
                return
            if not screen["closable"]:
                self.g.step(seconds=0.5)
                continue
            x, y = screen["closeBox"]
            self.g.tap(x=x, y=y, space="screen")
            self.g.step(frames=2)
        raise AssertionError("an ad would not close")

    def step(self, seconds):
        self.g.step(seconds=seconds)
        self.close_ads()

    def click(self, path):
        self.close_ads()
        hit = self.g.click(path=path)["hit"]
        assert hit == path, "pressed %s but the press landed on %r" % (path, hit)

    def wait_scene(self, scene, timeout=30):
        self.g.wait(scene=scene, timeout=timeout)

    def coins(self):
        answer = self.g.prefs(key="TotalCoins")
        return answer["value"] if answer["exists"] else 0

    def shot(self, name):
        self.g.screenshot(file=os.path.join(SHOTS, name + ".png"))
        calls = self.g.stats()["drawCalls"]
        assert 0 < calls < 20, "%s: %d draw calls" % (name, calls)

    def pos(self, path):
        return self.g.find(path=path)["position"][:2]

    def drag(self, path, points, seconds):
        self.close_ads()
        hit = self.g.drag(path=path, via=points[:-1], to=points[-1], seconds=seconds)["hit"]
        assert hit == path, "dragged %s but the press landed on %r" % (path, hit)

    # ---- the way in -------------------------------------------------------------------------

    def launch_to_map(self, first_run):
        g = self.g
        if first_run:
            self.step(0.5)
            self.click("Canvas/Consent/Panel/AcceptBtn")
            grown_up.answer(g)
        self.wait_scene("menu", timeout=20)
        self.step(4)  # the app-open ad comes and goes
        self.click("Canvas/PlayBtn")
        self.wait_scene("2.Selection", timeout=20)
        assert g.find(path="Canvas/AdLoading")["active"], "the ad-loading cover shows first"
        self.step(2.5)
        self.close_ads()

    def play_from_menu(self):
        """The menu's Play, once the rating panel that may greet a returning player is closed
        by its close button."""
        self.wait_scene("menu")
        self.step(1)
        if self.g.find(path="Rate/Panel")["activeInHierarchy"]:
            self.click("Rate/Panel/Box/CloseBtn")
            self.step(0.5)
        self.click("Canvas/PlayBtn")

    def map_ready(self):
        """The map after its ad-loading cover (and the interstitial, if one came)."""
        self.wait_scene("2.Selection")
        self.g.wait(path="Canvas/AdLoading", active=False, timeout=5)
        self.step(0.5)
        self.close_ads()

    def walk_to(self, level, scene, footprints):
        self.map_ready()
        self.click("Canvas/Map/Level%d" % level)
        shown = 0
        for _ in range(200):
            self.g.step(frames=1)
            if self.g.scene()["scene"] != "2.Selection":
                break
            shown = sum(1 for k in range(11)
                        if self.g.find(path="Canvas/Map/Foot%d" % k)["active"])
        assert shown == footprints, "level %d: %d footprints" % (level, shown)
        self.wait_scene(scene)

    # ---- the levels ---------------------------------------------------------------------------

    def spa(self):
        g = self.g
        self.step(0.5)
        self.shot("spa_start")
        start = self.coins()
        circle = [[0.8 * math.cos(a / 4), 3.3 + 0.8 * math.sin(a / 4)] for a in range(40)]
        self.click("Canvas/SpongeBtn")
        self.step(0.8)
        scrub = [[(-1.2 if k % 2 else 1.2), HAIR[1] + (0.2 if k % 4 < 2 else -0.2)]
                 for k in range(6)]
        self.drag("Sponge", [HAIR] + scrub, seconds=2.5)
        assert self.coins() == start + 10, "the sponge pays 10"
        assert not g.find(path="HairCol")["active"]
        self.shot("spa_foam")
        for k, (button, tool) in enumerate([("ShowerBtn", "Shower"), ("DryerBtn", "Dryer")]):
            self.step(0.5)
            self.click("Canvas/" + button)
            self.step(0.8)
            self.drag(tool, circle, seconds=4)
            assert "SpaDrag" not in g.find(path=tool)["components"], tool + " retired"
            assert self.coins() == start + 20 + 10 * k, tool + " pays 10"
            self.shot("spa_after_" + tool.lower())
        assert g.get(path="Character/LongHair", component="Sprite", field="color")["value"][3] >= 1
        self.step(0.5)
        assert g.find(path="Canvas/NextBtn")["localScale"][0] == 1
        self.click("Canvas/NextBtn")
        self.wait_scene("2.Selection")

    def use_tool(self, tool, target, turn=0.0):
        """Carries the tool so that its tip (child 0) lands on the target, lets go."""
        tip = self.g.children(path=tool)["children"][0]["name"]
        tx, ty = self.pos(tool + "/" + tip)
        x, y = self.pos(tool)
        dx, dy = tx - x, ty - y
        c, s = math.cos(math.radians(turn)), math.sin(math.radians(turn))
        dx, dy = c * dx - s * dy, s * dx + c * dy
        self.drag(tool, [[x, y + 0.5], [target[0] - dx, target[1] - dy]], seconds=0.6)

    def hair_cutting(self, play):
        g = self.g
        arrived = g.stats()["frame"]  # the scene's second frame (load answers after its first)
        start = self.coins()
        self.step(0.3)
        self.shot("cut_start") if play else None
        if play:
            length = lambda grp: g.get(path="Character/Hair/" + grp, component="MianHairHandler",
                                       field="active_ChildNmbr")["value"]
            contact = lambda grp: self.pos("Character/Hair/%s/Length%d/Contact" % (grp, length(grp)))
            self.use_tool("Scissor", contact("LHair1"))
            self.step(2.7)
            assert length("LHair1") == 1, "cut"
            self.shot("cut_after_scissors")
            self.use_tool("Grower", contact("LHair1"), turn=46)
            self.step(3.4)
            assert length("LHair1") == 0, "grown"
            self.use_tool("Straight", contact("RHairs2"))
            self.step(2.7)
            picture = g.get(path="Character/Hair/RHairs2/Length0", component="Sprite",
                            field="sprite")["value"]
            assert picture == "levels_cut/straight_0", picture
            self.shot("cut_after_straightener")
        waited = self.coins() == start
        while self.coins() == start:
            g.step(frames=1)
            assert g.stats()["frame"] - arrived < 12 * 60, "no award"
        if waited:
            # 8.35 s after the scene started: its first frame came a frame before `arrived`.
            paid_after = (g.stats()["frame"] - arrived + 1) / 60
            assert abs(paid_after - 8.35) <= 2 / 60, "30 coins after %.3f s" % paid_after
        self.step(5)
        assert self.coins() == start + 30, "30 once"
        self.click("Canvas/NextBtn")
        self.wait_scene("2.Selection")


    # ---- coin locks ------------------------------------------------------------------------

    def buy(self, lock, price, popup="Canvas/Confirm", takes=True):
        """Taps a lock overlay, reads the price it offers, confirms: the lock opens for good
        and the coins drop by the price (or stay, where the lock only asks for them)."""
        before = self.coins()
        self.click(lock)
        assert self.g.find(path=popup)["active"], "the unlock popup"
        shown = self.g.get(path=popup + "/Price", component="Text", field="text")["value"]
        assert shown == str(price), "%s offered at %s" % (lock, shown)
        self.click(popup + "/Yes")
        assert not self.g.find(path=lock)["active"], lock + " still shows"
        assert self.g.prefs(key=lock.rsplit("/", 1)[1])["value"] == 1
        assert self.coins() == before - (price if takes else 0), "%s: %d coins after %d" % (
            lock, self.coins(), before)

    # ---- the mini-games --------------------------------------------------------------------

    def field(self, component, name, path="Game"):
        return self.g.get(path=path, component=component, field=name)["value"]

    def cards(self):
        """Every pair by taps after the deal's look; coins by the ticks it took; Next."""
        g = self.g
        start = self.coins()
        while self.field("CardsObj", "num") < 1:
            self.step(0.1)
        cards = self.field("CardsObj", "All_Cards")
        pairs = {}
        for c in cards:
            pairs.setdefault(g.find(path=c)["name"], []).append(c)
        assert len(pairs) == 8 and all(len(p) == 2 for p in pairs.values()), pairs
        self.shot("cards_dealt")
        for pair in pairs.values():
            for c in pair:
                self.click(c)
                g.step(seconds=0.25)
        assert self.field("CardsObj", "completeCounter") == 8
        g.step(seconds=3)
        num = self.field("CardsObj", "num")
        award = 30 if num <= 20 else 20 if num <= 29 else 10
        assert self.coins() == start + award, "cards after %d ticks: %d" % (num, self.coins())
        self.shot("cards_won")
        self.click("Canvas/NextBtn/Next")
        self.wait_scene("2.Selection")
        return award

    def difference(self):
        """The odd piece tapped at once: three stars and 30 coins; Next."""
        g = self.g
        start = self.coins()
        self.step(0.5)
        right = g.objects(tag="Right", activeOnly=True)["paths"]
        assert len(right) == 1, right
        self.shot("diff_start")
        self.click(right[0])
        g.step(seconds=3)
        assert self.field("DiffObj", "num") >= 21
        assert self.coins() == start + 30, "the odd piece pays 30"
        self.shot("diff_won")
        self.click("Canvas/NextBtn")
        self.wait_scene("2.Selection")

    def mini_game(self, button, scene, play):
        self.map_ready()
        self.click("Canvas/Map/" + button)
        self.wait_scene(scene, timeout=5)
        return play()

    # ---- the dress-up ----------------------------------------------------------------------

    def dress_up(self, shots, locks_open=True):
        """Opens every locked item (the coins only have to reach the price), dresses one item
        of the first tab, waits for Next, the final show, and goes home from its popup."""
        g = self.g
        d = Dresser(g, shots)
        self.step(1)
        self.shot(shots + "_start")
        controller = g.objects(component="DressUpObj")["paths"][0]
        locks = g.get(path=controller, component="DressUpObj", field="On_Coins_Lock")["value"]
        if locks_open:
            assert locks, "the dress-up has locked items"
            coins = self.coins()
            for lock in locks:
                item = lock.rsplit("/", 1)[0]
                tab = int(item.split("/Panels/Panel")[1].split("/")[0])
                d.open_tab(tab)
                d.reveal(tab, int(item.rsplit("/", 1)[1]))
                self.click(lock)
                offered = int(g.get(path="DressUp/Canvas/UnlockPopup/Price", component="Text",
                                    field="text")["value"])
                assert offered <= coins, "%s costs %d, %d saved" % (lock, offered, coins)
                self.click("DressUp/Canvas/UnlockPopup/Yes")
                assert not g.find(path=lock)["active"], lock
                assert g.prefs(key=lock.rsplit("/", 1)[1])["value"] == 1, lock
                assert self.coins() == coins, "the dress-up's locks take no coins"
                assert g.get(path=item, component="Button", field="interactable")["value"]
            self.shot(shots + "_open")
        d.open_tab(2)
        d.reveal(2, 4)
        d.tap("DressUp/Canvas/Panels/Panel2/Items/4")
        while g.find(path="DressUp/Canvas/mainGrid/Nextbtn")["localScale"][0] < 1:
            self.step(0.25)
        self.click("DressUp/Canvas/mainGrid/Nextbtn")
        for _ in range(50):
            if g.find(path="DressUp/Canvas/FinalPopup")["active"]:
                break
            self.step(0.1)
        assert g.find(path="DressUp/Canvas/FinalPopup")["active"], "the final popup"
        self.shot(shots + "_show")
        self.click("DressUp/Canvas/FinalPopup/Home")
        self.wait_scene("menu")

    # ---- braids ----------------------------------------------------------------------------

    def braid(self, braid):
        """Every arrow traced through its four checkpoints; Next to the decoration."""
        g = self.g
        self.wait_scene("6.HairBraided%d" % braid)
        self.step(0.5)
        self.shot("braid%d_start" % braid)
        arrows = self.field("Braid1Obj", "AllWorking_Arrows", path="Braid")
        for n, arrow in enumerate(arrows, start=1):
            for _ in range(60):
                if g.find(path=arrow)["active"]:
                    break
                self.step(0.1)
            points = [self.pos("%s/Coll%d" % (arrow, k)) for k in range(1, 5)]
            self.close_ads()
            hit = g.drag(from_=points[0], via=points[1:-1], to=points[-1], seconds=0.8)["hit"]
            assert hit == arrow + "/Coll1", "the trace began on %r" % hit
            g.step(frames=2)
            section = g.get(path=arrow + "/Coll4", component="Col4", field="Braid_To_On")["value"]
            assert g.find(path=section)["active"], "step %d shows its braid" % n
        for _ in range(60):
            if g.find(path="Canvas/NextBtn")["localScale"][0] >= 1:
                break
            self.step(0.1)
        self.shot("braid%d_done" % braid)
        style = self.field("Braid1Obj", "BraidStyle", path="Braid")
        self.click("Canvas/NextBtn")
        self.wait_scene("7.BraidDecoration")
        return style

    def decorate(self, style):
        """Two decorations thrown onto the braid: one dragged across the hair and kept, one
        dragged off the hair and thrown away; Next."""
        g = self.g
        self.step(0.5)
        braids = self.field("BraidDecorObj", "All_Braids", path="Decor")
        shown = [b for b in braids if g.find(path=b)["active"]]
        assert [b.rsplit("/", 1)[1] for b in shown] == ["Braid%d" % style], shown
        placed = []
        for button in ("Decor0", "Decor3"):
            self.click("Canvas/Buttons/" + button)
            self.step(0.7)
            placed.append(self.field("BraidDecorObj", "objj", path="Decor"))
        kept, thrown = placed
        self.drag(kept, [self.pos(kept), [0.4, 2.2]], seconds=0.4)
        self.drag(thrown, [self.pos(thrown), [0.2, -3.0]], seconds=0.4)
        self.step(0.6)
        x, y = self.pos(kept)
        assert abs(x - 0.4) < 0.05 and abs(y - 2.2) < 0.05, "kept where it was let go"
        names = [c["name"] for c in g.children(path="Decorations")["children"]]
        assert len(names) == 7, "six templates and the kept one: %s" % names
        for _ in range(50):
            if g.find(path="Canvas/NextBtn")["localScale"][0] >= 1:
                break
            self.step(0.1)
        self.shot("braid_decorated")
        self.click("Canvas/NextBtn")


class LevelLine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(SHOTS, exist_ok=True)

    def setUp(self):
        self.data = tempfile.mkdtemp(prefix="salon-levels-")

    def tearDown(self):
        shutil.rmtree(self.data, ignore_errors=True)

    def test_the_level_line_as_a_player(self):
        with Salon(data=self.data, seed=SEED) as g:
            p = Player(g)
            p.launch_to_map(first_run=True)
            self.assertEqual(p.coins(), 0)
            p.shot("map")
            # The coin bar's plus offers coins for a video; its close button says no.
            p.click("Canvas/CoinBar")
            self.assertTrue(g.find(path="Canvas/Broke")["active"], "the coin video offer")
            p.shot("map_coin_offer")
            p.click("Canvas/Broke/Close")
            self.assertFalse(g.find(path="Canvas/Broke")["active"])
            p.walk_to(1, "3.HairSPA", 0)
            p.spa()
            self.assertEqual(p.coins(), 30)
            p.walk_to(2, "5.HairCutting", 4)
            p.hair_cutting(play=True)
            self.assertEqual(p.coins(), 60)
            # Level 4 for exactly 60 coins.
            p.map_ready()
            p.buy("Canvas/Map/Level4/MapLevel4Lock", 60)
            p.shot("map_level4_open")
            self.assertEqual(p.coins(), 0)
            self.assertTrue(g.get(path="Canvas/Map/Level4", component="Button",
                                  field="interactable")["value"])
            # Both mini-games, won.
            self.assertEqual(p.mini_game("Matching", "CardMiniGame", p.cards), 30)
            p.mini_game("DiffFind", "DiffFindGame", p.difference)
            self.assertEqual(p.coins(), 60)
            # A second round for the dress-up's dearest item (150): a level pays on every visit.
            p.walk_to(1, "3.HairSPA", 0)
            p.spa()
            p.walk_to(2, "5.HairCutting", 4)
            p.hair_cutting(play=False)
            p.mini_game("Matching", "CardMiniGame", p.cards)
            self.assertEqual(p.coins(), 150)
            # The map again by its home button, the menu and Play: level 4 still open.
            p.map_ready()
            p.click("Canvas/HomeBtn")
            p.play_from_menu()
            p.map_ready()
            self.assertFalse(g.find(path="Canvas/Map/Level4/MapLevel4Lock")["active"])
            # The dress-up level: every lock opened, a look shown, home.
            p.walk_to(4, "4.DressUp", 11)
            p.dress_up("dressup_level")
            self.assertEqual(p.coins(), 150)
            # The braids: both locks bought, the dearer braid traced and decorated.
            p.play_from_menu()
            p.walk_to(3, "6.1.HairBraidSelec", 5)
            p.step(0.5)
            p.shot("braid_selection")
            p.buy("Canvas/Braids/Braid4/Braid4Lock", 60)
            self.assertEqual(p.coins(), 90)
            p.buy("Canvas/Braids/Braid2/Braid2Lock", 30)
            self.assertEqual(p.coins(), 60)
            for n in range(1, 6):
                self.assertTrue(g.get(path="Canvas/Braids/Braid%d" % n, component="Button",
                                      field="interactable")["value"], "braid %d" % n)
            p.click("Canvas/Braids/Braid4")
            style = p.braid(4)
            p.decorate(style)
            p.wait_scene("MakeUp&DressUp")
            p.dress_up("dressup_after_braids", locks_open=False)
            self.assertEqual(p.coins(), 60, "no coins in the braid activity")
            errors = [l for l in g.log()["lines"] if "content error" in l]
            self.assertEqual(errors, [])
            g.quit()
        # A relaunch keeps every purchase.
        with Salon(data=self.data, seed=SEED + 1) as g:
            p = Player(g)
            p.launch_to_map(first_run=False)
            self.assertEqual(p.coins(), 60)
            self.assertFalse(g.find(path="Canvas/Map/Level4/MapLevel4Lock")["active"],
                             "open after a relaunch")
            p.walk_to(3, "6.1.HairBraidSelec", 5)
            p.step(0.5)
            for lock in ("Braid2/Braid2Lock", "Braid4/Braid4Lock"):
                self.assertFalse(g.find(path="Canvas/Braids/" + lock)["active"], lock)
            p.click("Canvas/Braids/Braid2")
            p.wait_scene("6.HairBraided2")
            p.step(0.5)
            p.click("Canvas/HomeBtn")
            p.wait_scene("menu")
            errors = [l for l in g.log()["lines"] if "content error" in l]
            self.assertEqual(errors, [])


if __name__ == "__main__":
    unittest.main()
