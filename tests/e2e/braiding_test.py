"""The braid activity on the shipped content, played through the driver by touch.

- Level line: a fresh install with 100 coins (and "HairNumber" 1 stored, as a salon visit
  would leave it): the map's braid level, braid 2 bought for 30 (open again after a
  relaunch), picked (build position 9), every arrow traced by drags, Next; the decoration
  shows the braid just made (not the stored hairstyle's), one decoration kept, one discarded,
  Next to the dress-up.
- Salon line: character 3, hairstyle 8, the washing played, the making button to
  "6.HairBraided4", traced; the decoration shows the braided ponytail.
- A direct load of the decoration on a fresh install: one content error, no braid, Next at
  4 s, and a throw still works.

Each scenario may set its starting state (coins, a stored hairstyle, a direct load), then
plays by touch alone: clicks, drags, waits and steps; state is read with find, get,
objects, prefs, log and events. Screenshots go to build/artifacts/braiding/.
"""

import os
import shutil
import tempfile
import unittest

import content_line_test as salon
import levels_test as levels
import grown_up
from salon_driver import ROOT, Salon

SHOTS = os.path.join(ROOT, "build", "artifacts", "braiding")
STYLE_OF_SCENE = {1: 6, 2: 7, 3: 5, 4: 8, 5: 9}


def shot(game, name):
    game.screenshot(file=os.path.join(SHOTS, name + ".png"))
    calls = game.stats()["drawCalls"]
    assert 0 < calls < 20, "%s: %d draw calls" % (name, calls)


def trace_every_arrow(game, drag):
    """Traces the running braiding scene's arrows one after another, each in one stroke from
    Coll1 over Coll2 and Coll3 to Coll4, waiting for the next arrow between strokes."""
    arrows = game.get(path="Braid", component="Braid1Obj", field="AllWorking_Arrows")["value"]
    for n, arrow in enumerate(arrows):
        game.wait(path=arrow, active=True, timeout=3)
        points = [game.find(path="%s/Coll%d" % (arrow, k))["position"][:2] for k in range(1, 5)]
        drag(arrow + "/Coll1", points[1:], 0.7)
        assert not game.find(path=arrow + "/Coll4")["active"], "step %d completed" % (n + 1)
        section = game.get(path=arrow + "/Coll4", component="Col4", field="Braid_To_On")["value"]
        assert game.find(path=section)["active"], "step %d shows its braid" % (n + 1)
        if n == 0:
            shot(game, "%s_step1" % game.scene()["scene"])
    game.wait(path="Canvas/NextBtn", active=True, timeout=1)
    for _ in range(200):
        if game.find(path="Canvas/NextBtn")["localScale"][0] >= 1:
            break
        game.step(frames=2)
    assert game.find(path="Canvas/NextBtn")["localScale"] == [1, 1, 0], "Next grew in"
    return len(arrows)


def finished_braid_line(game):
    """What the braided one says for the finished braid: the lines her holder plays, within
    3 s of the last step (after the cheer's jingle)."""
    for _ in range(36):
        said = [e["clip"] for e in game.events()["events"]
                if e["kind"] == "sound" and e.get("source") == "Character"
                and e.get("mode") != "stop" and not e["clip"].startswith("giggle")]
        if said:
            return said
        game.step(seconds=0.1)
    return []


def shown_braids(game):
    return [c["name"] for c in game.children(path="Braids")["children"] if c["active"]]


def decorations(game):
    return game.objects(component="BraidDecorDrag")["paths"]


class LevelPlayer(levels.Player):
    def shot(self, name):
        shot(self.g, name)


class SalonPlayer(salon.Player):
    def shot(self, label):
        shot(self.g, "salon_" + label)


class Braiding(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        os.makedirs(SHOTS, exist_ok=True)

    def setUp(self):
        self.data = tempfile.mkdtemp(prefix="salon-braiding-")

    def tearDown(self):
        shutil.rmtree(self.data, ignore_errors=True)

    def content_errors(self, game):
        return [l for l in game.log()["lines"] if "content error" in l]

    def throw(self, player, button):
        """Taps a decoration button; returns the new decoration's path once it has landed."""
        before = set(decorations(player.g))
        player.click("Canvas/Buttons/Decor%d" % button)
        player.g.step(seconds=0.55)
        new = [p for p in decorations(player.g) if p not in before]
        self.assertEqual(len(new), 1, "one decoration landed")
        return new[0]

    def test_level_line_buys_picks_traces_and_decorates_braid_2(self):
        with Salon(data=self.data, seed=4) as g:
            g.prefs_set(key="TotalCoins", value=100)
            g.prefs_set(key="HairNumber", value=1)
            p = LevelPlayer(g)
            p.launch_to_map(first_run=True)
            p.walk_to(3, "6.1.HairBraidSelec", 5)
            p.step(0.5)
            shot(g, "selection")
            # The coin bar's "+" opens the screen's one coin offer, the too-few-coins popup.
            p.click("Canvas/CoinBar")
            self.assertTrue(g.find(path="Canvas/Broke")["active"], "the coin video offer")
            self.assertEqual([c["name"] for c in g.children(path="Canvas")["children"]
                              if c["name"] in ("Broke", "NeedCoins")], ["Broke"], "one offer")
            shot(g, "selection_coin_offer")
            p.click("Canvas/Broke/Close")
            self.assertFalse(g.find(path="Canvas/Broke")["active"])
            lock = "Canvas/Braids/Braid2/Braid2Lock"
            self.assertFalse(g.get(path="Canvas/Braids/Braid2", component="Button",
                                   field="interactable")["value"])
            p.click(lock)
            self.assertEqual(g.get(path="Canvas/Confirm/Price", component="Text",
                                   field="text")["value"], "30")
            shot(g, "selection_confirm")
            p.click("Canvas/Confirm/Yes")
            self.assertEqual(p.coins(), 70)
            self.assertEqual(g.prefs(key="Braid2Lock")["value"], 1)
            self.assertFalse(g.find(path=lock)["active"])
            self.assertTrue(g.find(path="Canvas/Braids/Braid4/Braid4Lock")["active"])
            g.quit()
        with Salon(data=self.data, seed=5) as g:
            p = LevelPlayer(g)
            p.launch_to_map(first_run=False)
            p.walk_to(3, "6.1.HairBraidSelec", 5)
            self.assertFalse(g.find(path="Canvas/Braids/Braid2/Braid2Lock")["active"],
                             "open after a relaunch")
            self.assertEqual(p.coins(), 70)
            p.click("Canvas/Braids/Braid2")
            g.wait(scene="6.HairBraided2", timeout=5)
            self.assertEqual(g.scene()["index"], 9)
            shot(g, "braided2_start")
            steps = trace_every_arrow(g, p.drag)
            self.assertEqual(steps, 4)
            self.assertEqual(finished_braid_line(g), ["vo_so_pretty"],
                             "no one chosen: the girl says the shared line")
            shot(g, "braided2_done")
            p.click("Canvas/NextBtn")
            g.wait(scene="7.BraidDecoration", timeout=5)
            self.assertEqual(shown_braids(g), ["Braid7"], "the braid just made, entry 2")
            g.step(seconds=0.5)
            kept = self.throw(p, 0)
            p.drag(kept, [[0.9, 1.9]], 0.5)
            gone = self.throw(p, 3)
            buzzes = len(p.events("vibrate"))
            p.drag(gone, [[0.0, -2.9]], 0.5)  # onto the tray, out of the hair
            self.assertEqual(len(p.events("vibrate")), 1)
            self.assertEqual(buzzes, 0)
            g.step(seconds=0.3)
            self.assertEqual(decorations(g), [kept])
            x, y = g.find(path=kept)["localPosition"][:2]
            self.assertAlmostEqual(x, 0.9, places=2)
            self.assertAlmostEqual(y, 1.9, places=2)
            moved = [l for l in g.log()["lines"] if l.startswith("(0.90, 1.90")]
            self.assertEqual(len(moved), 1, "the release logs where it was let go")
            g.step(seconds=3)
            shot(g, "decoration")
            p.click("Canvas/NextBtn")
            g.wait(scene="MakeUp&DressUp", timeout=5)
            self.assertEqual(self.content_errors(g), [])

    def test_salon_line_braids_hairstyle_8_on_character_3(self):
        with Salon(data=self.data, seed=salon.SEED) as g:
            p = SalonPlayer(g, "braids")
            g.step(seconds=0.5)
            p.click("Canvas/Consent/Panel/AcceptBtn")
            grown_up.answer(g)  # consent is a grown-up's
            g.wait(scene="menu", timeout=10)
            p.step(4)  # the app-open ad comes and is tapped away
            p.click("Canvas/SalonBtn")
            p.wait_scene("SalonEntry")
            p.step(1.2)
            p.click("Canvas/EnterBtn")
            p.wait_scene("CharacterSelection_vorla")
            p.step(0.5)
            p.click("Canvas/RightArrow")
            p.click("Canvas/RightArrow")
            p.click("Canvas/Cards/3")
            p.wait_scene("HairSelection_vorla")
            p.step(0.5)
            p.click("Canvas/Styles/8")
            g.wait(scene="HairWashing", timeout=10)
            for _ in range(20):
                if p.ad_on_screen():
                    break
                g.step(seconds=0.25)
            p.close_ads()
            self.assertEqual(p.pref("CharacterNumber"), 3)
            self.assertEqual(p.pref("HairNumber"), 8)
            p.wash(3)
            p.click("Canvas/MakingBtn")
            p.wait_scene("6.HairBraided4")
            self.assertEqual(g.get(path="Braid", component="Braid1Obj",
                                   field="BraidStyle")["value"], 8)

            def drag(path, points, seconds):
                p.close_ads()
                hit = g.drag(path=path, via=points[:-1], to=points[-1], seconds=seconds)["hit"]
                self.assertEqual(hit, path)

            self.assertEqual(trace_every_arrow(g, drag), 3)
            self.assertEqual(finished_braid_line(g), ["voice_3"], "Mia says her own line")
            p.click("Canvas/NextBtn")
            p.wait_scene("7.BraidDecoration")
            self.assertEqual(shown_braids(g), ["Braid8"], "All_Braids[3]")
            self.assertIn("Selected Hairs : 3", g.log()["lines"])
            g.step(seconds=0.5)
            shot(g, "salon_decoration")

    def test_a_direct_load_shows_no_braid_and_goes_on(self):
        with Salon(data=self.data, seed=8) as g:
            g.load(scene="7.BraidDecoration")
            errors = self.content_errors(g)
            self.assertEqual(len(errors), 1, errors)
            self.assertIn("All_Braids", errors[0])
            self.assertEqual(shown_braids(g), [])
            p = LevelPlayer(g)
            g.step(seconds=3.9)
            self.assertEqual(g.find(path="Canvas/NextBtn")["localScale"][0], 0)
            g.step(seconds=0.5)
            self.assertEqual(g.find(path="Canvas/NextBtn")["localScale"], [1, 1, 0])
            thrown = self.throw(p, 5)
            x, y = g.find(path=thrown)["localPosition"][:2]
            self.assertTrue(-1.73 <= x <= 1.82 and -1.4 <= y <= 2.97, (x, y))
            shot(g, "decoration_direct")
            self.assertEqual(len(self.content_errors(g)), 1)


if __name__ == "__main__":
    unittest.main()
