#!/usr/bin/env python3
"""The figure table: every budget beside its figure, from what ./run bench measured.

    python3 bench/figures.py [--bench-dir build/bench]

Reads the Google Benchmark JSON outputs in BENCH_DIR/gbench/*.json (budgets from
bench/budgets.json), the figure files the scripts wrote in BENCH_DIR/figures/*.json, and the
web figures of build/web/measurements.json when present; writes BENCH_DIR/figures.json and
prints one table. A budget without a figure shows "not measured". Exit status 0 either way:
the table informs, it does not gate.
"""

import argparse
import glob
import json
import os
import re
import statistics
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ORDER = ["frame", "loads", "start", "memory", "draw calls", "web"]


def gbench_runs(bench_dir):
    runs = []
    for path in sorted(glob.glob(os.path.join(bench_dir, "gbench", "*.json"))):
        try:
            data = json.load(open(path))
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            if b.get("run_type", "iteration") == "iteration" and not b.get("error_occurred"):
                runs.append(b)
    return runs


def to_unit(run, counter, unit):
    value = run.get(counter)
    if value is None:
        return None
    if counter in ("real_time", "cpu_time"):
        scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run.get("time_unit", "ns")]
        want = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}.get(unit)
        if want:
            value = value * scale / want
    return value


def combine(values, how):
    return {"max": max, "min": min, "sum": sum, "median": statistics.median}[how](values)


def from_gbench(entry, runs):
    def pick(pattern):
        rx = re.compile(pattern)
        vals = [(r["name"], to_unit(r, entry["counter"], entry["unit"])) for r in runs
                if rx.search(r["name"])]
        return [(n, v) for n, v in vals if v is not None]
    matched = pick(entry["benchmark"])
    if not matched:
        return None, ""
    how = entry.get("combine", "max")
    value = combine([v for _, v in matched], how)
    where = ""
    if how in ("max", "min") and len(matched) > 1:
        where = next(n for n, v in matched if v == value)
    if "divide_by" in entry:
        other = pick(entry["divide_by"])
        if not other:
            return None, ""
        value = value / combine([v for _, v in other], how)
    return value, where


def web_figures():
    path = os.path.join(ROOT, "build", "web", "measurements.json")
    if not os.path.exists(path):
        return []
    m = json.load(open(path))
    out = []
    for key, label, unit, budget in (
            ("firstFrameMs", "first drawn frame, 10 Mbit/s and 40 ms (median)", "ms", 1500),
            ("interactiveMs", "menu interactive, 10 Mbit/s and 40 ms (median)", "ms", 2000),
            ("firstDownloadMB", "first download, compressed", "MB", 1.5),
            ("wholeGameMB", "the whole game, compressed", "MB", 8)):
        if key in m.get("figures", {}):
            out.append({"group": "web", "figure": label, "value": m["figures"][key], "unit": unit,
                        "budget": budget})
    return out


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--bench-dir", default=os.path.join(ROOT, "build", "bench"))
    args = p.parse_args()
    budgets = json.load(open(os.path.join(ROOT, "bench", "budgets.json")))["figures"]
    runs = gbench_runs(args.bench_dir)
    rows = []
    for entry in budgets:
        value, where = from_gbench(entry, runs)
        rows.append({"group": entry["group"], "figure": entry["figure"], "unit": entry["unit"],
                     "budget": entry["budget"],
                     "value": None if value is None else round(value, 3), "where": where})
    for path in sorted(glob.glob(os.path.join(args.bench_dir, "figures", "*.json"))):
        try:
            for f in json.load(open(path)).get("figures", []):
                rows.append(dict(f, where=f.get("where", "")))
        except (OSError, ValueError):
            print("figures: %s is not readable" % path, file=sys.stderr)
    rows += [dict(f, where="") for f in web_figures()]
    if not any(r["group"] == "web" for r in rows):
        for label in ("first drawn frame, 10 Mbit/s and 40 ms", "first download, compressed"):
            rows.append({"group": "web", "figure": label, "value": None, "unit": "", "budget": None,
                         "where": "run tools/web/measure.mjs"})
    rows.sort(key=lambda r: ORDER.index(r["group"]) if r["group"] in ORDER else len(ORDER))
    for r in rows:
        v, b = r["value"], r["budget"]
        r["within"] = None if v is None or b is None else v < b

    os.makedirs(args.bench_dir, exist_ok=True)
    with open(os.path.join(args.bench_dir, "figures.json"), "w") as f:
        json.dump({"figures": rows}, f, indent=1)

    width = max(len(r["figure"]) for r in rows)
    print("\n%-10s  %-*s  %12s  %10s  %s" % ("budget", width, "figure", "measured", "budget", ""))
    for r in rows:
        v = "not measured" if r["value"] is None else "%g %s" % (r["value"], r["unit"])
        b = "" if r["budget"] is None else "< %g %s" % (r["budget"], r["unit"])
        mark = {True: "ok", False: "OVER", None: ""}[r["within"]]
        note = (" (" + r["where"] + ")") if r.get("where") else ""
        print("%-10s  %-*s  %12s  %10s  %s%s" % (r["group"], width, r["figure"], v, b, mark, note))
    print("\nfigures: written to %s" % os.path.join(args.bench_dir, "figures.json"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
