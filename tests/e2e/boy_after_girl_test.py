"""A boy after a girl on one device, from a fresh store: the girl picks a braided hairstyle
and reaches the washing, then the player goes back and picks a boy's style. The boy's run
takes nothing of her hairstyle: the washing's exit leads him to the studio, not to her
braiding scene. The screens are reached by loads and the exit is called; the picks are taps.
"""

import tempfile
import unittest

from salon_driver import Salon


class BoyAfterGirl(unittest.TestCase):
    def test_a_boy_never_takes_an_earlier_girls_hairstyle(self):
        with Salon(data=tempfile.mkdtemp(prefix="salon-boy-"), seed=7) as g:
            for network in ("primary", "mediation"):  # nothing full-screen over the taps
                g.ads(network=network, format="Interstitial", fill=False)
            g.ads(network="primary", format="AppOpen", fill=False)
            g.prefs_set(key="PrivacyPolicy", value=1)
            g.wait(scene="menu", timeout=30)

            g.load(scene="CharacterSelection_vorla")
            g.click(path="Canvas/RightArrow")
            g.click(path="Canvas/RightArrow")
            g.click(path="Canvas/Cards/3")
            g.wait(scene="HairSelection_vorla")
            g.click(path="Canvas/Styles/5")
            g.wait(scene="HairWashing")
            self.assertEqual(g.prefs(key="HairNumber")["value"], 5, "she chose a braid")

            g.load(scene="CharacterSelection_vorla")
            g.click(path="Canvas/BoyBtn")
            g.wait(scene="BoyHairSelection_vorla")
            g.click(path="Canvas/Styles/6")
            g.wait(scene="HairWashing")
            self.assertEqual(g.prefs(key="CharacterNumber")["value"], 6)
            self.assertEqual(g.prefs(key="HairNumber")["value"], 0, "her braid is not his")
            shown = [c["name"] for c in g.children(path="Characters")["children"] if c["active"]]
            washing = g.objects(component="HairWashing")["paths"][0]
            g.call(path=washing, component="HairWashing", method="ToMaking")
            g.wait(scene="HairMaking")
            self.assertEqual(shown, ["Char6"], "the washing shows him")


if __name__ == "__main__":
    unittest.main()
