"""Building blocks the scene generators share: scene objects, UI rects and images, and the
JSON layout every generated scene file is written in (short values on one line)."""
import json


def dump(value, indent=0):
    pad = "  " * indent
    flat = json.dumps(value, ensure_ascii=False)
    if len(flat) + len(pad) <= 100 or not isinstance(value, (dict, list)):
        return flat
    inner = "  " * (indent + 1)
    if isinstance(value, list):
        return "[\n" + ",\n".join(inner + dump(v, indent + 1) for v in value) + "\n" + pad + "]"
    items = [inner + json.dumps(k) + ": " + dump(v, indent + 1) for k, v in value.items()]
    return "{\n" + ",\n".join(items) + "\n" + pad + "}"


def r(v):
    return round(v, 3)


def obj(name, components=(), children=(), active=True, **extra):
    o = {"name": name}
    if not active:
        o["active"] = False
    o.update(extra)
    if components:
        o["components"] = list(components)
    if children:
        o["children"] = list(children)
    return o


def rect(pos=(0, 0), size=(100, 100), anchor=None, stretch=False):
    u = {"type": "UiRect"}
    if stretch:
        u.update({"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]})
        return u
    if anchor is not None:
        u["anchorMin"] = list(anchor)
        u["anchorMax"] = list(anchor)
    u["anchoredPosition"] = [r(pos[0]), r(pos[1])]
    u["size"] = list(size)
    return u


def image(name, sprite, pos=(0, 0), size=(100, 100), anchor=None, stretch=False, color=None,
          raycast=True, comps=(), children=(), active=True, **extra):
    img = {"type": "Image"}
    if sprite:
        img["sprite"] = sprite
    if color is not None:
        img["color"] = color
    if not raycast:
        img["raycastTarget"] = False
    return obj(name, [rect(pos, size, anchor, stretch), img] + list(comps), children, active, **extra)
