#!/usr/bin/env python3
"""Memory of the whole game, headless, in one run that visits and draws every scene of the
build catalogue (content/build.json) with a character and hairstyle chosen.

    python3 bench/memory.py [--frames 30]

Prints the peak resident set (VmHWM, Mesa included) and the part that is ours: the peak less
the resident code and data of the GL driver's shared objects (Mesa's DRI driver and EGL
back end as mapped, and every library they load that the game itself does not: LLVM,
libdrm and the like, found with ldd).
Budgets: peak under 150 MB, ours under 64 MB. SALON_BIN names the binary (default
build/salon); the figures also go to $SALON_FIGURES_DIR/memory.json when that is set.
"""

import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PEAK_BUDGET_MB = 150
OURS_BUDGET_MB = 64


def ask(proc, request):
    proc.stdin.write((json.dumps(request) + "\n").encode())
    proc.stdin.flush()
    answer = json.loads(proc.stdout.readline())
    if not answer.get("ok"):
        raise SystemExit("memory: %s failed: %s" % (request, answer.get("error")))
    return answer


def mappings(pid):
    """Resident kB of every file-backed shared object mapped now, by path, and the total."""
    per_file, total, path = {}, 0, None
    with open("/proc/%d/smaps" % pid) as f:
        for line in f:
            head = line.split()
            if not head:
                continue
            if "-" in head[0] and len(head) >= 5:  # a mapping's header line
                path = head[5] if len(head) >= 6 and ".so" in head[5] else None
            elif head[0] == "Rss:":
                kb = int(head[1])
                total += kb
                if path:
                    per_file[path] = per_file.get(path, 0) + kb
    return per_file, total


def libraries(path):
    """The shared objects `path` loads, by resolved path (ldd)."""
    try:
        out = subprocess.run(["ldd", path], capture_output=True, text=True, timeout=30).stdout
    except (OSError, subprocess.SubprocessError):
        return set()
    found = set()
    for line in out.splitlines():
        parts = line.split("=>")
        target = (parts[1] if len(parts) > 1 else parts[0]).split("(")[0].strip()
        if target.startswith("/"):
            found.add(os.path.realpath(target))
    return found


def driver_files(mapped, binary):
    """The GL driver's shared objects among the mapped ones."""
    roots = {p for p in mapped if "/dri/" in p or "libEGL_mesa" in p or "libgallium" in p}
    ours = libraries(binary)
    closure = set(roots)
    for r in roots:
        closure |= libraries(r)
    return {p for p in mapped if os.path.realpath(p) in closure and os.path.realpath(p) not in ours}


def peak_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--frames", type=int, default=30, help="frames each scene runs before its picture")
    args = p.parse_args()
    binary = os.environ.get("SALON_BIN") or os.path.join(ROOT, "build", "salon")
    scenes = json.load(open(os.path.join(ROOT, "content", "build.json")))["scenes"]
    data = tempfile.mkdtemp(prefix="salon-memory-")
    try:
        proc = subprocess.Popen([binary, "--drive", "--headless", "--data", data],
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL)
        ask(proc, {"cmd": "prefs_set", "key": "CharacterNumber", "value": 1})
        ask(proc, {"cmd": "prefs_set", "key": "HairNumber", "value": 1})
        ours_max, rows = 0, []
        driver_kb, driver = 0, None
        for scene in scenes:
            ask(proc, {"cmd": "load", "scene": scene})
            ask(proc, {"cmd": "step", "frames": args.frames})
            ask(proc, {"cmd": "screenshot", "file": os.path.join(data, "shot.png")})
            per_file, total = mappings(proc.pid)
            if driver is None:
                driver = driver_files(per_file, binary)
            driver_kb = sum(kb for path, kb in per_file.items() if path in driver)
            ours_max = max(ours_max, total - driver_kb)
            rows.append((scene, total, total - driver_kb))
        peak = peak_kb(proc.pid)
        proc.stdin.close()
        proc.wait(30)
    finally:
        shutil.rmtree(data, ignore_errors=True)

    for scene, total, ours in rows:
        print("memory: %-26s RSS %6.1f MB, ours %5.1f MB" % (scene, total / 1024, ours / 1024))
    # The peak less the driver's code: the driver's mappings only grow after start-up, so this
    # bounds our own peak from above.
    ours_peak = max(ours_max, peak - driver_kb)
    print("memory: peak RSS %.1f MB (budget %d), driver code %.1f MB, ours at peak %.1f MB "
          "(budget %d), ours at most %.1f MB after a scene" % (
              peak / 1024, PEAK_BUDGET_MB, driver_kb / 1024, ours_peak / 1024, OURS_BUDGET_MB,
              ours_max / 1024))
    out = os.environ.get("SALON_FIGURES_DIR")
    if out:
        os.makedirs(out, exist_ok=True)
        with open(os.path.join(out, "memory.json"), "w") as f:
            json.dump({"figures": [
                {"group": "memory", "figure": "peak RSS, every scene drawn in one run",
                 "value": round(peak / 1024, 1), "unit": "MB", "budget": PEAK_BUDGET_MB},
                {"group": "memory", "figure": "ours: peak RSS less the GL driver's code",
                 "value": round(ours_peak / 1024, 1), "unit": "MB", "budget": OURS_BUDGET_MB},
            ]}, f, indent=1)
    return 0


if __name__ == "__main__":
    sys.exit(main())
