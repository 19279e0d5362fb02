#!/usr/bin/env python3
"""Start-up, whole process, headless: from launching the game on the "menu" scene to the
first drawn menu frame written as PNG (the driver's screenshot answer arrives once the file
is written). Median of N launches, with Mesa's shader cache as it is and with it cleared
(MESA_SHADER_CACHE_DISABLE=1).

    python3 bench/start.py [--launches 10]

Budgets: median under 150 ms, under 200 ms with the shader cache cleared. SALON_BIN names
the binary (default build/salon); figures also go to $SALON_FIGURES_DIR/start.json.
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
BUDGET_MS, COLD_BUDGET_MS = 150, 200


def launch_to_picture(binary, env):
    data = tempfile.mkdtemp(prefix="salon-start-")
    try:
        shot = os.path.join(data, "menu.png")
        t0 = time.perf_counter()
        proc = subprocess.Popen([binary, "--drive", "--headless", "--data", data, "--scene", "menu"],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, env=env)
        proc.stdin.write((json.dumps({"cmd": "screenshot", "file": shot}) + "\n").encode())
        proc.stdin.flush()
        answer = json.loads(proc.stdout.readline())
        elapsed = (time.perf_counter() - t0) * 1000
        if not answer.get("ok") or not os.path.getsize(shot):
            raise SystemExit("start: the screenshot failed: %s" % answer.get("error"))
        proc.stdin.close()
        proc.wait(30)
        return elapsed
    finally:
        shutil.rmtree(data, ignore_errors=True)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--launches", type=int, default=10)
    args = p.parse_args()
    binary = os.environ.get("SALON_BIN") or os.path.join(ROOT, "build", "salon")
    results = {}
    for label, extra in (("warm", {}), ("cold", {"MESA_SHADER_CACHE_DISABLE": "1"})):
        env = dict(os.environ, **extra)
        launch_to_picture(binary, env)  # warm-up: the files in the page cache
        times = [launch_to_picture(binary, env) for _ in range(args.launches)]
        results[label] = times
        print("start: launch to the first menu frame written as PNG, shader cache %s "
              "(%d launches): median %.1f ms, min %.1f, max %.1f (budget %d)" % (
                  "kept" if label == "warm" else "cleared", len(times), statistics.median(times),
                  min(times), max(times), BUDGET_MS if label == "warm" else COLD_BUDGET_MS))
    out = os.environ.get("SALON_FIGURES_DIR")
    if out:
        os.makedirs(out, exist_ok=True)
        with open(os.path.join(out, "start.json"), "w") as f:
            json.dump({"figures": [
                {"group": "start", "figure": "launch to first menu frame as PNG (median)",
                 "value": round(statistics.median(results["warm"]), 1), "unit": "ms",
                 "budget": BUDGET_MS},
                {"group": "start", "figure": "the same, Mesa shader cache cleared (median)",
                 "value": round(statistics.median(results["cold"]), 1), "unit": "ms",
                 "budget": COLD_BUDGET_MS},
            ]}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
