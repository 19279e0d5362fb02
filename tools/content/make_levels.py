#!/usr/bin/env python3
"""Writes the level line's scenes: the map "2.Selection", the hair cutting level
"5.HairCutting" and the spa level "3.HairSPA", and their animation controllers.

Screens are laid out for 540x960. The map is UI (canvas units, y up, origin in the middle);
the two levels are world scenes with a UI canvas over them. The art comes from
content/art/make_level_art.py (folders levels_map, levels_cut, levels_spa).
Rerun after editing: python3 tools/content/make_levels.py
"""
import json
import math
import os

import cheer
from extras_layout import voice_prompt
from scene_blocks import dump, r, obj, rect, image

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
PLUM, WHITE = "#5a3e6b", "#ffffff"


def write(kind, name, data):
    with open(os.path.join(CONTENT, kind, name + ".json"), "w") as f:
        f.write(dump(data) + "\n")


# ---- building blocks ------------------------------------------------------------------------

def text(name, value, pos=(0, 0), size=(300, 50), fsize=30, color=PLUM, anchor=None, active=True):
    return obj(name, [rect(pos, size, anchor), {"type": "Text", "text": value, "size": fsize,
                                                "color": color}], active=active)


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


def canvas(children, name="Canvas"):
    return obj(name, [{"type": "Canvas", "referenceResolution": [540, 960]}], children)


def sprite(pic, order, color=None, flip=False):
    s = {"type": "Sprite", "sprite": pic, "order": order}
    if color is not None:
        s["color"] = color
    if flip:
        s["flipX"] = True
    return s


def world(name, pic, pos, order, comps=(), children=(), active=True, **extra):
    return obj(name, [sprite(pic, order)] + list(comps), children, active,
               position=[r(pos[0]), r(pos[1])], **extra)


def box(w, h, trigger=True, offset=None):
    b = {"type": "BoxCollider", "size": [r(w), r(h)], "isTrigger": trigger}
    if offset:
        b["offset"] = [r(offset[0]), r(offset[1])]
    return b


def source(name, clip, loop=False):
    s = {"type": "SoundSource", "clip": clip}
    if loop:
        s["loop"] = True
    return obj(name, [s])


def camera(y, size, colour):
    return obj("Main Camera", [{"type": "Camera", "orthographicSize": size, "background": colour}],
               position=[0, y, -10])


# ---- what every level screen carries ----------------------------------------------------------

def sound_manager():
    return obj("SoundManager", [
        {"type": "SoundSource"},
        {"type": "SoundManagerObj", "A_Source": "SoundManager",
         "Clicks": ["click_1", "click_2", "click_3"],
         "CompletionSound": ["complete_1", "complete_2"],
         "CoinAd": "coin_add", "CoinSub": "coin_sub"}])


def coin_bar(canvas_name="Canvas", plus=None, popup="NeedCoins"):
    """The coin bar (CoinsHandlerObj). With `plus` false it shows the balance alone, in the
    screen's own plain picture (`plus` names that folder); otherwise its "+" offers a video
    for 30 coins (the popup `popup`)."""
    c = canvas_name
    handler = {"type": "CoinsHandlerObj", "CoinsText": f"{c}/CoinBar/Total",
               "MainPanel": f"{c}/Dim", "NeedCoin_Popup": f"{c}/{popup}"}
    if plus is not None:
        return image("CoinBar", f"{plus}/coin_bar", (124, -50), (220, 76), anchor=(0, 1),
                     raycast=False, comps=[{"type": "CoinsHandlerObj",
                                            "CoinsText": f"{c}/CoinBar/Total"}],
                     children=[text("Total", "0", (28, 1), (132, 56), 36, WHITE)])
    return image("CoinBar", "shared/coin_bar", (124, -50), (220, 76), anchor=(0, 1), comps=[
        handler, button([bind(f"{c}/CoinBar", "CoinsHandlerObj", "CoinBar_Click")])],
        children=[text("Total", "0", (24, 1), (124, 56), 36, WHITE)])


def dim():
    # Larger than the screen: a closing popup puts it at scale 0.9 and it must still cover.
    return image("Dim", "shared/dim", (0, 0), (760, 1300), active=False)


def video_popup(name, title, line, c="Canvas"):
    """A popup offering 30 coins for a rewarded video, with a close button."""
    me = f"{c}/{name}"
    return image(name, "shared/panel", (0, 0), (440, 520), active=False, comps=[
        {"type": "CrossHandleObj", "MainPanel": f"{c}/Dim"}], children=[
        text("Title", title, (0, 205), (380, 60), 38, PLUM),
        text("Line", line, (0, 70), (380, 140), 30, PLUM),
        image("Video", "shared/btn_video", (0, -80), (240, 96), comps=[
            button([bind(f"{me}/Video", "RewardedAdAdapter", "CallRewardedAd")]),
            {"type": "RewardedAdAdapter", "PlacementName": ["LevelCoins"],
             "OnRewardComplete": [bind(f"{c}/CoinBar", "CoinsHandlerObj", "Coins_Add", 30),
                                  bind(me, "CrossHandleObj", "CrossBtn_Click")]}],
              children=[text("Label", "+30", (44, 2), (130, 64), 40, WHITE)]),
        image("Close", "shared/btn_close", (180, 220), (80, 80), comps=[
            button([bind(me, "CrossHandleObj", "CrossBtn_Click")])])])


def back_button(c="Canvas"):
    return image("BackBtn", "shared/arrow_left", (-62, -56), (96, 96), anchor=(1, 1), comps=[
        button([bind("Loader", "LoadingBarScript", "LoadScene", "2.Selection")])])


def next_button(pos, c="Canvas", interactable=True):
    return image("NextBtn", "shared/btn_next", pos, (130, 130), scale=[0, 0, 1], comps=[
        button([bind("Loader", "LoadingBarScript", "LoadScene", "2.Selection")], interactable)])


def loader():
    return obj("Loader", [{"type": "LoadingBarScript"}])


# ==== 2.Selection ===============================================================================

# The stops in screen pixels (y down), as make_level_art.py draws the path through them.
STOPS = [(150, 770), (390, 620), (160, 480), (360, 345)]
LEVELS = [("Spa", "levels_map/stop_spa"), ("Hair cut", "levels_map/stop_cut"),
          ("Braids", "levels_map/stop_braid"), ("Dress up", "levels_map/stop_dress")]
TRAIL = [(0, 1, 4), (1, 2, 1), (2, 3, 6)]  # footprints from stop a to stop b
LOCK_PRICE = 60
LOCK_NAME = "MapLevel4Lock"  # the saved key of level 4; no other scene names an overlay so


def ui_at(px):
    return (px[0] - 270, 480 - px[1])


def footprints():
    out = []
    k = 0
    for a, b, n in TRAIL:
        (x0, y0), (x1, y1) = ui_at(STOPS[a]), ui_at(STOPS[b])
        angle = math.degrees(math.atan2(y1 - y0, x1 - x0)) - 90
        for i in range(1, n + 1):
            t = i / (n + 1)
            nx, ny = -(y1 - y0), (x1 - x0)
            ln = math.hypot(nx, ny) or 1
            side = 10 if k % 2 else -10
            x = x0 + (x1 - x0) * t + nx / ln * side
            y = y0 + (y1 - y0) * t + ny / ln * side
            out.append(image(f"Foot{k}", "levels_map/footprint", (x, y), (36, 50), raycast=False,
                             active=False, scale=[0.2, 0.2, 1], rotation=r(angle)))
            k += 1
    return out


def level_stop(i):
    _, pic = LEVELS[i - 1]
    at = ui_at(STOPS[i - 1])
    children = []
    locked = i == 4
    if locked:
        lock = f"Canvas/Map/Level{i}/{LOCK_NAME}"
        children.append(image(LOCK_NAME, "levels_map/lock_badge", (0, 0), (150, 150), comps=[
            button([bind("Map", "SelectionObj", "CoinsLockBtn_Click", LOCK_PRICE),
                    bind("Map", "SelectionObj", "GetName_Click", {"object": lock})])]))
    return image(f"Level{i}", pic, at, (150, 150), comps=[
        button([bind("Map", "SelectionObj", "BtnClick", i)], interactable=not locked),
        {"type": "BtnAnim", "RandNum": i % 2}], children=children)


def labels():
    """Every label of the map in one layer over the pictures, so the text draws at once."""
    out = []
    for i, (name, _) in enumerate(LEVELS, start=1):
        x, y = ui_at(STOPS[i - 1])
        out.append(text(f"Level{i}", name, (x, y - 88), (200, 40), 28, PLUM))
    x, y = ui_at(STOPS[3])
    out.append(text("Price", str(LOCK_PRICE), (x + 14, y - 42), (70, 36), 28, WHITE))
    out.append(text("DiffFind", "Spot it", (-204, 266), (140, 34), 24, PLUM))
    out.append(text("Matching", "Pairs", (204, 266), (140, 34), 24, PLUM))
    return obj("Labels", [rect(stretch=True)], out)


def selection():
    feet = footprints()
    assert len(feet) == 11
    decorations = [
        image("Cloud1", "levels_map/cloud_1", (-150, 250), (220, 120), raycast=False),
        image("Cloud2", "levels_map/cloud_2", (170, -60), (180, 100), raycast=False),
        image("Mini1", "levels_map/butterfly", (-60, 60), (80, 64), raycast=False),
        image("Mini2", "levels_map/bird", (140, 380), (84, 60), raycast=False),
    ]
    pages = []
    for p, (name, pic) in enumerate(LEVELS):
        pages.append(obj(f"Page{p}", [rect((0, 0), (240, 100))], [
            image("Icon", pic, (-70, 0), (80, 80), raycast=False),
            text("Name", name, (34, 0), (150, 44), 30, PLUM)], active=p == 0))
    viewer = image("Viewer", "levels_map/viewer_card", (0, 330), (250, 104), comps=[
        {"type": "ScrollerItemMove", "items": [f"Canvas/Map/Viewer/Page{p}" for p in range(4)],
         "next": "Canvas/Map/Viewer/Next", "prev": "Canvas/Map/Viewer/Prev",
         "AdLoading": "Canvas/AdLoading"}], children=pages + [
        image("Next", "shared/arrow_right", (112, 0), (52, 52), comps=[
            button([bind("Canvas/Map/Viewer", "ScrollerItemMove", "NextClicked")])]),
        image("Prev", "shared/arrow_left", (-112, 0), (52, 52), active=False, comps=[
            button([bind("Canvas/Map/Viewer", "ScrollerItemMove", "PrevClicked")])])])
    minis = [
        image("DiffFind", "levels_map/btn_diff", (-204, 330), (104, 104), comps=[
            button([bind("Map", "SelectionObj", "DiffFind")])]),
        image("Matching", "levels_map/btn_cards", (204, 330), (104, 104), comps=[
            button([bind("Map", "SelectionObj", "Matching")])]),
    ]
    confirm = image("Confirm", "shared/panel", (0, 0), (440, 520), active=False, comps=[
        {"type": "CrossHandleObj", "MainPanel": "Canvas/Dim"}], children=[
        text("Title", "Open it?", (0, 205), (380, 60), 40, PLUM),
        text("Line", "Open this level for good for", (0, 80), (380, 90), 30, PLUM),
        image("Coin", "shared/coin", (-40, -10), (64, 64), raycast=False),
        text("Price", str(LOCK_PRICE), (30, -10), (100, 60), 44, PLUM),
        image("Yes", "shared/btn_ok", (0, -140), (110, 110), comps=[
            button([bind("Map", "SelectionObj", "Unlock_Procedure_Coins")])]),
        image("Close", "shared/btn_close", (180, 220), (80, 80), comps=[
            button([bind("Canvas/Confirm", "CrossHandleObj", "CrossBtn_Click")])])])
    ad_loading = image("AdLoading", "shared/dim", stretch=True, children=[
        image("Spinner", "shared/spinner", (0, 40), (120, 120), raycast=False, comps=[
            {"type": "TweenRotateHelper", "EndingRotation": [0, 0, -360], "loopType": 1, "time": 1.2}]),
        text("Label", "Loading...", (0, -70), (400, 60), 40, WHITE)])
    write("scenes", "2.Selection", {"objects": [
        voice_prompt("vo_prompt_map", tap=ui_at(STOPS[0])),
        obj("Map", [{"type": "SelectionObj",
                     "FootSteps": [f"Canvas/Map/Foot{k}" for k in range(11)],
                     "PanelCol": "Canvas/Cover",
                     "Cloud1": "Canvas/Map/Cloud1", "Cloud2": "Canvas/Map/Cloud2",
                     "Mini1": "Canvas/Map/Mini1", "Mini2": "Canvas/Map/Mini2",
                     "On_Coins_Lock": [f"Canvas/Map/Level4/{LOCK_NAME}"],
                     "MainPanel": "Canvas/Dim", "OnCoinUnlock_Pop": "Canvas/Confirm",
                     "PopUp_coinText": "Canvas/Confirm/Price",
                     "GetCoinVideo_Popup": "Canvas/Broke"}]),
        loader(),
        sound_manager(),
        cheer.music("level_music"),
        canvas([
            obj("Map", [rect(stretch=True)], [
                image("Bg", "levels_map/bg", stretch=True, raycast=False)] + feet + decorations
                + minis + [level_stop(i) for i in range(1, 5)] + [labels(), viewer]),
            coin_bar(popup="Broke"),
            image("HomeBtn", "shared/btn_home", (-62, -56), (96, 96), anchor=(1, 1), comps=[
                {"type": "HomeBtnObj", "loadingPanel": "Canvas/Loading"},
                button([bind("Canvas/HomeBtn", "HomeBtnObj", "HomeBtnClick")])]),
            image("Cover", "shared/white", stretch=True, color=[1, 1, 1, 0], active=False),
            dim(),
            confirm,
            # The coin offer: shown by the coin bar's "+" and when a level costs more.
            video_popup("Broke", "More coins", "Watch a video for 30 coins!"),
            ad_loading,
            {"prefab": "menu_loading_cover", "name": "Loading", "active": False}])]})


# ==== 5.HairCutting =============================================================================

GIRL_AT = (0, 1.7)       # the girl sprite's centre; her head's centre is 0.1 above
STRAND_TOPS = {  # group: (x of the hairline point, y)
    "LHair1": (-1.85, 2.5), "LHair2": (-1.4, 2.66), "LHairs3": (-0.95, 2.8),
    "RHairs1": (1.85, 2.5), "RHairs2": (1.4, 2.66), "RHairs3": (0.95, 2.8),
}
LENGTH_UNITS = [3.7, 2.8, 1.9]  # the length pictures' heights, longest first
# Neighbouring contacts lie further apart than the tip is wide: a tip on two at once would
# clear the target as it leaves the first (leaving any length clears it).
CONTACT_W = 0.26
TIP_RADIUS = 0.06
STRAIGHT = {"RHairs2": "R_Hairs2", "RHairs3": "R_Hairs3", "LHair2": "L_Hairs2", "LHairs3": "L_Hairs3"}
TOOLS = {  # name: (picture, home, collider size, tip name, tip offset)
    "Scissor": ("levels_cut/scissors_open", (0.16, -3.35), (0.9, 1.5), "ColScissor", (0, 0.66)),
    "Straight": ("levels_cut/straightener", (2.69, -2.98), (0.7, 1.7), "ColStraight", (0, 0.74)),
    "Grower": ("levels_cut/grower", (-2.29, -2.22), (0.9, 1.3), "ColGrower", (0, 0.62)),
}


def hair_group(name):
    x, y = STRAND_TOPS[name]
    right = name.startswith("R")
    spacing = min(abs(x - x2) for n2, (x2, _) in STRAND_TOPS.items() if n2 != name)
    assert spacing - CONTACT_W > 2 * TIP_RADIUS
    lengths = []
    for k, h in enumerate(LENGTH_UNITS):
        contact = obj("Contact", [box(CONTACT_W, 0.7 * h), {"type": "HairControll"}],
                      position=[0, r(-0.6 * h)])
        lengths.append(obj(f"Length{k}", [sprite(f"levels_cut/curl_{k}", 5, flip=right)],
                           [contact], active=k == 0))
    handler = {"type": "MianHairHandler", "Scissor": "Scissor", "Grower": "Grower",
               "Straight": "Straight", "WinkedEye": "Character/WinkedEye",
               "ScissorSound": "Sounds/Scissor", "StarighSound": "Sounds/Straight",
               "GrowerSound": "Sounds/Grower"}
    if name in STRAIGHT:
        handler[STRAIGHT[name]] = [f"levels_cut/straight_{k}" for k in range(3)]
    return obj(name, [handler], lengths, position=[x, y])


def tool(name):
    pic, home, size, tip, tip_at = TOOLS[name]
    comps = [sprite(pic, 20), box(*size), {"type": "HairCuttingDrag"}]
    if name == "Scissor":
        comps.append({"type": "Animation", "controller": "levels_scissor_snip", "enabled": False})
    if name == "Straight":
        comps.append({"type": "Animation", "controller": "levels_straightener_steam",
                      "enabled": False})
    tip_obj = obj(tip, [{"type": "CircleCollider", "radius": TIP_RADIUS, "isTrigger": True},
                        {"type": "Body"}], active=False, position=list(tip_at))
    return obj(name, comps, [tip_obj], position=list(home))


def face(folder, at, wink_extra=()):
    """The character's live face parts, at the front view's centre `at`: eyes that follow the
    finger, lids that blink (EyeBlinksHAndler), the smile, the right brow, the wink
    (WinkingOneEYE: shown by the level, it hides itself again) and the reaction's happy eyes."""
    x, y = at
    eye_y = y - 0.1
    brow = (x + 0.46, y + 0.40)

    def eye(name, dx):
        return world(name, f"{folder}/eye_open", (dx, 0), 3, children=[
            world("Pupil", f"{folder}/pupil", (0, -0.03), 4, comps=[{"type": "Eye"}])])
    return [
        obj("Eyes", [], [eye("EyeL", -0.45), eye("EyeR", 0.45)], position=[x, r(eye_y)]),
        obj("Lids", [sprite(f"{folder}/lids", 5, color=[1, 1, 1, 0]), {"type": "EyeBlinksHAndler"}],
            position=[x, r(eye_y)]),
        world("Mouth", f"{folder}/mouth", (x, y - 0.76), 2),
        # WinkingOneEYE moves the brow's local y from 2.29 to 2.21 and back.
        obj("BrowHolder", [], [world("BrowR", f"{folder}/brow_r", (0, 2.29), 2)],
            position=[r(brow[0]), r(brow[1] - 2.29)]),
        obj("WinkedEye", [{"type": "WinkingOneEYE", "NormalLips": "Character/Mouth",
                           "ClosedEyes": "Character/Lids",
                           "R_EyeBrow": "Character/BrowHolder/BrowR"}], [
            world("Eye", f"{folder}/wink", (0, 0), 6),
            world("Grin", f"{folder}/grin", (0, -0.66), 2)] + list(wink_extra),
            active=False, position=[x, r(eye_y)]),
        world("Happy", f"{folder}/eyes_happy", (x, eye_y), 6, active=False),
    ]


def hair_cutting():
    groups = [hair_group(n) for n in STRAND_TOPS]
    pictures = [f"Character/Hair/{g}/Length{k}" for g in STRAND_TOPS for k in range(3)]
    pictures += ["Character/StaticHair", "Character/LBackHair", "Character/RBackHair"]
    static_hair = obj("StaticHair", [
        sprite("levels_cut/top_curly", 8),
        {"type": "MianHairHandler", "Scissor": "Scissor", "Grower": "Grower",
         "Straight": "Straight", "WinkedEye": "Character/WinkedEye",
         "ScissorSound": "Sounds/Scissor", "StarighSound": "Sounds/Straight",
         "GrowerSound": "Sounds/Grower", "StraightUppHair": "levels_cut/top_straight"}], [
        obj("Contact", [box(2.4, 0.8), {"type": "UpperHairControll"}], position=[0, 0.35]),
        world("Clip", "levels_cut/clip", (1.25, 0.45), 9),
        world("Shine", "levels_cut/shine", (0, 0.62), 9)], position=[0, 2.85])
    character = cheer.character("Character", [
        world("LBackHair", "levels_cut/back_hair_l", (-1.2, 3.05), 0),
        world("RBackHair", "levels_cut/back_hair_r", (1.2, 3.05), 0),
        world("Girl", "levels_cut/girl", GIRL_AT, 1),
        world("Cape", "levels_cut/cape", (GIRL_AT[0], GIRL_AT[1] - 3.0), 2),
        *face("levels_cut", GIRL_AT),
        obj("Hair", [], groups),
        static_hair])
    write("scenes", "5.HairCutting", {"objects": [
        voice_prompt("vo_prompt_cut", drag=((13, -310), (-116, 187))),
        camera(0.4, 5.8, [1, 0.9, 0.94, 1]),
        world("Background", "levels_cut/bg", (0, 0.4), -10),
        world("Chair", "levels_cut/chair", (0, 0.25), -5),
        character,
        world("Tray", "levels_cut/tray", (0.2, -3.25), 2),
        tool("Scissor"), tool("Straight"), tool("Grower"),
        cheer.bursts((0, 1.9), 4.6, 3.0, seed=7),
        cheer.cheer_source(),
        cheer.music("level_music"),
        obj("Sounds", [], [source("Scissor", "snip", True),
                           source("Straight", "straightener_steam", True),
                           source("Grower", "grower_magic")]),
        obj("HairCutting", [{"type": "HairCuttingObj",
                             "AllWorkingHairs": pictures,
                             "RBackHair": "Character/RBackHair",
                             "LBackHair": "Character/LBackHair",
                             "NextBtn": "Canvas/NextBtn",
                             "ScissorW": "Scissor", "StraightW": "Straight",
                             "GrowerW": "Grower",
                             # a small one for each work, the big one when Next comes
                             "OnWorkDone": cheer.react("Character", "Giggle")
                             + [cheer.bind("Bursts/Stars", "Particles", "Play")]
                             + cheer.say("Sparkle"),
                             "OnLevelDone": cheer.celebrate("Jingle", "Character", "LoveIt")}]),
        # A diagnostic for content work: logs the hair contacts under the finger when switched on.
        obj("InputController", [{"type": "InputController", "enabled": False}]),
        loader(),
        sound_manager(),
        canvas([
            coin_bar(plus="levels_cut"),
            back_button(),
            next_button((70, 395), interactable=False)])]})


# ==== 3.HairSPA =================================================================================

SPA_GIRL = (0, 3.0)
HAIR_AREA = ((0, 4.55), (3.6, 1.6))  # the top of the hair, where the sponge foams
TOOL_AWAY = (3.6, 1.4)               # the shower and the dryer wait right of the screen
SPONGE_AT = (-1.75, 0.9)


def layer(name, pic, pos, order, alpha):
    return obj(name, [sprite(pic, order, color=[1, 1, 1, alpha])], position=list(pos))


def spa_tool(name, pic, pos, size, effect=None, **extra):
    children = []
    if effect:
        children.append(obj(effect[0], [dict({"type": "Particles", "loop": True, "order": 21},
                                             **effect[1])], position=list(effect[2])))
    return obj(name, [sprite(pic, 20), box(*size)], children, position=list(pos), **extra)


def tool_button(name, pic, x, i, interactable):
    return image(name, pic, (x, -300), (130, 130), comps=[
        button([bind("Spa", "SpaObj", "ToolClick", i)], interactable),
        {"type": "Animation", "controller": "levels_spa_button"}])


def spa():
    (hx, hy), (hw, hh) = HAIR_AREA
    water = ("Water", {"sprite": "levels_spa/drop", "rate": 40, "lifetime": 0.5, "speed": 3,
                       "direction": 235, "spread": 30, "startSize": 0.16, "endSize": 0.12,
                       "startColor": [1, 1, 1, 1], "endColor": [1, 1, 1, 0.2]}, (-0.3, 0.4))
    air = ("Air", {"sprite": "levels_spa/puff", "rate": 24, "lifetime": 0.6, "speed": 2.4,
                   "direction": 160, "spread": 25, "startSize": 0.2, "endSize": 0.45,
                   "startColor": [1, 1, 1, 0.9], "endColor": [1, 1, 1, 0]}, (-0.7, 0.2))
    character = cheer.character("Character", [
        layer("LongHairBack", "levels_spa/hair_long_back", SPA_GIRL, 0, 0),
        world("Girl", "levels_spa/girl", SPA_GIRL, 1),
        *face("levels_spa", SPA_GIRL, wink_extra=[
            world("Heart", "shared/heart", (0.95, 0.35), 7, scale=[0.8, 0.8, 1])]),
        layer("FoamHair", "levels_spa/hair_frizzy", (0, 3.35), 5, 1),
        layer("WetHair", "levels_spa/hair_wet", (0, 3.35), 6, 0),
        layer("WaterLayer", "levels_spa/water_layer", (0, 3.35), 7, 0),
        layer("LongHair", "levels_spa/hair_long", SPA_GIRL, 8, 0),
        world("ShutEyes", "levels_spa/eyes_happy", (0, SPA_GIRL[1] - 0.1), 9, active=False),
        obj("Bubbles")])
    write("scenes", "3.HairSPA", {"objects": [
        voice_prompt("vo_prompt_spa", drag=((-175, -170), (0, 190))),
        camera(2.6, 4.8, [0.84, 0.95, 1, 1]),
        world("Background", "levels_spa/bg", (0, 2.6), -10),
        character,
        world("Tub", "levels_spa/tub", (0, -0.85), 10),
        obj("Templates", [], [world("Bubble", "levels_spa/bubble", (0, 0), 12,
                                    scale=[0.1, 0.1, 1])], active=False),
        obj("HairCol", [box(hw, hh), {
            "type": "FoamHairWork", "BubblePrefab": "Templates/Bubble",
            "BubblePlace": "Character/Bubbles", "Sponge": "Sponge",
            "ShowerBtn": "Canvas/ShowerBtn", "SpongeBtn": "Canvas/SpongeBtn",
            "shampooSound": "Sounds/Foam"}], active=False, position=[hx, hy]),
        spa_tool("Sponge", "levels_spa/sponge", SPONGE_AT, (1.6, 1.1), scale=[0, 0, 1]),
        spa_tool("Shower", "levels_spa/shower", TOOL_AWAY, (1.4, 1.8), water),
        spa_tool("Dryer", "levels_spa/dryer", TOOL_AWAY, (1.7, 1.5), air),
        cheer.bursts((0, 3.4), 4.4, 3.2, seed=11),
        cheer.cheer_source(),
        cheer.music("level_music"),
        obj("Sounds", [], [source("Foam", "sponge_foam"), source("Shower", "shower_water", True),
                           source("Dryer", "dryer_blow", True), source("Kiss", "kiss")]),
        obj("Spa", [{"type": "SpaObj", "Sponge": "Sponge", "Shower": "Shower", "Dryer": "Dryer",
                     "NextBtn": "Canvas/NextBtn",
                     "All_Buttons": ["Canvas/SpongeBtn", "Canvas/ShowerBtn", "Canvas/DryerBtn"],
                     "HairCol": "HairCol", "ShampooBtn": "Canvas/SpongeBtn",
                     "ShowerBtn": "Canvas/ShowerBtn", "DryerBtn": "Canvas/DryerBtn",
                     "BubblePlace": "Character/Bubbles",
                     "WinkedOneEye": "Character/WinkedEye",
                     "WinkedEye": "Character/ShutEyes", "Wet_Hair": "Character/WetHair",
                     "Foam_Hair": "Character/FoamHair", "WaterLayer": "Character/WaterLayer",
                     "Long_Hair": "Character/LongHair",
                     "Long_HairBack": "Character/LongHairBack", "DryerSound": "Sounds/Dryer",
                     "ShowerSound": "Sounds/Shower", "KissSound": "Sounds/Kiss",
                     "OnSpongeDone": cheer.celebrate("Yay", "Character", "Giggle"),
                     "OnShowerDone": cheer.celebrate("Hooray", "Character", "Giggle2"),
                     "OnDryerDone": cheer.celebrate("Jingle", "Character", "SoSoft")}]),
        loader(),
        sound_manager(),
        canvas([
            tool_button("SpongeBtn", "levels_spa/btn_sponge", -160, 0, True),
            tool_button("ShowerBtn", "levels_spa/btn_shower", 0, 1, False),
            tool_button("DryerBtn", "levels_spa/btn_dryer", 160, 2, False),
            coin_bar(plus="levels_spa"),
            back_button(),
            next_button((70, 395))])]})


# ==== animations ================================================================================

def animations():
    def swap(a, b):
        return {"default": "Work", "clips": {"Work": {"length": 0.25, "loop": True, "tracks": [
            {"path": "", "property": "sprite", "keys": [[0, a], [0.125, b]]}]}}}
    # Each loop starts on the tool's own picture, so a work that ends on a loop's end leaves it.
    write("animations", "levels_scissor_snip",
          swap("levels_cut/scissors_open", "levels_cut/scissors_shut"))
    write("animations", "levels_straightener_steam",
          swap("levels_cut/straightener", "levels_cut/straightener_hot"))
    pulse = {"length": 0.8, "loop": True, "tracks": [{"path": "", "property": "scale", "keys": [
        [0, [1, 1, 1]], [0.4, [1.15, 1.15, 1]], [0.8, [1, 1, 1]]]}]}
    rest = {"length": 0.1, "loop": False, "tracks": [{"path": "", "property": "scale", "keys": [
        [0, [1, 1, 1]]]}]}
    write("animations", "levels_spa_button", {
        "default": "Idle", "clips": {"Idle": rest, "Pulse": pulse},
        "parameters": {"Scaling": {"true": "Pulse", "false": "Idle"}}})


cheer.reaction_controller()
selection()
hair_cutting()
spa()
animations()
