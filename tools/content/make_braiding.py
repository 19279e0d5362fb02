#!/usr/bin/env python3
"""Writes the braid activity's scenes: the braid selection "6.1.HairBraidSelec", the five
braiding scenes "6.HairBraided1" to "6.HairBraided5" and the braid decoration
"7.BraidDecoration".

World layout from braid_layout.py (the art is drawn to the same table); UI on a 540x960
canvas (y up, origin in the middle). Art: content/art/make_braiding_art.py (braiding/).
Rerun after editing: python3 tools/content/make_braiding.py
"""
import json
import os

import braid_layout as L
import cheer
from extras_layout import voice_prompt
from scene_blocks import dump, r, obj, rect, image

CONTENT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content")
PLUM, WHITE = "#5a3e6b", "#ffffff"
PRICES = {2: 30, 4: 60}  # locked braids and their prices
# The tints that give the grey hair and braid pictures the girl's own browns (the art's
# HAIR and PLAIT), for a scene reached with no character chosen.
HAIR_TINT, PLAIT_TINT = "#a06c48", "#d29559"


def hair_colours():
    with open(os.path.join(CONTENT, "settings", "characters.json")) as f:
        return [c["hair"] for c in json.load(f)["characters"]]


def write(name, data):
    with open(os.path.join(CONTENT, "scenes", name + ".json"), "w") as f:
        f.write(dump(data) + "\n")


# ---- building blocks ------------------------------------------------------------------------

def text(name, value, pos=(0, 0), size=(300, 50), fsize=30, color=PLUM, anchor=None):
    return obj(name, [rect(pos, size, anchor), {"type": "Text", "text": value, "size": fsize,
                                                "color": color}])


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


def canvas(children):
    return obj("Canvas", [{"type": "Canvas", "referenceResolution": [540, 960]}], children)


def sprite(pic, order):
    return {"type": "Sprite", "sprite": pic, "order": order}


def world(name, pic, pos, order, comps=(), children=(), active=True, **extra):
    return obj(name, [sprite(pic, order)] + list(comps), children, active,
               position=[r(pos[0]), r(pos[1])], **extra)


def camera():
    return obj("Main Camera", [{"type": "Camera", "orthographicSize": L.CAMERA_SIZE,
                                "background": [0.94, 0.89, 1, 1]}],
               position=[0, L.CAMERA_Y, -10])


def ui_y(world_y):
    """Canvas units of a world height (the camera and the canvas both put 100 px a unit)."""
    return (world_y - L.CAMERA_Y) * 100


def sound_manager():
    return obj("SoundManager", [
        {"type": "SoundSource"},
        {"type": "SoundManagerObj", "A_Source": "SoundManager",
         "Clicks": ["click_1", "click_2", "click_3"],
         "CompletionSound": ["complete_1", "complete_2"],
         "CoinAd": "coin_add", "CoinSub": "coin_sub"}])


def loading():
    return {"prefab": "menu_loading_cover", "name": "Loading", "active": False}


def home_button():
    return image("HomeBtn", "shared/btn_home", (62, -56), (96, 96), anchor=(0, 1), comps=[
        {"type": "HomeBtnObj", "loadingPanel": "Canvas/Loading"},
        button([bind("Canvas/HomeBtn", "HomeBtnObj", "HomeBtnClick")])])


def dim():
    # Larger than the screen: a closing popup puts it at scale 0.9 and it must still cover.
    return image("Dim", "shared/dim", (0, 0), (760, 1300), active=False)


def video_popup(name, title, line):
    """A popup offering 30 coins for a rewarded video, with a close button (as on the map)."""
    me = f"Canvas/{name}"
    return image(name, "shared/panel", (0, 0), (440, 520), active=False, comps=[
        {"type": "CrossHandleObj", "MainPanel": "Canvas/Dim"}], children=[
        text("Title", title, (0, 205), (380, 60), 38, PLUM),
        text("Line", line, (0, 70), (380, 140), 30, PLUM),
        image("Video", "shared/btn_video", (0, -80), (240, 96), comps=[
            button([bind(f"{me}/Video", "RewardedAdAdapter", "CallRewardedAd")]),
            {"type": "RewardedAdAdapter", "PlacementName": ["LevelCoins"],
             "OnRewardComplete": [bind("Canvas/CoinBar", "CoinsHandlerObj", "Coins_Add", 30),
                                  bind(me, "CrossHandleObj", "CrossBtn_Click")]}],
              children=[text("Label", "+30", (44, 2), (130, 64), 40, WHITE)]),
        image("Close", "shared/btn_close", (180, 220), (80, 80), comps=[
            button([bind(me, "CrossHandleObj", "CrossBtn_Click")])])])


def coin_bar():
    """The coin bar (CoinsHandlerObj): its "+" opens the screen's one coin offer, the popup
    that also comes up when a braid costs more than the balance."""
    return image("CoinBar", "shared/coin_bar", (124, -50), (220, 76), anchor=(0, 1), comps=[
        {"type": "CoinsHandlerObj", "CoinsText": "Canvas/CoinBar/Total",
         "MainPanel": "Canvas/Dim", "NeedCoin_Popup": "Canvas/Broke"},
        button([bind("Canvas/CoinBar", "CoinsHandlerObj", "CoinBar_Click")])],
        children=[text("Total", "0", (24, 1), (124, 56), 36, WHITE)])


# ==== 6.1.HairBraidSelec ========================================================================

TILE = 170
TILES = {1: (-180, 140), 2: (0, 140), 3: (180, 140), 4: (-90, -150), 5: (90, -150)}


def braid_tile(i):
    locked = i in PRICES
    children = []
    if locked:
        key = f"Braid{i}Lock"  # the saved key: no other scene names an overlay so
        me = f"Canvas/Braids/Braid{i}/{key}"
        children.append(image(key, "braiding/lock_badge", (0, 0), (TILE, TILE), comps=[
            button([bind("Selection", "BraidSelection", "CoinsLockBtn_Click", PRICES[i]),
                    bind("Selection", "BraidSelection", "GetName_Click", {"object": me})])],
            children=[text("Price", str(PRICES[i]), (22, -46), (80, 40), 32, WHITE)]))
    return image(f"Braid{i}", f"braiding/icon_{i}", TILES[i], (TILE, TILE), comps=[
        button([bind("Selection", "BraidSelection", "BraidSelect", i)], interactable=not locked),
        {"type": "BtnAnim", "RandNum": i % 2}], children=children)


def braid_selection():
    labels = [text(f"Name{i}", L.NAMES[L.STYLE_OF_SCENE[i]], (x, y - 104), (190, 36), 24, PLUM)
              for i, (x, y) in TILES.items()]
    confirm = image("Confirm", "shared/panel", (0, 0), (440, 520), active=False, comps=[
        {"type": "CrossHandleObj", "MainPanel": "Canvas/Dim"}], children=[
        text("Title", "Open it?", (0, 205), (380, 60), 40, PLUM),
        text("Line", "Open this braid for good for", (0, 80), (380, 90), 30, PLUM),
        image("Coin", "shared/coin", (-40, -10), (64, 64), raycast=False),
        text("Price", "0", (30, -10), (100, 60), 44, PLUM),
        image("Yes", "shared/btn_ok", (0, -140), (110, 110), comps=[
            button([bind("Selection", "BraidSelection", "Unlock_Procedure_Coins")])]),
        image("Close", "shared/btn_close", (180, 220), (80, 80), comps=[
            button([bind("Canvas/Confirm", "CrossHandleObj", "CrossBtn_Click")])])])
    locks = [f"Canvas/Braids/Braid{i}/Braid{i}Lock" for i in sorted(PRICES)]
    write("6.1.HairBraidSelec", {"objects": [
        voice_prompt("vo_prompt_braid_pick", tap=TILES[1]),
        obj("Selection", [{"type": "BraidSelection", "On_Coins_Lock": locks,
                           "MainPanel": "Canvas/Dim", "OnCoinUnlock_Pop": "Canvas/Confirm",
                           "PopUp_coinText": "Canvas/Confirm/Price",
                           "GetCoinVideo_Popup": "Canvas/Broke"}]),
        sound_manager(),
        cheer.music("level_music"),
        canvas([
            image("Bg", "braiding/select_bg", stretch=True, raycast=False),
            text("Title", "Pick a braid", (0, 330), (440, 70), 50, PLUM),
            obj("Braids", [rect(stretch=True)], [braid_tile(i) for i in TILES]),
            obj("Labels", [rect(stretch=True)], labels),
            coin_bar(),
            image("HomeBtn", "shared/btn_home", (-62, -56), (96, 96), anchor=(1, 1), comps=[
                {"type": "HomeBtnObj", "loadingPanel": "Canvas/Loading"},
                button([bind("Canvas/HomeBtn", "HomeBtnObj", "HomeBtnClick")])]),
            dim(),
            confirm,
            video_popup("Broke", "More coins!", "Watch a video for 30 coins!"),
            loading()])]})


# ==== 6.HairBraided1..5 =========================================================================

SECTION_ORDER, ARROW_ORDER, PULSE_ORDER, DOT_ORDER = 5, 10, 11, 12


def braided_character(tinted):
    """The one being braided, from behind: the saved "CharacterNumber"'s own back (the
    studio's pictures), else the girl; then the loose hair, which with the sprites on the
    `tinted` paths (the braid's pieces) takes that character's hair colour."""
    backs = [world("0", "braiding/girl_body", (0, 0), 1)] + [
        world(str(n), f"studio/back_{n}", (0, 0), 1, active=False) for n in range(1, 8)]
    return [
        obj("Girl", [{"type": "ChosenCharacter"}], backs, position=[r(L.GIRL_AT[0]), r(L.GIRL_AT[1])]),
        obj("Hair", [dict(sprite("braiding/hair_back", 2), color=HAIR_TINT)],
            position=[r(L.GIRL_AT[0]), r(L.GIRL_AT[1])]),
        obj("HairColour", [{"type": "HairTint", "hairs": ["Hair"] + list(tinted),
                            "colors": hair_colours()}])]


# The characters' own voices by "CharacterNumber"; the girl shown when none was chosen says
# the shared line.
VOICES = [f"voice_{n}" for n in range(1, 8)]


def joy(own_line=False):
    """Her joy seen from behind: hearts over her head while she reacts, on the holder that
    gives her voice (she stays still: her braids and decorations are separate objects); with
    `own_line`, her own line (CharacterCheer) for the finished braid."""
    holder = cheer.character("Character", [world("Happy", "braiding/hearts",
                                                 (L.HEAD_AT[0], L.HEAD_AT[1] + 1.75), 30,
                                                 active=False)])
    if own_line:
        holder["components"].append({"type": "CharacterCheer", "voices": VOICES,
                                      "otherVoice": "vo_so_pretty", "voiceDelay": 1.3})
    return holder


def dressing(seed):
    """The celebration's bursts over her head, the cheer and the screen's music."""
    return [cheer.bursts((L.HEAD_AT[0], L.HEAD_AT[1] - 0.6), 4.4, 3.6, seed=seed),
            cheer.cheer_source(), cheer.music("level_music")]


def section_object(name, style, step, order, growing):
    pic, pos, rot, (sx, sy) = L.section(style, step)
    comps = []
    if growing:
        # Grows in over the step's AnimTime: down the path for a plait, from the middle for a bun.
        start = [sx, 0.05, 1] if pic.endswith("plait") else [0.1, 0.1, 1]
        comps.append({"type": "TweenScaleHelper", "EndPoint": [sx, sy, 1], "time": step[3]})
        o = world(name, pic, pos, order, comps, rotation=rot, scale=start, active=False)
    else:
        o = world(name, pic, pos, order, rotation=rot, scale=[sx, sy, 1])
    o["components"][0]["color"] = PLAIT_TINT
    return o


def checkpoint(k, step_no, paths, anim_time):
    comp = dict({"type": f"Col{k}"}, **{f"Coll{j}": paths[j - 1] for j in range(1, 5)})
    if k == 4:
        comp.update({"Braid_To_On": f"Sections/Section{step_no}", "Braid_Controller": "Braid",
                     "AnimTime": anim_time})
    return comp


def arrow_object(style, step_no, step):
    base = f"Arrows/Arrow{step_no}"
    paths = [f"{base}/Coll{j}" for j in range(1, 5)]
    colls = []
    for k, (x, y) in enumerate(L.checkpoints(step), start=1):
        comp = checkpoint(k, step_no, paths, step[3])
        pulse = world("Pulse", "braiding/ring", (0, 0), PULSE_ORDER, [
            {"type": "TweenScaleHelper", "EndPoint": [1.3, 1.3, 1], "loopType": 2, "time": 0.45}])
        colls.append(world(f"Coll{k}", "braiding/dot", (x, y), DOT_ORDER, [
            {"type": "CircleCollider", "radius": L.CHECKPOINT_RADIUS, "isTrigger": True}, comp],
            [pulse], active=k == 1))
    _, start, _, _ = step
    return world(f"Arrow{step_no}", f"braiding/arrow_{L.arrow_px(step)}", start, ARROW_ORDER,
                 children=colls, rotation=L.angle(step), active=step_no == 1)


def braided(scene):
    style = L.STYLE_OF_SCENE[scene]
    steps = L.STEPS[style]
    sections = [section_object(f"Section{n}", style, s, SECTION_ORDER + n, True)
                for n, s in enumerate(steps, start=1)]
    extras = []
    if style in L.TIE:
        extras.append(world("Tie", "braiding/tie", L.TIE[style], SECTION_ORDER + 9))
    _, start, end, _ = steps[0]
    write(f"6.HairBraided{scene}", {"objects": [
        # The hand traces the first arrow from its start to its end.
        voice_prompt("vo_prompt_braid", drag=[(x * 100, ui_y(y)) for x, y in (start, end)]),
        camera(),
        world("Background", "braiding/bg", (0, L.CAMERA_Y), -10),
        *braided_character(f"Sections/Section{n}" for n in range(1, len(steps) + 1)),
        obj("Sections", [], sections),
        *extras,
        joy(own_line=True),
        obj("Arrows", [], [arrow_object(style, n, s) for n, s in enumerate(steps, start=1)]),
        obj("Braid", [{"type": "Braid1Obj", "loadingPanel": "Canvas/Loading",
                       "AllWorking_Arrows": [f"Arrows/Arrow{n}" for n in range(1, len(steps) + 1)],
                       "NextBtn": "Canvas/NextBtn", "BraidStyle": style,
                       # a giggle and sparkles for each step, a cheer and her own line at the end
                       "OnStepDone": cheer.react("Character", "GiggleStill")
                       + [cheer.bind("Bursts/Stars", "Particles", "Play")],
                       "OnBraidDone": cheer.celebrate("Jingle", "Character", "HappyStill")
                       + [cheer.bind("Character", "CharacterCheer", "Celebrate")]}]),
        *dressing(13),
        sound_manager(),
        canvas([
            text("Title", L.NAMES[style], (0, -60), (360, 60), 42, PLUM, anchor=(0.5, 1)),
            text("Hint", "Trace the arrows", (0, -108), (360, 40), 28, "#8a6aa0", anchor=(0.5, 1)),
            home_button(),
            image("NextBtn", "shared/btn_next", (-76, -76), (120, 120), anchor=(1, 1),
                  scale=[0, 0, 1], comps=[button([bind("Braid", "Braid1Obj", "NextClick")])]),
            loading()])]})


# ==== 7.BraidDecoration =========================================================================

DECORATIONS = ["Flower", "Bow", "Star", "Heart", "Pearl", "Butterfly"]
TRAY_Y = -2.9          # world height of the decoration buttons and their templates, above
                       # the banner (the bottom 84 px)
TRAY_STEP = 0.86       # world units between two buttons
DECOR_ORDER = 20       # placed decorations draw above the braid


def braid_decoration():
    braids = []
    for style in range(5, 10):
        parts = [section_object(f"Part{n}", style, s, SECTION_ORDER + n, False)
                 for n, s in enumerate(L.STEPS[style], start=1)]
        if style in L.TIE:
            parts.append(world("Tie", "braiding/tie", L.TIE[style], SECTION_ORDER + 9))
        braids.append(obj(f"Braid{style}", [], parts, active=False))
    xs = [TRAY_STEP * (k - (len(DECORATIONS) - 1) / 2) for k in range(len(DECORATIONS))]
    templates = [world(name, f"braiding/deco_{name.lower()}", (x, TRAY_Y), DECOR_ORDER, [
        {"type": "BoxCollider", "size": [0.7, 0.7], "isTrigger": True}])
        for name, x in zip(DECORATIONS, xs)]
    buttons = [image(f"Decor{k}", "braiding/deco_pad", (x * 100, ui_y(TRAY_Y)), (84, 84), comps=[
        button([bind("Decor", "BraidDecorObj", "DecorBtnClick", k)])], children=[
        image("Icon", f"braiding/deco_{name.lower()}", (0, 0), (64, 64), raycast=False)])
        for k, (name, x) in enumerate(zip(DECORATIONS, xs))]
    write("7.BraidDecoration", {"objects": [
        voice_prompt("vo_prompt_decorate",
                     drag=((xs[0] * 100, ui_y(TRAY_Y)), (0, ui_y(L.GIRL_AT[1])))),
        camera(),
        world("Background", "braiding/bg", (0, L.CAMERA_Y), -10),
        *braided_character(f"Braids/Braid{s}/Part{n}" for s in range(5, 10)
                           for n in range(1, len(L.STEPS[s]) + 1)),
        obj("Braids", [], braids),
        joy(),
        # The hair area is measured in this holder's frame; thrown copies go under it too.
        obj("Decorations", [], templates, position=[0, 0]),
        obj("Decor", [{"type": "BraidDecorObj",
                       "All_Braids": [f"Braids/Braid{s}" for s in range(5, 10)],
                       "All_DecorItems": [f"Decorations/{n}" for n in DECORATIONS],
                       "NextBtn": "Canvas/NextBtn",
                       # a giggle, sparkles and a twinkle for each decoration put on her hair
                       "OnDecorationPlaced": cheer.react("Character", "GiggleStill")
                       + [cheer.bind("Bursts/Stars", "Particles", "Play")] + cheer.say("Sparkle")}]),
        *dressing(17),
        sound_manager(),
        canvas([
            text("Title", "Decorate!", (0, -60), (300, 60), 42, PLUM, anchor=(0.5, 1)),
            image("Tray", "shared/white", (0, ui_y(TRAY_Y)), (540, 96), color=[1, 1, 1, 0.55],
                  raycast=False),
            obj("Buttons", [rect(stretch=True)], buttons),
            home_button(),
            image("NextBtn", "shared/btn_next", (-76, -76), (120, 120), anchor=(1, 1),
                  scale=[0, 0, 1], comps=[
                      {"type": "HomeBtnObj", "loadingPanel": "Canvas/Loading"},
                      button([bind("Canvas/NextBtn", "HomeBtnObj", "NextBtnClick")])]),
            loading()])]})


braid_selection()
for n in L.STYLE_OF_SCENE:
    braided(n)
braid_decoration()
