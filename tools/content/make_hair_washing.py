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
import random

import svg_path
from extras_layout import voice_prompt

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
BASIN_TOP = -0.65           # the head rest's top edge in the scene: hair below it is hidden
# How far inside the hair's outline each kind of target's centre stays, so its picture does
# not spill past it (world units), and its base scale.
TARGET_KINDS = {"Oil": (0.16, 0.6), "Drops": (0.16, 1.0), "Bubbles": (0.2, 0.8),
                "Water": (0.14, 1.0), "Lice": (0.2, 1.0)}
SIZES = [(0.85, -14), (1.0, 0), (1.15, 12)]  # a list's three groups: scale, turn (degrees)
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


def hair_outline(n):
    with open(os.path.join(CONTENT, "settings", "characters.json")) as f:
        return json.load(f)["characters"][n - 1]["hairOutline"]


def place_on_hair(n, count, kind, seed):
    """`count` well-spread points inside character n's hair outline, each `inset` from its
    edge and above the head rest, in world units from the character's centre."""
    inset, _ = TARGET_KINDS[kind]
    polys = [[tuple(p) for p in poly] for poly in hair_outline(n)]
    floor = BASIN_TOP + 0.2 - CHARACTER_AT[1]

    def in_hair(p):
        return any(svg_path.inside(p, poly) for poly in polys)

    ring = [(math.cos(a * math.pi / 6), math.sin(a * math.pi / 6)) for a in range(12)]

    def fits(p):
        # The centre and a ring `inset` around it lie in the hair (the union of its shapes).
        return p[1] >= floor and in_hair(p) and all(
            in_hair((p[0] + inset * cx, p[1] + inset * cy)) for cx, cy in ring)

    xs = [p[0] for poly in polys for p in poly]
    ys = [p[1] for poly in polys for p in poly]
    rng = random.Random(seed)
    step = 0.05
    candidates = []
    y = min(ys)
    row = 0
    while y <= max(ys):
        x = min(xs) + (step / 2 if row % 2 else 0)
        while x <= max(xs):
            p = (x + rng.uniform(-0.015, 0.015), y + rng.uniform(-0.015, 0.015))
            if fits(p):
                candidates.append(p)
            x += step
        y += step * 0.866
        row += 1
    assert len(candidates) >= count, f"character {n}: room for {len(candidates)} {kind}, need {count}"
    # Farthest-point picks: each next point is the candidate farthest from those picked.
    picked = [max(candidates, key=lambda p: (p[1], -abs(p[0] - rng.uniform(-0.5, 0.5))))]
    gap = [math.dist(p, picked[0]) for p in candidates]
    while len(picked) < count:
        i = max(range(len(candidates)), key=gap.__getitem__)
        picked.append(candidates[i])
        gap = [min(g, math.dist(p, candidates[i])) for g, p in zip(gap, candidates)]
    return [(r(x), r(y)) for x, y in picked]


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


def scattered(kind, prefab, inst, points, seed):
    """The points as three layouts of slightly different sizes and turns, so no two rows
    look alike; instance names run on across the groups."""
    _, base = TARGET_KINDS[kind]
    rng = random.Random(seed)
    groups = [[] for _ in SIZES]
    names = []
    for i, p in enumerate(points):
        g = rng.randrange(len(SIZES))
        groups[g].append(p)
    out, index = [], 0
    for g, (k, turn) in enumerate(SIZES):
        if not groups[g]:
            continue
        layout = {"layout": {"kind": "points", "points": [list(p) for p in groups[g]],
                             "count": len(groups[g])},
                  "prefab": prefab, "name": f"{inst}{g}_{{i}}",
                  "scale": [r(base * k), r(base * k), 1]}
        if kind in ("Drops", "Water", "Lice"):
            layout["rotation"] = [0, 0, turn]
        out.append(layout)
        names += [f"{inst}{g}_{i}" for i in range(len(groups[g]))]
    return out, names


def character(n):
    folders = []
    hub = {}
    for k, ((folder, prefab, inst, hub_list), count) in enumerate(zip(LISTS, COUNTS[n])):
        points = place_on_hair(n, count, folder, seed=100 * n + k)
        layouts, names = scattered(folder, prefab, inst, points, seed=100 * n + k)
        folders.append({"name": folder, "children": layouts})
        hub[f"{hub_list}{n}"] = [f"Characters/Char{n}/{folder}/{name}" for name in names]
    lice = place_on_hair(n, HEAD_LICE, "Lice", seed=100 * n + 9)
    layouts, names = scattered("Lice", "washing_head_louse", "Louse", lice, seed=100 * n + 9)
    folders.append({"name": "Lice", "children": layouts})
    hub[f"lices{n}"] = [f"Characters/Char{n}/Lice/{name}" for name in names]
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
               "makingBtn": "Canvas/MakingBtn",
               "OnLiceCleared": [{"target": "Cheer", "component": "CharacterCheer",
                                  "method": "Celebrate"}]}, slide_in()]),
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
        "vo_killGerms": "vo_kill_lice", "AdLoading": "Canvas/AdLoading",
        # Every stage's praise: the character hops and giggles, confetti flies.
        "OnAppreciation": [{"target": "Cheer", "component": "CharacterCheer", "method": "React"}]})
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
    objects.append({"prefab": "shell_cheer", "name": "Cheer", "position": [0, 2.6],
                    "components": [{"type": "CharacterCheer", "body": "Characters"}]})
    objects.append({"name": "Music", "components": [{"type": "SoundSource", "clip": "wash_music",
                                                     "loop": True, "playOnAwake": True,
                                                     "volume": 0.6}]})
    # The offline popup over everything (tools/content/make_services.py).
    objects.append({"prefab": "services_offline_popup", "name": "OfflinePopup"})
    return {"objects": objects}


ANIMATION = {"default": "Pop", "clips": {"Pop": {"length": 0.25, "tracks": [
    {"path": "", "property": "scale", "keys": [[0, [0.2, 0.2, 1]], [0.15, [1.25, 1.25, 1]],
                                               [0.25, [1, 1, 1]]]}]}}}


def dump(value, indent=0):
    """JSON with short lists and objects on one line."""
    pad = "  " * indent
    flat = json.dumps(value, ensure_ascii=False, separators=(",", ":") if indent > 6 else None)
    # Lists of points or of names stay on one line, however long.
    plain = isinstance(value, list) and all(not isinstance(v, dict) for v in value)
    if plain or len(flat) + len(pad) <= 100 or not isinstance(value, (dict, list)):
        return flat
    inner = "  " * (indent + 1)
    if isinstance(value, list):
        return "[\n" + ",\n".join(inner + dump(v, indent + 1) for v in value) + "\n" + pad + "]"
    items = [inner + json.dumps(k) + ": " + dump(v, indent + 1) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + pad + "}"


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(dump(data) + "\n")


if __name__ == "__main__":
    washing = scene()
    # Voice only: the washing's own hand (Canvas/Hand) shows each tool's way.
    washing["objects"].append(voice_prompt("vo_prompt_wash"))
    write(os.path.join(CONTENT, "scenes", "HairWashing.json"), washing)
    for name, obj in PREFABS.items():
        write(os.path.join(CONTENT, "prefabs", name + ".json"), {"objects": [obj]})
    write(os.path.join(CONTENT, "animations", "washing_drop_pop.json"), ANIMATION)
