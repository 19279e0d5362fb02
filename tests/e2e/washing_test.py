"""End-to-end runs of the washing scene through `salon --drive`: every stage by real drags
over the targets and taps on the lice, the counters read back, content faults logged while
the scene goes on."""

import unittest

from salon_driver import Salon

HOME = [0, -2.2]
# The tools in stage order: object, tool component, its needed-count field, counter, field,
# the hub list it sweeps.
STAGES = [
    ("OilDropper", "Drag", "OilCounter", "OilBottle", "maskCounter", "OilMask"),
    ("ShampooBottle", "ShampoDrag", "shampoDropCounter", "ShampoBottle", "maskCounter",
     "ShampoDrops"),
    ("Sponge", "spongeDrage", "BubbleCounter", "sponge", "maskCounter", "shampoBubbles"),
    ("Shower", "showerDrag", "BubbleCounter", "shower", "maskCounter", "shampoBubbles"),
    ("Towel", "TowelDrag", "BubbleCounter", "towel", "maskCounter", "waterDrops"),
]


class Washing:
    """One driver run in the washing scene for a character and a hairstyle."""

    def __init__(self, game, character, hair):
        self.g = game
        game.prefs_set(key="CharacterNumber", value=character)
        game.prefs_set(key="HairNumber", value=hair)
        self.log_from = game.log()["next"]
        game.load(scene="HairWashing")
        self.character = character

    def get(self, path, component, field):
        return self.g.get(path=path, component=component, field=field)["value"]

    def has(self, path, component):
        return component in self.g.find(path=path)["components"]

    def positions(self, hub_list):
        paths = self.get("Hub", "References", "%s%d" % (hub_list, self.character))
        return [self.g.find(path=p)["position"][:2] for p in paths]

    def sweep(self, tool, points):
        """Carries the tool over the points, a frame each, releases it and lets it bounce home
        and the next tool slide in."""
        self.g.drag(path=tool, to=points[-1], via=points[:-1], seconds=len(points) / 60.0)
        self.g.step(seconds=2.2)

    def nudge(self, tool):
        """Grabs the tool at home, moves it a little, lets go: it bounces home and checks."""
        self.g.drag(path=tool, to=[0.2, -2.0], seconds=0.1)
        self.g.step(seconds=1.2)

    def comb_to_goal(self):
        self.g.step(seconds=5)  # the head lice pop up, then the comb slides in
        self.g.drag(path="Comb", to=[0, 1.7], via=[[0, -1], [0, 0.6]], seconds=0.3)
        self.g.step(seconds=1.5)

    def kills(self):
        return self.get("Comb", "Combdrag", "laceCounter")

    def lice(self):
        return [c["name"] for c in self.g.children(path="LiceBoard/Lice")["children"]]

    def tap(self, louse):
        # A louse under another is refused (the one on top would take the finger): {}.
        answer = self.g.attempt("click", path="LiceBoard/Lice/" + louse)
        return answer if answer["ok"] else {}

    def tap_until(self, kills, skip=()):
        """Taps the crawling lice until the kill count reaches `kills`."""
        squashed = set(skip)
        for _ in range(40):
            start = self.kills()
            for louse in self.lice():
                if self.kills() >= kills:
                    return
                if louse in squashed:
                    continue
                before = self.kills()
                hit = self.tap(louse).get("hit") or ""
                if self.kills() > before:
                    squashed.add(hit.rsplit("/", 1)[-1])
            if self.kills() == start:
                self.g.step(seconds=0.2)  # the ones left lie under others: let them crawl

    def faults(self):
        lines = self.g.log(since=self.log_from)["lines"]
        return [l for l in lines if l.startswith("content error") and "AdsManager" not in l]


class WashingE2E(unittest.TestCase):
    def play_all_stages(self, w):
        for tool, comp, needed_field, counter, field, hub_list in STAGES:
            needed = self.get_needed(w, tool, comp, needed_field)
            w.sweep(tool, w.positions(hub_list))
            self.assertGreaterEqual(w.get(tool, counter, field), needed, tool)
            if tool != "Towel":
                self.assertFalse(w.has(tool, comp), "%s: its stage ended" % tool)
        self.assertTrue(w.get("Towel", "TowelDrag", "BubbleCounter") > 0)
        w.comb_to_goal()
        self.assertEqual(w.get("Canvas/InsectCounter/Text", "Text", "text"), "0 / 19")

    def get_needed(self, w, tool, comp, field):
        return w.get(tool, comp, field)

    def test_character_3_braided_by_drags_and_the_skip_on_return(self):
        with Salon(scene="HairWashing", seed=11) as g:
            w = Washing(g, 3, 5)
            self.assertFalse(g.find(path="Canvas/SkipBtn")["active"])
            self.assertEqual(w.get("OilDropper", "Drag", "OilCounter"), 40)
            self.play_all_stages(w)
            w.tap_until(19)
            self.assertEqual(w.kills(), 19)
            self.assertFalse(g.find(path="LiceBoard")["activeInHierarchy"])
            g.step(seconds=1.2)
            g.click(path="Canvas/MakingBtn")
            g.wait(scene="6.HairBraided3")
            self.assertTrue(g.get(component="HairWashing", field="_canSkip", static=True)["value"])
            self.assertEqual(w.faults(), [])
            g.load(scene="HairWashing")
            self.assertTrue(g.find(path="Canvas/SkipBtn")["active"])

    def test_character_2_one_kill_per_louse_then_18_and_19(self):
        with Salon(scene="HairWashing", seed=12) as g:
            w = Washing(g, 2, 2)
            self.assertEqual(w.get("OilDropper", "Drag", "OilCounter"), 56)
            self.play_all_stages(w)
            # The first louse a finger can reach (one under another is refused).
            first = next(l for l in w.lice() if w.tap(l))
            w.tap(first)  # quickly again while it shrinks
            self.assertEqual(w.kills(), 1)
            w.tap_until(18, skip=[first])
            self.assertEqual(w.kills(), 18)
            self.assertTrue(g.find(path="LiceBoard")["activeInHierarchy"])
            self.assertEqual(w.get("Canvas/InsectCounter/Text", "Text", "text"), "18 / 19")
            w.tap_until(19, skip=[first])
            self.assertEqual(w.kills(), 19)
            self.assertFalse(g.find(path="LiceBoard")["activeInHierarchy"])
            self.assertFalse(g.find(path="Canvas/InsectCounter")["active"])
            g.step(seconds=1.2)
            g.click(path="Canvas/MakingBtn")
            g.wait(scene="HairMaking")
            self.assertEqual(w.faults(), [])

    def test_each_stage_ends_exactly_at_its_count(self):
        with Salon(scene="HairWashing", seed=13) as g:
            w = Washing(g, 4, 1)
            for tool, comp, needed_field, counter, field, _ in STAGES:
                needed = w.get(tool, comp, needed_field)
                g.set(path=tool, component=counter, field=field, value=needed - 1)
                w.nudge(tool)
                self.assertTrue(w.has(tool, comp), "%s stays at %d" % (tool, needed - 1))
                g.set(path=tool, component=counter, field=field, value=needed)
                w.nudge(tool)
                if tool != "Towel":
                    self.assertFalse(w.has(tool, comp), "%s ends at %d" % (tool, needed))
                g.step(seconds=1.1)
            self.assertFalse(g.find(path="Canvas/ProgressBar")["active"], "the towel's end")
            g.step(seconds=4)
            self.assertTrue(g.get(path="combCollider", component="BoxCollider",
                                  field="enabled")["value"])
            self.assertEqual(w.faults(), [])

    def test_the_lice_stay_on_their_board_for_a_seeded_minute(self):
        # The board's inner edges: its walls at 2.2 from its centre, 0.3 thick; a louse is a
        # circle of 0.36.
        inner = 2.2 - 0.15 - 0.36 + 0.01
        for seed in (3, 11, 12):
            with Salon(scene="HairWashing", seed=seed) as g:
                Washing(g, 1, 1)
                g.set(path="LiceBoard", component="Transform", field="localScale", value=[1, 1, 1])
                cx, cy = g.find(path="LiceBoard")["position"][:2]
                lice = ["LiceBoard/Lice/" + c["name"]
                        for c in g.children(path="LiceBoard/Lice")["children"]]
                self.assertEqual(len(lice), 19)
                for _ in range(12):
                    g.step(seconds=5)
                    for louse in lice:
                        x, y = g.find(path=louse)["position"][:2]
                        self.assertLessEqual(max(abs(x - cx), abs(y - cy)), inner,
                                             "seed %d: %s left the board" % (seed, louse))

    def test_character_42_and_hair_minus_7_run_on(self):
        with Salon(scene="HairWashing", seed=14) as g:
            w = Washing(g, 42, -7)
            errors = [l for l in g.log(since=w.log_from)["lines"] if "CharacterNumber 42" in l]
            self.assertEqual(len(errors), 1)
            self.assertEqual(w.get("OilDropper", "Drag", "OilCounter"), 64)
            for tool, comp, needed_field, counter, field, _ in STAGES:
                g.set(path=tool, component=counter, field=field,
                      value=w.get(tool, comp, needed_field))
                w.nudge(tool)
                g.step(seconds=1.1)
            w.comb_to_goal()
            w.tap_until(19)
            self.assertEqual(w.kills(), 19)
            g.step(seconds=1.2)
            g.click(path="Canvas/MakingBtn")
            g.wait(scene="HairMaking")
            faults = [l for l in w.faults() if "CharacterNumber 42" not in l]
            self.assertEqual(faults, [])


if __name__ == "__main__":
    unittest.main()
