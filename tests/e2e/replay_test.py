"""Recordings and replays: a play-through by touch recorded with `--record`, then played back
with `salon --replay FILE` to the same answers, the same final state and screenshots with the
same bytes; a recording that was tampered with is reported as a replay that went another way,
and a file that is not a recording is refused.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from salon_driver import ROOT, Salon, salon_binary


def replay(recording, *args, wrapper=()):
    """`salon --replay`, its data folder beside the recording: (exit status, outcome)."""
    data = tempfile.mkdtemp(prefix="data-", dir=os.path.dirname(recording))
    proc = subprocess.run(list(wrapper) + [salon_binary(), "--replay", recording, "--data", data] +
                          list(args), capture_output=True, timeout=120)
    lines = proc.stdout.decode().strip().splitlines()
    assert lines, "no outcome line; stderr:\n" + proc.stderr.decode(errors="replace")
    return proc.returncode, json.loads(lines[-1])


def read(path):
    with open(path, "rb") as f:
        return f.read()


class ReplayTest(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="salon-replay-")
        self.recording = os.path.join(self.work, "run.jsonl")

    def tearDown(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def record_menu_play(self):
        """The menu by touch: the sound switch off, the privacy panel opened, a screenshot."""
        data = os.path.join(self.work, "data")
        os.makedirs(data)
        # A saved coin balance: the replay starts from the folder as the run found it.
        with Salon(data=data, scene="menu", seed=7, args=["--record", self.recording]) as game:
            game.prefs_set(key="Coins", value=35)
            game.step(seconds=1)
            game.click(path="Canvas/SoundBtn")
            game.step(frames=3)
            game.click(path="Canvas/PrivacyBtn")
            game.step(seconds=0.5)
            shot = os.path.join(self.work, "menu.png")
            game.screenshot(file=shot)
            state = game.state()
        return shot, state

    def test_a_play_through_replays_to_the_same_state_and_screenshot_bytes(self):
        shot, state = self.record_menu_play()
        shots = os.path.join(self.work, "shots")
        status, outcome = replay(self.recording, "--shots", shots)
        self.assertEqual(status, 0, outcome)
        self.assertTrue(outcome["data"].startswith(self.work))
        self.assertTrue(outcome["ok"], outcome.get("divergence"))
        self.assertTrue(outcome["complete"])
        self.assertEqual(outcome["scene"], "menu")
        self.assertEqual(outcome["frame"], state["frame"])
        self.assertEqual(outcome["shots"], [os.path.join(shots, "menu.png")])
        self.assertEqual(read(outcome["shots"][0]), read(shot), "the same picture, byte for byte")
        # Twice from the same file: the same again.
        status, again = replay(self.recording, "--shots", os.path.join(self.work, "again"))
        self.assertEqual((status, again["state"]), (0, outcome["state"]))

    @unittest.skipUnless(shutil.which("xvfb-run"), "no xvfb-run for a window")
    def test_a_play_through_in_a_window_replays_frame_by_frame_to_the_same_screenshot(self):
        """In a window the frames run on the real clock: the recording keeps each frame's step
        and the replay, in a window too, takes them back."""
        data = os.path.join(self.work, "data")
        os.makedirs(data)
        shot = os.path.join(self.work, "window.png")
        with Salon(data=data, scene="menu", seed=7, headless=False, timeout=90,
                   wrapper=["xvfb-run", "-a"], args=["--record", self.recording]) as game:
            game.step(seconds=0.5)
            game.click(path="Canvas/SoundBtn")
            game.step(seconds=0.3)
            game.screenshot(file=shot)
        with open(self.recording) as f:
            steps = [json.loads(line) for line in f if '"dt"' in line]
        self.assertGreater(len(steps), 20, "a step recorded for every frame")
        shots = os.path.join(self.work, "shots")
        status, outcome = replay(self.recording, "--window", "--shots", shots,
                                 wrapper=["xvfb-run", "-a"])
        self.assertEqual(status, 0, outcome)
        self.assertTrue(outcome["complete"])
        self.assertEqual(read(os.path.join(shots, "window.png")), read(shot))

    def test_a_tampered_recording_is_reported_where_it_went_another_way(self):
        self.record_menu_play()
        with open(self.recording) as f:
            lines = f.readlines()
        # The sound switch's click becomes a click on the salon button.
        changed = [line.replace('"Canvas/SoundBtn"', '"Canvas/PlayLabel"') for line in lines]
        self.assertNotEqual(changed, lines)
        with open(self.recording, "w") as f:
            f.writelines(changed)
        status, outcome = replay(self.recording)
        self.assertEqual(status, 1, outcome)
        self.assertFalse(outcome["ok"])
        self.assertIn("Canvas/PlayLabel", outcome["divergence"])

    def test_a_random_players_finding_is_kept_as_a_recording_that_replays(self):
        findings = os.path.join(self.work, "findings")
        # Every frame counts as a hang here: the first action is a finding.
        proc = subprocess.run(
            [sys.executable, os.path.join(ROOT, "tools", "monkey", "monkey.py"), "3",
             "--line", "levels", "--seconds", "2", "--frame-ms", "0.001",
             "--findings", findings, "--bin", salon_binary()],
            capture_output=True, timeout=120)
        report = proc.stdout.decode()
        self.assertEqual(proc.returncode, 1, report)
        kept = os.path.join(findings, "levels-seed3.jsonl")
        self.assertIn("recording: build/salon --replay " + kept, report)
        status, outcome = replay(kept)
        self.assertEqual(status, 0, outcome)
        self.assertTrue(outcome["complete"], "the player's game ended with its state recorded")
        self.assertGreater(outcome["requests"], 3)

    def test_a_file_that_is_not_a_recording_is_refused(self):
        cases = {"empty": "", "not json": "hello\n", "another format": '{"salonReplay": 99}\n',
                 "a data file outside its folder":
                     json.dumps({"salonReplay": 1, "files": [{"path": "../x", "text": "1"}]})}
        for name, text in cases.items():
            with self.subTest(name):
                with open(self.recording, "w") as f:
                    f.write(text)
                status, outcome = replay(self.recording)
                self.assertEqual(status, 2, outcome)
                self.assertFalse(outcome["ok"])
                self.assertTrue(outcome["error"])
        # Without --data a replay makes its own folder: one it cannot use is not left behind.
        proc = subprocess.run([salon_binary(), "--replay", self.recording], capture_output=True,
                              env=dict(os.environ, TMPDIR=self.work), timeout=60)
        self.assertEqual(proc.returncode, 2)
        self.assertEqual([n for n in os.listdir(self.work) if n.startswith("salon-replay-")], [])


if __name__ == "__main__":
    unittest.main()
