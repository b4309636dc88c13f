"""Seamless loops for mono 16-bit WAV files, and the check that a seam holds.

A loop is rendered a little longer than it plays; the extra tail is
crossfaded onto the head, so the last sample leads into the first exactly as
two neighbouring samples of the original did. The check reads a finished file
and fails when its first or last 10 ms are silent or when the step across the
seam is larger than the steps the sound itself makes around it.
"""
import array
import math
import wave

EDGE = 0.010            # seconds at each end that the check looks at
SILENT_DBFS = -45.0     # an edge quieter than this is a dropout
SEAM_STEP_RATIO = 1.5   # the seam's step against the largest step near it


def read_wav(path):
    with wave.open(path, "rb") as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            raise ValueError(f"{path}: expected mono 16-bit")
        rate = w.getframerate()
        samples = array.array("h", w.readframes(w.getnframes()))
    return samples, rate


def write_wav(path, samples, rate):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(samples.tobytes())


def fold_loop(samples, rate, length, envelope=None):
    """Crossfades what lies past `length` seconds onto the start.

    `envelope(t)` (periodic over the loop) shapes the amplitude before the fold.
    """
    n = int(round(length * rate))
    tail = len(samples) - n
    if tail <= 0:
        raise ValueError("render the loop longer than it plays")
    shaped = [s * (envelope((i % n) / rate) if envelope else 1.0) for i, s in enumerate(samples)]
    out = shaped[:n]
    for i in range(tail):
        w = i / tail
        out[i] = shaped[n + i] * (1.0 - w) + shaped[i] * w
    peak = max(1.0, max(abs(v) for v in out))
    scale = min(1.0, 32767.0 / peak)
    return array.array("h", (int(round(v * scale)) for v in out))


def pulses(times, width, period, bed):
    """Envelope: a raised-cosine bump of `width` s at each time, over a floor `bed`."""
    half = width / 2

    def envelope(t):
        level = 0.0
        for centre in times:
            d = abs((t - centre + period / 2) % period - period / 2)
            if d < half:
                level = max(level, 0.5 * (1 + math.cos(math.pi * d / half)))
        return bed + (1.0 - bed) * level

    return envelope


def seam_report(path):
    """(first edge dBFS, last edge dBFS, seam step / largest step nearby)."""
    samples, rate = read_wav(path)
    edge = max(2, int(EDGE * rate))

    def dbfs(part):
        rms = math.sqrt(sum(v * v for v in part) / len(part)) / 32768.0
        return 20 * math.log10(max(rms, 1e-9))

    head, tail = samples[:edge], samples[-edge:]
    nearby = [abs(b - a) for part in (head, tail) for a, b in zip(part, part[1:])]
    seam = abs(samples[0] - samples[-1])
    return dbfs(head), dbfs(tail), seam / max(1, max(nearby))


def check_seam(path):
    """Raises when the loop in `path` would drop out or click at its seam."""
    first, last, step = seam_report(path)
    problems = []
    if first < SILENT_DBFS or last < SILENT_DBFS:
        problems.append(f"silent edge ({first:.1f} / {last:.1f} dBFS)")
    if step > SEAM_STEP_RATIO:
        problems.append(f"seam jumps {step:.2f}x the nearby steps")
    if problems:
        raise SystemExit(f"{path}: loop seam fails: " + ", ".join(problems))
    return first, last, step
