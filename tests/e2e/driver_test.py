"""End-to-end tests of the automation driver on the fixture scenes (fixtures/content)."""

import os
import shutil
import struct
import tempfile
import time
import unittest
import zlib

from salon_driver import FIXTURES, DriverError, Salon

PROBE = "DriverFixtureProbe"
POINTER = "DriverFixturePointer"


def read_png(path):
    """(width, height, rows of RGBA tuples) of an 8-bit RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    pos, idat, width, height = 8, b"", 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 6), "expected 8-bit RGBA"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw, stride, rows, prev = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = prev[i]
            c = prev[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        prev = line
    return width, height, rows


def game(**kw):
    kw.setdefault("content", FIXTURES)
    return Salon(**kw)


class SceneAndClock(unittest.TestCase):
    def test_launch_runs_first_frame_in_build_position_zero(self):
        with game() as g:
            a = g.scene()
            self.assertEqual((a["scene"], a["index"]), ("driver_start", 0))
            self.assertEqual(g.stats()["frame"], 1)

    def test_scene_option_starts_elsewhere(self):
        with game(scene="driver_second") as g:
            self.assertEqual(g.scene()["index"], 1)
            self.assertEqual(g.find(path="Second")["name"], "Second")

    def test_load_by_name_and_index_runs_the_new_scene_first_frame(self):
        with game() as g:
            cursor = g.events()["next"]
            frame = g.stats()["frame"]
            self.assertEqual(g.load(scene="driver_second")["scene"], "driver_second")
            # The switch frame, then the new scene's first frame.
            self.assertEqual(g.stats()["frame"], frame + 2)
            self.assertEqual(g.scene()["index"], 1)
            with self.assertRaises(DriverError):
                g.find(path="Board")
            self.assertEqual(g.load(index=0)["scene"], "driver_start")
            loads = [e for e in g.events(since=cursor)["events"] if e["kind"] == "scene_load"]
            self.assertEqual(loads, [{"kind": "scene_load", "scene": "driver_second"},
                                     {"kind": "scene_load", "scene": "driver_start"}])

    def test_load_of_a_scene_whose_file_cannot_be_read_fails_at_once(self):
        with game() as g:
            frame = g.stats()["frame"]
            answer = g.attempt("load", scene="driver_cut_short")
            self.assertFalse(answer["ok"])
            self.assertRegex(answer["error"], r"^scene driver_cut_short: .*"
                             r"scenes/driver_cut_short\.json: malformed file: ")
            # The switch frame only, not 60 s of game time; the running scene stays.
            self.assertEqual(g.stats()["frame"], frame + 1)
            self.assertEqual(g.scene()["scene"], "driver_start")
            lines = [l for l in g.log()["lines"] if "driver_cut_short" in l]
            self.assertEqual(len(lines), 1, lines)

    def test_step_by_frames_and_seconds_at_sixty_frames_a_second(self):
        with game() as g:
            start = g.step(frames=0)
            a = g.step(frames=3)
            self.assertEqual(a["frame"], start["frame"] + 3)
            self.assertAlmostEqual(a["time"] - start["time"], 3 / 60, places=5)
            b = g.step(seconds=1.5)
            self.assertEqual(b["frame"], a["frame"] + 90)
            self.assertAlmostEqual(b["time"] - a["time"], 1.5, places=4)

    def test_wait_for_an_object_to_show(self):
        with game() as g:
            g.call(path="Board", component=PROBE, method="Reveal")
            t0 = g.step(frames=0)["time"]
            a = g.wait(path="Board/Slot[1]", active=True, timeout=2)
            self.assertAlmostEqual(a["time"] - t0, 0.5, delta=2 / 60)
            self.assertTrue(g.find(path="Board/Slot[1]")["activeInHierarchy"])
            # Already true: no frame is stepped.
            frame = g.stats()["frame"]
            g.wait(path="Board/Slot[1]", active=True)
            self.assertEqual(g.stats()["frame"], frame)

    def test_wait_times_out_after_its_game_seconds(self):
        with game() as g:
            frame = g.stats()["frame"]
            a = g.attempt("wait", path="Board/Slot[1]", active=True, timeout=0.25)
            self.assertFalse(a["ok"])
            self.assertIn("timed out after 0.25 s", a["error"])
            self.assertEqual(g.stats()["frame"], frame + 15)
            a = g.attempt("wait", scene="driver_second", timeout=0.1)
            self.assertIn("timed out", a["error"])
            self.assertIn('"driver_start"', a["error"])

    def test_wait_for_a_scene_and_for_an_object_to_go(self):
        with game() as g:
            self.assertIn("time", g.wait(scene="driver_start"))
            g.wait(path="Board/Slot[1]", active=False, timeout=0)
            g.wait(path="Nowhere", active=False, timeout=0)


class Objects(unittest.TestCase):
    def test_find_reports_the_object(self):
        with game() as g:
            a = g.find(path="Board")
            self.assertEqual(a["path"], "Board")
            self.assertEqual(a["tag"], "board")
            self.assertEqual(a["position"], [1, 2, 0])
            self.assertEqual(a["localScale"], [2, 2, 1])
            self.assertEqual(a["rotation"], [0, 0, 0])
            self.assertEqual(a["components"], ["Transform", PROBE])
            # 540x960 screen, camera at the origin with half height 5.
            self.assertEqual(a["screen"], [270 + 1 * 96, 480 - 2 * 96])
            leaf = g.find(path="Board/Slot[2]/Leaf")
            self.assertEqual(leaf["position"], [1, 2, 0])
            self.assertTrue(leaf["activeInHierarchy"])

    def test_screen_points_follow_the_screen_size(self):
        with game(size=(270, 480)) as g:
            self.assertEqual(g.find(path="Board")["screen"], [135 + 1 * 48, 240 - 2 * 48])
            self.assertEqual(g.click(path="Pad")["hit"], "Pad")

    def test_repeated_sibling_names_take_an_index(self):
        with game() as g:
            kids = g.children(path="Board")["children"]
            self.assertEqual(kids, [{"name": "Slot", "active": True},
                                    {"name": "Slot", "active": False},
                                    {"name": "Slot", "active": True}])
            self.assertEqual(g.find(path="Board/Slot")["path"], "Board/Slot[0]")
            self.assertEqual(g.find(path="Board/Slot[2]")["path"], "Board/Slot[2]")
            hidden = g.find(path="Board/Slot[1]/Leaf")
            self.assertTrue(hidden["active"])
            self.assertFalse(hidden["activeInHierarchy"])
            self.assertEqual(g.find(path="Twin[1]")["tag"], "board")
            # By name: the first in hierarchy order, shown or not.
            self.assertEqual(g.find(name="Leaf")["path"], "Board/Slot[1]/Leaf")
            self.assertEqual(g.children(path="Board/Slot[0]")["children"], [])

    def test_objects_by_component_binding_and_tag(self):
        with game() as g:
            self.assertEqual(g.objects(component=POINTER)["paths"], ["Pad", "Cover", "Under"])
            # A base type finds its derived types.
            self.assertEqual(g.objects(component="Collider")["paths"], ["Pad", "Cover", "Under"])
            self.assertEqual(g.objects(component="Camera")["paths"], ["Main Camera"])
            self.assertEqual(g.objects(binding="Bump")["paths"], ["Board"])
            self.assertEqual(g.objects(binding="Nothing")["paths"], [])
            self.assertEqual(g.objects(tag="board")["paths"], ["Board", "Twin[1]"])
            self.assertEqual(g.objects(tag="slot")["paths"],
                             ["Board/Slot[0]", "Board/Slot[1]", "Board/Slot[2]"])
            self.assertEqual(g.objects(tag="slot", activeOnly=True)["paths"],
                             ["Board/Slot[0]", "Board/Slot[2]"])
            self.assertEqual(len(g.objects(component="Transform")["paths"]), 12)


class Fields(unittest.TestCase):
    def test_get_and_set_built_in_fields(self):
        with game() as g:
            get = lambda **k: g.get(**k)["value"]
            self.assertEqual(get(path="Board", component="Transform", field="localPosition"),
                             [1, 2, 0])
            g.set(path="Board", component="Transform", field="position", value=[3, -1])
            self.assertEqual(g.find(path="Board")["position"], [3, -1, 0])
            self.assertEqual(g.find(path="Board/Slot[0]")["position"], [3, -1, 0])
            self.assertEqual(get(path="Pad", component="CircleCollider", field="radius"), 0.5)
            g.set(path="Pad", component="CircleCollider", field="radius", value=0.75)
            self.assertEqual(get(path="Pad", component="CircleCollider", field="radius"), 0.75)
            self.assertTrue(get(path="Pad", component="CircleCollider", field="enabled"))
            g.set(path="Pad", component="Collider", field="enabled", value=False)
            self.assertFalse(get(path="Pad", component="CircleCollider", field="enabled"))
            self.assertEqual(get(path="Main Camera", component="Camera",
                                 field="orthographicSize"), 5)

    def test_get_and_set_reflected_fields_of_every_kind(self):
        with game() as g:
            def roundtrip(field, value, expect=None):
                g.set(path="Board", component=PROBE, field=field, value=value)
                got = g.get(path="Board", component=PROBE, field=field)["value"]
                self.assertEqual(got, value if expect is None else expect, field)

            self.assertEqual(g.get(path="Board", component=PROBE, field="count")["value"], 3)
            self.assertEqual(g.get(path="Board", component=PROBE, field="speed")["value"], 0.3)
            self.assertEqual(g.get(path="Board", component=PROBE, field="target")["value"],
                             "Board/Slot[1]")
            roundtrip("flag", True)
            roundtrip("count", -7)
            roundtrip("speed", 2.5)
            roundtrip("label", "héllo")
            roundtrip("offset", [1, 2], [1, 2, 0])
            roundtrip("tint", [1, 0.5, 0.25, 1])
            roundtrip("target", "Twin[1]")
            roundtrip("target", None)
            roundtrip("names", ["a", "b"])
            roundtrip("enabled", False)
            binding = g.get(path="Board", component=PROBE, field="onPing")["value"]
            self.assertEqual(binding, [["Board", PROBE, "Bump", None]])

    def test_static_fields(self):
        with game() as g:
            before = g.get(component=PROBE, field="totalBumps", static=True)["value"]
            g.call(path="Board", component=PROBE, method="Bump")
            self.assertEqual(g.get(component=PROBE, field="totalBumps", static=True)["value"],
                             before + 1)
            g.set(component=PROBE, field="lastLabel", static=True, value="set")
            self.assertEqual(g.get(component=PROBE, field="lastLabel", static=True)["value"],
                             "set")
            g.call(path="Board", component=PROBE, method="SetLabel", arg="called")
            self.assertEqual(g.get(component=PROBE, field="lastLabel", static=True)["value"],
                             "called")

    def test_call_runs_methods_as_a_binding_would(self):
        with game() as g:
            count = lambda: g.get(path="Board", component=PROBE, field="count")["value"]
            frame = g.stats()["frame"]
            g.call(path="Board", component=PROBE, method="Bump")
            g.call(path="Board", component=PROBE, method="Add", arg=10)
            self.assertEqual(count(), 14)
            g.call(path="Board", component=PROBE, method="Ping")  # its event calls Bump
            self.assertEqual(count(), 15)
            g.call(path="Board", component=PROBE, method="Scale", arg=2)
            self.assertEqual(g.get(path="Board", component=PROBE, field="speed")["value"], 0.6)
            g.call(path="Board", component=PROBE, method="SetFlag", arg=True)
            g.call(path="Board", component=PROBE, method="Aim", arg="Twin[0]")
            self.assertEqual(g.get(path="Board", component=PROBE, field="target")["value"],
                             "Twin[0]")
            self.assertEqual(g.stats()["frame"], frame)  # no frame is stepped
            g.call(path="Board", component=PROBE, method="Later")
            g.step(seconds=1)
            self.assertEqual(count(), 115)

    def test_content_errors_inside_a_call_are_answered_and_logged(self):
        with game() as g:
            cursor = g.log()["next"]
            a = g.attempt("call", path="Board", component=PROBE, method="Fail")
            self.assertFalse(a["ok"])
            self.assertIn("the fixture was told to fail", a["error"])
            a = g.attempt("call", path="Board", component=PROBE, method="FailInSequence")
            self.assertFalse(a["ok"])
            self.assertIn("the fixture's sequence was told to fail", a["error"])
            lines = g.log(since=cursor)["lines"]
            self.assertEqual(len([l for l in lines if l.startswith("content error")]), 2, lines)
            self.assertIn("object Board, component " + PROBE, lines[0])
            g.call(path="Board", component=PROBE, method="Bump")  # and it goes on


class Pointer(unittest.TestCase):
    def counts(self, g, path):
        return {f: g.get(path=path, component=POINTER, field=f)["value"]
                for f in ("downs", "drags", "ups", "clicks")}

    def test_click_presses_and_releases_through_the_input(self):
        with game() as g:
            frame = g.stats()["frame"]
            self.assertEqual(g.click(path="Pad")["hit"], "Pad")
            self.assertEqual(g.stats()["frame"], frame + 2)
            self.assertEqual(self.counts(g, "Pad"), {"downs": 1, "drags": 0, "ups": 1,
                                                     "clicks": 1})
            self.assertIsNone(g.click(path="Board")["hit"])

    def test_a_covered_object_does_not_react(self):
        with game() as g:
            # Under lies behind Cover (larger z) at the same point: no finger reaches it, so
            # a click on it is refused, and a tap at its point lands on Cover.
            a = g.attempt("click", path="Under")
            self.assertFalse(a["ok"])
            self.assertRegex(a["error"], r"^Cover covers Under at \[\d+, \d+\]$")
            self.assertEqual(self.counts(g, "Cover")["downs"], 0, "a refused click presses nothing")
            x, y = g.find(path="Under")["screen"]
            self.assertEqual(g.tap(x=x, y=y, space="screen")["hit"], "Cover")
            self.assertEqual(self.counts(g, "Under")["downs"], 0)
            self.assertEqual(self.counts(g, "Cover")["clicks"], 1)
            # A switched-off collider takes no press.
            g.set(path="Pad", component="CircleCollider", field="enabled", value=False)
            self.assertIsNone(g.click(path="Pad")["hit"])

    def test_pointer_actions_in_world_and_screen_space(self):
        with game() as g:
            self.assertEqual(g.pointer(action="down", x=-2, y=-3)["hit"], "Pad")
            g.pointer(action="move", x=-1.5, y=-3)
            g.pointer(action="up", x=-1.5, y=-3)
            c = self.counts(g, "Pad")
            self.assertEqual((c["downs"], c["ups"], c["clicks"]), (1, 1, 1))
            self.assertGreaterEqual(c["drags"], 1)
            # Pad's screen point: (270 - 2 * 96, 480 + 3 * 96).
            self.assertEqual(g.pointer(action="down", x=78, y=768, space="screen")["hit"],
                             "Pad")
            g.pointer(action="up", x=78, y=768, space="screen")
            self.assertIsNone(g.pointer(action="down", x=0, y=0)["hit"])
            g.pointer(action="up", x=0, y=0)

    def test_drag_reports_the_hit_and_drives_a_drag_report_every_frame(self):
        with game() as g:
            frame = g.stats()["frame"]
            a = g.drag(path="Pad", to=[0, -3], seconds=0.5)
            self.assertEqual(a["hit"], "Pad")
            # Press frame, 30 move frames, release frame.
            self.assertEqual(g.stats()["frame"], frame + 32)
            c = self.counts(g, "Pad")
            self.assertEqual((c["downs"], c["drags"], c["ups"], c["clicks"]), (1, 30, 1, 0))
            moved = g.get(path="Pad", component=POINTER, field="moved")["value"]
            self.assertAlmostEqual(moved[0], 2, places=4)
            self.assertAlmostEqual(moved[1], 0, places=4)

    def test_drag_along_points_without_release(self):
        with game() as g:
            a = g.drag(from_=[-2, -3], via=[[-2, 0], [0, 0]], to=[0, -3], seconds=0.25,
                       release=False)
            self.assertEqual(a["hit"], "Pad")
            c = self.counts(g, "Pad")
            self.assertEqual((c["drags"], c["ups"]), (15, 0))
            moved = g.get(path="Pad", component=POINTER, field="moved")["value"]
            self.assertAlmostEqual(moved[0], 2, places=4)
            self.assertAlmostEqual(moved[1], 0, places=4)
            g.step(frames=2)  # still held: a report every frame
            self.assertEqual(self.counts(g, "Pad")["drags"], 17)
            g.pointer(action="up", x=0, y=-3)
            self.assertEqual(self.counts(g, "Pad")["ups"], 1)
            self.assertIsNone(g.drag(from_=[0, 4], to=[1, 4])["hit"])


class FingerReach(unittest.TestCase):
    """click, tap and drag on a path press where a finger would, and refuse what no finger
    could press: an object hidden, off-screen, under an ad or under another object."""

    def counts(self, g, path):
        return {f: g.get(path=path, component=POINTER, field=f)["value"]
                for f in ("downs", "drags", "ups", "clicks")}

    def test_refusals_name_what_is_in_the_way(self):
        with game() as g:
            g.set(path="Board", component="Transform", field="position", value=[100, 0])
            cases = [
                ("click", {"path": "Board"},
                 r"^Board's point is off-screen: \[\d+, \d+\] lies outside the 540x960 screen$"),
                ("tap", {"path": "Board"}, r"^Board's point is off-screen"),
                ("drag", {"path": "Board", "to": [0, 0]}, r"^Board's point is off-screen"),
                ("click", {"path": "Board/Slot[1]"},
                 r"^Board/Slot\[1\] is not shown \(inactive in the hierarchy\)$"),
                ("tap", {"x": -5, "y": 10, "space": "screen"}, r"^the point is off-screen"),
                ("drag", {"path": "Under", "to": [0, 0]}, r"^Cover covers Under at "),
            ]
            frame = g.stats()["frame"]
            for cmd, args, pattern in cases:
                a = g.attempt(cmd, **args)
                self.assertFalse(a["ok"], (cmd, args))
                self.assertRegex(a["error"], pattern)
            self.assertEqual(g.stats()["frame"], frame, "a refused press steps nothing")

    def test_an_ad_takes_every_press_until_its_close_box_is_tapped(self):
        with game() as g:
            result = lambda: g.get(path="Board", component=PROBE, field="adResult")["value"]
            g.call(path="Board", component=PROBE, method="ShowAd", arg="Rewarded")
            g.step(frames=1)
            a = g.attempt("click", path="Pad")
            self.assertFalse(a["ok"])
            self.assertRegex(a["error"], r"^the rewarded ad covers Pad at \[\d+, \d+\] "
                                         r"\(its close box is at \[\d+, \d+\]\)$")
            x, y = g.find(path="Pad")["screen"]
            tapped = g.tap(x=x, y=y, space="screen")
            self.assertEqual((tapped["hit"], tapped["ad"]), (None, "the rewarded ad"))
            g.drag(from_=[x, y], to=[x + 50, y], space="screen", seconds=0.2)
            self.assertEqual(self.counts(g, "Pad"),
                             {"downs": 0, "drags": 0, "ups": 0, "clicks": 0},
                             "nothing beneath the ad hears a press")
            screen = g.ad_screen()
            self.assertEqual((screen["showing"], screen["format"], screen["closable"]),
                             (True, "Rewarded", True))
            bx, by, bw, bh = screen["closeBoxRect"]
            self.assertGreaterEqual(min(bw, bh), 64, "a box a child's finger finds")
            cx, cy = screen["closeBox"]
            g.tap(x=cx, y=cy, space="screen")
            g.step(frames=1)
            self.assertFalse(g.ad_screen()["showing"])
            self.assertEqual(result(), "closed", "closed before its end: no reward")
            self.assertEqual(g.click(path="Pad")["hit"], "Pad")
            self.assertEqual(self.counts(g, "Pad")["clicks"], 1)


class Store(unittest.TestCase):
    def test_prefs_read_write_and_delete(self):
        with game() as g:
            self.assertEqual(g.prefs(key="TotalCoins"), {"ok": True, "id": 1,
                                                         "exists": False, "value": None})
            g.prefs_set(key="TotalCoins", value=50)
            g.prefs_set(key="Ratio", value=0.5)
            g.prefs_set(key="Name", value="Ana")
            g.prefs_set(key="Whole", value=7.0)
            self.assertEqual(g.prefs(key="TotalCoins")["value"], 50)
            self.assertEqual(g.prefs()["values"], {"TotalCoins": 50, "Ratio": 0.5,
                                                   "Name": "Ana", "Whole": 7})
            self.assertTrue(g.prefs_delete(key="Name")["existed"])
            self.assertFalse(g.prefs_delete(key="Name")["existed"])
            self.assertFalse(g.prefs(key="Name")["exists"])

    def test_prefs_survive_quit_and_restart_with_the_same_data(self):
        data = tempfile.mkdtemp(prefix="salon-e2e-")
        try:
            with game(data=data) as g:
                g.prefs_set(key="TotalCoins", value=120)
                g.prefs_set(key="CharacterNumber", value="3")
                g.quit()
                self.assertEqual(g.close(), 0)
            with game(data=data) as g:
                self.assertEqual(g.prefs(key="TotalCoins")["value"], 120)
                self.assertEqual(g.prefs(key="CharacterNumber")["value"], "3")
                g.prefs_set(key="TotalCoins", value=121)
                # The end of the input flushes too.
                self.assertEqual(g.close(), 0)
            with game(data=data) as g:
                self.assertEqual(g.prefs(key="TotalCoins")["value"], 121)
        finally:
            shutil.rmtree(data, ignore_errors=True)

    def test_log_and_events_read_with_cursors(self):
        with game() as g:
            a = g.log()
            start = a["next"]
            g.attempt("call", path="Board", component=PROBE, method="Fail")
            b = g.log(since=start)
            self.assertEqual(len(b["lines"]), 1)
            self.assertEqual(b["next"], start + 1)
            self.assertEqual(g.log(since=b["next"])["lines"], [])
            self.assertEqual(g.log(since=10 ** 9)["lines"], [])
            e = g.events()
            self.assertEqual(e["events"][0], {"kind": "scene_load", "scene": "driver_start"})
            g.load(scene="driver_second")
            f = g.events(since=e["next"])
            self.assertEqual(f["events"], [{"kind": "scene_load", "scene": "driver_second"}])
            self.assertEqual(f["next"], e["next"] + 1)

    def test_stats(self):
        with game() as g:
            g.call(path="Board", component=PROBE, method="Later")
            s = g.stats()
            for k in ("frame", "drawCalls", "objects", "components", "tweens", "sequences",
                      "delayedCalls", "updateMicros", "rssKB"):
                self.assertIn(k, s)
            self.assertEqual(s["objects"], 12)
            self.assertEqual(s["sequences"], 1)
            self.assertGreater(s["rssKB"], 1000)
            self.assertGreaterEqual(s["updateMicros"], 0)
            # The costliest frame since the last stats: at least the last one, then reset.
            self.assertGreaterEqual(s["slowestUpdateMicros"], s["updateMicros"])
            g.step(frames=30)
            again = g.stats()
            self.assertGreaterEqual(again["slowestUpdateMicros"], again["updateMicros"])
            self.assertEqual(g.stats()["slowestUpdateMicros"], g.stats()["updateMicros"])
            self.assertEqual(s["tweens"], 0)
            g.call(path="Board", component=PROBE, method="Glide")
            self.assertEqual(g.stats()["tweens"], 1)
            g.step(seconds=1.1)
            s = g.stats()
            self.assertEqual((s["tweens"], s["sequences"]), (0, 0))
            self.assertEqual(g.find(path="Board")["position"], [0, 0, 0])


    def test_frames_keeps_each_stepped_frame_by_scene_from_its_third(self):
        with game() as g:
            g.step(frames=10)
            g.load(scene="driver_second")  # the switch frame and the new scene's first
            g.step(frames=4)
            scenes = g.frames(reset=True)["scenes"]
            self.assertEqual(sorted(scenes), ["driver_second", "driver_start"])
            self.assertEqual(len(scenes["driver_second"]), 3, "frames 3 to 5 of the scene")
            self.assertGreaterEqual(len(scenes["driver_start"]), 8)
            for micros in scenes.values():
                self.assertTrue(all(m >= 0 for m in micros), micros)
            self.assertEqual(g.frames()["scenes"], {}, "reset")
            g.step(frames=2)
            self.assertEqual([len(m) for m in g.frames()["scenes"].values()], [2])
            self.assertFalse(g.attempt("frames", reset=1)["ok"], "reset is a bool")


class Platform(unittest.TestCase):
    def test_device_switches(self):
        with game() as g:
            a = g.device(online=False, memoryMB=1024, graphics="OpenGL ES 2.0", pingMs=None)
            self.assertEqual((a["online"], a["memoryMB"], a["graphics"], a["pingMs"]),
                             (False, 1024, "OpenGL ES 2.0", None))
            self.assertEqual(g.device(pingMs=250)["pingMs"], 250)
            # A bad argument changes nothing.
            self.assertFalse(g.attempt("device", online=True, memoryMB="lots")["ok"])
            self.assertFalse(g.device()["online"])

    def test_ads_switch_what_later_loads_do(self):
        with game() as g:
            def seen(which):
                g.call(path="Board", component=PROBE, method="ReadFill", arg=which)
                return (g.get(path="Board", component=PROBE, field="fillSeen")["value"],
                        g.get(path="Board", component=PROBE, field="delaySeen")["value"])

            self.assertTrue(seen("primary/Rewarded/")[0])
            g.ads(network="primary", format="Rewarded", fill=False, delay=1.5)
            self.assertEqual(seen("primary/Rewarded/"), (False, 1.5))
            self.assertTrue(seen("primary/Interstitial/")[0])
            g.ads(network="mediation", format="Banner", unit="unit-1", fill=False)
            self.assertFalse(seen("mediation/Banner/unit-1")[0])
            self.assertTrue(seen("mediation/Banner/unit-2")[0])
            for bad in ({"network": "primary", "format": "Poster"},
                        {"network": "other", "format": "Banner"},
                        {"network": "primary", "format": "Banner", "delay": -1}):
                self.assertFalse(g.attempt("ads", **bad)["ok"], bad)

    def test_ad_closes_or_watches_the_ad_on_screen(self):
        with game() as g:
            result = lambda: g.get(path="Board", component=PROBE, field="adResult")["value"]
            self.assertFalse(g.attempt("ad", action="close")["ok"])  # nothing on screen
            self.assertFalse(g.attempt("ad", action="watch")["ok"])
            g.call(path="Board", component=PROBE, method="ShowAd", arg="Rewarded")
            g.step(seconds=1)
            g.ad(action="close")  # early: pays nothing
            g.step(frames=1)
            self.assertEqual(result(), "closed")
            g.call(path="Board", component=PROBE, method="ShowAd", arg="Rewarded")
            g.ad(action="watch")
            g.step(frames=1)
            self.assertEqual(result(), "completed")
            self.assertFalse(g.attempt("ad", action="close")["ok"])

    def test_screenshot_writes_the_current_frame(self):
        with game(scene="driver_ui") as g:
            out = os.path.join(g.data, "shot.png")
            a = g.screenshot(file=out)
            self.assertEqual((a["width"], a["height"]), (540, 960))
            w, h, rows = read_png(out)
            self.assertEqual((w, h), (540, 960))
            # The play button (yellow) at its screen point; the backdrop (blue) at a corner.
            x, y = g.find(path="Canvas/PlayBtn")["screen"]
            r, gr, b, _ = rows[int(y) - 30][int(x) - 80]
            self.assertTrue(r > 200 and 150 < gr < 255 and b < 100, (r, gr, b))
            r, gr, b, _ = rows[5][5]
            self.assertTrue(b > 180 and r < 100, (r, gr, b))
            self.assertGreater(g.stats()["drawCalls"], 0)
            # A change shows in the next picture.
            g.set(path="Canvas/Backdrop", component="Image", field="color", value=[1, 0, 0, 1])
            g.screenshot(file=out)
            self.assertEqual(read_png(out)[2][5][5][:3], (255, 0, 0))
            missing = os.path.join(g.data, "no", "such", "x.png")
            bad = g.attempt("screenshot", file=missing)
            self.assertFalse(bad["ok"])
            self.assertEqual(bad["error"],
                             "screenshot: cannot write %s: No such file or directory" % missing)

    def test_a_screenshot_that_does_not_fit_on_the_disk_fails_and_leaves_no_part_behind(self):
        # Files of at most 4 KiB, as on a nearly full disk: the store fits, a picture does
        # not. (The shell ignores the file-size signal, so the write fails instead.)
        limit = ["sh", "-c", 'trap "" XFSZ; exec prlimit --fsize=4096 "$@"', "limit"]
        if not shutil.which("prlimit"):
            self.skipTest("prlimit is not installed")
        with game(scene="driver_ui", wrapper=limit) as g:
            out = os.path.join(g.data, "shot.png")
            with open(out, "wb") as f:
                f.write(b"the picture from before")
            bad = g.attempt("screenshot", file=out)
            self.assertFalse(bad["ok"], "a picture that was not written is not a success")
            self.assertEqual(bad["error"], "screenshot: cannot write %s: File too large" % out)
            with open(out, "rb") as f:
                self.assertEqual(f.read(), b"the picture from before", "the old file stays whole")
            self.assertEqual([n for n in os.listdir(g.data) if n.startswith("shot.png")],
                             ["shot.png"], "no temporary file is left")
            self.assertEqual(g.click(path="Canvas/PlayBtn")["hit"], "Canvas/PlayBtn")

    def test_sound_requests_are_events(self):
        with game(scene="driver_ui") as g:
            cursor = g.events()["next"]
            g.set(path="Chime", component="SoundSource", field="playing", value=True)
            g.set(path="Chime", component="SoundSource", field="playing", value=False)
            self.assertEqual(g.events(since=cursor)["events"],
                             [{"kind": "sound", "clip": "ding", "source": "Chime", "mode": "play"},
                              {"kind": "sound", "clip": "", "source": "Chime", "mode": "stop"}])


class LoadingScreens(unittest.TestCase):
    def test_load_answers_with_a_loading_screen_that_moves_on_by_itself(self):
        # The shipped loading screen opens the level map as soon as the map has loaded.
        with Salon(seed=3) as g:
            a = g.load(scene="LoadingScene")
            self.assertEqual((a["scene"], a["index"]), ("LoadingScene", 3))
            g.wait(scene="2.Selection", timeout=10)
            loads = [e["scene"] for e in g.events()["events"] if e["kind"] == "scene_load"]
            self.assertEqual(loads[-2:], ["LoadingScene", "2.Selection"])


class Interface(unittest.TestCase):
    def count(self, g):
        return g.get(path="Canvas", component=PROBE, field="count")["value"]

    def test_click_on_a_button_runs_its_binding(self):
        with game(scene="driver_ui") as g:
            self.assertEqual(g.find(path="Canvas/PlayBtn")["screen"], [270, 280])
            self.assertEqual(g.click(path="Canvas/PlayBtn")["hit"], "Canvas/PlayBtn")
            self.assertEqual(self.count(g), 1)
            # The label lets the pointer through to its button.
            self.assertEqual(g.click(path="Canvas/PlayBtn/Label")["hit"], "Canvas/PlayBtn")
            self.assertEqual(self.count(g), 2)

    def test_a_button_that_is_not_interactable_or_is_covered_does_not_react(self):
        with game(scene="driver_ui") as g:
            self.assertEqual(g.click(path="Canvas/LockedBtn")["hit"], "Canvas/LockedBtn")
            a = g.attempt("click", path="Canvas/HiddenBtn")
            self.assertEqual(a["error"][:38], "Canvas/Curtain covers Canvas/HiddenBtn")
            x, y = g.find(path="Canvas/HiddenBtn")["screen"]
            self.assertEqual(g.tap(x=x, y=y, space="screen")["hit"], "Canvas/Curtain")
            self.assertEqual(self.count(g), 0)
            g.set(path="Canvas/LockedBtn", component="Button", field="interactable", value=True)
            g.click(path="Canvas/LockedBtn")
            self.assertEqual(self.count(g), 1)
            g.set(path="Canvas/Curtain", component="Image", field="enabled", value=False)
            g.click(path="Canvas/HiddenBtn")
            self.assertEqual(self.count(g), 11)

    def test_objects_by_button_binding(self):
        with game(scene="driver_ui") as g:
            self.assertEqual(g.objects(binding="Bump")["paths"],
                             ["Canvas/PlayBtn", "Canvas/LockedBtn"])
            self.assertEqual(g.objects(binding="Add")["paths"], ["Canvas/HiddenBtn"])
            self.assertEqual(g.objects(component="Button", activeOnly=True)["paths"],
                             ["Canvas/PlayBtn", "Canvas/LockedBtn", "Canvas/HiddenBtn"])

    def test_built_in_ui_sprite_and_sound_fields(self):
        with game(scene="driver_ui") as g:
            def roundtrip(path, component, field, value):
                g.set(path=path, component=component, field=field, value=value)
                self.assertEqual(g.get(path=path, component=component, field=field)["value"],
                                 value, component + "." + field)

            self.assertEqual(g.get(path="Canvas/PlayBtn/Label", component="Text",
                                   field="text")["value"], "Play")
            roundtrip("Canvas/PlayBtn/Label", "Text", "text", "Go")
            roundtrip("Canvas/PlayBtn", "Image", "fill", 0.25)
            roundtrip("Canvas/PlayBtn", "Button", "interactable", False)
            roundtrip("Canvas/PlayBtn", "UiRect", "anchoredPosition", [10, 20, 0])
            self.assertEqual(g.get(path="Star", component="Sprite", field="order")["value"], 2)
            roundtrip("Star", "Sprite", "order", 5)
            roundtrip("Star", "Sprite", "enabled", False)
            self.assertFalse(g.get(path="Chime", component="SoundSource",
                                   field="playing")["value"])
            # A built-in static.
            g.set(component="SoundSource", field="globalVolume", static=True, value=0.5)
            self.assertEqual(g.get(component="SoundSource", field="globalVolume",
                                   static=True)["value"], 0.5)
            self.assertEqual(g.get(path="Canvas/PlayBtn", component="Button",
                                   field="onClick")["value"],
                             [["Canvas", PROBE, "Bump", None]])


@unittest.skipUnless(shutil.which("xvfb-run"), "needs xvfb-run for a window")
class Windowed(unittest.TestCase):
    def test_the_window_runs_in_real_time_and_answers_between_frames(self):
        with game(scene="driver_ui", headless=False, wrapper=["xvfb-run", "-a"]) as g:
            first = g.stats()["frame"]
            time.sleep(0.3)
            # The game went on by itself meanwhile.
            self.assertGreater(g.stats()["frame"], first + 5)
            t0 = time.perf_counter()
            a = g.step(seconds=0.5)
            self.assertGreaterEqual(time.perf_counter() - t0, 0.45)
            self.assertGreater(a["time"], 0.5)
            self.assertEqual(g.click(path="Canvas/PlayBtn")["hit"], "Canvas/PlayBtn")
            self.assertEqual(g.get(path="Canvas", component=PROBE, field="count")["value"], 1)
            g.quit()
            self.assertEqual(g.close(), 0)


BAD_LINES = [
    ("not json", "not JSON"),
    ("", "not JSON"),
    ("[1, 2]", "must be a JSON object"),
    ('"scene"', "must be a JSON object"),
    ("{}", 'no "cmd"'),
    ('{"cmd": 3}', '"cmd" must be a string'),
    ('{"cmd": "dance"}', 'unknown command "dance"'),
    ('{"cmd": "scene", "extra": 1}', 'unknown argument "extra"'),
    ('{"cmd": "load"}', 'needs "scene" or "index"'),
    ('{"cmd": "load", "scene": "nowhere"}', '"nowhere" is not in the build'),
    ('{"cmd": "load", "index": 9}', "not in the build"),
    ('{"cmd": "load", "index": "one"}', "whole number"),
    ('{"cmd": "step"}', 'needs "seconds" or "frames"'),
    ('{"cmd": "step", "frames": -1}', '"frames" must be from 0'),
    ('{"cmd": "step", "frames": 1.5}', "whole number"),
    ('{"cmd": "step", "seconds": "soon"}', "must be a number"),
    ('{"cmd": "step", "seconds": 1e9}', '"seconds" must be from 0 to 3600'),
    ('{"cmd": "wait"}', 'needs "scene", or "path"'),
    ('{"cmd": "wait", "path": "Board"}', 'needs "active"'),
    ('{"cmd": "wait", "scene": "nowhere"}', "not in the build"),
    ('{"cmd": "find"}', 'needs "path" or "name"'),
    ('{"cmd": "find", "path": "Nowhere"}', 'no object "Nowhere" at the top'),
    ('{"cmd": "find", "path": "Board/Nope"}', 'no object "Nope" under "Board"'),
    ('{"cmd": "find", "path": "Board/Slot[3]"}', '(3 named "Slot")'),
    ('{"cmd": "find", "path": "Board/Slot[x]"}', "bad index"),
    ('{"cmd": "find", "path": "Board/Slot[-1]"}', "bad index"),
    ('{"cmd": "find", "path": "Board/Slot]"}', 'without "["'),
    ('{"cmd": "find", "path": "Board//Slot"}', "empty name"),
    ('{"cmd": "find", "path": ""}', "path is empty"),
    ('{"cmd": "find", "path": 5}', '"path" must be a string'),
    ('{"cmd": "find", "name": "Nobody"}', 'no object named "Nobody"'),
    ('{"cmd": "objects"}', "exactly one of"),
    ('{"cmd": "objects", "component": "Widget"}', 'unknown component type "Widget"'),
    ('{"cmd": "objects", "tag": "x", "activeOnly": "yes"}', "true or false"),
    ('{"cmd": "get", "path": "Board", "component": "Widget", "field": "order"}',
     "unknown component type"),
    ('{"cmd": "get", "path": "Board", "component": "Camera", "field": "x"}',
     'has no Camera component'),
    ('{"cmd": "get", "path": "Board", "component": "DriverFixtureProbe", "field": "nope"}',
     'has no field "nope"'),
    ('{"cmd": "get", "component": "DriverFixtureProbe", "field": "count"}', 'needs "path"'),
    ('{"cmd": "get", "component": "DriverFixtureProbe", "field": "count", "static": true}',
     "not a static field"),
    ('{"cmd": "set", "path": "Board", "component": "DriverFixtureProbe", "field": "count"}',
     'needs "value"'),
    ('{"cmd": "set", "path": "Board", "component": "DriverFixtureProbe", "field": "count", '
     '"value": "many"}', "wrong value for DriverFixtureProbe.count"),
    ('{"cmd": "set", "path": "Board", "component": "DriverFixtureProbe", "field": "target", '
     '"value": "Nowhere"}', 'missing reference "Nowhere"'),
    ('{"cmd": "set", "path": "Board", "component": "Transform", "field": "position", '
     '"value": [1]}', "wrong value"),
    ('{"cmd": "call", "path": "Board", "component": "DriverFixtureProbe", "method": "Dance"}',
     'has no method "Dance"'),
    ('{"cmd": "call", "path": "Board", "component": "DriverFixtureProbe", "method": "Add"}',
     'needs "arg"'),
    ('{"cmd": "call", "path": "Board", "component": "DriverFixtureProbe", "method": "Add", '
     '"arg": "x"}', "whole number"),
    ('{"cmd": "call", "path": "Board", "component": "DriverFixtureProbe", "method": "Bump", '
     '"arg": 1}', "takes no argument"),
    ('{"cmd": "call", "path": "Board", "component": "DriverFixtureProbe", "method": "Aim", '
     '"arg": "Nowhere"}', 'no object "Nowhere"'),
    ('{"cmd": "click"}', 'needs "path"'),
    ('{"cmd": "click", "path": "Nowhere"}', "no object"),
    ('{"cmd": "pointer", "action": "tap", "x": 0, "y": 0}', '"action" must be'),
    ('{"cmd": "pointer", "action": "down", "x": 0}', 'needs "y"'),
    ('{"cmd": "pointer", "action": "down", "x": 0, "y": 0, "space": "moon"}', '"space" must'),
    ('{"cmd": "drag", "to": [0, 0]}', 'needs "path" or "from"'),
    ('{"cmd": "drag", "from": [0], "to": [0, 0]}', "must be a point"),
    ('{"cmd": "drag", "from": [0, 0], "to": [0, 0], "via": [[1, 1], "x"]}', '"via"[1]'),
    ('{"cmd": "prefs", "key": 1}', '"key" must be a string'),
    ('{"cmd": "prefs_set", "key": "k", "value": true}', "must be a number or a string"),
    ('{"cmd": "prefs_set", "key": "k", "value": 5000000000}', "32-bit"),
    ('{"cmd": "prefs_delete"}', 'needs "key"'),
    ('{"cmd": "log", "since": -1}', '"since" must be from 0'),
    ('{"cmd": "events", "since": "start"}', "whole number"),
    ('{"cmd": "device", "online": "yes"}', "true or false"),
    ('{"cmd": "ads", "network": "other", "format": "Banner"}', ""),
    ('{"cmd": "ad", "action": "skip"}', '"action" must be'),
    ('{"cmd": "screenshot"}', 'needs "file"'),
    ('{"cmd": "quit", "now": true}', 'unknown argument "now"'),
    ('[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]',
     "nests deeper"),
]


class BadInput(unittest.TestCase):
    def test_each_bad_line_answers_a_failure_and_the_driver_goes_on(self):
        with game() as g:
            for line, fragment in BAD_LINES:
                with self.subTest(line=line):
                    a = g.raw(line)
                    self.assertIs(a["ok"], False)
                    self.assertIsInstance(a["error"], str)
                    self.assertTrue(a["error"])
                    self.assertIn(fragment, a["error"])
                    self.assertNotIn("internal error", a["error"])
            self.assertEqual(g.scene()["scene"], "driver_start")
            self.assertEqual(g.close(), 0)

    def test_the_id_is_echoed_in_failures_too(self):
        with game() as g:
            self.assertEqual(g.raw('{"cmd": "dance", "id": "x-1"}')["id"], "x-1")
            self.assertEqual(g.raw('{"cmd": "scene", "id": {"n": [1, 2]}}')["id"],
                             {"n": [1, 2]})

    def test_a_line_over_one_mebibyte_is_skipped(self):
        with game() as g:
            long_line = '{"cmd": "find", "name": "' + "x" * (1 << 20) + '"}'
            a = g.raw(long_line)
            self.assertFalse(a["ok"])
            self.assertIn("longer than 1048576 bytes", a["error"])
            self.assertEqual(g.scene()["scene"], "driver_start")
            # Just under the cap is read as usual.
            a = g.raw('{"cmd": "find", "name": "' + "y" * ((1 << 20) - 40) + '"}')
            self.assertIn("no object named", a["error"])

    def test_invalid_utf8_is_a_failure(self):
        with game() as g:
            a = g.raw(b'{"cmd": "find", "name": "\xff\xfe"}')
            self.assertFalse(a["ok"])
            self.assertIn("not JSON", a["error"])

    def test_nothing_but_answers_on_stdout_and_exit_zero_at_end_of_input(self):
        with game() as g:
            # The game logs (to stderr) while answering; every stdout line is an answer.
            g.attempt("call", path="Board", component=PROBE, method="Fail")
            g.attempt("load", scene="nowhere")
            self.assertIn("content error", g.log_text())
            self.assertEqual(g.close(), 0)


if __name__ == "__main__":
    unittest.main()
