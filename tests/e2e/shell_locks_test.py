"""Coin locks through the driver: a salon buy with exact coins opens the item in every scene
that shares its overlay name, and it stays open after a relaunch on the same data."""

import os
import shutil
import tempfile
import unittest

from salon_driver import Salon

SHOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "shell")
OVERLAY = "Canvas/Jewels/Row/Grid/Crown/Overlay"


class SalonLockTest(unittest.TestCase):
    def setUp(self):
        self.data = tempfile.mkdtemp(prefix="salon-locks-")

    def tearDown(self):
        shutil.rmtree(self.data, ignore_errors=True)

    def test_exact_coins_open_the_item_everywhere_and_after_a_relaunch(self):
        with Salon(data=self.data, content=SHOP, scene="HairMaking") as game:
            game.prefs_set(key="TotalCoins", value=30)
            self.assertTrue(game.find(path=OVERLAY)["active"])
            hit = game.click(path=OVERLAY + "/CoinLock")["hit"]
            self.assertEqual(hit, OVERLAY + "/CoinLock")
            self.assertEqual(game.prefs(key="TotalCoins")["value"], 0)
            self.assertEqual(game.prefs(key="CrownJewels")["value"], 1)
            self.assertFalse(game.find(path=OVERLAY)["active"])
            self.assertTrue(game.get(path="Canvas/Jewels/Row/Grid/Crown", component="Button",
                                     field="interactable")["value"])
            game.load(scene="HairSelection")  # the same overlay name in another scene
            game.step(frames=2)
            self.assertFalse(game.find(path=OVERLAY)["active"])
            game.quit()
        with Salon(data=self.data, content=SHOP, scene="HairSelection") as game:
            game.step(frames=2)
            self.assertFalse(game.find(path=OVERLAY)["active"])
            self.assertEqual(game.prefs(key="TotalCoins")["value"], 0)

    def test_one_coin_short_shows_the_popup_and_takes_nothing(self):
        with Salon(data=self.data, content=SHOP, scene="HairMaking") as game:
            game.prefs_set(key="TotalCoins", value=29)
            game.click(path=OVERLAY + "/CoinLock")
            self.assertTrue(game.find(path="Broke")["active"])
            self.assertEqual(game.prefs(key="TotalCoins")["value"], 29)
            self.assertFalse(game.prefs(key="CrownJewels")["exists"])
            self.assertTrue(game.find(path=OVERLAY)["active"])


if __name__ == "__main__":
    unittest.main()
