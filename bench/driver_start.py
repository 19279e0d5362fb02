#!/usr/bin/env python3
"""Driver figures, whole-process: start to the first answer (headless), and the cost of a
`get` and of a one-frame `step` as seen through the pipe.

    python3 bench/driver_start.py [--launches 15] [--commands 2000] [--content DIR]

SALON_BIN names the game's binary (default build/salon); the command costs run on the fixture
scene in salon_e2e beside it (the game with the driver's test fixtures). Budget: median start
under 300 ms.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(ROOT, "tests", "e2e", "fixtures", "content")
BUDGET_MS = 300


def launch(binary, content, data, extra=()):
    cmd = [binary, "--drive", "--headless", "--data", data] + list(extra)
    if content:
        cmd += ["--content", content]
    return subprocess.Popen(cmd, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)


def ask(proc, request):
    proc.stdin.write((json.dumps(request) + "\n").encode())
    proc.stdin.flush()
    answer = json.loads(proc.stdout.readline())
    if not answer.get("ok"):
        raise SystemExit("driver_start: %s failed: %s" % (request["cmd"], answer.get("error")))
    return answer


def start_times(binary, content, launches):
    times = []
    for _ in range(launches):
        data = tempfile.mkdtemp(prefix="salon-bench-")
        try:
            t0 = time.perf_counter()
            proc = launch(binary, content, data)
            ask(proc, {"cmd": "scene"})
            times.append((time.perf_counter() - t0) * 1000)
            proc.stdin.close()
            proc.wait(30)
        finally:
            shutil.rmtree(data, ignore_errors=True)
    return times


def command_cost(binary, commands, request, scene=None):
    """Mean microseconds per request/answer round trip, sent one after the other."""
    data = tempfile.mkdtemp(prefix="salon-bench-")
    try:
        proc = launch(binary, FIXTURES, data, ["--scene", scene] if scene else [])
        for _ in range(50):  # warm up
            ask(proc, request)
        t0 = time.perf_counter()
        for _ in range(commands):
            ask(proc, request)
        micros = (time.perf_counter() - t0) * 1e6 / commands
        stats = ask(proc, {"cmd": "stats"})
        proc.stdin.close()
        proc.wait(30)
        return micros, stats
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--launches", type=int, default=15)
    p.add_argument("--commands", type=int, default=2000)
    p.add_argument("--content", default=None,
                   help="content folder for the start figure (default: the game's own)")
    args = p.parse_args()
    binary = os.environ.get("SALON_BIN") or os.path.join(ROOT, "build", "salon")
    if not os.access(binary, os.X_OK):
        raise SystemExit("driver_start: no salon binary at %s" % binary)

    times = start_times(binary, args.content, args.launches)
    median = statistics.median(times)
    verdict = "within" if median < BUDGET_MS else "OVER"
    print("driver start to first answer (%s, %d launches): median %.1f ms, min %.1f, max %.1f"
          " -- %s the %d ms budget" % (args.content or "game content", len(times), median,
                                       min(times), max(times), verdict, BUDGET_MS))

    fixtures = os.path.join(os.path.dirname(binary), "salon_e2e")
    if not os.access(fixtures, os.X_OK):
        raise SystemExit("driver_start: no salon_e2e beside %s" % binary)
    binary = fixtures
    get = {"cmd": "get", "path": "Board", "component": "DriverFixtureProbe", "field": "count"}
    micros, _ = command_cost(binary, args.commands, get)
    print("driver get (round trip, %d commands): %.1f us each" % (args.commands, micros))
    micros, stats = command_cost(binary, args.commands, {"cmd": "step", "frames": 1})
    print("driver step of one frame (round trip, fixture scene): %.1f us each; the frame itself"
          " %.1f us" % (micros, stats["updateMicros"]))
    micros, stats = command_cost(binary, args.commands, {"cmd": "step", "frames": 1},
                                 scene="driver_ui")
    print("driver step of one frame (round trip, UI fixture scene): %.1f us each; the frame"
          " itself %.1f us" % (micros, stats["updateMicros"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
