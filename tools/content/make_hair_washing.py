#!/usr/bin/env python3
"""Writes content/scenes/HairWashing.json and the washing prefabs.

The scene is laid out for a 540x960 screen (camera size 4.8: world x -2.7..2.7, y -4.8..4.8,
100 px a unit), with the bottom 0.9 units left free for the banner. Every character's target
lists come from prefabs and grid layouts; the hub's lists name the laid-out instances by index.
Rerun after changing it: python3 tools/content/make_hair_washing.py
"""
import json
import math
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONTENT = os.path.join(ROOT, "content")

# Targets per character (1..7): oil spots, shampoo drops, foam bubbles, water drops. Each list
# covers the most contacts any stage counts from it.
COUNTS = {
    1: (64, 30, 67, 30),
    2: (56, 22, 90, 34),
    3: (40, 22, 50, 21),
    4: (45, 40, 79, 35),
    5: (63, 18, 61, 21),
    6: (64, 30, 67, 30),
    7: (64, 30, 67, 30),
}
HEAD_LICE = 8
BOARD_LICE = 19
CHARACTER_AT = (0, 0.6)     # the back view's centre
HAIR = (-1.1, 1.1, -0.3, 1.6)  # x0, x1, y0, y1 of the hair, from the character's centre
HOME = (0, -2.2)
OFF_RIGHT = (4.0, -2.2)

LISTS = [  # (folder, prefab, instance name, hub list, tag)
    ("Oil", "washing_oil_spot", "Spot", "OilMask"),
    ("Drops", "washing_shampoo_drop", "Drop", "ShampoDrops"),
    ("Bubbles", "washing_foam_bubble", "Bubble", "shampoBubbles"),
    ("Water", "washing_water_drop", "Drop", "waterDrops"),
]


def r(v):
    return round(v, 4)


def grid_for(n, x0, x1, y0, y1):
    """A grid of at least n points over the box, about as many across as the box is wide."""
    w, h = x1 - x0, y1 - y0
    cols = max(2, math.ceil(math.sqrt(n * w / h)))
    rows = max(2, math.ceil(n / cols))
    return {"kind": "grid", "origin": [r(x0), r(y1)], "columns": cols, "rows": rows,
            "spacing": [r(w / (cols - 1)), r(h / (rows - 1))], "count": n}


def collider(radius, enabled=True, trigger=True):
    return {"type": "CircleCollider", "radius": radius, "isTrigger": trigger, "enabled": enabled}


PREFABS = {
    # Oil shows through the spot's mask; the spot starts unmasked and countable.
    "washing_oil_spot": {"name": "Spot", "tag": "Oil", "scale": [0.6, 0.6, 1], "components": [
        {"type": "SpriteMask", "sprite": "washing/oil_spot", "enabled": False},
        collider(0.28)]},
    "washing_shampoo_drop": {"name": "Drop", "tag": "shampoDrop", "components": [
        {"type": "Sprite", "sprite": "washing/shampoo_drop", "order": 3, "enabled": False},
        collider(0.14),
        {"type": "Animation", "controller": "washing_drop_pop", "playOnEnable": False}]},
    "washing_foam_bubble": {"name": "Bubble", "tag": "ShampoBubble", "components": [
        {"type": "Sprite", "sprite": "washing/foam_bubble", "order": 4, "enabled": False},
        collider(0.14)]},
    "washing_water_drop": {"name": "Drop", "tag": "waterDrop", "components": [
        {"type": "Sprite", "sprite": "washing/water_drop", "order": 5, "enabled": False},
        collider(0.13)]},
    # A louse on the head: hidden and collapsed until the pop-up shows it.
    "washing_head_louse": {"name": "Louse", "active": False, "scale": [0, 0, 1], "components": [
        {"type": "Sprite", "sprite": "washing/louse", "order": 6},
        {"type": "TweenScaleHelper", "enabled": False, "EndPoint": [1, 1, 1], "time": 0.3,
         "EaseType": 27}]},
    # A crawling louse on the board; its own scale helper squashes it when tapped.
    "washing_board_louse": {"name": "Louse", "components": [
        {"type": "Sprite", "sprite": "washing/louse_big", "order": 22},
        {"type": "CircleCollider", "radius": 0.36},
        # Dynamic: the board's walls stop it, whatever heading a bump gave it.
        {"type": "Body", "dynamic": True},
        {"type": "SoundSource", "clip": "louse_squash"},
        {"type": "MicrosMovement", "moveSpeed": 0.6, "turnSpeed": 4, "germsKillSound": "."},
        {"type": "TweenScaleHelper", "enabled": False, "EndPoint": [0, 0, 1], "time": 0.25,
         "EaseType": 26}]},
}


def character(n):
    x0, x1, y0, y1 = HAIR
    folders = []
    hub = {}
    for (folder, prefab, inst, hub_list), count in zip(LISTS, COUNTS[n]):
        # Shampoo drops sit a little apart from the foam so both read on screen.
        folders.append({"name": folder, "children": [
            {"layout": grid_for(count, x0, x1, y0, y1), "prefab": prefab, "name": inst + "{i}"}]})
        hub[f"{hub_list}{n}"] = [f"Characters/Char{n}/{folder}/{inst}{i}" for i in range(count)]
    folders.append({"name": "Lice", "children": [
        {"layout": grid_for(HEAD_LICE, x0 + 0.2, x1 - 0.2, y0 + 0.3, y1 - 0.1),
         "prefab": "washing_head_louse", "name": "Louse{i}"}]})
    hub[f"lices{n}"] = [f"Characters/Char{n}/Lice/Louse{i}" for i in range(HEAD_LICE)]
    # The oil picture shows only inside the revealed spots.
    folders.insert(0, {"name": "OilyLayer", "position": [0, 0.65], "scale": [0.62, 0.5, 1],
                       "components": [{"type": "Sprite", "sprite": "washing/oily_layer",
                                       "order": 1, "maskInteraction": 1}]})
    hub[f"oilyLayer{n}"] = f"Characters/Char{n}/OilyLayer"
    obj = {"name": f"Char{n}", "position": list(CHARACTER_AT), "active": n == 1,
           "components": [{"type": "Sprite", "sprite": f"characters/char{n}_back", "order": 0}],
           "children": folders}
    return obj, hub


def tool(name, sprite, size, at, components, children=None, order=8):
    obj = {"name": name, "position": list(at), "components": [
        {"type": "Sprite", "sprite": sprite, "order": order},
        {"type": "BoxCollider", "size": list(size), "isTrigger": True},
        {"type": "Body"}] + components}
    if children:
        obj["children"] = children
    return obj


def slide_in():
    return {"type": "TweenMoveHelper", "enabled": False, "EndPoint": [HOME[0], HOME[1], 0],
            "time": 1, "EaseType": 27}


def ui(name, size, at, components=(), children=(), active=True, anchors=None):
    rect = {"type": "UiRect", "size": list(size), "anchoredPosition": list(at)}
    if anchors:
        rect["anchorMin"], rect["anchorMax"] = anchors
    o = {"name": name, "components": [rect] + list(components)}
    if not active:
        o["active"] = False
    if children:
        o["children"] = list(children)
    return o


def image(sprite, raycast=True, **extra):
    d = {"type": "Image", "sprite": sprite}
    if not raycast:
        d["raycastTarget"] = False
    d.update(extra)
    return d


def button(target, component, method, arg=None):
    b = {"target": target, "component": component, "method": method}
    if arg is not None:
        b["arg"] = arg
    return {"type": "Button", "onClick": [b]}


def text(t, size, color=(1, 1, 1, 1)):
    return {"type": "Text", "text": t, "size": size, "color": list(color)}


FULL = ([0, 0], [1, 1])  # a rectangle stretched over its parent


def scene():
    objects = [
        {"name": "Main Camera", "position": [0, 0, -10],
         "components": [{"type": "Camera", "orthographicSize": 4.8,
                         "background": [0.99, 0.9, 0.94, 1]}]},
        {"name": "Background", "components": [{"type": "Sprite", "sprite": "washing/bg",
                                                "order": -10}]},
    ]
    chars, hub = [], {}
    for n in range(1, 8):
        c, h = character(n)
        chars.append(c)
        hub.update(h)
    objects.append({"name": "Characters", "children": chars})
    objects.append({"name": "Basin", "position": [0, -1.55],
                    "components": [{"type": "Sprite", "sprite": "washing/basin", "order": 2}]})

    # The tools: the dropper at home, each next one off to the right until it slides in.
    objects += [
        tool("OilDropper", "washing/oil_dropper", (0.8, 2.0), HOME,
             [{"type": "Drag", "shampo": "ShampooBottle"}, {"type": "OilBottle"},
              {"type": "SoundSource", "clip": "oil_drip"}]),
        tool("ShampooBottle", "washing/shampoo_bottle", (1.1, 2.1), OFF_RIGHT,
             [{"type": "ShampoDrag", "shampo": "Sponge"}, {"type": "ShampoBottle"}, slide_in()]),
        tool("Sponge", "washing/sponge", (1.6, 1.1), OFF_RIGHT,
             [{"type": "spongeDrage", "shampo": "Shower"}, {"type": "sponge"},
              {"type": "SoundSource", "clip": "sponge_foam"}, slide_in()]),
        tool("Shower", "washing/shower", (1.5, 2.0), OFF_RIGHT,
             [{"type": "showerDrag", "shampo": "Towel"}, {"type": "shower"},
              {"type": "SoundSource", "clip": "vo_shower"}, slide_in()],
             [{"name": "Water", "active": False, "position": [0, 2.1],
               "components": [{"type": "Sprite", "sprite": "washing/shower_water", "order": 7},
                              {"type": "SoundSource", "clip": "shower_water"}]}]),
        tool("Towel", "washing/towel", (1.9, 1.5), OFF_RIGHT,
             [{"type": "TowelDrag", "shampo": "Comb",
               "Lices": [f"LiceBoard/Lice/Louse{i}" for i in range(BOARD_LICE)],
               "liceCollider": "combCollider"},
              {"type": "towel"}, {"type": "SoundSource", "clip": "towel_rub"}, slide_in()]),
        tool("Comb", "washing/comb", (2.1, 0.8), OFF_RIGHT,
             [{"type": "Combdrag", "LaceBoard": "LiceBoard", "liceParent": "LiceBoard/Lice",
               "makingBtn": "Canvas/MakingBtn"}, slide_in()]),
        # The comb's goal over the head: opened by the towel's stage end.
        {"name": "combCollider", "tag": "comb", "position": [0, 1.7],
         "components": [{"type": "BoxCollider", "size": [2.2, 1.4], "isTrigger": True,
                         "enabled": False}]},
    ]

    # The close-up lice board, collapsed until the comb reaches its goal.
    wall = lambda n, at, size: {"name": n, "position": list(at),
                                "components": [{"type": "BoxCollider", "size": list(size)}]}
    objects.append({
        "name": "LiceBoard", "position": [0, 2], "scale": [0, 0, 1],
        "components": [{"type": "Sprite", "sprite": "washing/lice_board", "order": 20},
                       {"type": "TweenScaleHelper", "enabled": False, "EndPoint": [1, 1, 1],
                        "time": 0.4, "EaseType": 27}],
        "children": [
            {"name": "Lice", "children": [
                {"layout": {"kind": "grid", "origin": [-1.5, 1.5], "columns": 5, "rows": 4,
                            "spacing": [0.75, 1.0], "count": BOARD_LICE},
                 "prefab": "washing_board_louse", "name": "Louse{i}"}]},
            wall("WallTop", (0, 2.2), (4.6, 0.3)), wall("WallBottom", (0, -2.2), (4.6, 0.3)),
            wall("WallLeft", (-2.2, 0), (0.3, 4.6)), wall("WallRight", (2.2, 0), (0.3, 4.6)),
        ]})

    # UI on a 540x960 canvas: bars at the top, buttons clear of the banner at the bottom.
    canvas = [
        ui("ProgressBar", (360, 52), (0, 410), [image("shared/bar_frame", False)],
           [ui("Fill", (360, 52), (0, 0), [image("shared/bar_fill", False, fillMethod=1)]),
            ui("Star", (80, 80), (185, 0), [image("shared/bar_icon", False)])], active=False),
        ui("InsectCounter", (240, 90), (0, 410), [image("washing/lice_counter", False)],
           [ui("Text", (128, 70), (30, 0), [text("0 / 19", 40)])], active=False),
        ui("Hand", (110, 130), (70, -300), [image("shared/hand", False)]),
        # Home and skip sit above the highest louse the board's walls let through (y 3.7).
        ui("HomeBtn", (96, 96), (-212, 428), [image("shared/btn_home"),
                                              button("Washing", "HairWashing", "ToMain")]),
        ui("SkipBtn", (180, 80), (165, 430), [image("washing/btn_skip"),
                                             button("Washing", "HairWashing", "SkipBtnClicked")],
           active=False),
        ui("MakingBtn", (150, 150), (0, -640), [
            image("washing/btn_making"), button("Washing", "HairWashing", "ToMaking"),
            {"type": "TweenMoveHelper", "enabled": False, "EndPoint": [0, -230, 0],
             "islocal": True, "time": 1, "EaseType": 27},
            {"type": "BtnAnim"}]),
        ui("SkipPanel", (0, 0), (0, 0), [image("shared/dim"), {"type": "CrossHandleObj"}], [
            ui("Panel", (460, 560), (0, 40), [image("washing/skip_panel")], [
                ui("Title", (400, 80), (0, 220), [text("Skip the washing?", 36)]),
                ui("Watch", (240, 96), (0, -170), [
                    image("shared/btn_video"),
                    {"type": "Button", "onClick": [{"target": "Canvas/SkipPanel/Panel/Watch",
                                                    "component": "RewardedAdAdapter",
                                                    "method": "CallRewardedAd"}]},
                    {"type": "RewardedAdAdapter", "PlacementName": ["SkipWashing"],
                     "OnRewardComplete": [{"target": "Washing", "component": "HairWashing",
                                           "method": "RewardAfterWatchAd"}]}]),
                ui("Close", (80, 80), (200, 250), [
                    image("shared/btn_close"),
                    button("Canvas/SkipPanel", "CrossHandleObj", "Cross22Btn_Click")])])],
           active=False, anchors=FULL),
        ui("AdLoading", (0, 0), (0, 0), [image("shared/dim")],
           [ui("Spinner", (120, 120), (0, 0), [image("shared/spinner", False)]),
            ui("Label", (400, 60), (0, -110), [text("Loading ad...", 32)])],
           active=False, anchors=FULL),
        ui("Loading", (0, 0), (0, 0), [image("shared/loading_cover")], active=False, anchors=FULL),
    ]
    objects.append({"name": "Canvas",
                    "components": [{"type": "Canvas", "referenceResolution": [540, 960],
                                    "sortingOrder": 10}],
                    "children": canvas})

    refs = {"type": "References", "handIndicator": "Canvas/Hand"}
    for n in range(1, 8):
        for key in ("OilMask", "ShampoDrops", "shampoBubbles", "waterDrops", "lices",
                    "oilyLayer"):
            refs[f"{key}{n}"] = hub[f"{key}{n}"]
    refs.update({
        "progressBar": "Canvas/ProgressBar", "fillBar": "Canvas/ProgressBar/Fill",
        "insectCounter": "Canvas/InsectCounter", "insectAmountText": "Canvas/InsectCounter/Text",
        "mainItems": ["OilDropper", "ShampooBottle", "Sponge", "Shower", "Towel", "Comb"],
        "appreciation_sounds": ["praise_great", "praise_wow", "praise_super", "praise_awesome",
                                "praise_well_done"],
        "vo_killGerms": "vo_kill_lice", "AdLoading": "Canvas/AdLoading"})
    objects.append({"name": "Hub", "components": [refs, {"type": "SoundSource"}]})
    objects.append({"name": "Washing", "components": [{
        "type": "HairWashing", "characters": [f"Characters/Char{n}" for n in range(1, 8)],
        "skipBtn": "Canvas/SkipBtn", "skipPanel": "Canvas/SkipPanel",
        "loadingPanel": "Canvas/Loading"}]})
    objects.append({
        "name": "SoundManager",
        "components": [{"type": "SoundManager_Own", "clickSound": ["click_1", "click_2", "click_3"],
                        "particleSounds": ["sparkle_1", "sparkle_2"],
                        "celebrationSounds": ["cheer_1", "cheer_2"], "vo_shower": "vo_shower",
                        "vo_spounge": "vo_sponge", "complete": "SoundManager/Complete"},
                       {"type": "SoundSource"}],
        "children": [{"name": "Complete", "position": [0, 4.1], "components": [{
            "type": "Particles", "burst": 24, "rate": 0, "duration": 0.3, "lifetime": 0.8,
            "speed": 2.5, "spread": 360, "gravity": -3, "startSize": 0.25, "endSize": 0.05,
            "sprite": "shared/star", "order": 30, "startColor": [1, 0.9, 0.3, 1],
            "endColor": [1, 0.5, 0.8, 0]}]}]})
    objects.append({"name": "Economy", "components": [{"type": "Economy"}]})
    # The offline popup over everything (tools/content/make_services.py).
    objects.append({"prefab": "services_offline_popup", "name": "OfflinePopup"})
    return {"objects": objects}


ANIMATION = {"default": "Pop", "clips": {"Pop": {"length": 0.25, "tracks": [
    {"path": "", "property": "scale", "keys": [[0, [0.2, 0.2, 1]], [0.15, [1.25, 1.25, 1]],
                                               [0.25, [1, 1, 1]]]}]}}}


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    write(os.path.join(CONTENT, "scenes", "HairWashing.json"), scene())
    for name, obj in PREFABS.items():
        write(os.path.join(CONTENT, "prefabs", name + ".json"), {"objects": [obj]})
    write(os.path.join(CONTENT, "animations", "washing_drop_pop.json"), ANIMATION)
