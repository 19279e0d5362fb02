"""The level line on the shipped content, played through the driver as a player would: from
a fresh install through the consent popup, the menu's Play and the loading screen to the
map; the spa by real drags (+10 three times), Next back to the map; the hair cutting level
(a cut, a growth and a straightening by real drags, +30 at 8.35 s); level 4 bought with
exactly 60 coins, open again on the next visit and after a relaunch; the braid and
dress-up levels after their trails; the mini-games; and a second hair cutting visit paying
its 30 once. Ads are closed by tapping their close box. Screenshots go to
build/artifacts/levels/.

Only taps, clicks, drags, waits, steps and screenshots play; state is read back with
find, get, prefs and events.
"""

import math
import os
import shutil
import tempfile
import unittest

import grown_up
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
            p.walk_to(1, "3.HairSPA", 0)
            p.spa()
            self.assertEqual(p.coins(), 30)
            p.walk_to(2, "5.HairCutting", 4)
            p.hair_cutting(play=True)
            self.assertEqual(p.coins(), 60)
            # Level 4 for exactly 60 coins.
            lock = "Canvas/Map/Level4/MapLevel4Lock"
            p.map_ready()
            p.click(lock)
            self.assertTrue(g.find(path="Canvas/Confirm")["active"])
            p.shot("map_confirm")
            p.click("Canvas/Confirm/Yes")
            self.assertEqual(p.coins(), 0)
            self.assertEqual(g.prefs(key="MapLevel4Lock")["value"], 1)
            self.assertFalse(g.find(path=lock)["active"])
            self.assertTrue(g.get(path="Canvas/Map/Level4", component="Button",
                                  field="interactable")["value"])
            # The map again by its home button, the menu and Play: still open.
            p.click("Canvas/HomeBtn")
            p.wait_scene("menu")
            p.step(1)
            p.click("Canvas/PlayBtn")
            p.map_ready()
            self.assertFalse(g.find(path=lock)["active"])
            g.quit()
        with Salon(data=self.data, seed=SEED + 1) as g:
            p = Player(g)
            p.launch_to_map(first_run=False)
            self.assertFalse(g.find(path="Canvas/Map/Level4/MapLevel4Lock")["active"],
                             "open after a relaunch")
            self.assertEqual(p.coins(), 0)
            p.walk_to(3, "6.1.HairBraidSelec", 5)
            g.quit()
        for level, scene, feet in [(4, "4.DressUp", 11)]:
            with Salon(data=self.data, seed=SEED + 2) as g:
                p = Player(g)
                p.launch_to_map(first_run=False)
                p.walk_to(level, scene, feet)
                g.quit()
        for button, scene in [("DiffFind", "DiffFindGame"), ("Matching", "CardMiniGame")]:
            with Salon(data=self.data, seed=SEED + 3) as g:
                p = Player(g)
                p.launch_to_map(first_run=False)
                p.map_ready()
                p.click("Canvas/Map/" + button)
                g.wait(scene=scene, timeout=5)
                g.quit()
        # A second hair cutting visit pays its 30 once, whatever the player does.
        with Salon(data=self.data, seed=SEED + 4) as g:
            p = Player(g)
            p.launch_to_map(first_run=False)
            p.walk_to(2, "5.HairCutting", 4)
            p.hair_cutting(play=False)
            self.assertEqual(p.coins(), 30)
            errors = [l for l in g.log()["lines"] if "content error" in l]
            self.assertEqual(errors, [])


if __name__ == "__main__":
    unittest.main()
