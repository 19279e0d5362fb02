#!/usr/bin/env python3
"""The random player: plays the shipped game through the driver with random presses, drags
and taps (at random points and on random buttons and colliders of the running scene), while
ads fill or fail at random, the network drops and comes back and the app goes to the
background and returns. It stops at the first finding with the seed that replays it:

- a content error in the log, or the game crashing or leaving the driver without an answer;
- a hang: a frame whose update took longer than 100 ms (`--frame-ms`), or longer than 1 s
  (`--load-ms`) in an action during which a scene was built or ran its first frame; or no
  answer within 60 s;
- a saved value going backwards: coins spent with nothing unlocked, an unlock lost.

    tools/monkey/monkey.py SEED [--seeds N] [--line salon|levels|both] [--seconds S]
    tools/monkey/monkey.py SEED --soak [--minutes M]      # see soak() below

A seed starts the game as a fresh install, writes the starting state of its scenario into
the store (consent given, a coin balance), lets the launch scene bring up the ad manager,
loads one scene of its line chosen by the seed, and from there plays by touch alone for
`--seconds` of game time. Everything random comes from the seed: the game's random source
(`--seed`), the monkey's choices and the simulated ad networks, so the same seed on the same
build plays the same game. Each seed's run is recorded (`salon --record`); a finding keeps
its recording in the findings folder (`--findings`, default build/monkey-findings) as
<line>-seed<N>.jsonl, which `salon --replay FILE` plays back on this build to the same
state. Standard library only.
"""

import argparse
import json
import os
import random
import re
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
from salon_driver import DriverError, Salon  # noqa: E402

LINES = {
    "salon": ["SalonEntry", "CharacterSelection_vorla", "HairSelection_vorla",
              "BoyHairSelection_vorla", "HairWashing", "HairMaking", "6.HairBraided1",
              "6.HairBraided3", "6.HairBraided4", "MakeUp&DressUp", "DressUp"],
    "levels": ["menu", "2.Selection", "3.HairSPA", "5.HairCutting", "6.1.HairBraidSelec",
               "6.HairBraided2", "6.HairBraided5", "7.BraidDecoration", "4.DressUp",
               "DiffFindGame", "CardMiniGame"],
}

# Store keys that are not unlocks: the game's fixed keys, as game/shell/keys.h names them
# (coins, picks, consent, switches). Every other integer key at 1 is an opened lock and stays
# open.
def fixed_keys():
    with open(os.path.join(ROOT, "game", "shell", "keys.h")) as f:
        return set(re.findall(r'constexpr const char\* \w+ = "([^"]+)"', f.read()))


FIXED_KEYS = fixed_keys()
# Fixed keys that only ever go from 0 to 1.
ONE_WAY_KEYS = {"FirstPlay1", "FirstTime", "ch", "PrivacyPolicy", "RateUs"}

FORMATS = ["Banner", "MREC", "Interstitial", "Rewarded", "AppOpen"]
SCREEN = (540, 960)


class Finding(Exception):
    pass


def write_store(data, values):
    """The starting state of a scenario, as the store's file of a device that has it."""
    with open(os.path.join(data, "prefs.json"), "w") as f:
        json.dump({"version": 1, "values": {k: {"i": v} for k, v in values.items()}}, f)


class Monkey:
    def __init__(self, game, rng, frame_ms, load_ms):
        self.g = game
        self.rng = rng
        self.frame_ms = frame_ms
        self.load_ms = load_ms
        self.log_at = 0
        self.events_at = game.events()["next"]
        self.switches = 0
        self.switched_before = True  # the start scene was just built
        self.actions = 0
        self.prefs = self.read_prefs()
        self.history = []   # the last actions, for the report
        self.scene = game.scene()["scene"]
        self.scenes = {self.scene}
        self.online = True

    # ---- checks ---------------------------------------------------------------------------

    def read_prefs(self):
        return {k: v for k, v in self.g.prefs()["values"].items()}

    def check(self):
        lines = self.g.log(since=self.log_at)
        self.log_at = lines["next"]
        for line in lines["lines"]:
            if "content error" in line:
                raise Finding("content error: " + line)
        events = self.g.events(since=self.events_at)
        self.events_at = events["next"]
        switched = any(e["kind"] == "scene_load" for e in events["events"])
        self.switches += switched
        # A new scene runs its first frame (every start) after the frame that built it.
        building = switched or self.switched_before
        self.switched_before = switched
        bound = self.load_ms if building else self.frame_ms
        stats = self.g.stats()
        slowest = stats["slowestUpdateMicros"]
        if slowest > bound * 1000:
            raise Finding("a frame took %.1f ms (more than %d ms%s) in %s" %
                          (slowest / 1000, bound, ", a scene was built" if switched else "",
                           self.scene))
        now = self.read_prefs()
        self.check_prefs(self.prefs, now)
        self.prefs = now
        self.scene = self.g.scene()["scene"]
        self.scenes.add(self.scene)
        return stats

    def check_prefs(self, before, now):
        opened = [k for k, v in now.items()
                  if k not in FIXED_KEYS and v == 1 and before.get(k) != 1]
        for k, v in before.items():
            if v == 1 and (k in ONE_WAY_KEYS or (k not in FIXED_KEYS and before.get(
                    "FirstTime") == 1)) and now.get(k) != 1:
                raise Finding("saved %r went back from 1 to %r" % (k, now.get(k)))
        spent = before.get("TotalCoins", 0) - now.get("TotalCoins", 0)
        if spent > 0 and not opened:
            raise Finding("%d coins spent (%r to %r) with nothing unlocked" %
                          (spent, before.get("TotalCoins"), now.get("TotalCoins")))

    # ---- actions --------------------------------------------------------------------------

    def targets(self):
        paths = []
        for component in ("Button", "Collider"):
            answer = self.g.attempt("objects", component=component, activeOnly=True)
            if answer.get("ok"):
                paths += answer["paths"]
        return paths

    def point(self):
        return [self.rng.uniform(0, SCREEN[0] - 1), self.rng.uniform(0, SCREEN[1] - 1)]

    def act(self):
        r = self.rng.random()
        g = self.g
        if r < 0.30:
            paths = self.targets()
            if paths:
                path = self.rng.choice(paths)
                self.note("click", path)
                g.attempt("click", path=path)
                return
            r = 0.35
        if r < 0.45:
            x, y = self.point()
            self.note("tap", [round(x), round(y)])
            g.attempt("tap", x=x, y=y, space="screen")
        elif r < 0.70:
            paths = self.targets() if self.rng.random() < 0.6 else []
            to = self.point()
            via = [self.point() for _ in range(self.rng.randrange(3))]
            seconds = round(self.rng.uniform(0.1, 1.2), 2)
            if paths:
                path = self.rng.choice(paths)
                self.note("drag", path, to)
                g.attempt("drag", path=path, to=to, via=via, seconds=seconds, space="screen")
            else:
                start = self.point()
                self.note("drag", start, to)
                g.attempt("drag", to=to, via=via, seconds=seconds, space="screen",
                          **{"from": start})
        elif r < 0.82:
            seconds = round(self.rng.choice([0.1, 0.5, 1, 2, 4]), 2)
            self.note("step", seconds)
            g.step(seconds=seconds)
        elif r < 0.90:
            self.close_ad()
        elif r < 0.94:
            network = self.rng.choice(["primary", "mediation"])
            fmt = self.rng.choice(FORMATS)
            fill = self.rng.random() < 0.6
            self.note("ads", network, fmt, fill)
            g.attempt("ads", network=network, format=fmt, fill=fill,
                      delay=round(self.rng.uniform(0, 2), 2))
        elif r < 0.97:
            self.online = not self.online if self.rng.random() < 0.7 else True
            self.note("online", self.online)
            g.device(online=self.online)
        else:
            self.note("app background")
            g.app(action="background")
            g.step(seconds=round(self.rng.uniform(0.1, 3), 2))
            g.app(action="foreground")

    def close_ad(self):
        """A player's way out of a full-screen ad: its close box, once it shows."""
        ad = self.g.ad_screen()
        if not ad["showing"]:
            return
        if not ad["closable"]:
            self.g.step(seconds=max(0.05, ad["closeAfter"] - ad["shownFor"] + 0.05))
            ad = self.g.ad_screen()
        if ad["showing"] and ad["closable"]:
            x, y = ad["closeBox"]
            self.note("close ad", ad["format"])
            self.g.attempt("tap", x=x, y=y, space="screen")

    def note(self, *what):
        self.actions += 1
        self.history.append("%s: %s" % (self.scene, " ".join(map(str, what))))
        del self.history[:-12]

    def play(self, seconds):
        end = self.g.step(frames=0)["time"] + seconds
        while self.g.step(frames=0)["time"] < end:
            self.act()
            self.check()


def start_game(seed, data, binary, scene, store, record=None):
    write_store(data, dict(store, PrivacyPolicy=1))
    env_bin = binary or os.environ.get("SALON_BIN") or os.path.join(ROOT, "build", "salon")
    os.environ["SALON_BIN"] = env_bin
    g = Salon(data=data, seed=seed, timeout=60, args=["--record", record] if record else [])
    g.wait(scene="menu", timeout=60)  # the launch scene brings the ad manager up
    if scene != "menu":
        g.load(scene=scene)
    return g


def scenario(rng, line):
    """A start scene of the line and the store a player arriving there would have: the
    character and hairstyle picked (a braided one for the braiding scenes and the braid
    decoration, which a player reaches only with a braid) and some coins."""
    scene = rng.choice(LINES[line])
    store = {"TotalCoins": rng.choice([0, 35, 500]), "CharacterNumber": rng.randint(1, 7),
             "HairNumber": rng.randint(5, 9) if "Braid" in scene else rng.randint(1, 4)}
    return scene, store


def run_seed(seed, line, seconds, binary, frame_ms, load_ms, findings):
    rng = random.Random("%s:%d" % (line, seed))
    scene, store = scenario(rng, line)
    data = tempfile.mkdtemp(prefix="salon-monkey-")
    # Beside the data folder, not in it: the recording keeps the folder as the run found it.
    record = data + ".jsonl"
    g = None
    monkey = None
    try:
        g = start_game(seed, data, binary, scene, store, record)
        monkey = Monkey(g, rng, frame_ms, load_ms)
        monkey.check()
        monkey.play(seconds)
        g.quit()
        return None, "%d actions, %d scene switches, scenes %s" % (
            monkey.actions, monkey.switches, ", ".join(sorted(monkey.scenes)))
    except (Finding, DriverError) as e:
        where = monkey.history if monkey else []
        if g:
            try:
                g.close()  # a game still running ends its recording with its state
            except DriverError:
                pass  # the recording holds everything up to the last answer
            g.cleanup()
            g = None
        kept = keep_recording(record, findings, "%s-seed%d.jsonl" % (line, seed))
        return "%s (from %s)\n  last actions:\n    %s\n  %s" % (
            e, scene, "\n    ".join(where), kept), ""
    finally:
        if g:
            g.cleanup()
        shutil.rmtree(data, ignore_errors=True)
        if os.path.exists(record):
            os.remove(record)


def keep_recording(record, findings, name):
    """The finding's recording in the findings folder; a line that says how to replay it."""
    try:
        os.makedirs(findings, exist_ok=True)
        kept = os.path.join(findings, name)
        shutil.move(record, kept)
    except OSError as e:
        return "the recording could not be kept: %s" % e
    inside = os.path.commonpath([os.path.abspath(kept), ROOT]) == ROOT
    return "recording: build/salon --replay %s" % (os.path.relpath(kept, ROOT) if inside else kept)


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("seed", type=int)
    p.add_argument("--seeds", type=int, default=1, help="run this many seeds from SEED on")
    p.add_argument("--line", choices=["salon", "levels", "both"], default="both")
    p.add_argument("--seconds", type=float, default=60, help="game seconds per seed")
    p.add_argument("--frame-ms", type=float, default=100, help="a slower frame is a hang")
    p.add_argument("--load-ms", type=float, default=1000,
                   help="the same for a frame of an action in which a scene was built")
    p.add_argument("--bin", help="the game binary (default: build/salon, or SALON_BIN)")
    p.add_argument("--findings", default=os.path.join(ROOT, "build", "monkey-findings"),
                   help="where a finding's recording is kept")
    args = p.parse_args()
    lines = ["salon", "levels"] if args.line == "both" else [args.line]
    failed = 0
    for line in lines:
        for seed in range(args.seed, args.seed + args.seeds):
            finding, played = run_seed(seed, line, args.seconds, args.bin, args.frame_ms,
                                       args.load_ms, args.findings)
            if finding:
                failed += 1
                print("monkey: FINDING on the %s line, seed %d: %s\n  replay: ./run monkey %d "
                      "--line %s --seconds %g" % (line, seed, finding, seed, line, args.seconds))
            else:
                print("monkey: %s line, seed %d: no finding in %g s of game time (%s)" %
                      (line, seed, args.seconds, played))
            sys.stdout.flush()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
