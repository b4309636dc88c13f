#!/usr/bin/python3
"""Renders the three music loops (menu, level, credits) as 44.1 kHz mono WAV.

Calm pieces: a soft pad on a four-chord progression, a low bass and a
bell-like melody on the pentatonic scale of the key. The rendered tail of the
last bar is folded back onto the start so the file loops without a seam.
Usage: make_music.py OUT_DIR
"""
import array
import math
import random
import sys
import wave

RATE = 44100

NOTE = {"C": 0, "C#": 1, "Db": 1, "D": 2, "Eb": 3, "E": 4, "F": 5, "F#": 6,
        "G": 7, "Ab": 8, "A": 9, "Bb": 10, "B": 11}


def freq(name, octave):
    midi = 12 * (octave + 1) + NOTE[name]
    return 440.0 * 2 ** ((midi - 69) / 12)


def chord(root, minor, octave=3):
    base = 12 * (octave + 1) + NOTE[root]
    third = 3 if minor else 4
    return [440.0 * 2 ** ((m - 69) / 12) for m in (base, base + third, base + 7, base + 12)]


def add_tone(buf, start, length, f, amp, attack, release, partials=((1, 1.0),), decay=None):
    """Adds a sine tone with a linear attack/release envelope (or an exponential decay)."""
    n0 = int(start * RATE)
    n = int(length * RATE)
    two_pi = 2 * math.pi
    att = max(1, int(attack * RATE))
    rel = max(1, int(release * RATE))
    steps = [(two_pi * f * k / RATE, a) for k, a in partials]
    for i in range(n):
        if decay is not None:
            env = math.exp(-i / (decay * RATE)) * min(1.0, i / att)
        else:
            env = min(1.0, i / att, (n - i) / rel)
        s = 0.0
        for w, a in steps:
            s += a * math.sin(w * i)
        buf[n0 + i] += amp * env * s


def render(progression, bar, melody_notes, seed, melody_density, out):
    bars = len(progression)
    length = bars * bar
    tail = 3.0
    buf = array.array("d", bytes(8 * int((length + tail + 1) * RATE)))
    rng = random.Random(seed)
    for b, (root, minor) in enumerate(progression):
        t = b * bar
        for f in chord(root, minor):
            # Slightly detuned pair makes the pad breathe.
            add_tone(buf, t, bar + 0.6, f, 0.035, 0.9, 1.2, ((1, 1.0), (2, 0.15)))
            add_tone(buf, t, bar + 0.6, f * 1.003, 0.025, 1.2, 1.2)
        add_tone(buf, t, bar, freq(root, 2), 0.09, 0.05, 0.6, ((1, 1.0), (2, 0.3)))
        beats = 4
        for k in range(beats):
            if rng.random() < melody_density:
                name, octave = rng.choice(melody_notes)
                add_tone(buf, t + k * bar / beats + rng.choice((0.0, bar / 8)), 2.5,
                         freq(name, octave), 0.07, 0.005, 0.1,
                         ((1, 1.0), (2.01, 0.25), (3.02, 0.08)), decay=0.55)
    end = int(length * RATE)
    # Fold the ringing tail over the start: the loop point becomes seamless.
    for i in range(len(buf) - end):
        buf[i] += buf[end + i]
    del buf[end:]
    pcm = array.array("h", (max(-32767, min(32767, int(s * 32767))) for s in buf))
    with wave.open(out, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())


def main():
    out_dir = sys.argv[1]
    minor_penta = [("A", 4), ("C", 5), ("D", 5), ("E", 5), ("G", 5), ("A", 5)]
    level = [("A", True), ("F", False), ("C", False), ("G", False)] * 4
    render(level, 4.0, minor_penta, 11, 0.55, f"{out_dir}/Level01.wav")
    d_penta = [("D", 5), ("F", 5), ("G", 5), ("A", 5), ("C", 6)]
    menu = [("D", True), ("Bb", False), ("F", False), ("C", False)] * 2
    render(menu, 4.0, d_penta, 5, 0.4, f"{out_dir}/MainMenu.wav")
    c_penta = [("C", 5), ("D", 5), ("E", 5), ("G", 5), ("A", 5), ("C", 6)]
    credits = [("C", False), ("G", False), ("A", True), ("F", False)] * 3
    render(credits, 4.0, c_penta, 23, 0.7, f"{out_dir}/Credits.wav")


if __name__ == "__main__":
    main()
