"""End-to-end runs of the styling studio through `salon --drive`, played as a player: entered
from the washing scene's making button, every guide traced by dragging the tool along the
points the scene shows, the brooch dropped on its spot, then colour and jewellery chosen by
taps, a locked crown bought and the make-up exit taken. Starting states (the choices of the
selection screens, a coin balance) are set through the preference store first.

Screenshots of each hairstyle's back and front views go to build/artifacts/studio/."""

import os
import tempfile
import unittest

from salon_driver import ROOT, Salon

SHOTS = os.path.join(ROOT, "build", "artifacts", "studio")
CROWN_PRICE = 40


class Studio:
    """One run in the studio, entered from "HairWashing" by its making button's handler."""

    def __init__(self, game, character, hair, coins=None):
        self.g = game
        game.prefs_set(key="CharacterNumber", value=character)
        game.prefs_set(key="HairNumber", value=hair)
        if coins is not None:
            game.prefs_set(key="TotalCoins", value=coins)
        self.log_from = game.log()["next"]
        game.load(scene="HairWashing")
        # The washing's end is its own scenario (washing_test.py): start from its exit.
        game.call(path="Washing", component="HairWashing", method="ToMaking")
        game.wait(scene="HairMaking")
        self.character, self.hair = character, hair

    def get(self, path, component, field):
        return self.g.get(path=path, component=component, field=field)["value"]

    def shown(self, path):
        return self.g.find(path=path)["activeInHierarchy"]

    def shown_guides(self):
        return [c["name"] for c in self.g.children(path="Guides")["children"] if c["active"]]

    def points(self, guide):
        kids = self.g.children(path="Guides/" + guide)["children"]
        return [self.g.find(path="Guides/%s/%s" % (guide, c["name"]))["position"][:2]
                for c in kids[1:]]

    def tags(self, guide):
        kids = self.g.children(path="Guides/" + guide)["children"]
        return [self.g.find(path="Guides/%s/%s" % (guide, c["name"]))["tag"] for c in kids[1:]]

    def trace(self, tool, guide, halfway_check=None):
        """Drags the tool from where it rests along the guide's points and lets go; it bounces
        home. With `halfway_check`, stops holding halfway to let the caller look."""
        pts = self.points(guide)
        if halfway_check:
            half = len(pts) // 2
            self.g.drag(path=tool, to=pts[half - 1], via=pts[:half - 1], seconds=0.4, release=False)
            halfway_check(guide)
            for p in pts[half:]:  # the same finger carries on
                self.g.pointer(action="move", x=p[0], y=p[1])
            self.g.pointer(action="up", x=pts[-1][0], y=pts[-1][1])
        else:
            self.g.drag(path=tool, to=pts[-1], via=pts[:-1], seconds=0.6)
        self.g.step(seconds=1.1)

    def faults(self):
        lines = self.g.log(since=self.log_from)["lines"]
        return [l for l in lines if l.startswith("content error") and "AdsManager" not in l]

    def shot(self, name):
        os.makedirs(SHOTS, exist_ok=True)
        self.g.screenshot(file=os.path.join(SHOTS, name))


class StudioE2E(unittest.TestCase):
    def play_back_view(self, s, expect_guides):
        """The first tool, every guide, the brooch: ends in the front view."""
        g = s.g
        g.step(seconds=1.1)  # the first tool slides in
        if s.hair in (1, 3, 4):
            self.assertEqual(s.shown_guides(), ["LeftToRight"])

            def halfway(guide):
                tags = s.tags(guide)
                self.assertEqual(tags.count("BrushDetector"), 3, "passed and pending points")
                self.assertEqual(tags[2], "BrushDetector", "the pending point moved on")
                self.assertEqual(tags[3:], ["Player"] * (len(tags) - 3))

            s.trace("Scissor", "LeftToRight", halfway)
            g.step(seconds=1.2)  # the scissors leave, the brush slides in
            self.assertLess(g.find(path="Scissor")["position"][0], -4)
        self.assertLess(abs(g.find(path="Brush")["position"][1] + 3), 0.01, "the brush came")
        traced = []

        def brush_halfway(guide):
            tags = s.tags(guide)
            half = len(tags) // 2
            self.assertEqual(tags[half], "BrushDetector", "the brush's pending point moved on")
            self.assertEqual(tags[half + 1:], ["Player"] * (len(tags) - half - 1))

        for _ in range(10):
            if s.get("Brush", "Brush", "counter") == 1:
                break
            shown = s.shown_guides()
            self.assertEqual(len(shown), 1, shown)
            traced.append(shown[0])
            s.trace("Brush", shown[0], brush_halfway if len(traced) == 1 else None)
        self.assertEqual(traced, expect_guides)
        g.step(seconds=1.2)
        self.assertTrue(s.shown("BrouchStage"), "the brooch stage follows the brushing")
        s.shot("hair%d_back.png" % s.hair)
        # The brooch, dropped on its spot and still held: it snaps under the finger.
        spot = g.find(path="BrouchStage/Spot")["position"][:2]
        g.drag(path="BrouchStage/Brooch", to=spot, via=[[0, 0]], seconds=0.4, release=False)
        g.step(frames=2)
        self.assertNotIn("Brouch", g.find(path="BrouchStage/Brooch")["components"])
        self.assertTrue(s.shown("Back"), "the turn waits half a second")
        g.pointer(action="up", x=spot[0], y=spot[1])
        g.step(seconds=0.6)
        self.assertFalse(s.shown("Back"))
        self.assertTrue(s.shown("CharVorla/Front%d" % s.character))

    def choose_front(self, s):
        """Colour "3", item "1" of each list, the locked crown "4" bought and worn."""
        g = s.g
        g.step(seconds=1.1)  # the colour panel slides in
        g.click(path="Canvas/Colors/ColorPanel/Scroll/Content/3")
        front = "CharVorla/Front%d/" % s.character
        style = min(s.character, 4)
        self.assertEqual(s.get(front + "Hair/FrontHair", "Sprite", "sprite"),
                         "studio/hair_front_%d_3" % style)
        if s.character == 1:  # only the long hair has a layer of its own behind the head
            self.assertEqual(s.get(front + "Hair/BackHair", "Sprite", "sprite"),
                             "studio/hair_back_3")
        g.step(seconds=1.1)  # the jewellery button slides in
        g.click(path="Canvas/JewelleryBtn")
        g.step(seconds=1.1)
        for tab, lst, child in [("NoseRingTab", "NoseRingList", "NoseRing"),
                                ("NecklaceTab", "NeckLessList", "Neckless"),
                                ("CrownTab", "CrownList", "Crown")]:
            g.click(path="Canvas/JewelleryTabs/" + tab)
            g.step(seconds=1.1)
            g.click(path="Canvas/%s/Scroll/Content/1" % lst)
            picture = s.get("Studio", "MakingManager",
                            {"NoseRing": "NoseRingSprites", "Neckless": "NecklessSprites",
                             "Crown": "CownSprites"}[child])[1]
            self.assertEqual(s.get(front + child, "Sprite", "sprite"), picture)
        balance = g.prefs(key="TotalCoins")["value"]
        crown = "Canvas/CrownList/Scroll/Content/4"
        self.assertFalse(s.get(crown, "Button", "interactable"))
        g.click(path=crown + "/Lock/CoinLock")
        self.assertEqual(g.prefs(key="TotalCoins")["value"], balance - CROWN_PRICE)
        self.assertEqual(g.prefs(key="4CrownList")["value"], 1)
        self.assertFalse(s.shown(crown + "/Lock"))
        g.click(path=crown)
        self.assertEqual(s.get(front + "Crown", "Sprite", "sprite"), "studio/crown_4")
        g.step(seconds=1.1)  # the exits have slid in
        s.shot("hair%d_front.png" % s.hair)

    def leave_for_make_up(self, s):
        g = s.g
        looks = {p: s.get("CharVorla/Front%d/%s" % (s.character, p), "Sprite", "sprite")
                 for p in ("Crown", "NoseRing", "Neckless", "Hair/FrontHair")}
        g.click(path="Canvas/Exits/MakeUpBtn")
        g.wait(scene="MakeUp&DressUp")
        self.assertEqual(self.carried_roots(g), ["CharVorla"])
        for p, picture in looks.items():
            self.assertEqual(s.get("CharVorla/Front%d/%s" % (s.character, p), "Sprite", "sprite"),
                             picture, p)
        return looks

    def carried_roots(self, g):
        roots = set()
        for p in g.objects(component="EyeBlinksHAndler")["paths"]:
            if p.startswith("CharVorla"):
                roots.add(p.split("/")[0])
        return sorted(roots)

    def test_each_hairstyle_by_drags_to_the_make_up_scene(self):
        sides = ["LeftArrow", "RighttArrow"] * 3 + ["circularArrow"]
        guides = {1: ["StraightArrow", "circularArrow"], 2: sides,
                  3: ["circularArrow", "LeftToRight2", "LeftToRight3"], 4: sides}
        for hair in (1, 2, 3, 4):
            with self.subTest(hair=hair):
                data = tempfile.mkdtemp(prefix="salon-studio-")
                with Salon(data=data, scene="HairWashing", seed=20 + hair) as g:
                    s = Studio(g, 3, hair, coins=100)
                    self.play_back_view(s, guides[hair])
                    self.choose_front(s)
                    self.leave_for_make_up(s)
                    self.assertEqual(s.faults(), [])
                    g.quit()
                # A relaunch finds the crown open.
                with Salon(data=data, scene="HairMaking") as g:
                    self.assertFalse(g.find(path="Canvas/CrownList/Scroll/Content/4/Lock")["active"])
                    self.assertTrue(g.get(path="Canvas/CrownList/Scroll/Content/4",
                                          component="Button", field="interactable")["value"])

    def test_hairstyle_0_brushes_one_guide_then_the_brooch_comes(self):
        with Salon(scene="HairWashing", seed=5) as g:
            s = Studio(g, 3, 0)
            self.play_back_view(s, ["LeftArrow"])
            self.assertEqual(s.faults(), [])

    def test_character_8_still_gets_its_tool(self):
        with Salon(scene="HairWashing", seed=6) as g:
            s = Studio(g, 8, 2)
            g.step(seconds=1.1)
            self.assertLess(abs(g.find(path="Brush")["position"][1] + 3), 0.01)
            self.assertEqual(s.shown_guides(), ["LeftArrow"])
            faults = [l for l in s.faults() if "scene HairMaking" in l]
            self.assertEqual(len(faults), 1, faults)
            self.assertIn("CharacterNumber 8", faults[0])

    def test_two_visits_carry_one_character(self):
        with Salon(scene="HairWashing", seed=7) as g:
            for visit in range(2):
                s = Studio(g, 3, 0, coins=100)
                self.play_back_view(s, ["LeftArrow"])
                g.step(seconds=1.1)
                g.click(path="Canvas/Colors/ColorPanel/Scroll/Content/%d" % (visit + 1))
                g.step(seconds=1.1)
                g.click(path="Canvas/JewelleryBtn")
                g.step(seconds=1.1)
                g.click(path="Canvas/JewelleryTabs/CrownTab")
                g.step(seconds=1.1)
                self.leave_for_make_up(s)
            self.assertEqual(self.carried_roots(g), ["CharVorla"])
            g.load(scene="menu")
            self.assertEqual(self.carried_roots(g), [], "gone once another scene is active")


if __name__ == "__main__":
    unittest.main()
