#!/usr/bin/env python3
"""Writes content/scenes/HairMaking.json, the styling studio, and its colour panel animation.

World layout from studio_layout.py (the art is drawn to the same table); UI on a 540x960
canvas. The character stands in the middle; the tools wait off to the right and slide in to
(0, -3); the brooch stage holds the brooch, its spot and its own small canvas (the "next"
buttons and the brooch menu), so hiding the stage hides all of it. The front characters sit
under one root, CharVorla, which the studio carries into "MakeUp&DressUp".
Rerun after editing: python3 tools/content/make_studio.py
"""
import json
import os

import studio_layout as L
from extras_layout import voice_prompt
from front_order import FRONT_ORDER as O

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONTENT = os.path.join(ROOT, "content")
PLUM, WHITE = "#5a3e6b", "#ffffff"
OUT_BOUNCE = 24
SNIP = "snip"

# Hair colours by button number (the art's palette).
HAIR_TINTS = ["#ffd35c", "#a0582e", "#2e2540", "#ff8fc7", "#b98cff", "#6fc8ff"]
with open(os.path.join(CONTENT, "settings", "characters.json")) as _f:
    CHARACTERS = json.load(_f)["characters"]  # tools/content/make_characters.py
VOICES = [f"voice_{n}" for n in range(1, 8)]
# Locked items: (list, button, price). The panels' third ancestors keep their keys apart.
LOCKED = {"ColorPanel": (5, 30), "NoseRingList": (4, 20), "NeckLessList": (4, 30),
          "CrownList": (4, 40)}
CLICK = {"target": "SoundManager", "component": "SoundManager_Own", "method": "Click_s"}


def studio_call(method, arg=None):
    b = {"target": "Studio", "component": "MakingManager", "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def button(*bindings, interactable=True):
    b = {"type": "Button", "onClick": [CLICK] + list(bindings)}
    if not interactable:
        b["interactable"] = False
    return b


def obj(name, components=(), children=(), active=True, at=None, tag=None, **extra):
    o = {"name": name}
    if tag:
        o["tag"] = tag
    if not active:
        o["active"] = False
    if at is not None:
        o["position"] = [round(at[0], 4), round(at[1], 4)]
    o.update(extra)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def sprite(picture, order, **extra):
    s = {"type": "Sprite", "sprite": picture, "order": order}
    s.update(extra)
    return s


def slide(to, local=False, time=1.0):
    return {"type": "TweenMoveHelper", "enabled": False, "EndPoint": [to[0], to[1], 0],
            "islocal": local, "time": time, "EaseType": OUT_BOUNCE}


def rel(p, origin):
    return (p[0] - origin[0], p[1] - origin[1])


# ---- UI helpers --------------------------------------------------------------------------

def ui(name, size, at, components=(), children=(), active=True, stretch=False):
    r = {"type": "UiRect"}
    if stretch:
        r.update({"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]})
    else:
        r.update({"anchoredPosition": list(at), "size": list(size)})
    return obj(name, [r] + list(components), children, active)


def image(picture, raycast=True, **extra):
    d = {"type": "Image", "sprite": picture}
    if not raycast:
        d["raycastTarget"] = False
    d.update(extra)
    return d


def text(value, size, color=WHITE):
    return {"type": "Text", "text": value, "size": size, "color": color}


def item_button(list_name, n, picture, method, at, tint=None):
    """Item button "n": its own Image is the item; a locked one holds its overlay at child 0."""
    locked, price = LOCKED[list_name]
    is_locked = n == locked
    extra = {"color": tint} if tint else {}
    children = []
    if is_locked:
        children.append(ui("Lock", (72, 72), (0, 0), [image("studio/lock_veil")], [
            ui("CoinLock", (44, 48), (0, 4), [
                image("studio/lock"),
                {"type": "Button", "onClick": [
                    CLICK, {"target": "Economy", "component": "Economy2", "method": "UnlockItems",
                            "arg": price}]}], [
                ui("Price", (60, 30), (0, -34), [text(str(price), 24)])])]))
    return ui(str(n), (68, 68), at, [image(picture, **extra),
                                      button(studio_call(method), interactable=not is_locked)],
              children)


def item_list(list_name, pictures, method, vertical=True):
    """The list's buttons three levels down: List/Scroll/Content/"n"."""
    buttons = []
    for n, pic in enumerate(pictures):
        at = (0, 160 - 80 * n) if vertical else (-200 + 80 * n, 0)
        tint = HAIR_TINTS[n] if list_name == "ColorPanel" else None
        buttons.append(item_button(list_name, n, pic, method, at, tint))
    return ui("Scroll", (80, 400) if vertical else (480, 80), (0, 0), [], [
        ui("Content", (80, 400) if vertical else (480, 80), (0, 0), [], buttons)])


# ---- the world ---------------------------------------------------------------------------

TINTED = []  # every hair sprite of the back view's hairstyles, tinted by HairTint


def hairstyles():
    at = L.CHARACTER_AT
    def pieces(kind, base, base_cut, names, accessory=None):
        component = {"type": kind, "Style2Hair": [f"Back/Styles/{kind}Style/Pieces/{n}" for n, _ in names]}
        if base_cut:
            component["AfterScessorSprite"] = base_cut
        root = f"Back/Styles/{kind}Style/Pieces"
        TINTED.append(f"{root}/Base")
        TINTED.extend(f"{root}/{n}" for n, _ in names)
        def piece(n, p):
            kids = [obj("Accessory", [sprite(accessory, 3)])] if accessory and n == names[-1][0] else []
            return obj(n, [sprite(p, 2)], kids, active=False)
        return obj(f"{kind}Style", [component], [obj("Pieces", children=[
            obj("Base", [sprite(base, 1)])] + [piece(n, p) for n, p in names])])
    sides = [(f"Lock{k}", f"studio/lock_{'left' if k % 2 == 0 else 'right'}_{k // 2}") for k in range(6)]
    spark = lambda k, p: obj(f"Spark{k}", [sprite("studio/sparkle", 6),
                                          {"type": "TweenScaleHelper", "EndPoint": [1.4, 1.4, 1],
                                           "loopType": 2, "time": 0.6}],
                            at=rel(p, at))
    circle = L.GUIDES["circularArrow"]
    TINTED.extend(f"Back/Styles/Hair1Style/{n}" for n in ("Hair2", "Hair3", "SHair1", "SHair2"))
    hair1 = obj("Hair1Style", [{
        "type": "Hair1", "Hair2": "Back/Styles/Hair1Style/Hair2", "Hair3": "Back/Styles/Hair1Style/Hair3",
        "SHair1": "Back/Styles/Hair1Style/SHair1", "SHair2": "Back/Styles/Hair1Style/SHair2",
        "StraightArrowAnim": "Back/Styles/Hair1Style/StraightHint",
        "CircularArrowAnim": "Back/Styles/Hair1Style/CircularHint"}], [
        obj("Hair2", [sprite("studio/h1_long", 1)]),
        obj("Hair3", [sprite("studio/h1_curls", 4)], active=False),  # over the sleek strands
        obj("SHair1", [sprite("studio/h1_frizz", 2)]),
        obj("SHair2", [sprite("studio/h1_sleek", 3)], active=False),
        obj("StraightHint", children=[spark(k, L.GUIDES["StraightArrow"][k * 2]) for k in range(3)]),
        obj("CircularHint", children=[spark(k, circle[1 + 2 * k]) for k in range(3)], active=False)])
    styles = [
        hair1,
        pieces("Hair2", "studio/h2_base", None, sides + [("Done", "studio/h2_done")], "studio/h2_band"),
        pieces("Hair3", "studio/h3_base", "studio/h3_base_cut",
               [("Curl", "studio/h3_curl"), ("WaveHigh", "studio/h3_wave_high"),
                ("WaveLow", "studio/h3_wave_low")], "studio/h3_bow"),
        pieces("Hair4", "studio/h4_base", "studio/h4_base_cut", sides + [("Done", "studio/h4_done")],
               "studio/h4_tie")]
    # The hairstyles take the styled character's own hair colour.
    tint = {"type": "HairTint", "hairs": list(TINTED), "colors": [c["hair"] for c in CHARACTERS]}
    return obj("Styles", [tint], styles)


def guides():
    out = []
    for group, (name, points) in enumerate(L.GUIDES.items(), start=1):
        centre = L.guide_centre(name)
        children = [obj("Arrow", [sprite(f"studio/guide_{name}", 4, maskInteraction=1,
                                         maskGroup=group)])]
        for k, p in enumerate(points, start=1):
            children.append(obj(f"P{k}", [
                {"type": "SpriteMask", "sprite": "studio/guide_mask", "group": group},
                {"type": "CircleCollider", "radius": L.POINT_RADIUS, "isTrigger": True}],
                at=rel(p, centre), tag="BrushDetector" if k == 1 else "Player"))
        out.append(obj(name, children=children, active=False, at=centre))
    return obj("Guides", children=out)


def tools():
    def tool(name, picture, components, children=()):
        return obj(name, [sprite(picture, 8),
                          {"type": "BoxCollider", "size": [L.TOOL_TRIGGER, L.TOOL_TRIGGER],
                           "isTrigger": True},
                          {"type": "Body"}, {"type": "GuidePoints"}] + components + [slide(L.TOOL_HOME)],
                   children, at=L.TOOL_OFF)
    brush = tool("Brush", "studio/brush", [{
        "type": "Brush", "shampo": "BrouchStage",
        "Left": "Guides/LeftArrow", "Right": "Guides/RighttArrow",
        "Straight": "Guides/StraightArrow", "Circular": "Guides/circularArrow",
        "LeftToRight2": "Guides/LeftToRight2", "LeftToRight3": "Guides/LeftToRight3",
        "CircularHints": [f"Back/Styles/Hair1Style/CircularHint/Spark{k}" for k in range(3)]}])
    blade = lambda name, rest, to: obj(name, [
        sprite("studio/blade", 9),
        {"type": "TweenRotateHelper", "enabled": False, "EndingRotation": [0, 0, to],
         "loopType": 2, "time": 0.12}], rotation=[0, 0, rest])
    scissors = tool("Scissor", "studio/scissors", [
        {"type": "SoundSource", "clip": SNIP, "loop": True},
        {"type": "Scessor", "shampo": "Brush", "Hair1": "Back/Styles/Hair1Style/SHair1",
         "afterCutting1": "studio/h1_frizz_cut"}],
        [blade("BladeA", 14, -4), blade("BladeB", -14, 4)])
    return [brush, scissors]


def brooch_stage():
    brooches = [f"studio/brooch_{k}" for k in range(1, 5)]
    menu = [ui(str(k), (72, 72), (0, 150 - 100 * k), [
        image(brooches[k]), button(studio_call("BrouchClicked", k))]) for k in range(4)]
    stage_ui = obj("Ui", [{"type": "Canvas", "referenceResolution": [540, 960], "sortingOrder": 5}], [
        ui("Menu", (90, 420), (-215, 40), [image("studio/menu_strip", raycast=False)], menu),
        ui("Reference", (90, 90), (215, 330), [image(brooches[0], raycast=False)], active=False),
        ui("NextSwitch", (110, 110), (-215, -330), [image("shared/btn_next"),
                                                     button(studio_call("NextBtnClicked"))],
           active=False),
        ui("FrontSwitchBtn", (110, 110), (215, -330), [image("shared/btn_next"),
                                                        button(studio_call("FrontSwitch"))],
           active=False)])
    return obj("BrouchStage", children=[
        obj("Spot", [sprite("studio/brooch_spot", 5),
                     {"type": "TweenScaleHelper", "EndPoint": [1.15, 1.15, 1], "loopType": 2, "time": 0.7},
                     {"type": "BoxCollider", "size": [0.4, 0.4], "isTrigger": True},
                     {"type": "BrouchCollider", "FrontSwitchBtn": "BrouchStage/Ui/FrontSwitchBtn"}],
            at=L.BROOCH_SPOT),
        obj("Brooch", [sprite(brooches[0], 9),
                       {"type": "CircleCollider", "radius": 0.3, "isTrigger": True}, {"type": "Body"},
                       {"type": "Brouch", "brouches": brooches}], at=L.TOOL_HOME, tag="brouch"),
        stage_ui], active=False)


def front_character(n):
    """Front view of character n; children by index: 0 hair (front, back), 1 eyes, 2 crown,
    3 nose ring, 4 necklace, then the dress-up's pieces."""
    def eye_pair(name, picture, active=True):
        return obj(name, children=[obj("EyeL", [sprite(picture, O["eyes"])], at=(-0.45, -0.1)),
                                   obj("EyeR", [sprite(picture, O["eyes"])], at=(0.45, -0.1))], active=active)
    # Her own hair until a colour is chosen. Only the long hair (character 1) has a layer
    # behind the head of its own (child 1); the others' one picture holds both layers.
    hair = [obj("FrontHair", [sprite(f"studio/hair_own_{n}", O["hair"])])]
    if n == 1:
        hair.append(obj("BackHair", [sprite("studio/hair_back_0", 3)]))
    return obj(f"Front{n}", [sprite(f"studio/front_{n}", O["body"])], [
        obj("Hair", children=hair),
        obj("Eyes", children=[
            eye_pair("Open", "studio/eye_open"),
            obj("Shadow", [sprite("studio/eye_shadow", O["eyeshadow"])], at=(0, 0.05)),
            # Lids over the eyes and the dress-up's lenses blink them shut now and then.
            obj("Lids", [sprite(f"studio/lids_{n}", O["lids"]), {"type": "EyeBlinksHAndler"}],
                at=(0, -0.1))]),
        obj("Crown", [sprite("", O["crown"])], at=(0, 1.62)),
        obj("NoseRing", [sprite("", O["nose"])], at=(0.08, -0.38)),
        obj("Neckless", [sprite("", O["necklace"])], at=(0, -1.95)),
        obj("Blush", [sprite("studio/blush", O["blush"])], at=(0, -0.52)),
        obj("EarRing", [sprite("", O["earring"])], at=(-1.2, -0.3)),
        obj("Dress", [sprite("", O["dress"])]),
        obj("DefualtDress", [sprite(f"studio/top_{n}", O["top"])])], active=False, at=L.CHARACTER_AT)


# ---- the canvas --------------------------------------------------------------------------

def canvas():
    colours = [f"studio/swatch" for _ in HAIR_TINTS]
    noses = [f"studio/nose_{k}" for k in range(5)]
    necks = [f"studio/neck_{k}" for k in range(5)]
    crowns = [f"studio/crown_{k}" for k in range(5)]
    def jewel_list(name, pictures, method):
        return ui(name, (90, 420), (572, 0), [image("studio/menu_strip", raycast=False),
                                              slide((233, 100), local=True)],
                  [item_list(name, pictures, method)])
    close = {"type": "Button", "onClick": [CLICK, {"target": "Canvas/NeedCoins",
                                                  "component": "CrossHandleObj",
                                                  "method": "Cross22Btn_Click"}]}
    return obj("Canvas", [{"type": "Canvas", "referenceResolution": [540, 960], "sortingOrder": 10}], [
        ui("HomeBtn", (84, 84), (-220, 420), [image("shared/btn_home"), button(studio_call("MainMenu"))]),
        ui("BackBtn", (84, 84), (-124, 420), [image("shared/arrow_left"),
                                               button(studio_call("BackToHairWash"))]),
        ui("CoinBar", (190, 66), (160, 420), [image("shared/coin_bar_plain", raycast=False)],
           [ui("Total", (110, 48), (22, 1), [text("0", 32)])]),
        ui("Colors", (540, 200), (0, 0), [], [
            ui("ColorPanel", (520, 110), (0, -620), [
                image("studio/panel_strip", raycast=False),
                {"type": "Animation", "controller": "studio_color_panel", "playOnEnable": False},
                slide((0, -345), local=True)],
               [item_list("ColorPanel", colours, "HairColor1", vertical=False)])]),
        ui("JewelleryBtn", (96, 96), (215, -620), [image("studio/btn_jewellery"),
                                                    button(studio_call("Jewelary")),
                                                    slide((215, -225), local=True),
                                                    {"type": "BtnAnim"}]),
        ui("JewelleryTabs", (100, 330), (-420, 60), [slide((-215, 60), local=True)], [
            ui("NoseRingTab", (90, 90), (0, 110), [image("studio/tab_nose"), button(studio_call("NoseRing"))]),
            ui("NecklaceTab", (90, 90), (0, 0), [image("studio/tab_neck"), button(studio_call("neckless"))]),
            ui("CrownTab", (90, 90), (0, -110), [image("studio/tab_crown"), button(studio_call("Crown"))])]),
        jewel_list("NoseRingList", noses, "ChangeNoseRing"),
        jewel_list("NeckLessList", necks, "ChangeNeckLess"),
        jewel_list("CrownList", crowns, "ChangeCrown"),
        ui("Exits", (500, 100), (0, -620), [slide((0, -385), local=True)], [
            ui("MakeUpBtn", (210, 86), (-115, 0), [image("studio/btn_makeup"),
                                                   button(studio_call("MakeUpScene"))],
               [ui("Label", (130, 50), (36, 4), [text("Make-up", 28)])]),
            ui("DressUpBtn", (210, 86), (115, 0), [image("studio/btn_dressup"),
                                                   button(studio_call("GoToDressUp"))],
               [ui("Label", (130, 50), (36, 4), [text("Dress up", 28)])])]),
        ui("NeedCoins", (400, 300), (0, 40), [image("shared/panel"), {"type": "CrossHandleObj"}], [
            ui("Title", (340, 60), (0, 95), [text("Not enough coins!", 34, PLUM)]),
            ui("Body", (340, 90), (0, 0), [text("Finish more looks to earn coins.", 26, PLUM)]),
            ui("Close", (80, 80), (170, 125), [image("shared/btn_close"), close])], active=False),
        {"prefab": "menu_loading_cover", "name": "Loading", "active": False}])


def studio_manager():
    lists = {
        "Style1FrontColor": [f"studio/hair_front_1_{c}" for c in range(6)],
        "Style2FrontColor": [f"studio/hair_front_2_{c}" for c in range(6)],
        "Style3FrontColor": [f"studio/hair_front_3_{c}" for c in range(6)],
        "Style4FrontColor": [f"studio/hair_front_4_{c}" for c in range(6)],
        "Style1BackColor": [f"studio/hair_back_{c}" for c in range(6)],
    }
    m = {"type": "MakingManager",
         "loadingPanel": "Canvas/Loading",
         "CharacterImage": "Back",
         "characters": [f"studio/back_{n}" for n in range(1, 8)],
         "FrontCharacters": [f"CharVorla/Front{n}" for n in range(1, 8)],
         "BackCharacter": "Back",
         "brouch": "BrouchStage",
         "ref_brouch": "BrouchStage/Ui/Reference",
         "ref_brouchPanel": "BrouchStage/Ui/Menu",
         "next_switch": "BrouchStage/Ui/NextSwitch",
         "s_brouch": [f"studio/brooch_{k}" for k in range(1, 5)],
         "Styles": [f"Back/Styles/Hair{k}Style" for k in range(1, 5)],
         "Scessor": "Scissor", "Brush2": "Brush", "LeftToRightArrow": "Guides/LeftToRight",
         "_char_vorla": "CharVorla",
         "colors": "Canvas/Colors/ColorPanel", "Button1": "Canvas/JewelleryBtn",
         "Colors": "Canvas/Colors", "jewlaryPanel": "Canvas/JewelleryTabs",
         "ToHome": "Canvas/Exits", "jButton": "Canvas/JewelleryBtn",
         "NoseRingList": "Canvas/NoseRingList",
         "NoseRingSprites": [f"studio/nose_{k}" for k in range(5)],
         "NeckLessList": "Canvas/NeckLessList",
         "NecklessSprites": [f"studio/neck_{k}" for k in range(5)],
         "CrownList": "Canvas/CrownList",
         "CownSprites": [f"studio/crown_{k}" for k in range(5)],
         "OnFrontSwitch": [{"target": "FrontCheer", "component": "CharacterCheer",
                            "method": "Celebrate"}]}
    m.update(lists)
    return obj("Studio", [m])


def economy():
    paths = {"ColorPanel": "Canvas/Colors/ColorPanel", "NoseRingList": "Canvas/NoseRingList",
             "NeckLessList": "Canvas/NeckLessList", "CrownList": "Canvas/CrownList"}
    items = [f"{paths[l]}/Scroll/Content/{n}" for l, (n, _) in LOCKED.items()]
    return obj("Economy", [{"type": "Economy2", "Total": "Canvas/CoinBar/Total", "lockItems": items,
                            "notEnoughCoins": "Canvas/NeedCoins"}])


def scene():
    return {"objects": [
        obj("Main Camera", [{"type": "Camera", "orthographicSize": 4.8,
                             "background": [1, 0.94, 0.97, 1]}], position=[0, 0, -10]),
        obj("Room", [sprite("studio/bg", -10)]),
        # The back view holds the hairstyles, so they go when she turns to the front.
        obj("Back", [sprite("studio/back_3", 0)], [hairstyles()], at=L.CHARACTER_AT),
        guides(),
        *tools(),
        brooch_stage(),
        obj("CharVorla", children=[front_character(n) for n in range(1, 8)]),
        canvas(),
        studio_manager(),
        economy(),
        # Every finished guide and the cut celebrate; the back view hops with a giggle.
        {"prefab": "menu_sound_manager", "name": "SoundManager", "components": [
            {"type": "SoundManager_Own", "OnCelebration": [
                {"target": "BackCheer", "component": "CharacterCheer", "method": "React"}]}]},
        {"prefab": "shell_cheer", "name": "BackCheer", "position": [0, 2.6],
         "components": [{"type": "CharacterCheer", "body": "Back", "jingles": []}]},
        # The finished hairstyle: she turns to the front with a cheer.
        {"prefab": "shell_cheer", "name": "FrontCheer", "position": [0, 2.6],
         "components": [{"type": "CharacterCheer", "body": "CharVorla"}]},
        {"name": "Music", "components": [{"type": "SoundSource", "clip": "studio_music",
                                          "loop": True, "playOnAwake": True, "volume": 0.6}]},
    ]}


COLOR_PANEL_ANIMATION = {"default": "Pop", "clips": {"Pop": {"length": 0.45, "tracks": [
    {"path": "", "property": "scale",
     "keys": [[0, [1, 1, 1]], [0.15, [1.08, 1.08, 1]], [0.3, [0.97, 0.97, 1]], [0.45, [1, 1, 1]]]}]}}}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    studio = scene()
    # The hand brings the brush from its place to the first guide's first point.
    first = L.GUIDES["LeftArrow"][0]
    studio["objects"].append(voice_prompt("vo_prompt_brush", drag=(
        (L.TOOL_HOME[0] * 100, L.TOOL_HOME[1] * 100), (first[0] * 100, first[1] * 100))))
    write(os.path.join(CONTENT, "scenes", "HairMaking.json"), studio)
    write(os.path.join(CONTENT, "animations", "studio_color_panel.json"), COLOR_PANEL_ANIMATION)
