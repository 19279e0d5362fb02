#!/usr/bin/env python3
"""Writes the dress-up scenes ("MakeUp&DressUp", "DressUp", "4.DressUp") and their prefabs
(dressup_screen: the controller with its tabs, trays, popups, the scene's own characters,
lenses, lips, wigs and bursts; dressup_character: one front view with the parts the
controller dresses).

Laid out for a 540x960 screen (camera size 4.8, 100 px a unit); the bottom 90 px stay free
for the banner. The character stands at CHARACTER_AT, where the studio's front view stands,
so the scene's lenses, lips and wigs fit every character, the carried one too. Item pictures
and where they sit on the character come from content/art/make_dressup_art.py.
Rerun after editing: python3 tools/content/make_dressup.py
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
CONTENT = os.path.join(HERE, "..", "..", "content")
sys.path.insert(0, os.path.join(CONTENT, "art"))
import make_dressup_art as art  # noqa: E402  (the item pictures and their places)
from extras_layout import voice_prompt  # noqa: E402
from front_order import FRONT_ORDER  # noqa: E402
from scene_blocks import dump, obj  # noqa: E402

PLUM = "#5a3e6b"
WHITE = "#ffffff"
ROOT = "DressUp"              # the prefab's root, carrying DressUpObj
CHARACTER_AT = (0, 0.7)       # the front view's centre, where the studio's stands
BANNER = 90                   # px kept free at the bottom
TAB_BAR = 72                  # px
TRAY = 116                    # px
ITEM = 100                    # px, an item button
ITEM_STEP = 106

# The categories in tab order: the controller's operation, its picture list, the art name,
# the object the scene names the overlays after, and the locked items with their prices.
CATEGORIES = [
    ("BlushBtns", "BlushOns", "blush", "Blush", {5: 30}),
    ("CrownBtns", "CrownS", "crown", "Crown", {5: 60}),
    ("DressBtns", "Dress_S", "dress", "Dress", {4: 90, 5: 150}),
    ("WigsBtns", None, "wig", "Wig", {4: 70, 5: 120}),
    ("EaringsBtns", "Earing_S", "earring", "Earring", {5: 40}),
    ("EyeShadowBtns", "EyeShadow_S", "eyeshadow", "EyeShadow", {5: 50}),
    ("LensBtns", "Lens_S", "lens", "Lens", {5: 80}),
    ("LipsBtns", "Lips_S", "lips", "Lips", {5: 30}),
    ("NecklaceBtns", "Necklace_S", "necklace", "Necklace", {5: 100}),
]
# Drawing order of the parts and the scene's pictures: the studio's, so the carried
# character and the scene's own interleave alike with the lenses, lips and wigs.
ORDER = dict(FRONT_ORDER, character=FRONT_ORDER["body"], default_dress=FRONT_ORDER["top"])


def write(kind, name, data):
    with open(os.path.join(CONTENT, kind, name + ".json"), "w") as f:
        f.write(dump(data) + "\n")


def r(v):
    return round(v, 4)


def picture(kind, i):
    return "dressup/%s_%d" % (kind, i + 1)


def offset(kind):
    """Where a part's object stands, in world units from the character's centre."""
    return list(art.anchor_offset(kind))


# ---- objects ----------------------------------------------------------------------------

def sprite(name, pic, at, order, drawn=True, active=True, children=()):
    s = {"type": "Sprite", "sprite": pic, "order": order}
    if not drawn:
        s["enabled"] = False
    return obj(name, [s], children, active, position=list(at))


def rect(pos=(0, 0), size=(100, 100), anchor=None, pivot=None, stretch=False):
    rc = {"type": "UiRect"}
    if stretch:
        rc.update({"anchorMin": [0, 0], "anchorMax": [1, 1], "size": list(size)})
        return rc
    if anchor is not None:
        rc["anchorMin"] = list(anchor)
        rc["anchorMax"] = list(anchor)
    if pivot is not None:
        rc["pivot"] = list(pivot)
    rc["anchoredPosition"] = list(pos)
    rc["size"] = list(size)
    return rc


def image(name, pic, pos=(0, 0), size=(100, 100), anchor=None, raycast=None, comps=(),
          children=(), active=True, color=None, stretch=False, **extra):
    img = {"type": "Image"}
    if pic:
        img["sprite"] = pic
    if raycast is not None:
        img["raycastTarget"] = raycast
    if color is not None:
        img["color"] = color
    return obj(name, [rect(pos, size, anchor, stretch=stretch), img] + list(comps), children,
               active, **extra)


def text(name, value, pos, size, fsize, color=PLUM):
    return obj(name, [rect(pos, size), {"type": "Text", "text": value, "size": fsize,
                                        "color": color}])


def bind(target, component, method, arg=None):
    b = {"target": target, "component": component, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def dress_up(method, arg=None):
    return bind(ROOT, "DressUpObj", method, arg)


def button(bindings, interactable=True):
    b = {"type": "Button", "onClick": list(bindings)}
    if not interactable:
        b["interactable"] = False
    return b


# ---- the character ----------------------------------------------------------------------

def character_prefab():
    """A front view: the character picture and the parts the controller finds by name;
    "Crown" is child 2 and "Neckless" child 4, as on the studio's front views."""
    # The lids (child 2) blink shut over the eyes and the scene's lenses now and then.
    lids = sprite("Lids", "characters/char1_lids", [0, -0.1], ORDER["lids"])
    lids["components"].append({"type": "EyeBlinksHAndler"})
    eyes = obj("Eyes", children=[
        obj("Open", children=[sprite("EyeL", "characters/eye_open", [-0.45, -0.1], ORDER["eyes"]),
                              sprite("EyeR", "characters/eye_open", [0.45, -0.1], ORDER["eyes"])]),
        sprite("Shadow", "dressup/eyeshadow_none", offset("eyeshadow"), ORDER["eyeshadow"]),
        lids])
    parts = [
        eyes,
        sprite("Blush", picture("blush", 0), offset("blush"), ORDER["blush"], drawn=False),
        sprite("Crown", picture("crown", 0), offset("crown"), ORDER["crown"], drawn=False),
        sprite("EarRing", picture("earring", 0), offset("earring"), ORDER["earring"], drawn=False),
        sprite("Neckless", picture("necklace", 0), offset("necklace"), ORDER["necklace"],
               drawn=False),
        sprite("DefualtDress", "dressup/default_dress", offset("dress"), ORDER["default_dress"]),
        sprite("Dress", picture("dress", 0), offset("dress"), ORDER["dress"], drawn=False),
    ]
    write("prefabs", "dressup_character", {"objects": [obj(
        "Character", [{"type": "Sprite", "sprite": "characters/char1_front",
                       "order": ORDER["character"]}], parts)]})


def character(name, number, active=True, at=(0, 0)):
    c = {"prefab": "dressup_character", "name": name, "position": list(at),
         "components": [{"type": "Sprite", "sprite": "characters/char%d_front" % number}],
         "overrides": {"Eyes/Lids": {"components": [
             {"type": "Sprite", "sprite": "characters/char%d_lids" % number}]}}}
    if not active:
        c["active"] = False
    return c


# ---- the screen -------------------------------------------------------------------------

def path(*parts):
    return "/".join((ROOT,) + parts)


def overlay_name(label, i):
    return "DU_%s_%d" % (label, i)


def item_button(q, i):
    operation, _, kind, label, locked = CATEGORIES[q]
    icon, (w, h) = picture(kind, i), art.PLACES[kind][0]
    if kind == "dress":
        icon, (w, h) = "dressup/icon_dress_%d" % (i + 1), (380, 120)
    k = min(80 / w, 80 / h) if kind != "lens" else 2.6
    children = [image("Icon", icon, (0, 0), (r(w * k), r(h * k)), raycast=False)]
    if i in locked:
        name = overlay_name(label, i)
        me = path("Canvas", "Panels", "Panel%d" % q, "Items", str(i), name)
        assert locked[i] in art.LOCK_PRICES, "no lock veil drawn for the price %d" % locked[i]
        # The veil shows the padlock and the price (coin and number are in its picture).
        children.append(image(name, "dressup/item_lock_%d" % locked[i], (0, 0), (ITEM, ITEM),
                              comps=[button([dress_up("CoinsLockBtn_Click", locked[i]),
                                             dress_up("GetName_Click", {"object": me})])]))
    return image(str(i), "dressup/item_frame", (12 + ITEM / 2 + ITEM_STEP * i, 0), (ITEM, ITEM),
                 anchor=(0, 0.5), comps=[button([dress_up(operation, i)], i not in locked)],
                 children=children)


def panel(q):
    items = [item_button(q, i) for i in range(art.ITEMS)]
    width = 12 + ITEM_STEP * art.ITEMS + 4
    content = obj("Items", [rect((0, 0), (width, TRAY), anchor=(0, 0.5), pivot=(0, 0.5))], items)
    return image("Panel%d" % q, "dressup/tray", (0, BANNER + TAB_BAR + TRAY / 2 + 4), (540, TRAY),
                 anchor=(0.5, 0), active=q == 0, comps=[
                     {"type": "UiMask"},
                     {"type": "ScrollTray", "content": path("Canvas", "Panels", "Panel%d" % q, "Items")}],
                 children=[content])


def tab_bar():
    tabs = [image("Tab%d" % q, "dressup/tab_" + CATEGORIES[q][2], (-232 + 58 * q, 0), (54, 54),
                  comps=[button([dress_up("MainGrids_Click", q)])]) for q in range(9)]
    # The Next button rides on the bar, so the final show hides it with the bar.
    nxt = image("Nextbtn", "dressup/btn_next", (-62, 738), (100, 100), anchor=(1, 1),
                comps=[button([dress_up("LoadFinalScene"),
                               bind(path("LookKeeper"), "LookKeeper", "SaveLook")])],
                scale=[0, 0, 0])
    return image("mainGrid", "dressup/tab_bar", (0, BANNER + TAB_BAR / 2), (540, TAB_BAR),
                 anchor=(0.5, 0), children=tabs + [nxt])


def popup(name, title, body_children, size=(420, 440)):
    """A popup panel: its pictures first, then its texts, so the panel is two draw calls."""
    close = image("Close", "shared/btn_close", (size[0] / 2 - 34, size[1] / 2 - 34), (76, 76),
                  comps=[button([bind(path("Canvas", name), "CrossHandleObj", "CrossBtn_Click")])])
    title = text("Title", title, (0, size[1] / 2 - 60), (size[0] - 120, 56), 38)
    return image(name, "shared/panel", (0, 40), size, active=False, comps=[
        {"type": "CrossHandleObj", "MainPanel": path("Canvas", "Backdrop")}],
        children=[close] + body_children + [title])


def canvas():
    unlock = popup("UnlockPopup", "Unlock it?", [
        image("Coin", "shared/coin", (-60, 40), (72, 72), raycast=False),
        image("Yes", "shared/btn_ok", (0, -110), (110, 110),
              comps=[button([dress_up("Unlock_Procedure_Coins")])]),
        text("Price", "0", (30, 40), (140, 70), 56)])
    coins = popup("CoinsPopup", "More coins!", [
        image("Video", "shared/btn_video", (0, -100), (240, 96), comps=[
            button([bind(path("Canvas", "CoinsPopup", "Video"), "RewardedAdAdapter",
                         "CallRewardedAd")]),
            {"type": "RewardedAdAdapter", "PlacementName": ["DressUpCoins"],
             "OnRewardComplete": [bind(path("Canvas", "CoinBar"), "CoinsHandlerObj",
                                       "Coins_Add", 30)]}],
              children=[text("Label", "+30", (44, 2), (130, 64), 40, WHITE)]),
        text("Body", "Watch a video for 30 coins.", (0, 40), (340, 110), 32)])
    # Below the character, where the trays were: she stays in sight.
    final = image("FinalPopup", "dressup/final_panel", (0, -298), (500, 190), active=False,
                  children=[  # pictures first, then the texts: few draw calls
                      image("Friends", "dressup/btn_friends", (-150, -28), (96, 96),
                            comps=[button([dress_up("LoadSelection")])]),
                      image("Home", "shared/btn_home", (150, -28), (96, 96),
                            comps=[button([dress_up("LoadMain")])]),
                      text("Title", "You look amazing!", (0, 52), (440, 50), 34),
                      text("FriendsLabel", "Friends", (-60, -28), (110, 36), 26),
                      text("HomeLabel", "Home", (70, -28), (100, 36), 26)])
    ad_caller = image("AdCaller", "shared/dim", stretch=True, active=False, children=[
        text("Label", "Great job!", (0, 60), (460, 80), 56, WHITE),
        image("Spinner", "shared/spinner", (0, -60), (120, 120), raycast=False, comps=[
            {"type": "TweenRotateHelper", "EndingRotation": [0, 0, -360], "loopType": 1,
             "time": 1.2}])])
    coin_bar = image("CoinBar", "shared/coin_bar", (124, -50), (220, 76), anchor=(0, 1), comps=[
        {"type": "CoinsHandlerObj", "CoinsText": path("Canvas", "CoinBar", "Total"),
         "MainPanel": path("Canvas", "Backdrop"), "NeedCoin_Popup": path("Canvas", "CoinsPopup")},
        button([bind(path("Canvas", "CoinBar"), "CoinsHandlerObj", "CoinBar_Click")])],
        children=[text("Total", "0", (24, 1), (124, 56), 36, WHITE)])
    map_btn = image("MapBtn", "dressup/btn_map", (58, -140), (88, 88), anchor=(0, 1), active=False,
                    comps=[button([bind(path("Loader"), "LoadingBarScript", "LoadScene",
                                        "2.Selection")])])
    # Oversized, so the close button's shrink to 0.9 still covers the screen.
    backdrop = image("Backdrop", "shared/dim", stretch=True, size=(240, 320), active=False)
    return obj("Canvas", [{"type": "Canvas", "referenceResolution": [540, 960]}], [
        # The map button before the trays: drawn with the bar, on the bar's page.
        tab_bar(), map_btn,
        obj("Panels", [rect(stretch=True, size=(0, 0))], [panel(q) for q in range(9)]),
        coin_bar, backdrop, unlock, coins, final, ad_caller,
        {"prefab": "menu_loading_cover", "name": "Loading", "active": False}])


def lens_sprite(name, at):
    """A lens over one eye: it leans toward the finger while it touches the screen."""
    s = sprite(name, "dressup/lens_none", at, ORDER["lens"])
    s["components"].append({"type": "Eye"})
    return s


def world():
    own = [character(str(n), n, active=False) for n in range(1, 8)]
    wigs = [sprite("Wig%d" % i, picture("wig", i), [0, 0], ORDER["wig"], active=False)
            for i in range(art.ITEMS)]
    cx, cy = CHARACTER_AT
    lens = offset("lens")

    def burst(name, at, direction, spread, speed, pic, colors):
        return obj(name, [{"type": "Particles", "burst": 60, "rate": 0, "duration": 0.3,
                           "lifetime": 1.8, "speed": speed, "direction": direction,
                           "spread": spread, "radius": 0.3, "gravity": 5, "startSize": 0.16,
                           "endSize": 0.1, "startColor": colors[0], "endColor": colors[1],
                           "sprite": pic, "order": 20, "seed": 3 + len(name)}],
                   position=list(at))
    return [
        sprite("Bg", "dressup/bg", [0, 0], 0),
        obj("Characters", children=own, position=[cx, cy]),
        lens_sprite("Lens1", [r(cx + lens[0]), r(cy + lens[1])]),
        lens_sprite("Lens2", [r(cx + lens[0] + 0.9), r(cy + lens[1])]),
        sprite("Lips", picture("lips", 0), [cx, r(cy + offset("lips")[1])], ORDER["lips"]),
        obj("Wigs", children=wigs, position=[cx, r(cy + offset("wig")[1])]),
        burst("abc1", [-2.0, -1.4], 65, 50, 9, "shared/confetti", ([1, 0.5, 0.7, 1], [0.6, 0.5, 1, 0])),
        burst("abc2", [2.0, -1.4], 115, 50, 9, "shared/confetti", ([0.5, 0.8, 1, 1], [1, 0.9, 0.3, 0])),
        burst("abc3", [0, 4.4], -90, 120, 2.5, "shared/star", ([1, 1, 1, 1], [1, 1, 1, 0])),
    ]


def screen_prefab():
    lists = {}
    overlays = []
    for q, (_, list_name, kind, label, locked) in enumerate(CATEGORIES):
        if list_name:
            lists[list_name] = [picture(kind, i) for i in range(art.ITEMS)]
        for i in sorted(locked):
            overlays.append(path("Canvas", "Panels", "Panel%d" % q, "Items", str(i),
                                 overlay_name(label, i)))
    controller = {
        "type": "DressUpObj",
        "loadingPanel": path("Canvas", "Loading"),
        "AllGrids": [path("Canvas", "Panels", "Panel%d" % q) for q in range(9)],
        "mainGrid": path("Canvas", "mainGrid"),
        "AllHairs": [path("World", "Wigs", "Wig%d" % i) for i in range(art.ITEMS)],
        "Lens1": path("World", "Lens1"), "Lens2": path("World", "Lens2"),
        "Lips": path("World", "Lips"),
        "Nextbtn": path("Canvas", "mainGrid", "Nextbtn"),
        "finalPopup": path("Canvas", "FinalPopup"),
        "characterParent": path("World", "Characters"),
        "On_Coins_Lock": overlays,
        "MainPanel": path("Canvas", "Backdrop"),
        "OnCoinUnlock_Pop": path("Canvas", "UnlockPopup"),
        "GetCoinVideo_Popup": path("Canvas", "CoinsPopup"),
        "PopUp_coinText": path("Canvas", "UnlockPopup", "Price"),
        "adCallerObj": path("Canvas", "AdCaller"),
    }
    controller.update(lists)
    sounds = obj("LevelSounds", [
        {"type": "SoundSource"},
        {"type": "SoundManagerObj", "A_Source": path("LevelSounds"),
         "Clicks": ["click_1", "click_2", "click_3"],
         "CompletionSound": ["complete_1", "complete_2"],
         "CoinAd": "coin_add", "CoinSub": "coin_sub"}])
    # The final show's celebration: the dressed character cheers in her or his own voice.
    manager = {"prefab": "menu_sound_manager", "name": "SoundManager", "components": [
        {"type": "SoundManager_Own", "OnCelebration": [
            bind(path("Cheer"), "CharacterCheer", "Celebrate")]}]}
    cheer = {"prefab": "shell_cheer", "name": "Cheer", "position": [0, 3.2],
             "components": [{"type": "CharacterCheer", "cheers": []}]}
    music = obj("Music", [{"type": "SoundSource", "clip": "dressup_music", "loop": True,
                           "playOnAwake": True, "volume": 0.6}])
    write("prefabs", "dressup_screen", {"objects": [obj(ROOT, [controller], [
        obj("World", children=world()),
        canvas(),
        sounds,
        manager, cheer, music,
        # The final show's picture for the gallery: the character with her wig, lenses, lips.
        obj("LookKeeper", [{"type": "LookKeeper", "Dresser": ROOT, "Extras": [
            path("World", "Wigs"), path("World", "Lens1"), path("World", "Lens2"),
            path("World", "Lips")]}]),
        obj("Loader", [{"type": "LoadingBarScript"}])])]})


# ---- the scenes -------------------------------------------------------------------------

def camera():
    return obj("Main Camera", [{"type": "Camera", "orthographicSize": 4.8,
                                "background": "#fbe3f0"}], position=[0, 0, -10])


# The hand taps the first item of the open tray.
DRESS_PROMPT_AT = (-190, -480 + BANNER + TAB_BAR + 80)


def scenes():
    # From the studio: the carried character is the one dressed; no one else stands here.
    write("scenes", "MakeUp&DressUp", {"objects": [
        voice_prompt("vo_prompt_dress", tap=DRESS_PROMPT_AT),
        camera(), {"prefab": "dressup_screen", "name": ROOT}]})
    # From the studio without a carried character: the character the player picked, as the
    # other scenes show her or him (ChosenCharacter shows the child named by the number).
    write("scenes", "DressUp", {"objects": [
        voice_prompt("vo_prompt_dress", tap=DRESS_PROMPT_AT),
        camera(), {"prefab": "dressup_screen", "name": ROOT},
        obj("Bride", [{"type": "ChosenCharacter"}],
            [character(str(n), n, active=n == 1) for n in range(1, 8)],
            position=list(CHARACTER_AT))]})
    # The map's dress-up level dresses Mia.
    write("scenes", "4.DressUp", {"objects": [
        voice_prompt("vo_prompt_dress", tap=DRESS_PROMPT_AT),
        camera(),
        {"prefab": "dressup_screen", "name": ROOT,
         "overrides": {"Canvas/MapBtn": {"active": True},
                       "Cheer": {"components": [{"type": "CharacterCheer", "characterNumber": 3}]}}},
        obj("Bride", children=[character("Front", 3)], position=list(CHARACTER_AT))]})


character_prefab()
screen_prefab()
scenes()
