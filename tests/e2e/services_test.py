"""The services on the shipped content, played as a player through `salon --drive`: the
offline popup in the menu and over the washing scene's oil dropper, the rate panel's
schedule and its store button, a screenshot share from the ad test scene, and the menu's
cross promotion from a server on 127.0.0.1 (a fresh install, then a relaunch).

Scenarios set their starting state (the first scene, files in the data folder) and then
play by touch alone: taps, clicks, drags, waits and steps; full-screen ads are closed by
tapping their close box. The network itself comes and goes with `device`, as a phone's does.
"""

import json
import os
import shutil
import struct
import tempfile
import unittest

from promo_server import PromoServer
import grown_up
from salon_driver import Salon

STORE = "https://play.google.com/store/apps/details?id="


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG: %r" % head[:8]
    return struct.unpack(">II", head[16:24])


class Play:
    """The driver with a player's habits: ads closed by their close box, events followed."""

    def __init__(self, game):
        self.g = game
        self.cursor = 0
        self.seen = []

    def events(self, kind):
        answer = self.g.events(since=self.cursor)
        self.cursor = answer["next"]
        self.seen += answer["events"]
        return [e for e in self.seen if e["kind"] == kind]

    def close_ads(self):
        for _ in range(40):
            screen = self.g.ad_screen()
            if not screen["showing"] or not screen.get("format"):
                return
            if screen.get("closable") and screen.get("closeBox"):
                x, y = screen["closeBox"]
                self.g.tap(x=x, y=y, space="screen")
            self.g.step(seconds=0.5)
        raise AssertionError("a full-screen ad did not go away")

    def click(self, path):
        self.close_ads()
        hit = self.g.click(path=path)["hit"]
        assert hit == path, "pressed %s, the press landed on %r" % (path, hit)

    def wait_scene(self, scene, timeout=40):
        for _ in range(int(timeout)):
            self.close_ads()
            if self.g.attempt("wait", scene=scene, timeout=1)["ok"]:
                self.g.step(frames=2)
                self.close_ads()
                return
        raise AssertionError("never reached " + scene)

    def shown(self, path):
        return self.g.find(path=path)["activeInHierarchy"]

    def static(self, component, field):
        return self.g.get(component=component, field=field, static=True)["value"]

    def launch_to_menu(self, fresh):
        """From the launch scene through the consent popup (on a fresh install) to the menu."""
        if fresh:
            self.g.step(frames=2)
            self.click("Canvas/Consent/Panel/AcceptBtn")
            grown_up.answer(self.g)
        self.wait_scene("menu")


class ServicesTest(unittest.TestCase):
    def setUp(self):
        self.data = tempfile.mkdtemp(prefix="salon-services-")

    def tearDown(self):
        shutil.rmtree(self.data, ignore_errors=True)

    def test_offline_the_menu_popup_holds_play_until_retry_finds_the_network(self):
        with Salon(data=self.data) as game:
            p = Play(game)
            game.device(online=False)
            p.launch_to_menu(fresh=True)
            self.assertTrue(p.shown("OfflinePopup/Popup"))
            self.assertEqual(p.static("Time", "timeScale"), 0)
            self.assertTrue(p.static("SoundSource", "globalPause"))
            clock = p.static("Time", "time")
            game.step(seconds=2)
            self.assertEqual(p.static("Time", "time"), clock, "play holds")
            p.click("OfflinePopup/Popup/Panel/RetryBtn")
            self.assertTrue(p.shown("OfflinePopup/Popup"), "still offline: the popup stays")
            self.assertFalse(game.attempt("click", path="Canvas/PlayBtn")["ok"],
                             "the popup covers the menu")
            game.device(online=True)
            p.click("OfflinePopup/Popup/Panel/RetryBtn")
            self.assertFalse(p.shown("OfflinePopup/Popup"))
            self.assertEqual(p.static("Time", "timeScale"), 1)
            self.assertFalse(p.static("SoundSource", "globalPause"))
            game.step(seconds=0.5)
            self.assertGreater(p.static("Time", "time"), clock)

    def test_offline_the_washing_dropper_counts_nothing_under_the_popup(self):
        with Salon(data=self.data) as game:
            p = Play(game)
            p.launch_to_menu(fresh=True)
            p.click("Canvas/SalonBtn")
            p.wait_scene("SalonEntry")
            p.click("Canvas/EnterBtn")
            p.wait_scene("CharacterSelection_vorla")
            p.click("Canvas/Cards/1")
            p.wait_scene("HairSelection_vorla")
            game.device(online=False)  # the network goes while the player picks a style
            p.click("Canvas/Styles/1")
            p.wait_scene("HairWashing")
            self.assertTrue(p.shown("OfflinePopup/Popup"))
            self.assertFalse(p.static("Drag", "interactable"))
            game.screenshot(file=os.path.join(self.data, "washing_offline.png"))
            # The dim takes the press: the dropper, beneath it, hears nothing.
            head = game.find(path="Characters/Char1")["screen"]
            a = game.attempt("drag", path="OilDropper", to=head, space="screen", seconds=0.5)
            self.assertFalse(a["ok"], "the popup covers the dropper")
            x, y = game.find(path="OilDropper")["screen"]
            game.drag(from_=[x, y], to=head, space="screen", seconds=0.5)
            game.step(seconds=1)
            counter = dict(path="OilDropper", component="OilBottle", field="maskCounter")
            self.assertEqual(game.get(**counter)["value"], 0)
            p.click("OfflinePopup/Popup/Panel/RetryBtn")
            self.assertTrue(p.shown("OfflinePopup/Popup"), "still offline: the popup stays")
            game.device(online=True)
            # Back online, the washing's interstitial loads and shows: tapped away first.
            game.step(seconds=0.5)
            p.close_ads()
            self.assertTrue(p.shown("OfflinePopup/Popup"), "the popup waits for Retry")
            p.click("OfflinePopup/Popup/Panel/RetryBtn")
            self.assertFalse(p.shown("OfflinePopup/Popup"))
            self.assertTrue(p.static("Drag", "interactable"))
            # Now the same drag oils the hair.
            game.drag(path="OilDropper", to=head, space="screen", seconds=1)
            game.step(seconds=0.5)
            self.assertGreater(game.get(**counter)["value"], 0)

    def test_the_rate_panel_comes_at_the_third_fifth_and_seventh_menu(self):
        def seven_menus(game, p, rate_at_seventh):
            shown = []
            for visit in range(1, 8):
                if visit > 1:
                    p.click("Canvas/SalonBtn")
                    p.wait_scene("SalonEntry")
                    p.click("Canvas/HomeBtn")
                    p.wait_scene("menu")
                if p.shown("Rate/Panel"):
                    shown.append(visit)
                    if visit == 7 and rate_at_seventh:
                        p.click("Rate/Panel/Box/RateBtn")
                        grown_up.answer(game)
                    else:
                        p.click("Rate/Panel/Box/CloseBtn")
                    self.assertFalse(p.shown("Rate/Panel"))
            return shown

        with Salon(data=self.data, scene="menu") as game:
            p = Play(game)
            game.step(frames=2)
            self.assertEqual(seven_menus(game, p, True), [3, 5, 7])
            self.assertEqual(game.prefs(key="RateUs")["value"], 1)
            urls = [e["url"] for e in p.events("open_url")]
            self.assertEqual(urls, [STORE + "com.lumiroot.kids.hairsalon"])
            game.quit()
        with Salon(data=self.data, scene="menu") as game:
            p = Play(game)
            game.step(frames=2)
            self.assertEqual(seven_menus(game, p, False), [], "rated: never again")

    def test_a_share_in_the_ad_test_scene_names_a_screen_sized_png(self):
        with Salon(data=self.data, scene="AdTest") as game:
            p = Play(game)
            game.step(frames=2)
            p.click("Canvas/ShareBtn")
            game.step(frames=4)
            p.click("Canvas/TakeScreenShotAndShare")
            game.step(frames=4)
            shares = p.events("share")
            self.assertEqual(len(shares), 2, shares)
            first, second = shares
            self.assertTrue(first["file"].startswith(os.path.join(self.data, "SharedPictures",
                                                                  "TempImages")), first)
            self.assertEqual(second["file"], os.path.join(self.data, "temp", "shared img.png"))
            self.assertEqual((second["text"], second["subject"]),
                             ("Check My Progress", "Subject goes here"))
            for s in shares:
                self.assertEqual(png_size(s["file"]), (540, 960))

    def test_the_menu_promotes_an_app_from_the_server_and_a_relaunch_asks_only_the_descriptor(self):
        with PromoServer() as server:
            server.apps(1, [("com.studio.red", (255, 0, 0)), ("com.studio.blue", (0, 0, 255))])
            with open(os.path.join(self.data, "services.json"), "w") as f:
                json.dump({"descriptorAddress": server.url("/promo.json")}, f)
            card = "Canvas/CrossPromo/PromoImage"
            with Salon(data=self.data) as game:
                p = Play(game)
                p.launch_to_menu(fresh=True)
                game.step(seconds=1)
                self.assertTrue(p.shown(card))
                chosen = game.get(path="Canvas/CrossPromo", component="SelfCrossPromotionHandler",
                                  field="id")["value"]
                self.assertIn(chosen, ("com.studio.red", "com.studio.blue"))
                p.click(card + "/PlayBtn")
                grown_up.answer(game)
                self.assertEqual([e["url"] for e in p.events("open_url")], [STORE + chosen])
                self.assertEqual(server.hits.get("/promo.json"), 1)
                self.assertEqual(server.picture_hits(), 2)
                shot = os.path.join(self.data, "menu_promo.png")
                game.screenshot(file=shot)
                game.quit()
            server.hits.clear()
            with Salon(data=self.data) as game:
                p = Play(game)
                p.launch_to_menu(fresh=False)
                game.step(seconds=1)
                self.assertTrue(p.shown(card))
                self.assertEqual(server.hits, {"/promo.json": 1}, "the relaunch asks no picture")


if __name__ == "__main__":
    unittest.main()
