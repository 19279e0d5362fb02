"""Writes the extras' pieces: their art (content/art/extras/) and prefabs: the grown-up
gate's question panel (shell_grown_up_gate), the voice prompt with its hand
(shell_voice_prompt) and the menu's gallery of looks (gallery_panel). The scenes place them
through tools/content/extras_layout.py.
Rerun after editing: python3 tools/content/make_extras.py
"""
import importlib.util
import json
import os

from extras_layout import GATE_PANEL, gated

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..", "content")

_spec = importlib.util.spec_from_file_location("make_art", os.path.join(ROOT, "art", "make_art.py"))
art = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(art)
PLUM = "#5a3e6b"
WHITE = "#ffffff"


def write(name, data):
    with open(os.path.join(ROOT, "prefabs", name + ".json"), "w") as f:
        f.write(json.dumps(data, indent=1, ensure_ascii=False) + "\n")


def rect(pos=(0, 0), size=(100, 100), stretch=False, anchor=None):
    if stretch:
        return {"type": "UiRect", "anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]}
    r = {"type": "UiRect", "anchoredPosition": list(pos), "size": list(size)}
    if anchor is not None:
        r.update({"anchorMin": list(anchor), "anchorMax": list(anchor)})
    return r


def node(name, comps=(), children=(), active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    if comps:
        o["components"] = list(comps)
    if children:
        o["children"] = list(children)
    return o


def image(sprite, raycast=True):
    img = {"type": "Image", "sprite": sprite}
    if not raycast:
        img["raycastTarget"] = False
    return img


def text(name, value, pos, size, fsize, color=PLUM):
    return node(name, [rect(pos, size), {"type": "Text", "text": value, "size": fsize,
                                         "color": color}])


def canvas(order):
    return {"type": "Canvas", "referenceResolution": [540, 960], "sortingOrder": order}


# ---- the grown-up gate ------------------------------------------------------------------------
# Over every other canvas of a scene (the rate panel is at 90); the ad screen stays above.

def grown_up_gate():
    answers = [node("Answer%d" % i, [rect((-140 + 140 * i, -80), (120, 100)),
                                      image("shared/btn_blue"), {"type": "Button"}],
                    [text("Label", "", (0, 2), (110, 80), 46, WHITE)]) for i in range(3)]
    write("shell_grown_up_gate", {"objects": [node(GATE_PANEL, [canvas(95)], [
        node("Backdrop", [rect(stretch=True), image("shared/dim"), {"type": "Button"}]),
        node("Box", [rect((0, 0), (470, 440)), image("shared/panel")], [
            text("Title", "For grown-ups", (0, 160), (400, 56), 40),
            text("Question", "", (0, 55), (420, 130), 30),
            *answers,
            node("CloseBtn", [rect((200, 185), (76, 76)), image("shared/btn_close"),
                              {"type": "Button"}])])], active=False)]})


# ---- the voice prompt -------------------------------------------------------------------------
# Its own canvas above the screen's, below the popups; the hand lets every press through.

def voice_prompt():
    write("shell_voice_prompt", {"objects": [node("VoicePrompt", [
        canvas(60), {"type": "SoundSource"},
        {"type": "VoicePrompt"}], [
        node("Hand", [rect((0, 0), (110, 130)), image("shared/hand", raycast=False)],
             active=False)])]})


# ---- the gallery of looks ---------------------------------------------------------------------

def gallery():
    g = "Gallery/Panel/Frame/"
    write("gallery_panel", {"objects": [node("Gallery", [canvas(80), {
        "type": "LookGallery", "Panel": "Gallery/Panel", "Picture": g + "Picture",
        "Counter": g + "Counter", "EmptyNote": g + "Empty", "ShareBtn": g + "ShareBtn",
        "PrevBtn": g + "PrevBtn", "NextBtn": g + "NextBtn"}], [
        node("Panel", [rect(stretch=True)], [
            node("Backdrop", [rect(stretch=True), image("shared/dim")]),
            node("Frame", [rect((0, 10), (460, 700)), image("extras/frame")], [
                node("Picture", [rect((0, 40), (300, 400)), image("")], active=False),
                node("Empty", [rect((0, 40), (300, 400)), image("extras/empty", raycast=False)],
                     active=False),
                text("Counter", "", (0, -205), (200, 50), 34),
                node("PrevBtn", [rect((-185, 40), (80, 80)), image("shared/arrow_left"),
                                 {"type": "Button", "onClick": [
                                     {"target": "Gallery", "component": "LookGallery",
                                      "method": "Prev"}]}]),
                node("NextBtn", [rect((185, 40), (80, 80)), image("shared/arrow_right"),
                                 {"type": "Button", "onClick": [
                                     {"target": "Gallery", "component": "LookGallery",
                                      "method": "Next"}]}]),
                node("ShareBtn", [rect((0, -285), (96, 96)), image("services/btn_share")] +
                     gated(g + "ShareBtn", [{"target": "Gallery", "component": "LookGallery",
                                             "method": "Share"}])),
                node("CloseBtn", [rect((205, 325), (76, 76)), image("shared/btn_close"),
                                  {"type": "Button", "onClick": [
                                      {"target": "Gallery", "component": "LookGallery",
                                       "method": "Close"}]}])])], active=False)])]})


# ---- art --------------------------------------------------------------------------------------

def draw_art():
    g, noline, circle, rect_, path = art.g, art.noline, art.circle, art.rect, art.path
    # The menu's gallery button: a little framed picture of a smiling face.
    art.round_button("menu/btn_gallery", 100, art.PINK, art.PINK_D, g(
        rect_(18, 22, 64, 56, 8, WHITE) + circle(50, 46, 12, art.YELLOW)
        + path("M22,74 L40,58 L52,68 L64,56 L78,74 Z", art.MINT)))
    # The voice switch: a speaking mouth with sound waves, crossed out when off.
    mouth = g(circle(40, 50, 24, WHITE) + path("M30,56 Q40,66 50,56", "none",
                                                f'stroke="{art.PINK_D}" stroke-width="6"'))
    waves = g(path("M70,36 Q80,50 70,64 M80,28 Q94,50 80,72", "none",
                   'stroke="#ffffff" stroke-width="7"'), "")
    art.round_button("menu/btn_voice_on", 100, art.MINT, art.MINT_D, mouth + waves)
    art.round_button("menu/btn_voice_off", 100, "#b8a6c9", "#9380a6", mouth + g(
        path("M66,34 L90,66 M90,34 L66,66", "none", f'stroke="{art.CORAL}" stroke-width="9"'), ""))
    # The gallery's frame: a picture board with a pink border, and the empty frame's picture.
    art.save("extras/frame", 460, 700,
             noline(rect_(4, 14, 452, 682, 36, "#e0558a"))
             + g(rect_(4, 4, 452, 682, 36, art.PINK_L))
             + noline(rect_(74, 64, 312, 412, 18, WHITE)))
    art.save("extras/empty", 300, 400,
             noline(rect_(0, 0, 300, 400, 16, "#fff3f8"))
             + g(circle(150, 150, 56, art.PINK_L) + circle(130, 140, 8, art.INK)
                 + circle(170, 140, 8, art.INK)
                 + path("M126,172 Q150,192 174,172", "none", 'stroke-width="6"')
                 + path("M70,320 L230,320", "none", 'stroke-dasharray="18 14" stroke-width="6"')))


draw_art()
grown_up_gate()
voice_prompt()
gallery()
