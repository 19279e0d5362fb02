"""The grown-up gate as a grown-up answers it, for the driver tests: read the sum on the
question panel and tap the right answer (or, to fail, a wrong one or the close button)."""

import re

PANEL = "GrownUpGate"
QUESTION = PANEL + "/Box/Question"


def asking(game):
    return game.find(path=PANEL)["activeInHierarchy"]


def right_sum(game):
    text = game.get(path=QUESTION, component="Text", field="text")["value"]
    found = re.search(r"(\d+) \+ (\d+) = \?", text)
    assert found, "no sum on the question panel: %r" % text
    return int(found.group(1)) + int(found.group(2))


def answer_path(game, right=True):
    """The path of the right answer's button (or of a wrong one)."""
    assert asking(game), "the grown-up gate is not asking"
    total = right_sum(game)
    for i in range(3):
        path = "%s/Box/Answer%d" % (PANEL, i)
        label = int(game.get(path=path + "/Label", component="Text", field="text")["value"])
        if (label == total) == right:
            return path
    raise AssertionError("no %s answer among the three" % ("right" if right else "wrong"))


def answer(game, right=True):
    """Taps the right answer (or a wrong one); returns the number tapped."""
    path = answer_path(game, right)
    label = int(game.get(path=path + "/Label", component="Text", field="text")["value"])
    hit = game.click(path=path)["hit"]
    assert hit == path, "pressed %s, the press landed on %r" % (path, hit)
    game.step(frames=1)  # the way out may leave the scene
    return label


def close(game):
    game.click(path=PANEL + "/Box/CloseBtn")
    game.step(frames=1)
