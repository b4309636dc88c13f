#!/usr/bin/python3
"""Records a scripted run of the real game through OpenAL Soft's wave writer
and reports, per sound, where it was heard and how loud, and the longest
silence.

  bench/sound_run.py [GAME] [--keep FOLDER]

GAME is the mirewick executable (default build/bin/mirewick). The run plays
the intro, the main menu, Play and Yes, then a short course: the level as
shipped with its opening stretch holding a leaf, a mushroom, a rock and a
goop pool just ahead of the hero, so a few seconds of walking meet them all
(a pick-up, a jump onto the mushroom and its bounce, a push, a death). The
camera looks ahead of the hero, so the hero's own sounds sit a little left
of the centre. Keys and clicks
are real X events (xdotool) in a private Xvfb. bench/sound_probe.c, preloaded
into the game, notes when each OpenAL source starts and which file it plays;
the levels are measured in the recording itself (the mix).

Per effect: pan = right minus left level in dB while it plays (the placed
direction OpenAL was given is shown beside it), peak = the mix's peak while
it plays against the music's short-term level (RMS over the 3 s around it,
where no effect or voice plays). Silence: the longest stretch below -50 dBFS
(RMS over 50 ms) after the first sound.
"""
import array
import json
import math
import os
import shutil
import subprocess
import sys
import tempfile
import time
import wave

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WIDTH, HEIGHT = 1280, 720
MAP = "engine_puzzles_M3-PAX.json"
SILENCE_DB = -50.0
MUSIC = ("Level01.ogg", "MainMenu.ogg", "Credits.ogg")
# The course: the mushroom's left edge this far right of the hero's start,
# and the jump onto it this long after the walk begins.
MUSHROOM_AHEAD = 2.6
JUMP_AFTER = 0.3


def log(text):
    print(f"sound_run: {text}", flush=True)


# ---- the course ---------------------------------------------------------

def make_course(assets, work):
    """A copy of the data with the shipped map's first stretch rearranged."""
    # A whole copy (a few megabytes): the game does not follow links that
    # lead out of its asset folder.
    target = os.path.join(work, "Assets")
    shutil.copytree(os.path.realpath(assets), target)
    path = os.path.join(target, "Data", "JSON", "LevelFiles", MAP)
    with open(path) as source:
        level = json.load(source)
    half_w = level["width"] * level["tilewidth"] / 2
    half_h = level["height"] * level["tileheight"] / 2

    def place(obj, x, y):  # world units, the object's own anchor
        obj["x"] = x / 0.005 + half_w
        obj["y"] = half_h - y / 0.005

    layers = {layer["name"]: layer for layer in level["layers"]}
    hero_x = -177.0  # where the hero archetype starts
    ground = -11.2  # the opening stretch's ground top

    def first(layer, template):
        return next(o for o in layers[layer]["objects"] if o.get("template", "").endswith(template))

    # Anchors as the map writes them: the mushroom by its left edge 1.28
    # under the ground top, the goop by its left edge on the ground, the rock
    # 0.5 left of its centre on the ground, a leaf 0.275 left of and 0.25
    # under its centre.
    place(first("Props", "Mushroom_Up.json"), hero_x + MUSHROOM_AHEAD, ground - 1.28)
    place(layers["Leaves"]["objects"][0], hero_x + 1.0 - 0.275, ground + 0.44 - 0.25)
    rock = hero_x + MUSHROOM_AHEAD + 7.5
    place(first("Props", "Rock.json"), rock - 0.5, ground + 0.02)
    place(first("Props", "Goop_2.json"), rock + 1.8, ground)
    with open(path, "w") as out:
        json.dump(level, out)
    return work


# ---- driving the game ---------------------------------------------------

class Game:
    def __init__(self, game, work):
        self.work = work
        self.log_path = os.path.join(work, "game.log")
        self.probe_log = os.path.join(work, "probe.log")
        self.wave = os.path.join(work, "run.wav")
        probe = os.path.join(work, "sound_probe.so")
        subprocess.run(["gcc", "-shared", "-fPIC", "-O1", "-o", probe,
                        os.path.join(ROOT, "bench", "sound_probe.c"), "-ldl"], check=True)
        conf = os.path.join(work, "alsoft.conf")
        with open(conf, "w") as out:
            out.write(f"[general]\ndrivers = wave\nfrequency = 44100\n[wave]\nfile = {self.wave}\n")
        display_file = os.path.join(work, "display")
        with open(display_file, "w") as fd:
            self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(fd.fileno()), "-screen", "0",
                                          f"{WIDTH}x{HEIGHT}x24", "-nolisten", "tcp"],
                                         pass_fds=(fd.fileno(),), stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.getsize(display_file):
                break
            time.sleep(0.05)
        self.env = dict(os.environ, DISPLAY=":" + open(display_file).read().strip(),
                        ALSOFT_DRIVERS="wave", ALSOFT_CONF=conf, LD_PRELOAD=probe,
                        SOUND_PROBE_LOG=self.probe_log)
        binary = os.path.join(work, "mirewick")
        shutil.copy(game, binary)  # the game runs from its own folder, beside the course's Assets
        self.process = subprocess.Popen([binary], stdout=open(self.log_path, "w"), stderr=subprocess.STDOUT,
                                        env=self.env)
        self.seen = 0

    def await_line(self, text, timeout=90):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            lines = open(self.log_path, errors="replace").read().splitlines()
            for number in range(self.seen, len(lines)):
                if text in lines[number]:
                    self.seen = number + 1
                    log(f"seen '{text}'")
                    return
            if self.process.poll() is not None:
                raise SystemExit(f"sound_run: the game ended while waiting for '{text}'")
            time.sleep(0.05)
        raise SystemExit(f"sound_run: no '{text}' within {timeout} s")

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True)

    def hold(self, key, seconds):
        self.xdotool("keydown", key)
        time.sleep(seconds)
        self.xdotool("keyup", key)

    def click_widget(self, name):
        path = os.path.join(self.work, "Assets", "Data", "JSON", "UI", name + ".json")
        widget = next(iter(json.load(open(path)).values()))
        x = WIDTH / 2 + float(widget.get("_x", 0)) * HEIGHT / 2
        y = HEIGHT / 2 - float(widget.get("_y", 0)) * HEIGHT / 2
        self.xdotool("mousemove", str(round(x)), str(round(y)))
        time.sleep(0.4)
        self.xdotool("mousedown", "1")
        time.sleep(0.2)
        self.xdotool("mouseup", "1")
        log(f"clicked {name}")

    def shot(self, name):
        subprocess.run(f"import -window root png:- | convert - -resize 640x {self.work}/{name}.png",
                       shell=True, env=self.env, check=False)

    def close(self):
        window = subprocess.run(["xdotool", "search", "--name", "Mirewick"], env=self.env,
                                capture_output=True, text=True).stdout.split()
        if window:
            subprocess.run(["/usr/bin/python3", os.path.join(ROOT, "tests", "game", "close_window.py"),
                            window[0]], env=self.env, check=False)
        try:
            self.await_line("page 3 shown", 10)
            self.click_widget("ButtonYes")
            self.process.wait(timeout=30)
        except (SystemExit, subprocess.TimeoutExpired):
            log("the game did not quit by itself; it is ended")
            self.process.terminate()
            self.process.wait(timeout=10)
        self.xvfb.terminate()
        self.xvfb.wait(timeout=10)


def play(game):
    game.await_line("scene 13 loaded")
    time.sleep(8.6)  # the three logos run out by themselves
    game.await_line("scene 5 loaded", 30)
    game.await_line("page 0 shown")
    time.sleep(2.5)
    game.click_widget("ButtonPlay")
    game.await_line("page 3 shown")
    game.click_widget("ButtonYes")
    game.await_line("scene 11 loaded", 120)
    time.sleep(2.0)
    game.shot("course-start")
    game.xdotool("keydown", "d")
    time.sleep(JUMP_AFTER)
    game.hold("space", 0.3)  # onto the mushroom, which throws the hero up and on
    time.sleep(1.5)
    game.shot("course-bounce")
    time.sleep(4.5)  # down again and pushing the rock
    game.hold("space", 0.3)  # up onto the rock and off its far side, if the goop has not come first
    time.sleep(1.5)
    game.shot("course-end")
    game.xdotool("keyup", "d")
    time.sleep(5.0)  # the death, its quip and the respawn


# ---- measuring ----------------------------------------------------------

def read_wave(path):
    plain = path[:-4] + "-plain.wav"  # the writer's extensible header, as plain 16-bit PCM
    subprocess.run(["sox", path, "-b", "16", "-e", "signed-integer", plain], check=True)
    with wave.open(plain) as source:
        rate, channels, frames = source.getframerate(), source.getnchannels(), source.getnframes()
        width = source.getsampwidth()
        data = source.readframes(frames)
    samples = array.array("h", data)
    scale = 32768.0
    left = [samples[i] / scale for i in range(0, len(samples), channels)]
    right = [samples[i] / scale for i in range(1, len(samples), channels)] if channels > 1 else left
    return rate, left, right


def db(value):
    return 20 * math.log10(max(value, 1e-9))


def rms(samples):
    return math.sqrt(sum(v * v for v in samples) / len(samples)) if samples else 0.0


def read_probe(path):
    rows = []
    for line in open(path):
        stamp, kind, file, a, b = line.split()
        rows.append((float(stamp), kind, file, float(a), float(b)))
    return rows


def sounds_of(rows, origin):
    """Each start with its end, its file, and the direction it was placed in."""
    played, open_by_file, last_place = [], {}, {}
    for stamp, kind, file, a, b in rows:
        if kind == "start":
            # A new source is placed just before it starts, in the same update.
            placed = last_place.get(file)
            azimuth = placed[1] if placed and stamp - placed[0] < 0.002 else None
            sound = {"file": file, "start": stamp - origin, "end": None, "azimuth": azimuth}
            played.append(sound)
            open_by_file.setdefault(file, []).append(sound)
        elif kind == "place":
            azimuth = math.degrees(math.atan2(a, -b))
            last_place[file] = (stamp, azimuth)
            for sound in open_by_file.get(file, []):
                if sound["azimuth"] is None:
                    sound["azimuth"] = azimuth
        elif kind == "end" and open_by_file.get(file):
            open_by_file[file].pop(0)["end"] = stamp - origin
    return played


def report(work):
    rate, left, right = read_wave(os.path.join(work, "run.wav"))
    rows = read_probe(os.path.join(work, "probe.log"))
    origin = next(stamp for stamp, kind, *_ in rows if kind == "context")
    played = sounds_of(rows, origin)
    length = len(left) / rate
    for sound in played:
        if sound["end"] is None:
            sound["end"] = length
    # The device mixes from the moment its context exists; check that the
    # first sound's onset in the file agrees with its start, and take the
    # difference as the offset of the file's clock.
    first = played[0]["start"]
    frame = int(first * rate)
    onset = next((i for i in range(max(0, frame - rate), len(left)) if abs(left[i]) > 1e-3), frame)
    offset = onset / rate - first
    log(f"recorded {length:.1f} s; first sound at {first:.3f} s by the probe, heard at {onset / rate:.3f} s "
        f"(offset {offset * 1000:.0f} ms, applied)")

    def span(a, b):
        i, j = max(0, int((a + offset) * rate)), min(len(left), int((b + offset) * rate))
        return left[i:j], right[i:j]

    effects = [s for s in played if s["file"] not in MUSIC and s["file"].endswith(".wav")]
    others = [s for s in played if s["file"] not in MUSIC]

    music = [s for s in played if s["file"] in MUSIC]

    def music_level(t):
        """RMS of the 3 s of music-only mix nearest to t, or None without music."""
        if not any(m["start"] <= t < m["end"] for m in music):
            return None
        frames, taken = [], 0
        for k in sorted(range(int((t - 10) * 20), int((t + 10) * 20)), key=lambda k: abs(k / 20 - t)):
            a = k / 20
            if taken == 60:
                break
            if not any(m["start"] + 1.0 <= a and a + 0.05 <= m["end"] for m in music):
                continue  # not during the music, or its fade-in
            if any(o["start"] - 0.05 < a + 0.05 and a < o["end"] + 0.3 for o in others):
                continue
            l, r = span(a, a + 0.05)
            frames += l + r
            taken += 1
        return db(rms(frames)) if taken >= 20 else None

    print()
    print(f"{'t (s)':>7}  {'sound':<30} {'placed':>8} {'pan dB':>7} {'peak dBFS':>9} {'music dB':>9} {'above':>6}")
    worst = {}
    for s in effects:
        duration = min(max(0.05, s["end"] - s["start"]), 0.6)
        l, r = span(s["start"], s["start"] + duration)
        if not l:
            continue
        pan = db(rms(r)) - db(rms(l))
        peak = db(max(max(map(abs, l)), max(map(abs, r))))
        music_db = music_level(s["start"])
        above = peak - music_db if music_db is not None else None
        placed = f"{s['azimuth']:+.0f} deg" if s["azimuth"] is not None else "centre"
        name = s["file"][:-4]
        against = f"{music_db:9.1f} {above:+6.1f}" if music_db is not None else f"{'no music':>9} {'':>6}"
        print(f"{s['start']:7.2f}  {name:<30} {placed:>8} {pan:+7.1f} {peak:9.1f} {against}")
        if above is not None:
            worst[name] = min(worst.get(name, above), above)

    # Silence: 50 ms windows after the first sound, below the threshold.
    step = int(0.05 * rate)
    start_frame = max(0, onset)
    longest, run_start, longest_at = 0.0, None, 0.0
    for i in range(start_frame, len(left) - step, step):
        quiet = db(rms(left[i:i + step] + right[i:i + step])) < SILENCE_DB
        t = i / rate
        if quiet and run_start is None:
            run_start = t
        if not quiet and run_start is not None:
            if t - run_start > longest:
                longest, longest_at = t - run_start, run_start
            run_start = None
    print()
    print("lowest margin of each effect over the music (dB): "
          + ", ".join(f"{name} {value:+.1f}" for name, value in sorted(worst.items())))
    print(f"longest silence after the first sound: {longest:.2f} s, from {longest_at - offset:.2f} s "
          f"(below {SILENCE_DB:.0f} dBFS over 50 ms)")


def main():
    args = sys.argv[1:]
    keep = None
    if "--keep" in args:
        keep = args[args.index("--keep") + 1]
        args = [a for a in args if a not in ("--keep", keep)]
    binary = os.path.realpath(args[0] if args else os.path.join(ROOT, "build", "bin", "mirewick"))
    work = tempfile.mkdtemp(prefix="sound-run-")
    try:
        make_course(os.path.join(os.path.dirname(binary), "Assets"), work)
        game = Game(binary, work)
        try:
            play(game)
        finally:
            game.close()
        report(work)
    finally:
        if keep:
            shutil.rmtree(keep, ignore_errors=True)
            shutil.copytree(work, keep, symlinks=True)
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
