#!/usr/bin/env python3
"""The demo's generated pictures and sounds: every file the games load is committed with its
agreed size and format, and running the scripts again writes exactly the committed bytes
(the scripts are deterministic and the committed files are not stale or edited by hand).

    python3 demo/tools/test_demo_assets.py
"""
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import wave

TOOLS = os.path.dirname(os.path.abspath(__file__))
DEMO = os.path.dirname(TOOLS)

# The pictures the scripts load by name, and their sizes (a 1080 x 1920 portrait layout).
PICTURES = {
    "common/coin": (96, 96), "common/btn_green": (360, 120), "common/btn_red": (360, 120),
    "common/btn_grey": (360, 120), "common/panel": (600, 400), "common/btn_back": (120, 120),
    "common/white": (8, 8), "common/bar_bg": (600, 40), "common/bar_fill": (600, 40),
    "lobby/bg": (1080, 1920), "lobby/tile_slot": (460, 460), "lobby/tile_plinko": (460, 460),
    "lobby/tile_keno": (460, 460), "lobby/tile_wheel": (460, 460), "lobby/btn_settings": (120, 120),
    "lobby/flag_en": (120, 80), "lobby/flag_pt": (120, 80), "lobby/toggle_on": (160, 80),
    "lobby/toggle_off": (160, 80), "lobby/logo": (800, 240),
    "slot/bg": (1080, 1920), "slot/frame": (1000, 640), "slot/line": (1000, 12), "slot/bigwin": (800, 300),
    **{"slot/sym_%d" % i: (180, 180) for i in range(8)},
    "plinko/bg": (1080, 1920), "plinko/peg": (32, 32), "plinko/ball": (48, 48), "plinko/slot_box": (90, 70),
    "keno/bg": (1080, 1920), "keno/cell": (110, 110), "keno/cell_picked": (110, 110),
    "keno/cell_hit": (110, 110), "keno/ball": (120, 120),
    "wheel/bg": (1080, 1920), "wheel/wheel": (900, 900), "wheel/pointer": (120, 160),
}

# The sounds: shortest and longest length (seconds), and whether it loops (a loop must join
# without a jump).
SOUNDS = {
    "music_lobby": (7.5, 8.5, True), "click": (0.01, 0.2, False), "spin": (0.3, 2.0, True),
    "reel_stop": (0.05, 0.5, False), "win": (0.3, 2.0, False), "bigwin": (1.0, 3.5, False),
    "peg": (0.01, 0.2, False), "drop": (0.1, 0.8, False), "keno_ball": (0.05, 0.5, False),
    "wheel_tick": (0.005, 0.1, False),
}

# The largest step between a loop's last sample and its first (a click beyond it).
LOOP_SEAM = 2000


def png_header(path):
    """(width, height, bit depth, colour type) from the PNG's IHDR."""
    with open(path, "rb") as f:
        head = f.read(29)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise AssertionError(path + " is not a PNG")
    return struct.unpack(">IIBB", head[16:26])


def files_under(root):
    out = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                out[os.path.relpath(path, root)] = f.read()
    return out


class CommittedFiles(unittest.TestCase):
    def test_every_picture_is_an_rgba_png_of_its_size(self):
        for name, size in PICTURES.items():
            with self.subTest(picture=name):
                path = os.path.join(DEMO, "art", name + ".png")
                self.assertTrue(os.path.isfile(path), path + " is missing")
                width, height, depth, colour = png_header(path)
                self.assertEqual((width, height), size)
                self.assertEqual((depth, colour), (8, 6), "8-bit RGBA")

    def test_every_sound_is_short_16_bit_pcm_and_audible(self):
        for name, (shortest, longest, loops) in SOUNDS.items():
            with self.subTest(sound=name):
                path = os.path.join(DEMO, "sound", name + ".wav")
                self.assertTrue(os.path.isfile(path), path + " is missing")
                with wave.open(path) as w:
                    self.assertEqual((w.getsampwidth(), w.getcomptype()), (2, "NONE"))
                    self.assertIn(w.getnchannels(), (1, 2))
                    frames = w.getnframes()
                    seconds = frames / w.getframerate()
                    data = struct.unpack("<%dh" % (frames * w.getnchannels()), w.readframes(frames))
                self.assertGreaterEqual(seconds, shortest)
                self.assertLessEqual(seconds, longest)
                peak = max(abs(v) for v in data)
                self.assertGreater(peak, 3000, "nearly silent")
                self.assertLess(peak, 32767, "clipped")
                if loops:
                    self.assertLessEqual(abs(data[-1] - data[0]), LOOP_SEAM, "the loop clicks where it joins")

    def test_total_size_stays_modest(self):
        total = sum(len(b) for b in files_under(os.path.join(DEMO, "art")).values())
        total += sum(len(b) for b in files_under(os.path.join(DEMO, "sound")).values())
        self.assertLess(total, 6 * 1024 * 1024)


class Regenerated(unittest.TestCase):
    """Runs the scripts into a scratch folder and compares byte for byte."""

    def run_script(self, *args):
        result = subprocess.run([sys.executable, *args], cwd=TOOLS, capture_output=True, text=True)
        self.assertEqual(result.returncode, 0, result.stderr)

    def assert_same_files(self, made, committed_root, what):
        self.assertTrue(made, "the script wrote nothing")
        for rel, data in sorted(made.items()):
            with self.subTest(file=rel):
                path = os.path.join(committed_root, rel)
                self.assertTrue(os.path.isfile(path), path + " is not committed")
                with open(path, "rb") as f:
                    if f.read() != data:
                        self.fail("%s differs from a fresh run: run %s and commit the result" % (path, what))

    def test_art_scripts_write_the_committed_pictures(self):
        with tempfile.TemporaryDirectory() as scratch:
            art, loading = os.path.join(scratch, "art"), os.path.join(scratch, "loading")
            os.makedirs(loading)
            # the loading art's script writes into its own folder; point it at the scratch one
            loading_run = subprocess.Popen(
                [sys.executable, "-c", "import make_loading_art as m; m.OUT = %r; m.main()" % loading],
                cwd=TOOLS, stderr=subprocess.PIPE, text=True)
            self.run_script("make_demo_art.py", "--out", art)
            _, errors = loading_run.communicate()
            self.assertEqual(loading_run.returncode, 0, errors)
            made = files_under(art)
            self.assertEqual(sorted(made), sorted(n + ".png" for n in PICTURES), "the pictures the script draws")
            self.assert_same_files(made, os.path.join(DEMO, "art"), "demo/tools/make_demo_art.py")
            self.assert_same_files(files_under(loading), os.path.join(DEMO, "loading"),
                                   "demo/tools/make_loading_art.py")

    def test_sound_script_writes_the_committed_sounds(self):
        with tempfile.TemporaryDirectory() as scratch:
            self.run_script("make_demo_sounds.py", "--out", scratch)
            made = files_under(scratch)
            self.assertEqual(sorted(made), sorted(n + ".wav" for n in SOUNDS))
            self.assert_same_files(made, os.path.join(DEMO, "sound"), "demo/tools/make_demo_sounds.py")


if __name__ == "__main__":
    unittest.main(verbosity=2)
