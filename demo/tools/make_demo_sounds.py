#!/usr/bin/env python3
"""Writes the demo game's sounds (demo/sound/<name>.wav): mono 16-bit PCM at 22050 Hz,
synthesised from sine, square, triangle and noise voices under short envelopes.

Only the standard library is used and the noise comes from a fixed sequence, so every run
writes the same bytes:
    python3 demo/tools/make_demo_sounds.py [--out FOLDER] [NAME ...]
"""
import argparse
import math
import os
import struct
import sys
import wave

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sound")
RATE = 22050
TAU = 2 * math.pi


def note(name):
    """Frequency of a note name such as "C5", "F#3", "Bb4" (A4 = 440 Hz)."""
    steps = {"C": -9, "D": -7, "E": -5, "F": -4, "G": -2, "A": 0, "B": 2}[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        steps, rest = steps + 1, rest[1:]
    elif rest[0] == "b":
        steps, rest = steps - 1, rest[1:]
    return 440.0 * 2 ** ((steps + 12 * (int(rest) - 4)) / 12)


class Noise:
    """White noise from a fixed linear congruential sequence."""

    def __init__(self, seed):
        self.state = seed

    def __call__(self):
        self.state = (self.state * 1103515245 + 12345) & 0x7FFFFFFF
        return self.state / 0x3FFFFFFF - 1.0


# --- voices: phase in turns -> -1..1 ---------------------------------------------------------

def sine(phase):
    return math.sin(TAU * phase)


def square(phase, duty=0.5):
    return 1.0 if phase % 1.0 < duty else -1.0


def triangle(phase):
    p = phase % 1.0
    return 4 * p - 1 if p < 0.5 else 3 - 4 * p


def envelope(t, length, attack=0.005, release=None):
    """Rises over attack, then falls off exponentially (by e^-5 over release seconds) and
    fades out over the last 4 ms before length; release None holds the level (a drone)."""
    if t < 0 or t >= length:
        return 0.0
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    fall = 1.0 if release is None else math.exp(-5.0 * t / release)
    tail = min(1.0, (length - t) / 0.004)  # no click at the end
    return rise * fall * tail


class Track:
    """A mono mix buffer of floats; tones are added into it."""

    def __init__(self, seconds):
        self.samples = [0.0] * int(round(seconds * RATE))

    def tone(self, start, length, freq, voice=sine, volume=0.5, attack=0.005, release=None, slide=1.0, seamless=False):
        """Adds a tone; slide is the frequency factor reached at the end (a sweep). seamless
        keeps the level to the last sample (a drone whose whole periods fill a loop)."""
        first = int(round(start * RATE))
        count = int(round(length * RATE))
        phase = 0.0
        for i in range(count):
            j = first + i
            if j >= len(self.samples):
                break
            t = i / RATE
            f = freq * slide ** (t / length)
            phase += f / RATE
            level = 1.0 if seamless else envelope(t, length, attack, release)
            self.samples[j] += voice(phase) * volume * level

    def noise(self, start, length, volume=0.3, seed=1, attack=0.001, release=None, smooth=0.0):
        """Adds noise; smooth (0..1) low-passes it (a duller hiss or thump)."""
        source = Noise(seed)
        first = int(round(start * RATE))
        last = 0.0
        for i in range(int(round(length * RATE))):
            j = first + i
            if j >= len(self.samples):
                break
            last = last * smooth + source() * (1.0 - smooth)
            self.samples[j] += last * volume * envelope(i / RATE, length, attack, release)

    def save(self, path, peak):
        """Scales the loudest sample to peak (of full scale) and writes the WAV."""
        loudest = max(1e-9, max(abs(s) for s in self.samples))
        gain = peak / loudest
        data = struct.pack("<%dh" % len(self.samples),
                           *(max(-32767, min(32767, int(round(s * gain * 32767)))) for s in self.samples))
        with wave.open(path, "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(data)


# --- the sounds ----------------------------------------------------------------------------

def click():
    t = Track(0.06)
    t.tone(0, 0.05, 1900, sine, 0.6, attack=0.001, release=0.012)
    t.tone(0, 0.03, 950, triangle, 0.3, attack=0.001, release=0.01)
    t.noise(0, 0.01, 0.25, seed=3)
    return t


def spin():
    """The reels' whirr, a seamless loop of 0.8 s: sixteen ticks over a low hum."""
    t = Track(0.8)
    for k in range(16):
        t.noise(k * 0.05, 0.02, 0.35, seed=10 + k % 3, release=0.006, smooth=0.3)
        t.tone(k * 0.05, 0.02, 2400 if k % 2 else 2000, sine, 0.15, attack=0.001, release=0.005)
    t.tone(0, 0.8, 110, sine, 0.2, seamless=True)  # 88 and 132 whole periods: no seam
    t.tone(0, 0.8, 165, sine, 0.1, seamless=True)
    return t


def reel_stop():
    t = Track(0.2)
    t.tone(0, 0.18, 180, sine, 0.7, attack=0.001, release=0.06, slide=0.5)
    t.noise(0, 0.05, 0.35, seed=21, release=0.02, smooth=0.6)
    t.tone(0, 0.04, 1200, square, 0.08, attack=0.001, release=0.01)
    return t


def win():
    t = Track(0.9)
    for k, n in enumerate(("C5", "E5", "G5", "C6")):
        t.tone(k * 0.09, 0.5, note(n), lambda p: square(p, 0.25), 0.18, release=0.25)
        t.tone(k * 0.09, 0.5, note(n) * 2, sine, 0.1, release=0.2)
    t.tone(0.36, 0.5, note("E6"), sine, 0.15, release=0.3)
    return t


def bigwin():
    t = Track(2.2)
    melody = [("G4", 0.0), ("C5", 0.12), ("E5", 0.24), ("G5", 0.36), ("E5", 0.54), ("G5", 0.66)]
    for n, at in melody:
        t.tone(at, 0.22, note(n), lambda p: square(p, 0.25), 0.2, release=0.2)
    for n in ("C5", "E5", "G5", "C6"):
        t.tone(0.84, 1.3, note(n), lambda p: square(p, 0.5), 0.1, release=2.0)
        t.tone(0.84, 1.3, note(n) * 2, sine, 0.06, release=1.6)
    t.tone(0.84, 1.3, note("C3"), triangle, 0.3, release=2.0)
    for k in range(12):  # coins falling: bright blips
        t.tone(0.9 + k * 0.09, 0.06, note(("C7", "G6", "E7", "C7")[k % 4]), sine, 0.12, attack=0.001, release=0.03)
    t.noise(0.84, 0.3, 0.15, seed=31, release=0.1, smooth=0.2)
    return t


def peg():
    t = Track(0.08)
    t.tone(0, 0.07, 2300, triangle, 0.5, attack=0.001, release=0.02)
    t.tone(0, 0.05, 3450, sine, 0.2, attack=0.001, release=0.015)
    return t


def drop():
    t = Track(0.3)
    t.tone(0, 0.28, 900, sine, 0.5, attack=0.003, release=0.2, slide=0.33)
    t.noise(0, 0.2, 0.12, seed=41, attack=0.02, release=0.12, smooth=0.8)
    return t


def keno_ball():
    t = Track(0.22)
    t.tone(0, 0.16, 420, sine, 0.6, attack=0.002, release=0.07, slide=2.2)
    t.tone(0.02, 0.12, 1260, triangle, 0.12, attack=0.002, release=0.05)
    return t


def wheel_tick():
    t = Track(0.035)
    t.noise(0, 0.012, 0.45, seed=51, release=0.004, smooth=0.2)
    t.tone(0, 0.03, 3100, sine, 0.35, attack=0.0005, release=0.006)
    return t


def music_lobby():
    """An 8 s chiptune loop (120 beats a minute, four bars: C, Am, F, G): a square-wave lead, a
    triangle bass and a noise hi-hat. Every note ends before the loop does, so it repeats
    without a click."""
    bars = [("C", ["C3", "C4"], ["E5", "G5", "C6", "G5", "E5", "G5", "D5", "E5"]),
            ("Am", ["A2", "A3"], ["E5", "A5", "C6", "A5", "E5", "C5", "D5", "E5"]),
            ("F", ["F2", "F3"], ["F5", "A5", "C6", "A5", "G5", "F5", "E5", "F5"]),
            ("G", ["G2", "G3"], ["G5", "B5", "D6", "B5", "A5", "G5", "F5", "D5"])]
    beat = 0.5
    t = Track(8.0)
    for b, (_, bass, lead) in enumerate(bars):
        bar_start = b * 4 * beat
        for k, n in enumerate(lead):
            t.tone(bar_start + k * beat / 2, beat / 2 * 0.9, note(n), lambda p: square(p, 0.25), 0.12,
                   attack=0.004, release=0.3)
        for k in range(4):
            t.tone(bar_start + k * beat, beat * 0.85, note(bass[k % 2]), triangle, 0.3, attack=0.004, release=0.6)
        for k in range(8):
            t.noise(bar_start + k * beat / 2, 0.04, 0.06 if k % 2 else 0.1, seed=60 + k, release=0.015)
        t.tone(bar_start + 2 * beat, 0.09, 160, sine, 0.25, attack=0.001, release=0.04, slide=0.5)  # a soft kick
    return t


# name: (synthesis, loudest sample as a share of full scale)
SOUNDS = {
    "music_lobby": (music_lobby, 0.6),  # under the effects
    "click": (click, 0.7),
    "spin": (spin, 0.45),  # loops under the reel stops
    "reel_stop": (reel_stop, 0.8),
    "win": (win, 0.75),
    "bigwin": (bigwin, 0.85),
    "peg": (peg, 0.6),
    "drop": (drop, 0.7),
    "keno_ball": (keno_ball, 0.75),
    "wheel_tick": (wheel_tick, 0.6),
}


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=OUT, help="folder to write <name>.wav into")
    parser.add_argument("names", nargs="*", help="sounds to write; default all")
    args = parser.parse_args(argv)
    unknown = [n for n in args.names if n not in SOUNDS]
    if unknown:
        sys.exit("unknown sound: " + ", ".join(unknown))
    os.makedirs(args.out, exist_ok=True)
    for name in args.names or SOUNDS:
        synthesis, peak = SOUNDS[name]
        synthesis().save(os.path.join(args.out, name + ".wav"), peak)
        print(name)


if __name__ == "__main__":
    main(sys.argv[1:])
