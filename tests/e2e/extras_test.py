"""The extras on the shipped content, played by touch through `salon --drive`: the grown-up
gate in front of every way out (a wrong answer, the close button and a tap beside the
question open nothing; the right answer opens the link), the consent's Accept behind it, a
finished look kept in the gallery, listed after a restart, shared behind the gate, the oldest
looks dropped at the limit, and the voice prompts on every screen that needs an
instruction, silent with the voice switch off.

Scenarios set their starting state with the driver (`prefs_set`, `load`, `set`, files in the
data folder) and then play by touch alone.
"""

import json
import os
import shutil
import struct
import tempfile
import unittest
import zlib

import grown_up
from promo_server import PromoServer
from salon_driver import Salon

STORE = "https://play.google.com/store/apps/details?id="
PRIVACY = "https://ostragames.example.com/privacy-policy"
RATE = STORE + "com.lumiroot.kids.hairsalon"
DEVELOPER = "https://play.google.com/store/apps/dev?id="
D = "DressUp"
CANVAS = D + "/Canvas"


def png_pixels(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA PNG, as the game writes them."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, head = 8, b"", None
    while pos < len(data):
        size, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + size]
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + size
    width, height, depth, colour = head[:4]
    assert (depth, colour) == (8, 6), "not 8-bit RGBA"
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b, c = prev[x], prev[x - 4] if x >= 4 else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return width, height, rows


class Play:
    """The driver with a player's habits: taps that must land, ads closed by their box."""

    def __init__(self, game):
        self.g = game
        self.cursor = game.events(since=0)["next"]

    def new_events(self, kind):
        answer = self.g.events(since=self.cursor)
        self.cursor = answer["next"]
        return [e for e in answer["events"] if e["kind"] == kind]

    def close_ads(self):
        for _ in range(200):
            ad = self.g.ad_screen()
            if not ad["showing"] or not ad.get("format"):
                return
            if ad.get("closable") and ad.get("closeBox"):
                x, y = ad["closeBox"]
                self.g.tap(x=x, y=y, space="screen")
            self.g.step(seconds=0.25)
        raise AssertionError("an ad stayed on screen")

    def tap(self, path):
        self.close_ads()
        hit = self.g.click(path=path)["hit"]
        assert hit == path, "tapped %s but the press landed on %r" % (path, hit)
        self.g.step(frames=1)

    def shown(self, path):
        return self.g.find(path=path)["activeInHierarchy"]

    def wait_scene(self, scene, timeout=40):
        for _ in range(int(timeout)):
            self.close_ads()
            if self.g.attempt("wait", scene=scene, timeout=1)["ok"]:
                self.g.step(frames=2)
                self.close_ads()
                return
        raise AssertionError("never reached " + scene)


class GrownUpGateTest(unittest.TestCase):
    def setUp(self):
        self.data = tempfile.mkdtemp(prefix="salon-gate-")

    def tearDown(self):
        shutil.rmtree(self.data, ignore_errors=True)

    def check_way_out(self, p, button, url, opened=None):
        """Fails the gate three ways, then passes it; `opened` says what else passing did."""
        for fail in ("wrong", "close", "beside"):
            p.tap(button)
            self.assertTrue(grown_up.asking(p.g), button + ": the gate asks first")
            self.assertEqual(p.new_events("open_url"), [], button + ": nothing before the answer")
            if fail == "wrong":
                grown_up.answer(p.g, right=False)
            elif fail == "close":
                grown_up.close(p.g)
            else:
                p.g.tap(x=270, y=60, space="screen")  # the dim backdrop above the question
                p.g.step(frames=1)
            self.assertFalse(grown_up.asking(p.g), "%s: %s closes the gate" % (button, fail))
            self.assertEqual(p.new_events("open_url"), [], "%s: %s opens nothing" % (button, fail))
            gate = [e["result"] for e in p.new_events("grown_up_gate")]
            self.assertEqual(gate, [], "events read above")
        p.tap(button)
        grown_up.answer(p.g, right=True)
        self.assertFalse(grown_up.asking(p.g))
        self.assertEqual([e["url"] for e in p.new_events("open_url")], [url], button)

    def test_every_way_out_of_the_menu_asks_first_and_opens_only_for_the_right_answer(self):
        with Salon(data=self.data, seed=3) as game:
            # A device whose grown-up accepted the policy earlier: the launch runs to the menu.
            game.prefs_set(key="PrivacyPolicy", value=1)
            p = Play(game)
            p.wait_scene("menu")
            game.step(seconds=1)
            p.close_ads()
            self.check_way_out(p, "Canvas/RateBtn", RATE)
            developer = json.load(open(os.path.join(os.path.dirname(__file__), "..", "..",
                                                    "content", "settings", "store.json")))
            self.check_way_out(p, "Canvas/MoreGamesBtn", DEVELOPER + developer["developerId"])
            p.tap("Canvas/PrivacyBtn")
            self.assertTrue(p.shown("Canvas/PrivacyPanel"), "the panel itself is the game's")
            self.check_way_out(p, "Canvas/PrivacyPanel/VisitBtn", PRIVACY)

    def test_the_rate_panels_store_button_asks_first(self):
        with Salon(data=self.data, scene="SalonEntry", seed=4) as game:
            p = Play(game)
            game.set(component="RateUs", field="counter", static=True, value=3)
            game.step(seconds=1)
            p.tap("Canvas/HomeBtn")
            p.wait_scene("menu")
            self.assertTrue(p.shown("Rate/Panel"))
            self.check_way_out(p, "Rate/Panel/Box/RateBtn", RATE)
            self.assertFalse(p.shown("Rate/Panel"), "the panel closes after the store, as before")
            self.assertEqual(game.prefs(key="RateUs")["value"], 1)

    def test_the_promotion_card_asks_first(self):
        with PromoServer() as server:
            server.apps(1, [("com.studio.red", (255, 0, 0))])
            with open(os.path.join(self.data, "services.json"), "w") as f:
                json.dump({"descriptorAddress": server.url("/promo.json")}, f)
            with Salon(data=self.data, scene="menu", seed=5) as game:
                p = Play(game)
                game.step(seconds=2)
                card = "Canvas/CrossPromo/PromoImage"
                self.assertTrue(p.shown(card))
                self.check_way_out(p, card + "/PlayBtn", STORE + "com.studio.red")
                self.check_way_out(p, card, STORE + "com.studio.red")  # the picture itself

    def test_the_consent_asks_a_grown_up_for_its_privacy_page_and_its_accept(self):
        with Salon(data=self.data, seed=6) as game:
            p = Play(game)
            game.step(frames=2)
            self.check_way_out(p, "Canvas/Consent/Panel/PrivacyLink", PRIVACY)
            accept = "Canvas/Consent/Panel/AcceptBtn"
            p.tap(accept)
            grown_up.answer(game, right=False)
            game.step(seconds=3)
            self.assertTrue(p.shown("Canvas/Consent"), "a wrong answer accepts nothing")
            self.assertIsNone(game.prefs(key="PrivacyPolicy")["value"])
            p.tap(accept)
            grown_up.answer(game, right=True)
            self.assertFalse(p.shown("Canvas/Consent"))
            p.wait_scene("menu")
            self.assertEqual(game.prefs(key="PrivacyPolicy")["value"], 1)

    def test_a_child_tapping_at_random_on_the_consent_opens_nothing(self):
        import random
        rnd = random.Random(30)
        with Salon(data=self.data, seed=7) as game:
            p = Play(game)
            game.step(frames=2)
            for _ in range(30):
                game.tap(x=rnd.uniform(0, 540), y=rnd.uniform(0, 960), space="screen")
                game.step(frames=3)
            self.assertEqual(p.new_events("open_url"), [])


class GalleryTest(unittest.TestCase):
    def setUp(self):
        self.data = tempfile.mkdtemp(prefix="salon-gallery-")
        self.gallery = os.path.join(self.data, "gallery")

    def tearDown(self):
        shutil.rmtree(self.data, ignore_errors=True)

    def finish_a_look(self, game):
        p = Play(game)
        game.prefs_set(key="CharacterNumber", value=2)
        game.load(scene="DressUp")
        game.step(seconds=1)
        p.close_ads()
        p.tap(CANVAS + "/mainGrid/Tab2")
        p.tap(CANVAS + "/Panels/Panel2/Items/0")
        for _ in range(40):
            if game.find(path=CANVAS + "/mainGrid/Nextbtn")["localScale"][0] >= 1:
                break
            game.step(seconds=0.25)
            p.close_ads()
        p.tap(CANVAS + "/mainGrid/Nextbtn")
        game.step(seconds=1.5)
        p.close_ads()
        saved = game.get(path=D + "/LookKeeper", component="LookKeeper", field="saved")["value"]
        self.assertTrue(saved, "the final show keeps the look")
        return saved

    def test_a_finished_look_is_kept_listed_after_a_restart_and_shared_behind_the_gate(self):
        with Salon(data=self.data, seed=8, scene="menu") as game:
            saved = self.finish_a_look(game)
        self.assertEqual(os.path.dirname(saved), self.gallery)
        width, height, rows = png_pixels(saved)
        self.assertLessEqual((width, height), (360, 480))
        self.assertNotEqual((width, height), (540, 960), "not a screen grab")
        self.assertGreater(height, width, "a standing character")
        corners = [rows[0][0:4], rows[0][-4:], rows[-1][0:4], rows[-1][-4:]]
        self.assertEqual([c[3] for c in corners], [0, 0, 0, 0], "nothing around her")
        middle = rows[height // 2][width // 2 * 4:width // 2 * 4 + 4]
        self.assertEqual(middle[3], 255, "she is in the middle")

        with Salon(data=self.data, seed=9, scene="menu") as game:
            p = Play(game)
            game.step(seconds=1)
            p.close_ads()
            p.tap("Canvas/GalleryBtn")
            self.assertTrue(p.shown("Gallery/Panel"))
            self.assertEqual(game.get(path="Gallery", component="LookGallery",
                                      field="looks")["value"], 1)
            self.assertEqual(game.get(path="Gallery", component="LookGallery",
                                      field="file")["value"], saved)
            self.assertTrue(p.shown("Gallery/Panel/Frame/Picture"))
            self.assertFalse(p.shown("Gallery/Panel/Frame/Empty"))
            share = "Gallery/Panel/Frame/ShareBtn"
            p.tap(share)
            grown_up.answer(game, right=False)
            self.assertEqual(p.new_events("share"), [], "a wrong answer shares nothing")
            p.tap(share)
            grown_up.answer(game, right=True)
            shares = p.new_events("share")
            self.assertEqual([s["file"] for s in shares], [saved])
            p.tap("Gallery/Panel/Frame/CloseBtn")
            self.assertFalse(p.shown("Gallery/Panel"))

    def test_the_gallery_drops_the_oldest_looks_past_its_limits(self):
        os.makedirs(self.gallery)
        # 23 old looks of 90 kB (2.07 MB) fill the 2 MB: the new one drops the oldest.
        for n in range(1, 24):
            with open(os.path.join(self.gallery, "look_%06d.png" % n), "wb") as f:
                f.write(b"\x89PNG" + bytes(90_000 - 4))
        with open(os.path.join(self.gallery, "notes.txt"), "w") as f:
            f.write("not a look: left alone")
        with Salon(data=self.data, seed=10, scene="menu") as game:
            saved = self.finish_a_look(game)
            dropped = [e["file"] for e in game.events(since=0)["events"]
                       if e["kind"] == "gallery" and e["action"] == "dropped"]
        self.assertEqual(os.path.basename(saved), "look_000024.png")
        names = sorted(os.listdir(self.gallery))
        looks = [n for n in names if n.startswith("look_")]
        total = sum(os.path.getsize(os.path.join(self.gallery, n)) for n in looks)
        self.assertLessEqual(total, 2 << 20)
        self.assertIn("notes.txt", names)
        self.assertEqual(looks[-1], "look_000024.png")
        first_kept = int(looks[0][5:11])
        self.assertGreater(first_kept, 1, "the oldest went first")
        self.assertEqual(dropped, [os.path.join(self.gallery, "look_%06d.png" % n)
                                   for n in range(first_kept - 1, 0, -1)])
        self.assertEqual(looks, ["look_%06d.png" % n for n in range(first_kept, 25)])

    def test_an_empty_gallery_says_so(self):
        with Salon(data=self.data, seed=11, scene="menu") as game:
            p = Play(game)
            game.step(seconds=1)
            p.close_ads()
            p.tap("Canvas/GalleryBtn")
            self.assertTrue(p.shown("Gallery/Panel/Frame/Empty"))
            self.assertFalse(p.shown("Gallery/Panel/Frame/ShareBtn"))
            self.assertFalse(p.shown("Gallery/Panel/Frame/Picture"))


# Screens that need an instruction, with what a scenario sets first to open them.
PROMPTED = ["menu", "SalonEntry", "CharacterSelection_vorla", "HairSelection_vorla",
            "BoyHairSelection_vorla", "HairWashing", "HairMaking", "DressUp", "4.DressUp",
            "MakeUp&DressUp", "2.Selection", "3.HairSPA", "5.HairCutting", "6.1.HairBraidSelec",
            "6.HairBraided1", "6.HairBraided2", "6.HairBraided3", "6.HairBraided4",
            "6.HairBraided5", "7.BraidDecoration", "CardMiniGame", "DiffFindGame"]


# Screens that show the way with a hand of their own; their prompt only speaks.
OWN_HAND = {"HairWashing": "Canvas/Hand"}


class VoicePromptTest(unittest.TestCase):
    def setUp(self):
        self.data = tempfile.mkdtemp(prefix="salon-voice-")

    def tearDown(self):
        shutil.rmtree(self.data, ignore_errors=True)

    def voices_on_each_screen(self, game):
        heard = {}
        for scene in PROMPTED:
            cursor = game.events(since=0)["next"]
            game.load(scene=scene)
            game.step(seconds=1.5)
            events = game.events(since=cursor)["events"]
            heard[scene] = [e["clip"] for e in events if e["kind"] == "voice"]
            hand = game.find(path=OWN_HAND.get(scene, "VoicePrompt/Hand"))
            self.assertTrue(hand["activeInHierarchy"], scene + ": the hand shows the way")
        return heard

    def test_every_screen_that_needs_an_instruction_says_it_and_shows_the_hand(self):
        with Salon(data=self.data, seed=12, scene="menu") as game:
            game.prefs_set(key="CharacterNumber", value=1)
            game.prefs_set(key="HairNumber", value=1)
            heard = self.voices_on_each_screen(game)
        for scene, clips in heard.items():
            self.assertEqual(len(clips), 1, "%s: %r" % (scene, clips))
            self.assertTrue(clips[0].startswith("vo_"), clips)

    def test_the_voice_switch_beside_the_sound_switch_silences_them_and_is_saved(self):
        with Salon(data=self.data, seed=13, scene="menu") as game:
            p = Play(game)
            game.step(seconds=1)
            p.close_ads()
            p.tap("Canvas/VoiceBtn")
            self.assertEqual(game.prefs(key="VoiceOn")["value"], 0)
            self.assertEqual(game.get(path="Canvas/VoiceBtn", component="Image",
                                      field="sprite")["value"], "menu/btn_voice_off")
            p.new_events("voice")
            p.tap("Canvas/SalonBtn")
            p.wait_scene("SalonEntry")
            game.step(seconds=2)
            self.assertEqual(p.new_events("voice"), [])
        with Salon(data=self.data, seed=14, scene="menu") as game:
            game.step(seconds=1)
            self.assertEqual(game.get(path="Canvas/VoiceBtn", component="Image",
                                      field="sprite")["value"], "menu/btn_voice_off",
                             "saved across a restart")
            game.prefs_set(key="CharacterNumber", value=1)
            game.prefs_set(key="HairNumber", value=1)
            heard = self.voices_on_each_screen(game)
        self.assertEqual({s: c for s, c in heard.items() if c}, {})


if __name__ == "__main__":
    unittest.main()
