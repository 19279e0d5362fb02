#!/usr/bin/env python3
"""The soak: the random player for 30 minutes of game time per line (`--minutes`), with the
engine's counts and the resident memory read at every scene change.

Between stretches of random play (30 to 90 s of game time) the soak loads the next scene of
the line in turn (online, every ad filling at once), lets it run one second untouched and
reads `stats`: objects, components,
tweens, sequences, delayed calls and resident memory. A scene's baseline is the most each
count reached on its first two visits (visits that start under a full-screen ad apart:
its pause holds the scene's clock). A count above the baseline on three visits running,
each higher than the one before, is a finding (something left behind piling up); a visit
above it once is listed. The memory of the last third of the run must stay within
`--rss-slack-mb` of the first third's peak; a screenshot at the start brings the GL driver in
(as the first share would), so its memory is there from the first reading. The random player's own findings (content
errors, crashes, hangs, saved values going backwards) stop the soak too. The figures go to
build/soak/figures.json and, one line a scene, to standard output.

    tools/monkey/soak.py [--minutes 30] [--line salon|levels|both] [--seed 1]
"""

import argparse
import json
import os
import random
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import monkey  # noqa: E402
from monkey import DriverError, Finding  # noqa: E402

COUNTS = ("objects", "components", "tweens", "sequences", "delayedCalls")


def soak_line(line, seed, minutes, rss_slack_mb, frame_ms, load_ms):
    rng = random.Random("soak:%s:%d" % (line, seed))
    scenes = list(monkey.LINES[line])
    start, store = monkey.scenario(rng, line)
    store["HairNumber"] = 6  # one pick the whole rotation can show (the braids need one)
    data = tempfile.mkdtemp(prefix="salon-soak-")
    g = monkey.start_game(seed, data, None, start, store)
    m = monkey.Monkey(g, rng, frame_ms, load_ms)
    baselines, readings, above = {}, [], []
    end = g.step(frames=0)["time"] + minutes * 60
    turn = 0
    try:
        # A screenshot first, as a player's first share takes one: it brings up the GL
        # driver (some 100 MB), which then belongs to every reading, not to the middle.
        g.screenshot(file=os.path.join(data, "first.png"))
        m.check()
        while g.step(frames=0)["time"] < end:
            stretch = g.step(frames=0)["time"] + rng.uniform(30, 90)
            while g.step(frames=0)["time"] < min(stretch, end):
                m.act()
                m.check()
            # The next scene of the line, as a fresh start of it: settle one second, read.
            scene = scenes[turn % len(scenes)]
            turn += 1
            # No load under a full-screen ad: a player cannot leave a scene while one covers
            # it, and what it pays must reach the scene that asked for it.
            for _ in range(20):
                if not g.ad_screen()["showing"]:
                    break
                m.close_ad()
                g.step(frames=2)
            g.step(seconds=0.5)
            m.check()
            # Every visit starts from the same outside world: online, every ad filling at once.
            g.device(online=True)
            for network in ("primary", "mediation"):
                for fmt in monkey.FORMATS:
                    g.attempt("ads", network=network, format=fmt, fill=True, delay=0)
            g.load(scene=scene)
            g.step(seconds=1)
            m.check()
            stats = g.stats()
            t = g.step(frames=0)["time"]
            # A full-screen ad at the scene's start (the interstitials' pacing decides) holds
            # its clock, so its tweens and sequences are not yet where they are without one:
            # visits are compared with visits of the same kind.
            ad = g.ad_screen()
            shown = ad.get("format", "") if ad["showing"] else ""
            reading = {"scene": scene, "ad": shown, "time": round(t, 1), "rssKB": stats["rssKB"]}
            reading.update({k: stats[k] for k in COUNTS})
            readings.append(reading)
            # A scene's baseline is the most each count reached on its first two visits (a
            # visit may differ by what the random source dealt: a shuffled card, a hint);
            # every later visit stays within it, so nothing left behind piles up.
            kind = scene + (" under the %s ad" % shown if shown else "")
            visits = [r for r in readings if r["scene"] == scene and r["ad"] == shown]
            if len(visits) <= 2:
                baselines[kind] = {k: max(v[k] for v in visits) for k in COUNTS}
                continue
            base = baselines[kind]
            over = [k for k in COUNTS if reading[k] > base[k]]
            if over:
                above.append("%s at %.0f s: %s (baseline %s)" % (
                    kind, t, ", ".join("%s %d" % (k, reading[k]) for k in over),
                    ", ".join("%s %d" % (k, base[k]) for k in over)))
            # Piling up: above the baseline on three visits running, each above the last.
            tail = visits[-3:]
            for k in COUNTS:
                if len(tail) == 3 and base[k] < tail[0][k] < tail[1][k] < tail[2][k]:
                    raise Finding("%s piles up %s: %s over its last three visits (baseline %d)"
                                  % (kind, k, ", ".join(str(v[k]) for v in tail), base[k]))
        g.quit()
    except Finding as e:
        raise Finding("%s\n  last actions:\n    %s" % (e, "\n    ".join(m.history)))
    finally:
        g.cleanup()
        shutil.rmtree(data, ignore_errors=True)
    # Memory: the last third of the readings against the first third's peak.
    third = max(1, len(readings) // 3)
    early = max(r["rssKB"] for r in readings[:third])
    late = max(r["rssKB"] for r in readings[-third:])
    if late > early + rss_slack_mb * 1024:
        raise Finding("resident memory grew from %d KB (first third's peak) to %d KB" %
                      (early, late))
    return {"line": line, "seed": seed, "gameMinutes": minutes, "actions": m.actions,
            "sceneSwitches": m.switches, "loads": len(readings),
            "scenesPlayed": sorted(m.scenes), "rssEarlyPeakKB": early, "rssLatePeakKB": late,
            "rssFirstKB": readings[0]["rssKB"], "rssLastKB": readings[-1]["rssKB"],
            "baselines": baselines, "aboveBaseline": above, "readings": readings}


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--minutes", type=float, default=30, help="game minutes per line")
    p.add_argument("--line", choices=["salon", "levels", "both"], default="both")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--rss-slack-mb", type=float, default=8)
    p.add_argument("--frame-ms", type=float, default=100)
    p.add_argument("--load-ms", type=float, default=1000)
    args = p.parse_args()
    lines = ["salon", "levels"] if args.line == "both" else [args.line]
    results, failed = [], False
    for line in lines:
        try:
            r = soak_line(line, args.seed, args.minutes, args.rss_slack_mb, args.frame_ms,
                          args.load_ms)
        except (Finding, DriverError) as e:
            print("soak: FINDING on the %s line (seed %d): %s" % (line, args.seed, e))
            failed = True
            continue
        results.append(r)
        print("soak: %s line, %g game minutes: %d actions, %d scene loads, %d scene switches; "
              "resident memory %d KB first, %d KB last, peaks %d KB early / %d KB late" % (
                  line, r["gameMinutes"], r["actions"], r["loads"], r["sceneSwitches"],
                  r["rssFirstKB"], r["rssLastKB"], r["rssEarlyPeakKB"], r["rssLatePeakKB"]))
        for line_above in r["aboveBaseline"]:
            print("  above its baseline once: " + line_above)
        for scene in sorted({x["scene"] for x in r["readings"]}):
            visits = [x for x in r["readings"] if x["scene"] == scene]
            span = lambda k: "%d" % visits[0][k] if len({v[k] for v in visits}) == 1 else \
                "%d..%d" % (min(v[k] for v in visits), max(v[k] for v in visits))
            print("  %-26s %2d visits: objects %s, components %s, tweens %s, sequences %s, "
                  "delayed calls %s; rss %d..%d KB" % (
                      scene, len(visits), span("objects"), span("components"), span("tweens"),
                      span("sequences"), span("delayedCalls"),
                      min(v["rssKB"] for v in visits), max(v["rssKB"] for v in visits)))
        sys.stdout.flush()
    out = os.path.join(monkey.ROOT, "build", "soak")
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "figures.json"), "w") as f:
        json.dump(results, f, indent=1)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
