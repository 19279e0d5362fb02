"""The salon line on the shipped content, played through the driver as a player would: from
a fresh install through the consent popup, the splash and the menu, the salon entry, the
character and hairstyle screens, every washing stage by drags and taps, to the scene the
hairstyle leads to. Every full-screen ad that shows is closed with `ad close` (or watched,
for the video that opens the second character). A screenshot of every screen goes to
build/artifacts/screens/, with the draw calls of each and the ads closed in
summary.json, and
tools/contact_sheet.sh makes one labelled sheet of them.
"""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from driver_test import read_png
from salon_driver import ROOT, Salon

SCREENS = os.path.join(ROOT, "build", "artifacts", "screens")
FULL_SCREEN = ("Interstitial", "Rewarded", "AppOpen")
MAX_DRAW_CALLS = 20
SEED = 11


class Player:
    """One run: the driver, the event cursor, the open full-screen ads and the screenshots."""

    def __init__(self, game, run):
        self.g = game
        self.run = run
        self.cursor = 0
        self.open_ads = 0
        self.shown = []   # full-screen formats shown, in order
        self.seen = []    # every event read so far
        self.shots = 0
        self.draw_calls = {}

    # ---- events and ads -----------------------------------------------------------------

    def read_events(self):
        answer = self.g.events(since=self.cursor)
        self.cursor = answer["next"]
        for e in answer["events"]:
            self.seen.append(e)
            if e["kind"] == "ad_show" and e.get("format") in FULL_SCREEN:
                self.open_ads += 1
                self.shown.append(e["format"])
            elif e["kind"] == "ad_closed" and e.get("format") in FULL_SCREEN:
                self.open_ads = max(0, self.open_ads - 1)
        return answer["events"]

    def close_ads(self):
        self.read_events()
        while self.open_ads > 0:
            self.g.ad(action="close")
            self.g.step(frames=2)
            self.read_events()

    def events_of(self, kind, **match):
        self.read_events()
        return [e for e in self.seen
                if e["kind"] == kind and all(e.get(k) == v for k, v in match.items())]

    # ---- playing --------------------------------------------------------------------------

    def step(self, seconds):
        self.g.step(seconds=seconds)
        self.close_ads()

    def click(self, path):
        self.close_ads()
        hit = self.g.click(path=path)["hit"]
        assert hit == path, "pressed %s but the press landed on %r" % (path, hit)
        self.read_events()

    def wait_scene(self, scene, timeout=30):
        self.g.wait(scene=scene, timeout=timeout)
        self.close_ads()

    def shot(self, label):
        self.shots += 1
        name = "%s_%02d_%s.png" % (self.run, self.shots, label)
        self.g.screenshot(file=os.path.join(SCREENS, name))
        calls = self.g.stats()["drawCalls"]
        self.draw_calls[name] = calls
        assert 0 < calls <= MAX_DRAW_CALLS, "%s: %d draw calls" % (name, calls)
        return calls

    def coins(self):
        return self.g.prefs(key="TotalCoins")["value"]

    def pref(self, key):
        answer = self.g.prefs(key=key)
        return answer["value"] if answer["exists"] else None

    # ---- washing --------------------------------------------------------------------------

    def targets(self, field):
        paths = self.g.get(path="Hub", component="References", field=field)["value"]
        return [self.g.find(path=p)["position"][:2] for p in paths]

    def sweep(self, tool, points):
        """Presses the tool, carries it over the points a frame each, lets go."""
        self.close_ads()
        x, y = self.g.find(path=tool)["position"][:2]
        hit = self.g.pointer(action="down", x=x, y=y)["hit"]
        assert hit == tool, "pressed %s, landed on %r" % (tool, hit)
        for px, py in points:
            self.g.pointer(action="move", x=px, y=py)
        self.g.pointer(action="up", x=points[-1][0], y=points[-1][1])

    def tool_done(self, tool, component):
        return component not in self.g.find(path=tool)["components"]

    def wash(self, character):
        """The washing stages by drags and taps, up to the making button."""
        n = str(character)
        self.step(2.5)
        self.shot("washing_start")
        for tool, component, field in [("OilDropper", "Drag", "OilMask" + n),
                                       ("ShampooBottle", "ShampoDrag", "ShampoDrops" + n),
                                       ("Sponge", "spongeDrage", "shampoBubbles" + n),
                                       ("Shower", "showerDrag", "shampoBubbles" + n),
                                       ("Towel", "TowelDrag", "waterDrops" + n)]:
            self.sweep(tool, self.targets(field))
            self.step(2.2)
            if tool == "Towel":
                assert self.g.get(path="Towel", component="TowelDrag",
                                  field="Lices")["value"], "the towel lists the lice"
            else:
                assert self.tool_done(tool, component), "%s stage not finished" % tool
            self.shot("washing_after_" + tool.lower())
        # The lice come out on the head, then the comb slides in.
        self.step(5)
        goal = self.g.find(path="combCollider")["position"][:2]
        self.sweep("Comb", [[goal[0], goal[1] - 1.2], [goal[0], goal[1] - 0.6], goal])
        self.step(1.5)
        assert self.g.find(path="LiceBoard")["activeInHierarchy"], "the lice board popped up"
        self.shot("washing_lice_board")
        kills = 0
        for _ in range(8):
            for child in self.g.children(path="LiceBoard/Lice")["children"]:
                kills = self.g.get(path="Comb", component="Combdrag", field="laceCounter")["value"]
                if kills >= 19 or not self.g.find(path="LiceBoard")["activeInHierarchy"]:
                    break
                louse = "LiceBoard/Lice/" + child["name"]
                x, y = self.g.find(path=louse)["position"][:2]
                self.close_ads()
                self.g.pointer(action="down", x=x, y=y)
                self.g.pointer(action="up", x=x, y=y)
            kills = self.g.get(path="Comb", component="Combdrag", field="laceCounter")["value"]
            if kills >= 19:
                break
        assert kills == 19, "lice tapped away: %d of 19" % kills
        self.step(1.5)
        self.shot("washing_done")


def fresh_game():
    return Salon(seed=SEED)


class ContentLine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not os.path.exists(os.path.join(ROOT, "content", "scenes", "HairWashing.json")):
            raise unittest.SkipTest("the washing scene has not landed")
        os.makedirs(SCREENS, exist_ok=True)
        for f in os.listdir(SCREENS):
            if f.endswith(".png") or f == "summary.json":
                os.remove(os.path.join(SCREENS, f))
        cls.summary = {"drawCalls": {}, "adsClosed": {}}

    @classmethod
    def tearDownClass(cls):
        with open(os.path.join(SCREENS, "summary.json"), "w") as f:
            json.dump(cls.summary, f, indent=1, sort_keys=True)
        if shutil.which("montage"):
            subprocess.run([os.path.join(ROOT, "tools", "contact_sheet.sh"), SCREENS,
                            os.path.join(ROOT, "build", "artifacts", "contact_sheet.png")],
                           check=True, stdout=subprocess.DEVNULL)

    def record(self, p):
        self.summary["drawCalls"].update(p.draw_calls)
        self.summary["adsClosed"][p.run] = p.shown

    def launch_to_menu(self, p):
        g = p.g
        self.assertEqual(g.scene()["scene"], "Launch")
        self.assertTrue(g.find(path="Canvas/Consent")["activeInHierarchy"],
                        "the consent panel shows on a fresh install")
        p.step(0.5)
        p.shot("launch_consent")
        g.step(seconds=12)
        self.assertEqual(g.scene()["scene"], "Launch", "nothing leaves the launch before Accept")
        p.read_events()
        self.assertEqual([e for e in p.seen if e["kind"].startswith("ad_")], [],
                         "no ad event before Accept")
        p.click("Canvas/Consent/Panel/AcceptBtn")
        self.assertEqual(p.pref("PrivacyPolicy"), 1)
        p.wait_scene("GameSplash", timeout=5)
        p.step(0.5)
        p.shot("game_splash")
        p.wait_scene("menu", timeout=5)
        p.step(2)
        p.shot("menu")
        if p.run == "run1":
            _, _, rows = read_png(os.path.join(SCREENS, "run1_%02d_menu.png" % p.shots))
            colours = {px for row in rows[::40] for px in row[::20]}
            self.assertGreater(len(colours), 40, "the menu is a real picture, not a flat colour")

    def menu_to_characters(self, p):
        p.click("Canvas/SalonBtn")
        p.wait_scene("SalonEntry")
        p.step(1.2)
        p.shot("salon_entry")
        p.click("Canvas/EnterBtn")
        p.wait_scene("CharacterSelection_vorla")
        self.assertEqual(p.coins(), 50, "the first salon screen grants 50 coins")
        p.step(0.5)
        p.shot("characters")

    def test_run1_character3_hairstyle5_braids(self):
        with fresh_game() as g:
            p = Player(g, "run1")
            self.launch_to_menu(p)
            self.menu_to_characters(p)
            self.assertFalse(g.find(path="Canvas/LeftArrow")["activeInHierarchy"])
            p.click("Canvas/RightArrow")
            p.click("Canvas/RightArrow")
            self.assertTrue(g.find(path="Canvas/Cards/3")["activeInHierarchy"])
            self.assertFalse(g.find(path="Canvas/Cards/1")["activeInHierarchy"])
            p.shot("characters_3")
            p.click("Canvas/Cards/3")
            p.wait_scene("HairSelection_vorla")
            self.assertEqual(p.pref("CharacterNumber"), 3)
            p.step(0.5)
            p.shot("hairstyles")
            p.click("Canvas/Styles/5")
            p.wait_scene("HairWashing")
            self.assertEqual(p.pref("HairNumber"), 5)
            p.wash(3)
            self.assertEqual(p.coins(), 80, "the washing credits 30 coins")
            p.click("Canvas/MakingBtn")
            p.wait_scene("6.HairBraided3")
            p.step(0.5)
            p.shot("braided3")
            loads = [e["scene"] for e in p.events_of("scene_load")]
            self.assertEqual(loads, ["Launch", "GameSplash", "menu", "SalonEntry",
                                     "CharacterSelection_vorla", "HairSelection_vorla",
                                     "HairWashing", "6.HairBraided3"])
            self.assertEqual(p.open_ads, 0)
            self.record(p)

    def test_run2_video_unlocks_character2_hairstyle2_studio(self):
        with fresh_game() as g:
            p = Player(g, "run2")
            for network in ("primary", "mediation"):
                g.ads(network=network, format="Interstitial", fill=False)
            self.launch_to_menu(p)
            self.menu_to_characters(p)
            p.click("Canvas/RightArrow")
            card = "Canvas/Cards/2"
            self.assertTrue(g.find(path=card)["activeInHierarchy"])
            self.assertFalse(g.get(path=card, component="Button", field="interactable")["value"])
            self.assertTrue(g.find(path=card + "/Lock")["activeInHierarchy"])
            p.shot("characters_2_locked")
            for _ in range(40):  # the networks start a few seconds after Accept
                if p.events_of("ad_loaded", format="Rewarded"):
                    break
                g.step(seconds=0.5)
            self.assertTrue(p.events_of("ad_loaded", format="Rewarded"), "a video loaded")
            p.click(card + "/Lock/WatchVideos")
            for _ in range(40):
                p.read_events()
                if p.open_ads:
                    break
                g.step(seconds=0.25)
            self.assertEqual(p.shown[-1:], ["Rewarded"])
            g.ad(action="watch")
            g.step(seconds=0.5)
            p.read_events()
            self.assertEqual(p.open_ads, 0)
            self.assertEqual(p.pref("ch"), 1, "the reward opened the second character")
            self.assertFalse(g.find(path=card + "/Lock")["activeInHierarchy"])
            self.assertTrue(g.get(path=card, component="Button", field="interactable")["value"])
            p.shot("characters_2_open")
            p.click(card)
            p.wait_scene("HairSelection_vorla")
            self.assertEqual(p.pref("CharacterNumber"), 2)
            p.click("Canvas/Styles/2")
            p.wait_scene("HairWashing")
            self.assertEqual(p.pref("HairNumber"), 2)
            p.wash(2)
            p.click("Canvas/MakingBtn")
            p.wait_scene("HairMaking")
            p.step(0.5)
            p.shot("hair_making")
            self.assertEqual(p.events_of("ad_show", format="Interstitial"), [],
                             "no interstitial fills")
            self.assertEqual(p.open_ads, 0)
            self.record(p)

    def test_relaunch_with_policy_accepted_skips_the_panel(self):
        data = tempfile.mkdtemp(prefix="salon-e2e-relaunch-")
        try:
            with Salon(data=data, seed=SEED) as g:
                g.click(path="Canvas/Consent/Panel/AcceptBtn")
                g.wait(scene="menu", timeout=10)
                g.quit()
            with Salon(data=data, seed=SEED) as g:
                p = Player(g, "relaunch")
                self.assertEqual(g.objects(component="SplashPopup")["paths"], ["Canvas/Splash"])
                self.assertFalse(g.find(path="Canvas/Consent")["activeInHierarchy"],
                                 "no panel at the first command")
                for _ in range(18):
                    if p.events_of("ad_request"):
                        break
                    g.step(seconds=0.5)
                self.assertTrue(p.events_of("ad_request"), "an ad request within 9 s")
                p.wait_scene("GameSplash", timeout=10)
                p.shot("game_splash")
                p.wait_scene("menu", timeout=5)
                p.step(1)
                p.shot("menu")
                self.record(p)
        finally:
            shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
