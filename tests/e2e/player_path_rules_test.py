"""The runs that play the game as a player use only what a player has: tap, click, drag,
wait, step, screenshots and reading state. This keeps the shortcuts out of their files:
no scene loads, no setting of fields or of the store, no method calls, no raw pointer and
no ad shortcut (`ad close` / `ad watch`)."""

import os
import re
import unittest

from salon_driver import ROOT

PLAYER_PATH_FILES = [
    os.path.join(ROOT, "tests", "e2e", "content_line_test.py"),
    os.path.join(ROOT, "tests", "e2e", "levels_test.py"),
    os.path.join(ROOT, "tests", "web", "player_path.test.mjs"),
    os.path.join(ROOT, "tests", "e2e", "services_test.py"),
    os.path.join(ROOT, "tests", "web", "services.test.mjs"),
]
SHORTCUTS = ["load", "set", "call", "prefs_set", "prefs_delete", "ad", "pointer"]
WORDS = "|".join(SHORTCUTS)
PATTERNS = [
    # Python: g.load(...), self.g.ad(...), g.attempt("set", ...)
    re.compile(r"\.(%s)\(" % WORDS),
    re.compile(r"attempt\(\s*[\"'](%s)[\"']" % WORDS),
    # Any request written out: {"cmd": "load"}, {cmd: 'ad'}
    re.compile(r"[\"']?cmd[\"']?\s*:\s*[\"'](%s)[\"']" % WORDS),
]


class PlayerPathRules(unittest.TestCase):
    def test_the_player_path_files_use_no_shortcut(self):
        for path in PLAYER_PATH_FILES:
            with self.subTest(path=os.path.relpath(path, ROOT)):
                self.assertTrue(os.path.exists(path), "the player's path runs live here")
                with open(path) as f:
                    for number, line in enumerate(f, 1):
                        for pattern in PATTERNS:
                            found = pattern.search(line)
                            self.assertIsNone(
                                found, "%s:%d uses %r, which no player has: %s"
                                % (os.path.basename(path), number, found and found.group(1),
                                   line.strip()))

    def test_the_rules_catch_each_shortcut(self):
        for line in ['g.load(scene="menu")', 'self.g.ad(action="close")',
                     'g.attempt("prefs_set", key="ch", value=1)',
                     'await drive(page, {cmd: "call", path: "Board"})',
                     '{"cmd": "set", "path": "Pad"}', "g.pointer(action='down', x=0, y=0)"]:
            self.assertTrue(any(p.search(line) for p in PATTERNS), line)
        for line in ['g.tap(x=1, y=2)', 'g.click(path="Canvas/SalonBtn")',
                     'await drive(page, {cmd: "ad_screen"})', 'g.drag(path="Comb", to=[0, 1])',
                     'g.get(path="Hub", component="References", field="x")']:
            self.assertFalse(any(p.search(line) for p in PATTERNS), line)


if __name__ == "__main__":
    unittest.main()
