#!/usr/bin/env python3
"""Each scene's busiest frames without drawing, as a player meets them: the driver runs that
play the shipped game by touch (the level line, the salon line, the braids, the dress-up,
the studio, the washing and the mini-games, from tests/e2e) replayed on the game binary,
every stepped frame's update cost kept by scene (the driver's `frames`); a scene none of
them reaches is opened and played by a finger sweeping over it for 5 s.

    python3 bench/scene_frames.py

Prints, per scene of content/build.json, the frames measured, their median, p99 and the
costliest one (a scene's first two frames, which run its starts, and the frames that load
the next scene belong to the load figures), and the most draw calls of the pictures the runs
took in it. The costliest frames are wall time: on a busy machine they hold the waits of a
preempted process, which the median and p99 mostly shed.
Budget: 100 us. SALON_BIN names the binary (default build/salon); the figures also go to
$SALON_FIGURES_DIR/scene_frames.json when that is set.
"""

import io
import json
import os
import sys
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "e2e"))
import salon_driver  # noqa: E402

BUDGET_US = 100
RUNS = ["levels_test", "content_line_test", "braiding_test", "dressup_test", "studio_test",
        "washing_test", "minigames_test"]
SAMPLES = {}  # scene: every measured frame's update cost (us)
DRAWS = {}    # scene: the most draw calls of a picture taken in it


def collect(game):
    """Adds the frames the driver measured in this process, once, before it ends."""
    if getattr(game, "_frames_read", False) or game.proc.poll() is not None:
        return
    game._frames_read = True
    answer = game.attempt("frames")
    if not answer.get("ok"):
        raise SystemExit("scene_frames: the driver has no frames command: %s" % answer)
    for scene, micros in answer["scenes"].items():
        SAMPLES.setdefault(scene, []).extend(micros)


def instrument():
    close, send = salon_driver.Salon.close, salon_driver.Salon.send

    def closing(self):
        collect(self)
        return close(self)

    def sending(self, cmd, **args):
        if cmd == "quit":
            collect(self)
        answer = send(self, cmd, **args)
        if cmd == "screenshot":
            scene = send(self, "scene")["scene"]
            calls = send(self, "stats")["drawCalls"]
            DRAWS[scene] = max(DRAWS.get(scene, 0), calls)
        return answer

    salon_driver.Salon.close = closing
    salon_driver.Salon.send = sending


def play_the_runs():
    suite = unittest.defaultTestLoader.loadTestsFromNames(RUNS)
    out = io.StringIO()
    result = unittest.TextTestRunner(stream=out, verbosity=0).run(suite)
    if not result.wasSuccessful():
        sys.stderr.write(out.getvalue())
        raise SystemExit("scene_frames: a driver run failed; its figures would not be a player's")


def sweep_the_rest(scenes):
    """Opens each scene no run reached and sweeps a finger over it, back and forth."""
    for scene in scenes:
        with salon_driver.Salon(seed=3) as g:
            g.prefs_set(key="PrivacyPolicy", value=1)
            g.prefs_set(key="CharacterNumber", value=3)
            g.prefs_set(key="HairNumber", value=5)
            g.load(scene=scene)
            g.step(seconds=1)
            for k in range(5):
                y = 300 + 80 * k
                g.drag(from_=[60, y], via=[[480, y + 40]], to=[60, y + 80], seconds=0.8,
                       space="screen")
                g.step(seconds=0.2)
            g.screenshot(file=os.path.join(g.data, "shot.png"))
            collect(g)


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def main():
    with open(os.path.join(ROOT, "content", "build.json")) as f:
        catalogue = json.load(f)["scenes"]
    instrument()
    play_the_runs()
    sweep_the_rest([s for s in catalogue if s not in SAMPLES])
    figures, peaks = [], []
    print("%-26s %7s %8s %8s %8s %6s" % ("scene", "frames", "median", "p99", "peak", "draws"))
    for scene in catalogue:
        micros = SAMPLES.get(scene, [])
        if not micros:
            print("%-26s   no frame of its own (it loads the next scene)" % scene)
            continue
        median, p99, peak = percentile(micros, 50), percentile(micros, 99), max(micros)
        peaks.append((peak, scene))
        print("%-26s %7d %6.1fus %6.1fus %6.1fus %6s" % (scene, len(micros), median, p99, peak,
                                                        DRAWS.get(scene, "-")))
        figures.append({"group": "frame", "figure": "%s as played: p99 of its frames" % scene,
                        "value": round(p99, 1), "unit": "us", "budget": BUDGET_US})
    peak, scene = max(peaks)
    figures.append({"group": "frame", "figure": "the costliest frame as played (%s)" % scene,
                    "value": round(peak, 1), "unit": "us", "budget": BUDGET_US})
    if DRAWS:
        calls, scene = max((c, s) for s, c in DRAWS.items())
        figures.append({"group": "draw calls", "figure": "the most in a picture as played (%s)"
                        % scene, "value": calls, "unit": "", "budget": 20})
    out_dir = os.environ.get("SALON_FIGURES_DIR")
    if out_dir:
        with open(os.path.join(out_dir, "scene_frames.json"), "w") as f:
            json.dump({"figures": figures}, f, indent=1)


if __name__ == "__main__":
    os.environ.setdefault("SALON_BIN", os.path.join(ROOT, "build", "salon"))
    main()
