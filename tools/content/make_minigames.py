#!/usr/bin/env python3
"""Writes the two mini-games of the level line: content/scenes/CardMiniGame.json and
content/scenes/DiffFindGame.json, the card prefab and the clock needles' animations.

Both are laid out for a 540x960 screen (camera size 4.8: world x -2.7..2.7, y -4.8..4.8,
100 px a unit), with the header (coin bar, clock) above y 2.2 and the bottom 0.75 units left
free for the banner. Cards (116 px) and pieces (120 px) are big enough for a small finger,
with gaps between them. Other screens letterbox the view to 9:16.
Rerun after changing it: python3 tools/content/make_minigames.py
"""
import os

import cheer
from extras_layout import voice_prompt
from scene_blocks import dump

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CONTENT = os.path.join(ROOT, "content")
PLUM = "#5a3e6b"
WHITE = "#ffffff"

CARD = 1.16          # card size in world units
CARD_STEP = 1.32     # card centre to centre: 16 px gaps
CARD_BOARD = (0, -0.55)
FACES = ["bow", "comb", "mirror", "crown", "flower", "lipstick", "star", "heart"]

PIECE = 1.2
DIFF_BOARD = (0, -0.75)
# The places: three columns and four rows, each nudged a little so the pieces look scattered.
NUDGE = [(0.1, -0.03), (-0.08, 0.05), (0.12, 0.02), (-0.1, -0.05), (0.06, 0.06), (-0.12, -0.01),
         (0.08, 0.05), (-0.05, -0.06), (0.11, -0.04), (-0.09, 0.04), (0.03, -0.06), (-0.08, 0.02)]
PLACES = [(round(-1.7 + 1.7 * (i % 3) + NUDGE[i][0], 3), round(2.2 - 1.5 * (i // 3) + NUDGE[i][1], 3))
          for i in range(12)]
# (set, pieces in all, which piece is the odd one)
SETS = [("bows", 9, 4), ("combs", 8, 6), ("polish", 12, 2), ("mirrors", 6, 3)]


def write(kind, name, data):
    with open(os.path.join(CONTENT, kind, name + ".json"), "w") as f:
        f.write(dump(data) + "\n")


# ---- UI helpers -------------------------------------------------------------------------------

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


def image(name, sprite, pos=(0, 0), size=(100, 100), anchor=None, pivot=None, stretch=False,
          color=None, raycast=True, comps=(), children=(), **extra):
    img = {"type": "Image"}
    if sprite:
        img["sprite"] = sprite
    if color is not None:
        img["color"] = color
    if not raycast:
        img["raycastTarget"] = False
    return obj(name, [rect(pos, size, anchor, pivot, stretch), img] + list(comps), children,
               **extra)


def text(name, value, pos, size, fsize, color=PLUM, anchor=None):
    return obj(name, [rect(pos, size, anchor), {"type": "Text", "text": value, "size": fsize,
                                                "color": color}])


def bind(target, component, method, arg=None):
    b = {"target": target, "component": component, "method": method}
    if arg is not None:
        b["arg"] = arg
    return b


def button(*bindings):
    return {"type": "Button", "onClick": list(bindings)}


CLICK = bind("SoundManager", "SoundManagerObj", "Play_Effect", "click_1")


def load(scene):
    return bind("Loader", "LoadingBarScript", "LoadScene", scene)


HIDDEN = [0, 0, 1]  # grown to (1, 1) at the end


# ---- what both games share --------------------------------------------------------------------

def camera(background):
    return obj("Main Camera", [{"type": "Camera", "orthographicSize": 4.8, "background": background}],
               position=[0, 0, -10])


def sound_manager():
    return obj("SoundManager", [
        {"type": "SoundSource"},
        {"type": "SoundManagerObj", "A_Source": "SoundManager",
         "Clicks": ["click_1", "click_2", "click_3"], "CompletionSound": ["complete_1", "complete_2"],
         "CoinAd": "coin_add", "CoinSub": "coin_sub"}])


def coin_bar():
    """The balance only: a popup over a running clock would cost stars, so it opens nothing
    and shows no "+"."""
    return image("CoinBar", "minigames/coin_bar", (124, -50), (220, 76), anchor=(0, 1), raycast=False,
                 comps=[{"type": "CoinsHandlerObj", "CoinsText": "Canvas/CoinBar/Total"}],
                 children=[text("Total", "0", (28, 1), (132, 56), 36, WHITE)])


def cheering(board):
    """The bursts over the board, the cheer and the music."""
    return [cheer.bursts(board, 4.6, 4.8, seed=5), cheer.cheer_source(),
            cheer.music("minigame_music", 0.45)]


def clock(controller_fast, controller_slow):
    """The clock face with its two needles and the count beside it, at the top."""
    return [
        image("Clock", "minigames/clock_face", (-82, -82), (130, 130), anchor=(1, 1), raycast=False,
              children=[
                  image("Needle1", "minigames/needle_long", (0, 0), (14, 52), pivot=(0.5, 0.1),
                        raycast=False, comps=[{"type": "Animation", "controller": controller_fast}]),
                  image("Needle2", "minigames/needle_short", (0, 0), (16, 38), pivot=(0.5, 0.1),
                        raycast=False, comps=[{"type": "Animation", "controller": controller_slow}])]),
        image("CountBadge", "shared/white", (-82, -180), (110, 52), anchor=(1, 1), color="#ffffffcc",
              raycast=False, children=[text("ClockText", "0", (0, 0), (110, 52), 44)]),
    ]


def stars(y):
    return [image("Star%d" % (k + 1), "minigames/star_big", (x, y), (110, 110), raycast=False,
                  scale=HIDDEN) for k, x in enumerate((-130, 0, 130))]


def needles():
    """One turn of the long needle a tick (2 s); the short one turns once a minute."""
    for name, length in (("minigames_needle_fast", 2), ("minigames_needle_slow", 60)):
        write("animations", name, {"default": "Turn", "clips": {"Turn": {
            "length": length, "loop": True,
            "tracks": [{"path": "", "property": "rotation", "keys": [[0, 0], [length, -360]]}]}}})


# ---- card matching ----------------------------------------------------------------------------

def card_prefab():
    """A card: its face, and the cover at child 0 (vertical scale 0 shows the face)."""
    write("prefabs", "minigames_card", {"objects": [obj("Card", [
        {"type": "Sprite", "sprite": "minigames/card_bow", "order": 1},
        {"type": "BoxCollider", "size": [CARD, CARD]}], [
        obj("Cover", [{"type": "Sprite", "sprite": "minigames/card_back", "order": 2}],
            scale=[1, 0, 1])])]})


def grid(step, cols, rows):
    """The layout helper's grid, centred on its parent."""
    return {"kind": "grid", "origin": [-step * (cols - 1) / 2, step * (rows - 1) / 2],
            "columns": cols, "rows": rows, "spacing": [step, step]}


def card_game():
    deck = [face for face in FACES for _ in range(2)]
    cards, paths, seen = [], [], {}
    for i, face in enumerate(deck):
        k = seen.get(face, 0)
        seen[face] = k + 1
        col, row = i % 4, i // 4
        cards.append({"prefab": "minigames_card", "name": face,
                      "position": [round(-1.5 * CARD_STEP + CARD_STEP * col, 3),
                                   round(1.5 * CARD_STEP - CARD_STEP * row, 3)],
                      "components": [{"type": "Sprite", "sprite": "minigames/card_" + face}]})
        paths.append("Board/Cards/%s[%d]" % (face, k))
    places = ["Board/Places/Place%d" % i for i in range(16)]
    # The group's own rectangle is the Next button's, with play again beside it.
    end = obj("NextBtn", [rect((90, -120), (130, 130))], scale=HIDDEN, children=[
        image("Dim", "shared/dim", (-90, 120), (1200, 2000), raycast=False),
        image("Next", "shared/btn_next", stretch=True, comps=[button(CLICK, load("2.Selection"))]),
        image("PlayAgain", "minigames/btn_replay", (-180, 0), (130, 130),
              comps=[button(CLICK, load("CardMiniGame"))])])
    write("scenes", "CardMiniGame", {"objects": [
        voice_prompt("vo_prompt_cards", tap=((-1.5 * CARD_STEP + CARD_BOARD[0]) * 100,
                                             (1.5 * CARD_STEP + CARD_BOARD[1]) * 100)),
        camera("#fff0f7"),
        obj("Background", [{"type": "Sprite", "sprite": "minigames/cards_bg", "order": -10}]),
        obj("Game", [{"type": "CardsObj", "All_Cards": paths, "CardPlaces": places,
                      "ClockText": "Canvas/CountBadge/ClockText",
                      "Needle1": "Canvas/Clock/Needle1", "Needle2": "Canvas/Clock/Needle2",
                      "Star1": "Canvas/Star1", "Star2": "Canvas/Star2", "Star3": "Canvas/Star3",
                      "NextBtn": "Canvas/NextBtn",
                      "OnPairFound": [cheer.bind("Bursts/Stars", "Particles", "Play")]
                      + cheer.say("Sparkle"),
                      "OnGameDone": cheer.celebrate("Finish")}]),
        *cheering(CARD_BOARD),
        obj("Loader", [{"type": "LoadingBarScript"}]),
        sound_manager(),
        obj("Board", position=list(CARD_BOARD), children=[
            obj("Places", children=[{"layout": grid(CARD_STEP, 4, 4), "name": "Place{i}",
                                     "template": {}}]),
            obj("Cards", children=cards)]),
        obj("Canvas", [{"type": "Canvas", "referenceResolution": [540, 960]}], [
            coin_bar(),
            *clock("minigames_needle_fast", "minigames_needle_slow"),
            text("Title", "Find the pairs!", (0, -228), (460, 44), 36, anchor=(0.5, 1)),
            end,
            *stars(80)])]})


# ---- find the difference ----------------------------------------------------------------------

def diff_game():
    sets = []
    for name, count, odd in SETS:
        pieces = []
        for i in range(count):
            right = i == odd
            piece = obj("Piece%d" % i, [
                {"type": "Sprite", "sprite": "minigames/%s_%s" % (name, "odd" if right else "same"),
                 "order": 1},
                {"type": "BoxCollider", "size": [PIECE, PIECE]},
                {"type": "GlassClick"}], position=list(PLACES[i]))
            if right:
                piece["tag"] = "Right"
            pieces.append(piece)
        sets.append(obj(name.capitalize(), children=pieces, active=False))
    end_button = lambda name, sprite, x, bindings: image(  # noqa: E731
        name, sprite, (x, -120), (130, 130), scale=HIDDEN, comps=[button(*bindings)])
    write("scenes", "DiffFindGame", {"objects": [
        voice_prompt("vo_prompt_diff", tap=((DIFF_BOARD[0] + PLACES[0][0]) * 100,
                                            (DIFF_BOARD[1] + PLACES[0][1]) * 100)),
        camera("#f1fff8"),
        obj("Background", [{"type": "Sprite", "sprite": "minigames/diff_bg", "order": -10}]),
        obj("Game", [{"type": "DiffObj",
                      "All_Sets": ["Board/Sets/" + s[0].capitalize() for s in SETS],
                      "Places": ["Board/Places/Place%d" % i for i in range(len(PLACES))],
                      "ResetBtn": "Canvas/ResetBtn", "NextBtn": "Canvas/NextBtn",
                      "ClockText": "Canvas/CountBadge/ClockText",
                      "Needle1": "Canvas/Clock/Needle1", "Needle2": "Canvas/Clock/Needle2",
                      "Star1": "Canvas/Star1", "Star2": "Canvas/Star2", "Star3": "Canvas/Star3",
                      "OnWin": cheer.celebrate("Finish2"), "OnLose": cheer.say("TryAgain")}]),
        *cheering(DIFF_BOARD),
        obj("Loader", [{"type": "LoadingBarScript"}]),
        sound_manager(),
        obj("Board", position=list(DIFF_BOARD), children=[
            obj("Places", children=[{"layout": {"kind": "points", "points": [list(p) for p in PLACES]},
                                     "name": "Place{i}", "template": {}}]),
            obj("Sets", children=sets)]),
        obj("Canvas", [{"type": "Canvas", "referenceResolution": [540, 960]}], [
            coin_bar(),
            *clock("minigames_needle_fast", "minigames_needle_slow"),
            text("Title", "Find the odd one!", (0, -228), (460, 44), 36, anchor=(0.5, 1)),
            # The win shows the stars and Next; a loss Restart and Next.
            # Next is the button itself; its picture lies over the dim it brings along.
            obj("NextBtn", [rect((100, -120), (130, 130)), {"type": "Image", "color": [1, 1, 1, 0]},
                            dict(button(CLICK, load("2.Selection")),
                                 targetGraphic="Canvas/NextBtn/Icon")],
                scale=HIDDEN, children=[
                    image("Dim", "shared/dim", (-100, 120), (1200, 2000), raycast=False),
                    image("Icon", "shared/btn_next", stretch=True, raycast=False)]),
            end_button("ResetBtn", "minigames/btn_replay", -100,
                       [CLICK, bind("Game", "DiffObj", "RestrtBtn")]),
            *stars(80)])]})


needles()
card_prefab()
card_game()
diff_game()
