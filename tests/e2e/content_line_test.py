"""The salon line on the shipped content, played through the driver as a player plays it:
by touch alone (tap, click, drag), waiting, stepping, screenshots and reading state. Each
run starts from a fresh install and goes through the consent popup, the splash and the
menu, the salon entry, the character and hairstyle screens, every washing stage by drags
and taps, the styling studio or a braiding scene with its decoration, the dress-up and its
final show, and back to the menu. Three characters: Mia (3) with a braided hairstyle, Ruby
(2, opened by a video) with a studio hairstyle, and Sam (6) by the boy styles. The coins are
read after every award (the washing's tools, each coin video) and every purchase; between
them the runs buy every salon lock once: the studio's four and the dress-up's nine.

Every full-screen ad that shows is closed by tapping its close box once it appears; the
videos (the second character's, the coins') are watched to their end, then closed by a tap.
No setting of state, no calls, no scene loads and no ad shortcuts on the way
(player_path_rules_test.py keeps them out of this file).

A screenshot of every screen goes to build/artifacts/screens/, with the draw calls of each
and the ads met in summary.json; tools/contact_sheet.sh makes one labelled sheet of them.
"""

import json
import os
import shutil
import subprocess
import tempfile
import unittest

from driver_test import read_png
import grown_up
from salon_driver import ROOT, Salon

SCREENS = os.path.join(ROOT, "build", "artifacts", "screens")
MAX_DRAW_CALLS = 19  # under 20 on every screen
SEED = 11

# Coins the washing's tools credit as their stage ends (the first salon screen grants 50).
WASH_AWARDS = {"OilDropper": 0, "ShampooBottle": 0, "Sponge": 10, "Shower": 10, "Towel": 10}
MIA_HAIR = "#2e2540"  # content/settings/characters.json
COIN_VIDEO = 30  # what a coin video watched to its end pays in the dress-up
# The studio's coin locks: the item under its list, and its price (taken when bought).
STUDIO_LOCKS = {"colour": ("Canvas/Colors/ColorPanel/Scroll/Content/5", 30),
                "nose ring": ("Canvas/NoseRingList/Scroll/Content/4", 20),
                "necklace": ("Canvas/NeckLessList/Scroll/Content/4", 30),
                "crown": ("Canvas/CrownList/Scroll/Content/4", 40)}
JEWELLERY_TABS = {"nose ring": "NoseRingTab", "necklace": "NecklaceTab", "crown": "CrownTab"}
# The dress-up's locked items, tab by tab: name, tab, item, overlay (its key) and price. The
# balance only has to reach the price; nothing is taken.
DRESS_D = "DressUp"
DRESS = DRESS_D + "/Canvas"
DRESS_LOCKS = [("blush", 0, 5, "DU_Blush_5", 30), ("crown", 1, 5, "DU_Crown_5", 60),
               ("dress 4", 2, 4, "DU_Dress_4", 90), ("dress 5", 2, 5, "DU_Dress_5", 150),
               ("wig 4", 3, 4, "DU_Wig_4", 70), ("wig 5", 3, 5, "DU_Wig_5", 120),
               ("earring", 4, 5, "DU_Earring_5", 40), ("eyeshadow", 5, 5, "DU_EyeShadow_5", 50),
               ("lens", 6, 5, "DU_Lens_5", 80), ("lips", 7, 5, "DU_Lips_5", 30),
               ("necklace", 8, 5, "DU_Necklace_5", 100)]
# Which run buys which lock: between them every salon lock once.
PLANS = {"run1": {"studio": [], "dress": ["blush", "crown", "wig 4", "earring", "eyeshadow",
                                         "lens", "lips", "necklace"]},
         "run2": {"studio": ["colour", "crown"], "dress": ["dress 4", "wig 5"]},
         "run3": {"studio": ["nose ring", "necklace"], "dress": ["dress 5"]}}


class Player:
    """One run: the driver, the event cursor, the ads met and the screenshots."""

    def __init__(self, game, run):
        self.g = game
        self.run = run
        self.cursor = 0
        self.met = []     # full-screen ads closed by a tap, in order: "AppOpen", ...
        self.seen = []    # every event read so far
        self.shots = 0
        self.draw_calls = {}
        self.bought = []  # the locks this run opened, in order
        self.videos = 0   # coin videos watched

    # ---- events and ads -----------------------------------------------------------------

    def read_events(self):
        answer = self.g.events(since=self.cursor)
        self.cursor = answer["next"]
        self.seen.extend(answer["events"])
        return answer["events"]

    def events_of(self, kind, **match):
        self.read_events()
        return [e for e in self.seen
                if e["kind"] == kind and all(e.get(k) == v for k, v in match.items())]

    def ad_on_screen(self):
        screen = self.g.ad_screen()
        return screen if screen["showing"] else None

    def tap_close_box(self, watch=False):
        """Waits until the ad on screen shows its close box (with `watch`, until it has run
        its length), taps the box, and returns the format closed."""
        ad = self.ad_on_screen()
        assert ad, "no ad on screen"
        wait = ad["closeAfter"] - ad["shownFor"]
        if watch:
            wait = max(wait, ad["length"] - ad["shownFor"])
        if wait > 0:
            self.g.step(seconds=wait + 0.05)
            ad = self.ad_on_screen()
        assert ad["closable"], "the close box shows after %s s" % ad["closeAfter"]
        x, y = ad["closeBox"]
        tapped = self.g.tap(x=x, y=y, space="screen")
        assert tapped["ad"] == "the %s ad" % kind_name(ad["format"]), tapped
        self.g.step(frames=2)
        self.met.append(ad["format"])
        return ad["format"]

    def close_ads(self):
        """Closes, by tapping its close box, every full-screen ad that is on screen."""
        for _ in range(10):
            if not self.ad_on_screen():
                self.read_events()
                return
            self.tap_close_box()
        raise AssertionError("ads keep coming: %s" % self.met)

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
        return os.path.join(SCREENS, name)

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
        """Presses the tool where it lies, carries it over the points a frame each, lets go."""
        self.close_ads()
        answer = self.g.drag(path=tool, via=points[:-1], to=points[-1],
                             seconds=len(points) / 60.0)
        assert answer["hit"] == tool, "pressed %s, landed on %r" % (tool, answer["hit"])

    def tool_done(self, tool, component):
        return component not in self.g.find(path=tool)["components"]

    def kills(self):
        return self.g.get(path="Comb", component="Combdrag", field="laceCounter")["value"]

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
            coins = self.coins()
            self.sweep(tool, self.targets(field))
            self.step(2.2)
            assert self.coins() == coins + WASH_AWARDS[tool], \
                "%s stage credits %d: %d -> %d" % (tool, WASH_AWARDS[tool], coins, self.coins())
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
        for _ in range(40):
            for child in self.g.children(path="LiceBoard/Lice")["children"]:
                if self.kills() >= 19 or not self.g.find(path="LiceBoard")["activeInHierarchy"]:
                    break
                self.close_ads()
                # A louse under another is refused (the one on top would take the finger).
                self.g.attempt("click", path="LiceBoard/Lice/" + child["name"])
            if self.kills() >= 19:
                break
            self.step(0.2)  # the ones left crawl out from under the others
        assert self.kills() == 19, "lice tapped away: %d of 19" % self.kills()
        self.step(1.5)
        self.shot("washing_done")


    # ---- the studio -----------------------------------------------------------------------

    def guide_points(self, guide):
        kids = self.g.children(path="Guides/" + guide)["children"]
        return [self.g.find(path="Guides/%s/%s" % (guide, c["name"]))["position"][:2]
                for c in kids[1:]]

    def trace(self, tool, guide):
        """Drags the tool from where it rests along the guide's points; it bounces home."""
        pts = self.guide_points(guide)
        self.close_ads()
        self.g.drag(path=tool, to=pts[-1], via=pts[:-1], seconds=0.6)
        self.step(1.1)

    def shown(self, path):
        return self.g.find(path=path)["activeInHierarchy"]

    def studio(self, hair, guides, buys):
        """The back view by drags (scissors for hairstyles 1, 3 and 4, then every guide the
        brush is shown, the brooch onto its spot), then the front: a colour, each jewellery
        tab, the studio locks in `buys` bought and worn; leaves for the make-up."""
        g = self.g
        self.step(1.1)
        if hair in (1, 3, 4):
            self.trace("Scissor", "LeftToRight")
            self.step(1.2)
        traced = []
        for _ in range(10):
            if g.get(path="Brush", component="Brush", field="counter")["value"] == 1:
                break
            shown = [c["name"] for c in g.children(path="Guides")["children"] if c["active"]]
            assert len(shown) == 1, shown
            traced.append(shown[0])
            self.trace("Brush", shown[0])
        assert traced == guides, traced
        self.step(1.2)
        assert self.shown("BrouchStage"), "the brooch stage follows the brushing"
        self.shot("studio_back")
        spot = g.find(path="BrouchStage/Spot")["position"][:2]
        self.close_ads()
        g.drag(path="BrouchStage/Brooch", to=spot, via=[[0, 0]], seconds=0.4)
        self.step(0.6)
        assert not self.shown("Back"), "the brooch turned the character to the front"
        self.step(1.1)  # the colour panel slides in
        self.click("Canvas/Colors/ColorPanel/Scroll/Content/2")
        self.step(1.1)
        if "colour" in buys:
            self.buy_in_studio("colour")
        self.click("Canvas/JewelleryBtn")
        self.step(1.1)
        for name, tab in JEWELLERY_TABS.items():
            self.click("Canvas/JewelleryTabs/" + tab)
            self.step(1.1)
            item = STUDIO_LOCKS[name][0]
            self.click(item.rsplit("/", 1)[0] + "/1")
            if name in buys:
                self.buy_in_studio(name)
        self.step(1.1)  # the exits slide in
        self.shot("studio_front")
        self.click("Canvas/Exits/MakeUpBtn")
        self.wait_scene("MakeUp&DressUp")

    def buy_in_studio(self, name):
        item, price = STUDIO_LOCKS[name]
        coins = self.coins()
        assert coins >= price, "%d coins for the %s at %d" % (coins, name, price)
        assert not self.g.get(path=item, component="Button", field="interactable")["value"]
        self.click(item + "/Lock/CoinLock")
        self.g.step(frames=2)
        assert self.coins() == coins - price, "the %s costs %d: %d -> %d" % (
            name, price, coins, self.coins())
        assert not self.shown(item + "/Lock"), "the %s is open" % name
        self.click(item)
        self.bought.append(name)

    # ---- braiding -------------------------------------------------------------------------

    def braided_is(self, character, hair):
        """The braiding scenes show the chosen character from behind, in her hair colour."""
        shown = [c["name"] for c in self.g.children(path="Girl")["children"] if c["active"]]
        assert shown == [str(character)], "braided from behind: %s" % shown
        colour = self.g.get(path="Hair", component="Sprite", field="color")["value"]
        want = [int(hair[k:k + 2], 16) / 255 for k in (1, 3, 5)] + [1]
        assert all(abs(a - b) < 0.002 for a, b in zip(colour, want)), \
            "her hair colour %s, not %s" % (colour, hair)

    def braid(self, scene, character, hair):
        """Every arrow of the braiding scene traced checkpoint to checkpoint by one finger,
        Next, a few decorations thrown onto the braid, Next again to the make-up."""
        g = self.g
        self.step(0.5)
        self.braided_is(character, hair)
        self.shot("braiding")
        arrows = [c["name"] for c in g.children(path="Arrows")["children"]]
        for arrow in arrows:
            assert self.shown("Arrows/%s/Coll1" % arrow), "%s is shown in its turn" % arrow
            pts = [g.find(path="Arrows/%s/Coll%d" % (arrow, k))["position"][:2]
                   for k in range(1, 5)]
            self.close_ads()
            g.drag(from_=pts[0], via=pts[1:-1], to=pts[-1], seconds=0.8)
            self.step(2.0)  # the braid section plays, the next arrow comes
        sections = [c for c in g.children(path="Sections")["children"]]
        assert all(c["active"] for c in sections), "every braid section shows"
        while g.find(path="Canvas/NextBtn")["localScale"][0] < 1:
            self.step(0.25)
        self.shot("braided")
        self.click("Canvas/NextBtn")
        self.wait_scene("7.BraidDecoration")
        self.braided_is(character, hair)
        for k in (0, 2, 5):
            self.click("Canvas/Buttons/Decor%d" % k)
            self.step(0.7)  # the throw lands before the next one
        self.step(3.0)  # the Next button grows in at 4 s
        self.shot("decorated")
        self.click("Canvas/NextBtn")
        self.wait_scene("MakeUp&DressUp")

    # ---- dress-up and the final show --------------------------------------------------------

    def item(self, q, i):
        return "%s/Panels/Panel%d/Items/%d" % (DRESS, q, i)

    def reveal(self, q, i):
        """Drags the category's tray until its item i is well inside the screen."""
        for _ in range(4):
            x, y = self.g.find(path=self.item(q, i))["screen"]
            if 60 <= x <= 480:
                return
            dx = max(-200, min(200, 270 - x))
            start = 270 - dx / 2
            self.close_ads()
            self.g.drag(from_=[start, y], to=[start + dx, y], space="screen", seconds=0.4)
            self.step(1.0)
        raise AssertionError("item %d of tray %d stays out of reach" % (i, q))

    def coin_video(self):
        """The too-few-coins popup's video, watched to its end: it pays COIN_VIDEO."""
        coins = self.coins()
        self.click(DRESS + "/CoinsPopup/Video")
        for _ in range(40):
            if self.ad_on_screen():
                break
            self.g.step(seconds=0.25)
        assert self.ad_on_screen()["format"] == "Rewarded", "a coin video plays"
        self.tap_close_box(watch=True)
        self.step(0.5)
        assert self.coins() == coins + COIN_VIDEO, "the video pays %d: %d -> %d" % (
            COIN_VIDEO, coins, self.coins())
        self.videos += 1

    def dress_up(self, buys, finish_to="menu", coin_bar=False):
        """Opens each bought category's locked item (videos first while the balance is
        short of its price), wears it, then the final show and its home button. With
        `coin_bar`, first taps the coin bar's plus: it opens the coin video offer."""
        g = self.g
        self.step(0.5)
        self.shot("dress_up")
        if coin_bar:
            self.click(DRESS + "/CoinBar")
            assert self.shown(DRESS + "/CoinsPopup"), "the coin bar offers coins"
            self.click(DRESS + "/CoinsPopup/Close")
            assert not self.shown(DRESS + "/CoinsPopup")
        for kind, q, i, overlay, price in DRESS_LOCKS:
            if kind not in buys:
                continue
            self.click("%s/mainGrid/Tab%d" % (DRESS, q))
            self.reveal(q, i)
            lock = self.item(q, i) + "/" + overlay
            assert self.shown(lock), "%s starts locked" % kind
            while True:
                self.click(lock)
                assert g.get(path=DRESS + "/UnlockPopup/Price", component="Text",
                             field="text")["value"] == str(price)
                coins = self.coins()
                self.click(DRESS + "/UnlockPopup/Yes")
                if coins >= price:
                    break
                assert self.shown(DRESS + "/CoinsPopup"), "too few coins: the coin offer"
                assert self.pref(overlay) is None, "nothing opens below the price"
                self.coin_video()
            assert not self.shown(lock), "%s opened at %d coins" % (kind, coins)
            assert self.pref(overlay) == 1
            assert self.coins() == coins, "a dress-up item takes no coins"
            self.click(self.item(q, i))
            self.bought.append(kind)
        self.shot("dressed")
        while g.find(path=DRESS + "/mainGrid/Nextbtn")["localScale"][0] < 1:
            self.step(0.25)
        self.click(DRESS + "/mainGrid/Nextbtn")
        self.step(0.5)
        self.shot("final_show")
        self.step(0.6)
        assert self.shown(DRESS + "/FinalPopup"), "the final popup follows the show"
        self.shot("final_popup")
        self.click(DRESS + "/FinalPopup/Home")
        self.wait_scene(finish_to)
        self.step(1)
        self.shot("menu_again")


def kind_name(fmt):
    return {"AppOpen": "app-open", "Interstitial": "interstitial", "Rewarded": "rewarded",
            "Banner": "banner", "MREC": "MREC"}[fmt]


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
        cls.summary = {"drawCalls": {}, "adsClosedByTap": {}}

    @classmethod
    def tearDownClass(cls):
        with open(os.path.join(SCREENS, "summary.json"), "w") as f:
            json.dump(cls.summary, f, indent=1, sort_keys=True)
        if not any(f.endswith(".png") for f in os.listdir(SCREENS)):
            return  # only the checks without a run were asked for
        subprocess.run([os.path.join(ROOT, "tools", "contact_sheet.sh"), SCREENS,
                        os.path.join(ROOT, "build", "artifacts", "contact_sheet.png")],
                       check=True, stdout=subprocess.DEVNULL)

    def record(self, p):
        self.summary["drawCalls"].update(p.draw_calls)
        self.summary["adsClosedByTap"][p.run] = p.met

    def launch_to_menu(self, p, linger=False):
        """Consent, splash, menu. Accepted at once, the app-open ad loads in time to follow the
        menu and is met by touch: a tap beneath it changes nothing, a tap on its close box
        closes it. With `linger` the player reads the consent panel for 12 s first (the
        app-open ad is then still loading when the menu asks, and does not show)."""
        g = p.g
        self.assertEqual(g.scene()["scene"], "Launch")
        self.assertTrue(g.find(path="Canvas/Consent")["activeInHierarchy"],
                        "the consent panel shows on a fresh install")
        g.step(seconds=0.5)
        p.shot("launch_consent")
        if linger:
            g.step(seconds=12)
            self.assertEqual(g.scene()["scene"], "Launch",
                             "nothing leaves the launch before Accept")
        p.read_events()
        self.assertEqual([e for e in p.seen if e["kind"].startswith("ad_")], [],
                         "no ad event before Accept")
        p.click("Canvas/Consent/Panel/AcceptBtn")
        self.assertIsNone(p.pref("PrivacyPolicy"), "a grown-up answers first")
        grown_up.answer(g)
        self.assertEqual(p.pref("PrivacyPolicy"), 1)
        g.wait(scene="GameSplash", timeout=5)
        g.step(seconds=0.5)
        p.shot("game_splash")
        g.wait(scene="menu", timeout=5)
        if not linger:
            self.meet_the_app_open_ad(p)
        g.step(seconds=0.5)
        self.assertIsNone(p.ad_on_screen())
        p.shot("menu")
        if p.run == "run1":
            _, _, rows = read_png(os.path.join(SCREENS, "run1_%02d_menu.png" % p.shots))
            colours = {px for row in rows[::40] for px in row[::20]}
            self.assertGreater(len(colours), 40, "the menu is a real picture, not a flat colour")

    def meet_the_app_open_ad(self, p):
        """The app-open ad the menu asks for, met by touch: a click under it is refused, taps
        beneath it reach nothing, a tap on its close box closes it."""
        g = p.g
        for _ in range(40):
            if p.ad_on_screen():
                break
            g.step(seconds=0.25)
        ad = p.ad_on_screen()
        self.assertTrue(ad, "an app-open ad covers the menu")
        self.assertEqual(ad["format"], "AppOpen")
        refused = g.attempt("click", path="Canvas/SalonBtn")
        self.assertFalse(refused["ok"])
        self.assertTrue(refused["error"].startswith("the app-open ad covers Canvas/SalonBtn"),
                        refused["error"])
        x, y = g.find(path="Canvas/SalonBtn")["screen"]
        loads = len(p.events_of("scene_load"))
        for _ in range(3):  # taps beneath the ad, as a child would, all over the button
            self.assertEqual(g.tap(x=x, y=y, space="screen")["ad"], "the app-open ad")
        g.step(seconds=1)
        self.assertEqual(g.scene()["scene"], "menu", "nothing beneath the ad heard the taps")
        self.assertEqual(len(p.events_of("scene_load")), loads)
        self.assertTrue(p.ad_on_screen()["closable"])
        shot = p.shot("menu_app_open_ad")
        _, _, rows = read_png(shot)
        box = p.ad_on_screen()["closeBoxRect"]
        cx = int(box[0] + box[2] / 2)
        self.assertGreater(sum(rows[int(box[1]) + 3][cx][:3]), 600, "the close box is drawn")
        self.assertEqual(p.tap_close_box(), "AppOpen")
        self.assertIsNone(p.ad_on_screen(), "a tap on its close box closed it")
        self.assertTrue(p.events_of("ad_closed", format="AppOpen"))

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
            g.wait(scene="HairWashing")
            # The washing start asks for an interstitial: it covers the tools until tapped away.
            for _ in range(20):
                if p.ad_on_screen():
                    break
                g.step(seconds=0.25)
            ad = p.ad_on_screen()
            self.assertTrue(ad and ad["format"] == "Interstitial", "the washing's interstitial")
            refused = g.attempt("drag", path="OilDropper", to=[0, 0])
            self.assertTrue(refused["error"].startswith("the interstitial ad covers OilDropper"))
            p.shot("washing_interstitial")
            self.assertEqual(p.tap_close_box(), "Interstitial")
            self.assertEqual(p.pref("HairNumber"), 5)
            p.wash(3)
            self.assertEqual(p.coins(), 80, "the washing credits 30 coins")
            p.click("Canvas/MakingBtn")
            p.wait_scene("6.HairBraided3")
            p.braid("6.HairBraided3", 3, MIA_HAIR)
            shown = [c["name"] for c in g.children(path=DRESS_D + "/World/Characters")["children"]
                     if c["active"]]
            self.assertEqual(shown, ["3"], "the make-up dresses Mia")
            p.dress_up(PLANS["run1"]["dress"])
            self.assertEqual(p.bought, PLANS["run1"]["dress"])
            self.assertEqual(p.coins(), 80 + COIN_VIDEO * p.videos)
            loads = [e["scene"] for e in p.events_of("scene_load")]
            self.assertEqual(loads, ["Launch", "GameSplash", "menu", "SalonEntry",
                                     "CharacterSelection_vorla", "HairSelection_vorla",
                                     "HairWashing", "6.HairBraided3", "7.BraidDecoration",
                                     "MakeUp&DressUp", "menu"])
            self.assertIsNone(p.ad_on_screen())
            self.assertEqual(p.met[:2], ["AppOpen", "Interstitial"])
            self.record(p)

    def test_run2_video_unlocks_character2_hairstyle2_studio(self):
        with fresh_game() as g:
            p = Player(g, "run2")
            self.launch_to_menu(p, linger=True)
            self.menu_to_characters(p)
            p.click("Canvas/RightArrow")
            card = "Canvas/Cards/2"
            self.assertTrue(g.find(path=card)["activeInHierarchy"])
            self.assertFalse(g.get(path=card, component="Button", field="interactable")["value"])
            self.assertTrue(g.find(path=card + "/Lock")["activeInHierarchy"])
            p.shot("characters_2_locked")

            def video():
                for _ in range(40):  # a video loads a little after the last one closed
                    if p.events_of("ad_loaded", format="Rewarded"):
                        break
                    g.step(seconds=0.5)
                p.click(card + "/Lock/WatchVideos")
                for _ in range(40):
                    ad = p.ad_on_screen()
                    if ad:
                        return ad
                    g.step(seconds=0.25)
                self.fail("no video came")

            # Closed as soon as its close box shows: no reward.
            ad = video()
            self.assertEqual(ad["format"], "Rewarded")
            p.shot("characters_2_video")
            self.assertLess(ad["closeAfter"], ad["length"])
            self.assertEqual(p.tap_close_box(), "Rewarded")
            p.step(0.5)
            self.assertEqual(p.events_of("ad_reward"), [])
            self.assertNotEqual(p.pref("ch"), 1, "a video closed early pays nothing")
            self.assertTrue(g.find(path=card + "/Lock")["activeInHierarchy"])
            # Watched to its end, then closed by a tap: the second character opens.
            p.seen.clear()
            p.cursor = g.events()["next"]
            video()
            self.assertEqual(p.tap_close_box(watch=True), "Rewarded")
            p.step(0.5)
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
            self.assertEqual(p.coins(), 80)
            p.click("Canvas/MakingBtn")
            p.wait_scene("HairMaking")
            sides = ["LeftArrow", "RighttArrow"] * 3 + ["circularArrow"]
            p.studio(2, sides, PLANS["run2"]["studio"])
            self.assertEqual(p.coins(), 80 - 30 - 40)
            self.assertTrue(p.shown("CharVorla/Front2"), "Ruby is carried to the make-up")
            p.dress_up(PLANS["run2"]["dress"])
            self.assertEqual(p.bought, PLANS["run2"]["studio"] + PLANS["run2"]["dress"])
            self.assertEqual(p.coins(), 10 + COIN_VIDEO * p.videos)
            self.assertEqual([e["scene"] for e in p.events_of("scene_load")][-4:],
                             ["HairWashing", "HairMaking", "MakeUp&DressUp", "menu"])
            self.assertIsNone(p.ad_on_screen())
            self.record(p)

    def test_run3_a_boy_styled_in_the_studio(self):
        with fresh_game() as g:
            p = Player(g, "run3")
            self.launch_to_menu(p)
            self.menu_to_characters(p)
            p.click("Canvas/BoyBtn")
            p.wait_scene("BoyHairSelection_vorla")
            p.step(0.5)
            p.shot("boy_styles")
            p.click("Canvas/Styles/6")
            p.wait_scene("HairWashing")
            self.assertEqual(p.pref("CharacterNumber"), 6)
            self.assertEqual(p.pref("HairNumber"), 0, "a boy has no girl's hairstyle")
            self.assertTrue(p.shown("Characters/Char6"), "Sam is washed")
            self.assertFalse(p.shown("Characters/Char1"))
            p.wash(6)
            self.assertEqual(p.coins(), 80)
            p.click("Canvas/MakingBtn")
            p.wait_scene("HairMaking")
            p.studio(0, ["LeftArrow"], PLANS["run3"]["studio"])
            self.assertEqual(p.coins(), 80 - 20 - 30)
            self.assertTrue(p.shown("CharVorla/Front6"), "Sam is carried to the make-up")
            p.dress_up(PLANS["run3"]["dress"], coin_bar=True)
            self.assertEqual(p.bought, PLANS["run3"]["studio"] + PLANS["run3"]["dress"])
            self.assertEqual(p.coins(), 30 + COIN_VIDEO * p.videos)
            self.assertEqual([e["scene"] for e in p.events_of("scene_load")][-6:],
                             ["CharacterSelection_vorla", "BoyHairSelection_vorla",
                              "HairWashing", "HairMaking", "MakeUp&DressUp", "menu"])
            self.record(p)

    def test_the_runs_buy_every_salon_lock_once(self):
        """The plans open each lock once, and the locks are all the shipped content holds."""
        studio = sorted(n for plan in PLANS.values() for n in plan["studio"])
        dress = sorted(n for plan in PLANS.values() for n in plan["dress"])
        self.assertEqual(studio, sorted(STUDIO_LOCKS))
        self.assertEqual(dress, sorted(lock[0] for lock in DRESS_LOCKS))

        def objects(node):
            yield node
            for child in node.get("children", []):
                yield from objects(child)

        with open(os.path.join(ROOT, "content", "scenes", "HairMaking.json")) as f:
            making = json.loads(f.read())
        shipped = [c["lockItems"] for o in making["objects"] for n in objects(o)
                   for c in n.get("components", []) if c.get("type") == "Economy2"]
        self.assertEqual(sorted(sum(shipped, [])), sorted(i for i, _ in STUDIO_LOCKS.values()))
        with open(os.path.join(ROOT, "content", "prefabs", "dressup_screen.json")) as f:
            screen = json.loads(f.read())
        overlays = {n["name"] for o in screen["objects"] for n in objects(o)
                    if n.get("name", "").startswith("DU_")}
        self.assertEqual(overlays, {lock[3] for lock in DRESS_LOCKS})

    def test_relaunch_with_policy_accepted_skips_the_panel(self):
        data = tempfile.mkdtemp(prefix="salon-e2e-relaunch-")
        try:
            with Salon(data=data, seed=SEED) as g:
                g.click(path="Canvas/Consent/Panel/AcceptBtn")
                grown_up.answer(g)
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
