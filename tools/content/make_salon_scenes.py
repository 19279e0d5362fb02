"""Writes the salon line's scenes and prefabs (everything under content/scenes and
content/prefabs except the washing scene and its washing_* prefabs) from a few tables.
Rerun after editing: python3 tools/content/make_salon_scenes.py
"""
import json
import os

from extras_layout import gate_panel, gated, voice_prompt
from scene_blocks import dump

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
PLUM = "#5a3e6b"
WHITE = "#ffffff"


def write(kind, name, data):
    path = os.path.join(ROOT, kind, name + ".json")
    with open(path, "w") as f:
        f.write(dump(data) + "\n")


def rect(pos=(0, 0), size=(100, 100), anchor=None, pivot=None, stretch=False):
    r = {"type": "UiRect"}
    if stretch:
        r.update({"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]})
        return r
    if anchor is not None:
        r["anchorMin"] = list(anchor)
        r["anchorMax"] = list(anchor)
    if pivot is not None:
        r["pivot"] = list(pivot)
    r["anchoredPosition"] = list(pos)
    r["size"] = list(size)
    return r


def obj(name, components=(), children=(), active=True, scale=None, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    if scale is not None:
        o["scale"] = scale
    o.update(extra)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def image(name, sprite, pos=(0, 0), size=None, anchor=None, stretch=False, color=None,
          raycast=None, comps=(), children=(), active=True, scale=None, **extra):
    img = {"type": "Image"}
    if sprite:
        img["sprite"] = sprite
    if color is not None:
        img["color"] = color
    if raycast is not None:
        img["raycastTarget"] = raycast
    return obj(name, [rect(pos, size or (100, 100), anchor, stretch=stretch), img] + list(comps),
               children, active, scale, **extra)


def text(name, value, pos=(0, 0), size=(400, 60), fsize=32, color=PLUM, align=4, anchor=None,
         active=True, comps=()):
    t = {"type": "Text", "text": value, "size": fsize, "color": color}
    if align != 4:
        t["alignment"] = align
    return obj(name, [rect(pos, size, anchor), t] + list(comps), active=active)


def bind(target, component, method, arg=None):
    b = {"target": target, "component": component, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def button(bindings, interactable=True):
    b = {"type": "Button", "onClick": list(bindings)}
    if not interactable:
        b["interactable"] = False
    return b


def canvas(children, name="Canvas", order=0):
    c = {"type": "Canvas", "referenceResolution": [540, 960]}
    if order:
        c["sortingOrder"] = order
    return obj(name, [c], children)


CLICK = bind("SoundManager", "SoundManager_Own", "Click_s")


def sound_manager():
    return {"prefab": "menu_sound_manager", "name": "SoundManager"}


def loading_cover(name="Loading"):
    return {"prefab": "menu_loading_cover", "name": name, "active": False}


# ==== prefabs ====

# ---- shared pieces --------------------------------------------------------------------------

write("prefabs", "menu_sound_manager", {"objects": [obj("SoundManager", [
    {"type": "SoundSource"},
    {"type": "SoundManager_Own",
     "clickSound": ["click_1", "click_2", "click_3"],
     "particleSounds": ["sparkle_1", "sparkle_2"],
     "celebrationSounds": ["cheer_1", "cheer_2"],
     "TelePhone": "telephone", "printer": "printer",
     "light_on": "light_on", "light_off": "light_off",
     "vo_blowr": "vo_blower", "vo_boom": "vo_boom", "vo_dust_remover": "vo_dust_remover",
     "vo_paintbrush": "vo_paintbrush", "vo_shower": "vo_shower",
     "vo_spider_boom": "vo_spider_boom", "vo_spounge": "vo_sponge", "vo_viper": "vo_wiper",
     "vo_pluck_leaves": "vo_pluck_leaves", "vo_put_strawberry": "vo_put_strawberry"}])]})

# The cover shown while the next scene loads: the loading picture and a turning spinner.
write("prefabs", "menu_loading_cover", {"objects": [image(
    "Loading", "shared/loading_cover", stretch=True, children=[
        image("Spinner", "shared/spinner", (0, -40), (120, 120), comps=[
            {"type": "TweenRotateHelper", "EndingRotation": [0, 0, -360], "loopType": 1,
             "time": 1.2}]),
        text("Label", "Loading...", (0, -140), (400, 60), 40, PLUM)])]})

write("prefabs", "menu_home_button", {"objects": [image(
    "HomeBtn", "shared/btn_home", (-70, -62), (100, 100), anchor=(1, 1),
    comps=[button([])])]})

# The salon coin bar: Economy writes the saved balance into Total every frame. The salon
# screens offer no coin video, so their bar has no "+".
write("prefabs", "select_coin_bar", {"objects": [image(
    "CoinBar", "shared/coin_bar_plain", (124, -50), (220, 76), anchor=(0, 1), raycast=False,
    comps=[{"type": "Economy", "Total": "CoinBar/Total"}],
    children=[text("Total", "0", (24, 1), (124, 56), 36, WHITE)])]})

# A character's delight at a stage's end or a finished look (CharacterCheer): her or his
# own voice, a jingle or a cheer, and confetti. Scenes bind their stage-end hooks to its
# React and Celebrate, set "body" to what hops, and place it where the bursts start.
VOICES = ["voice_%d" % n for n in range(1, 8)]


def confetti(name, burst, speed, size, colors, seed):
    return obj(name, [{"type": "Particles", "burst": burst, "rate": 0, "duration": 0.2,
                       "lifetime": 1.6, "speed": speed, "direction": 90, "spread": 150,
                       "radius": 0.4, "gravity": 6, "startSize": size, "endSize": size * 0.7,
                       "startColor": colors[0], "endColor": colors[1],
                       "sprite": "shared/confetti", "order": 40, "seed": seed}])


write("prefabs", "shell_cheer", {"objects": [obj("Cheer", [
    {"type": "SoundSource"},
    {"type": "CharacterCheer", "voices": VOICES, "jingles": ["complete_1", "complete_2"],
     "cheers": ["cheer_1", "cheer_2"], "confetti": "./Confetti", "bigConfetti": "./BigConfetti"}],
    [confetti("Confetti", 36, 6, 0.14, ([1, 0.45, 0.7, 1], [0.6, 0.5, 1, 0]), 5),
     confetti("BigConfetti", 90, 8.5, 0.17, ([1, 0.85, 0.3, 1], [0.4, 0.8, 1, 0]), 9)])]})

# ---- selection ------------------------------------------------------------------------------


def ui_eyes():
    """A Blinking eye pair for a front view at scale 1 (child 0 open, child 1 closed)."""
    def eye(name, x):
        return image(name, "characters/eye_open", (x, 0), (50, 58), raycast=False, children=[
            image("Pupil", "characters/pupil", (0, -3), (26, 26), raycast=False)])
    return obj("Eyes", [rect((0, -10), (150, 60)), {"type": "Blinking"}], [
        obj("Open", [rect(stretch=True)], [eye("EyeL", -45), eye("EyeR", 45)]),
        obj("Closed", [rect(stretch=True)], [
            image("EyeL", "characters/eye_closed", (-45, 0), (50, 30), raycast=False),
            image("EyeR", "characters/eye_closed", (45, 0), (50, 30), raycast=False)],
            active=False)])


# A character card button: child 0 the face, 1 the name, 2 a sparkle, 3 the lock overlay.
write("prefabs", "select_character_card", {"objects": [image(
    "Card", "select/card", (0, 0), (340, 460), comps=[button([])], children=[
        image("Face", "characters/char1_front", (0, 40), (440, 560), raycast=False, scale=0.66,
              children=[ui_eyes()]),
        text("Name", "Lily", (0, -186), (300, 56), 42, PLUM),
        image("Spark", "shared/sparkle", (132, 192), (40, 40), raycast=False, comps=[
            {"type": "TweenScaleHelper", "EndPoint": [1.3, 1.3, 1], "loopType": 2, "time": 0.8}]),
        # Over the picture only: the name below stays readable.
        image("Lock", "shared/lock_overlay", (0, 36), (324, 372), color=[1, 1, 1, 0.92],
              active=False, children=[
                  # A card locked by video binds the offer's click and reward in its scene.
                  image("WatchVideos", "shared/btn_video", (0, -110), (240, 96), comps=[
                      button([]), {"type": "RewardedAdAdapter"},
                      {"type": "BtnAnim", "RandNum": 0}], children=[
                      text("Label", "Unlock", (44, 2), (140, 64), 36, WHITE)])])])]})

write("prefabs", "select_style_tile", {"objects": [image(
    "Tile", "hair_select/tile", (0, 0), (160, 160), comps=[button([])], children=[
        image("Icon", "hair_select/style_1", (0, 0), (136, 136), raycast=False)])]})

# ---- salon entry (world) --------------------------------------------------------------------


def sprite(name, pic, pos, order, active=True, children=(), comps=(), scale=None):
    o = obj(name, [{"type": "Sprite", "sprite": pic, "order": order}] + list(comps), children,
            active, scale, position=list(pos))
    return o


def world_eye(name, x):
    return sprite(name, "characters/eye_open", (x, 0), 6, children=[
        sprite("Pupil", "characters/pupil", (0, -0.03), 7, comps=[{"type": "Eye"}])])


write("prefabs", "entry_character", {"objects": [sprite(
    "Character", "characters/char1_front", (0, 0), 5, children=[
        obj("Eyes", [{"type": "Blinking"}], [
            obj("Open", children=[world_eye("EyeL", -0.45), world_eye("EyeR", 0.45)]),
            obj("Closed", children=[
                sprite("EyeL", "characters/eye_closed", (-0.45, 0), 6),
                sprite("EyeR", "characters/eye_closed", (0.45, 0), 6)], active=False)],
            position=[0, -0.1]),
        sprite("Lids", "characters/char1_lids", (0, -0.1), 8, active=False)])]})

# ==== scenes ====

with open(os.path.join(ROOT, "settings", "characters.json")) as _f:
    CHARACTERS = json.load(_f)["characters"]  # tools/content/make_characters.py
CHARACTER_NAMES = [c["name"] for c in CHARACTERS]
BOYS = [c["number"] for c in CHARACTERS if c["boy"]]


def music(clip):
    return obj("Music", [{"type": "SoundSource", "clip": clip, "loop": True,
                          "playOnAwake": True, "volume": 0.6}])

# ---- Launch: ad manager, consent popup over the studio splash -------------------------------

PUB = "ca-app-pub-4713902685531870"


def ad_manager():
    return obj("AdsManager", [
        {"type": "AdsManager",
         "PersonalizedAds": False, "IsForFamily": True, "TestAds": False,
         "Admob": "AdsManager", "Applovin": "AdsManager", "InternetSpeed": "AdsManager",
         "RemoteSettings": "AdsManager",
         "AppID": PUB + "~6402178855",
         "BannerIDs": [PUB + "/1180375021", PUB + "/1180375022", PUB + "/1180375023"],
         "MrecIDs": [PUB + "/2291486131", PUB + "/2291486132"],
         "InterstitialIDs": [PUB + "/3302597241", PUB + "/3302597242", PUB + "/3302597243"],
         "RewardedIDs": [PUB + "/4413608351", PUB + "/4413608352"],
         "AppOpenIDs": [PUB + "/5524719461", PUB + "/5524719462"],
         "MaxBanner": "7c1f0e4b9a2d3815", "MaxInterstitial": "8d2a1f5c0b3e4926",
         "MaxRewarded": "9e3b2a6d1c4f5a37",
         "PrivacyPolicy": "https://ostragames.example.com/privacy-policy",
         "MoreGames": "https://ostragames.example.com/games",
         "textToShare": "Look at my new hairstyle from Salon!"},
        {"type": "AdNetworkAdmob"}, {"type": "AdNetworkAppLovin"},
        {"type": "InternetSpeedTest"}, {"type": "FetchAdsRemoteSettings"}])


def launch():
    letters = [image("O%d" % i, "launch/ostra_%d" % (i + 1), (-180 + 90 * i, -70), (90, 120),
                     color=[1, 1, 1, 0], raycast=False) for i in range(5)]
    # Each piece starts 60 left of its place: the splash slides it in by 60.
    pieces = {
        "ArmLeft": ("launch/zund_arm_left", (-105 - 60, -20), (80, 90)),
        "ArmRight": ("launch/zund_arm_right", (105 - 60, -20), (80, 90)),
        "Body": ("launch/zund_body", (0 - 60, -30), (200, 200)),
        "Face": ("launch/zund_face", (0 - 60, 10), (120, 80)),
        "Hat": ("launch/zund_hat", (0 - 60, 80), (120, 90)),
    }
    zund_children = [image(n, s, p, z, raycast=False, active=False)
                     for n, (s, p, z) in pieces.items()]
    zund_order = ["Body", "Face", "ArmLeft", "ArmRight", "Hat"]
    splash = obj("Splash", [
        rect(stretch=True),
        {"type": "SplashLumiroot",
         "Ostra": ["Canvas/Splash/Letters/O%d" % i for i in range(5)],
         "Zund": ["Canvas/Splash/ZundParent/" + n for n in zund_order],
         "ZundParent": "Canvas/Splash/ZundParent",
         "OnSplashEnd": [bind("Loader", "LoadScene", "LoadMe")]},
        {"type": "SplashPopup", "PolicyPanel": "Canvas/Consent"},
        {"type": "SoundSource", "clip": "splash_jingle", "playOnAwake": True}], [
        obj("ZundParent", [rect((0, 150), (260, 280))], zund_children),
        obj("Letters", [rect((0, 0), (450, 120))], letters)])
    body = ("Welcome to the salon! We show ads to keep the game free, and we never "
            "personalise them for children. Please read our privacy policy and tap Accept "
            "to play.")
    consent = image("Consent", "shared/dim", stretch=True, active=False, children=[
        image("Panel", "launch/consent_panel", (0, 0), (480, 620), children=[
            text("Title", "Hello!", (0, 150), (420, 60), 46, PLUM),
            text("Body", body, (0, 10), (410, 230), 28, PLUM),
            # Consent and the privacy page are for a grown-up: both ask first.
            image("AcceptBtn", "shared/btn_green", (0, -165), (260, 96), comps=gated(
                "Canvas/Consent/Panel/AcceptBtn",
                [bind("Canvas/Splash", "SplashPopup", "Accept")]), children=[
                text("Label", "Accept", (0, 2), (240, 70), 40, WHITE)]),
            image("PrivacyLink", "launch/btn_privacy_link", (0, -255), (260, 70), comps=gated(
                "Canvas/Consent/Panel/PrivacyLink",
                [bind("Canvas/Splash", "SplashPopup", "VisitWebsite")]), children=[
                text("Label", "Privacy policy", (0, 1), (240, 56), 30, "#3a7bd5")])])])
    write("scenes", "Launch", {"objects": [
        ad_manager(),
        obj("Loader", [{"type": "LoadScene"}]),
        # Fills the promotion's cache here: the game splash leaves after 1.5 s, too soon.
        {"prefab": "services_preloader", "name": "CrossPromoPreload"},
        canvas([image("Bg", "launch/bg", stretch=True), splash, consent]),
        gate_panel()]})


def game_splash():
    write("scenes", "GameSplash", {"objects": [
        obj("Splash", [{"type": "SplashObj"},
                       {"type": "SoundSource", "clip": "sparkle_1", "playOnAwake": True}]),
        canvas([
            image("Bg", "splash/bg", stretch=True),
            image("Logo", "menu/logo", (0, 60), (480, 360), raycast=False, comps=[
                {"type": "TweenScaleHelper", "EndPoint": [1.05, 1.05, 1], "loopType": 2,
                 "time": 0.75}])])]})


# ---- menu -----------------------------------------------------------------------------------

def menu():
    def round_btn(name, sprite, x, method, size=92, way_out=False, target=("Menu", "MainmenuObj"),
                  comps=()):
        action = [bind(target[0], target[1], method)]
        own = (gated("Canvas/" + name, action, before=[CLICK]) if way_out
               else [button([CLICK] + action)])
        return image(name, sprite, (x, 160), (size, size), anchor=(0.5, 0),
                     comps=own + list(comps))
    privacy_body = ("We care about your privacy. This game shows ads that are not "
                    "personalised and collects no personal data. Read the full policy on "
                    "our website.")
    write("scenes", "menu", {"objects": [
        obj("Menu", [{"type": "MainmenuObj",
                      "PLayBtn": "Canvas/PlayBtn", "PrivacyPolicy": "Canvas/PrivacyPanel",
                      "MainPanel": "Canvas/Backdrop", "AdsCallerObj": "Canvas/FreeCoins",
                      "SoundBtn": "Canvas/SoundBtn",
                      "SoundOff": "menu/btn_sound_off", "SOundOn": "menu/btn_sound_on"}]),
        obj("Loader", [{"type": "LoadingBarScript"}]),
        obj("Coins", [{"type": "Economy2"}]),
        obj("Music", [{"type": "SoundSource", "clip": "menu_music", "loop": True,
                       "playOnAwake": True}]),
        sound_manager(),
        # Services (tools/content/make_services.py): the rate panel, whose store button also
        # opens the store page, the offline popup and the analytics start.
        # Every way out asks a grown-up first (tools/content/extras_layout.py).
        {"prefab": "services_rate_panel", "name": "Rate", "overrides": {"Panel/Box/RateBtn": {
            "components": gated("Rate/Panel/Box/RateBtn", [
                bind("Rate", "RateUs", "GoingToStore"), bind("Menu", "MainmenuObj", "RatUs_Click"),
                bind("Rate", "RateUs", "HideAllPanel")], before=[CLICK])}}},
        {"prefab": "services_offline_popup", "name": "OfflinePopup"},
        {"prefab": "services_analytics", "name": "Analytics"},
        canvas([
            image("Bg", "menu/bg", stretch=True),
            {"prefab": "services_promo_card", "name": "CrossPromo", "overrides": {
                "PromoImage": {"components": [{"type": "GrownUpGate"}]},
                "PromoImage/PlayBtn": {"components": [{"type": "GrownUpGate"}]}}},
            image("PlayBtn", "menu/btn_play", (-118, 10), (210, 210), comps=[
                button([CLICK, bind("Menu", "MainmenuObj", "PlayClick")]),
                {"type": "BtnAnim", "RandNum": 0}]),
            image("SalonBtn", "menu/btn_salon", (118, 10), (210, 210), comps=[
                button([CLICK, bind("Loader", "LoadingBarScript", "LoadScene", "SalonEntry")]),
                {"type": "BtnAnim", "RandNum": 1}]),
            round_btn("SoundBtn", "menu/btn_sound_on", -208, "SoundControl"),
            # The voice prompts' switch, beside the sound switch.
            round_btn("VoiceBtn", "menu/btn_voice_on", -104, "Toggle",
                      target=("Canvas/VoiceBtn", "VoiceSwitch"), comps=[
                          {"type": "VoiceSwitch", "On": "menu/btn_voice_on",
                           "Off": "menu/btn_voice_off"}]),
            round_btn("PrivacyBtn", "menu/btn_privacy", 0, "PrivacyClick"),
            round_btn("RateBtn", "menu/btn_rate", 104, "RatUs_Click", way_out=True),
            round_btn("MoreGamesBtn", "menu/btn_more_games", 208, "MoreGames_Click", way_out=True),
            image("GalleryBtn", "menu/btn_gallery", (-70, -70), (100, 100), anchor=(1, 1),
                  comps=[button([CLICK, bind("Gallery", "LookGallery", "Open")])]),
            text("PlayLabel", "Play", (-118, -120), (200, 56), 44, PLUM),
            text("SalonLabel", "Salon", (118, -120), (200, 56), 44, PLUM),
            image("Logo", "menu/logo", (0, -180), (400, 300), anchor=(0.5, 1), raycast=False),
            image("FreeCoins", "shared/btn_video", (0, -205), (240, 96), active=False, comps=[
                button([CLICK, bind("Canvas/FreeCoins", "RewardedAdAdapter", "CallRewardedAd")]),
                {"type": "RewardedAdAdapter", "PlacementName": ["MenuFreeCoins"],
                 "OnRewardComplete": [bind("Coins", "Economy2", "UpdateCoins", 20)]}],
                children=[text("Label", "+20", (44, 2), (130, 64), 40, WHITE)]),
            image("Backdrop", "shared/dim", stretch=True, active=False),
            image("PrivacyPanel", "shared/panel", (0, 0), (460, 560), active=False, children=[
                text("Title", "Privacy", (0, 220), (360, 56), 40, PLUM),
                text("Body", privacy_body, (0, 60), (400, 250), 30, PLUM),
                image("AcceptBtn", "shared/btn_green", (0, -120), (260, 96), comps=[
                    button([CLICK, bind("Menu", "MainmenuObj", "Accept_Click")])], children=[
                    text("Label", "Accept", (0, 2), (240, 70), 40, WHITE)]),
                image("VisitBtn", "shared/btn_blue", (0, -220), (260, 96), comps=gated(
                    "Canvas/PrivacyPanel/VisitBtn",
                    [bind("Menu", "MainmenuObj", "VisitSite_Click")], before=[CLICK]), children=[
                    text("Label", "Read policy", (0, 2), (240, 70), 36, WHITE)])]),
        ]),
        {"prefab": "gallery_panel", "name": "Gallery"},
        voice_prompt("vo_prompt_menu", tap=(-118, 10)),
        gate_panel()]})


def loading_scene():
    write("scenes", "LoadingScene", {"objects": [
        obj("Loader", [{"type": "LoadingObj"}]),
        canvas([{"prefab": "menu_loading_cover", "name": "Loading"},
                {"prefab": "services_native_ad", "name": "NativeAd"}])]})


# ---- salon entry ----------------------------------------------------------------------------

ENTRY_CHARACTERS = [(1, -1.45), (6, 0), (3, 1.45)]  # two girls and a boy in the window
LIGHTS = 9


def salon_entry():
    chars = []
    for k, (n, x) in enumerate(ENTRY_CHARACTERS):
        chars.append({"prefab": "entry_character", "name": "Friend%d" % k,
                      "position": [x, 0.1, 0], "scale": 0.46,
                      "components": [{"type": "Sprite", "sprite": "characters/char%d_front" % n}],
                      "overrides": {"Lids": {"components": [
                          {"type": "Sprite", "sprite": "characters/char%d_lids" % n}]}}})
    row = {"from": [-1.9, 2.02], "to": [1.9, 2.02], "count": LIGHTS, "kind": "row"}
    write("scenes", "SalonEntry", {"objects": [
        voice_prompt("vo_prompt_enter", tap=(0, -305)),
        obj("Main Camera", [{"type": "Camera", "orthographicSize": 4.8,
                             "background": "#fbe3f0"}], position=[0, 0, -10]),
        obj("Entry", [{"type": "ui",
                       "Lights": ["Lights/On/Light%d" % i for i in range(LIGHTS)],
                       "Eyes": ["Window/Friend%d/Lids" % k for k in range(len(chars))],
                       "loadingPanel": "Canvas/Loading"}]),
        sound_manager(),
        music("salon_music"),
        obj("Shop", [{"type": "Sprite", "sprite": "salon_entry/bg", "order": 0}], [
            obj("Sign", [{"type": "Sprite", "sprite": "salon_entry/sign", "order": 1}],
                position=[0, 3.95])]),
        obj("Lights", children=[
            obj("Off", children=[{"layout": row, "name": "Bulb{i}", "template": {
                "components": [{"type": "Sprite", "sprite": "salon_entry/light_off",
                                "order": 2}]}}]),
            obj("On", children=[{"layout": row, "name": "Light{i}", "active": False,
                                 "template": {"components": [
                                     {"type": "Sprite", "sprite": "salon_entry/light_on",
                                      "order": 3}]}}])]),
        obj("Window", children=chars),
        canvas([
            image("EnterBtn", "salon_entry/btn_enter", (0, 175), (260, 100), anchor=(0.5, 0),
                  comps=[button([CLICK, bind("Entry", "ui", "characterSelection")]),
                         {"type": "BtnAnim", "RandNum": 0}]),
            {"prefab": "menu_home_button", "name": "HomeBtn",
             "components": [rect((50, -50), (84, 84), anchor=(0, 1)),
                            {"type": "HomeBtnObj", "loadingPanel": "Canvas/Loading"},
                            button([CLICK, bind("Canvas/HomeBtn", "HomeBtnObj",
                                                "HomeBtnClick")])]},
            loading_cover()])]})
    # The first light is on when the strip starts.


# ---- selection screens ----------------------------------------------------------------------

def coin_bar():
    return {"prefab": "select_coin_bar", "name": "CoinBar"}


def home(method_target="Controller", comp="characterSelection", method="Home"):
    return {"prefab": "menu_home_button", "name": "HomeBtn",
            "components": [button([CLICK, bind(method_target, comp, method)])]}


def character_selection():
    cards = []
    for n in range(1, 8):
        # A girl picks her hairstyle next; a boy keeps his own haircut and goes to the
        # washing at once, as the boy styles do.
        pick = "boyStyle" if n in BOYS else "SelectCharacter"
        inst = {"prefab": "select_character_card", "name": str(n),
                "components": [button([CLICK, bind("Controller", "characterSelection", pick)])],
                "overrides": {
                    "Face": {"components": [{"type": "Image",
                                             "sprite": "characters/char%d_front" % n}]},
                    "Name": {"components": [{"type": "Text", "text": CHARACTER_NAMES[n - 1]}]}}}
        if n != 1:
            inst["active"] = False
        if n == 2:
            # Locked until a rewarded video: the overlay (child 3) holds the offer.
            inst["components"][0]["interactable"] = False
            inst["overrides"]["Lock"] = {"active": True}
            inst["overrides"]["Lock/WatchVideos"] = {"components": [
                button([CLICK, bind(".", "RewardedAdAdapter", "CallRewardedAd")]),
                {"type": "RewardedAdAdapter", "PlacementName": ["UnlockCharacter"],
                 "OnRewardComplete": [bind("Controller", "characterSelection",
                                           "UnlockSecond")]}]}
        cards.append(inst)
    write("scenes", "CharacterSelection_vorla", {"objects": [
        voice_prompt("vo_prompt_friend", tap=(0, 40)),
        obj("Controller", [{"type": "characterSelection",
                            "characters": ["Canvas/Cards/%d" % n for n in range(1, 8)],
                            "Leftarrow": "Canvas/LeftArrow", "Rightarrow": "Canvas/RightArrow",
                            "loadingPanel": "Canvas/Loading", "ch2": "Canvas/Cards/2",
                            "WatchVideos": "Canvas/Cards/2/Lock/WatchVideos"}]),
        sound_manager(),
        music("salon_music"),
        canvas([
            image("Bg", "select/bg", stretch=True),
            obj("Cards", [rect((0, 40), (340, 460))], cards),
            image("LeftArrow", "shared/arrow_left", (-215, 40), (96, 96), active=False, comps=[
                button([CLICK, bind("Controller", "characterSelection", "LeftArrow")])]),
            image("RightArrow", "shared/arrow_right", (215, 40), (96, 96), comps=[
                button([CLICK, bind("Controller", "characterSelection", "RightArrow")])]),
            image("BoyBtn", "select/btn_boy", (0, 215), (130, 130), anchor=(0.5, 0), comps=[
                button([CLICK, bind("Controller", "characterSelection", "boyScene")])]),
            coin_bar(),
            home(),
            text("Title", "Pick a friend!", (0, -130), (460, 64), 48, PLUM, anchor=(0.5, 1)),
            text("BoyLabel", "Boys", (0, 130), (200, 50), 34, PLUM, anchor=(0.5, 0)),
            loading_cover()])]})


def hair_selection():
    tiles = []
    for n in range(1, 10):
        col, row = (n - 1) % 3, (n - 1) // 3
        tiles.append({"prefab": "select_style_tile", "name": str(n),
                      "components": [rect((-172 + 172 * col, 172 - 172 * row), (160, 160)),
                                     button([CLICK, bind("Controller", "characterSelection",
                                                         "SelectCharacter")])],
                      "overrides": {"Icon": {"components": [
                          {"type": "Image", "sprite": "hair_select/style_%d" % n}]}}})
    write("scenes", "HairSelection_vorla", {"objects": [
        voice_prompt("vo_prompt_style", tap=(-172, 162)),
        obj("Controller", [{"type": "characterSelection", "loadingPanel": "Canvas/Loading"}]),
        sound_manager(),
        music("salon_music"),
        canvas([
            image("Bg", "hair_select/bg", stretch=True),
            obj("Styles", [rect((0, -10), (520, 520))], tiles),
            coin_bar(),
            home(),
            text("Title", "Pick a hairstyle!", (0, -140), (480, 64), 48, PLUM, anchor=(0.5, 1)),
            loading_cover()])]})


# Boy style k shows boy k + 3 and stores his number: the boys are characters 4 to 7.
BOY_STYLES = [(k, n) for k, n in enumerate(BOYS, start=1)]


def boy_selection():
    tiles = []
    for k, (icon, number) in enumerate(BOY_STYLES):
        col, row = k % 2, k // 2
        tiles.append({"prefab": "select_style_tile", "name": str(number),
                      "components": [rect((-115 + 230 * col, 115 - 230 * row), (210, 210)),
                                     button([CLICK, bind("Controller", "characterSelection",
                                                         "boyStyle")])],
                      "overrides": {"Icon": {"components": [
                          rect((0, 0), (180, 180)),
                          {"type": "Image", "sprite": "hair_select/boy_style_%d" % icon}]}}})
    write("scenes", "BoyHairSelection_vorla", {"objects": [
        voice_prompt("vo_prompt_style", tap=(-115, 105)),
        obj("Controller", [{"type": "characterSelection", "loadingPanel": "Canvas/Loading"}]),
        sound_manager(),
        music("salon_music"),
        canvas([
            image("Bg", "hair_select/bg", stretch=True),
            obj("Styles", [rect((0, -10), (460, 460))], tiles),
            coin_bar(),
            home(),
            text("Title", "Pick a boy style!", (0, -140), (480, 64), 48, PLUM, anchor=(0.5, 1)),
            loading_cover()])]})


launch()
game_splash()
menu()
loading_scene()
salon_entry()
character_selection()
hair_selection()
boy_selection()
