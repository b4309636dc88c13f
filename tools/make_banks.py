#!/usr/bin/python3
"""Writes the game's sound banks, the strings bank and Assets/Audio/GUIDs.txt.

The bank layout is documented in engine/source/audio/eventaudio/README.md.
Subtitle marker times come from tools/audio_timing.json (make_sounds.py).
  make_banks.py              the game's banks under Assets/Audio
  make_banks.py --fixtures D small test banks and tone files in folder D
"""
import json
import os
import struct
import subprocess
import sys
import uuid
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AUDIO = os.path.join(ROOT, "Assets", "Audio")
DESKTOP = os.path.join(AUDIO, "Desktop")
TIMING = os.path.join(ROOT, "tools", "audio_timing.json")
VERSION = 1
PARAM_VOLUME, PARAM_LOWPASS = 0, 1


def guid(path):
    return uuid.uuid5(uuid.NAMESPACE_URL, "mirewick-audio:" + path)


def s(text):
    data = text.encode("utf-8")
    return struct.pack("<H", len(data)) + data


def f(value):
    return struct.pack("<f", value)


def markers(items):
    out = struct.pack("<H", len(items))
    for name, time in items:
        out += s(name) + f(time)
    return out


def sound(file, gain=1.0, stream=False, marks=()):
    return {"file": file, "gain": gain, "stream": stream, "markers": list(marks)}


def track(choices, start=0.0, vca=""):
    return {"start": start, "vca": vca, "choices": choices}


def event(path, tracks=(), vca="", loop=False, volume=1.0, fade_in=0.0, fade_out=0.0,
          params=(), marks=(), targets=()):
    return {"path": path, "tracks": list(tracks), "vca": vca, "loop": loop, "volume": volume,
            "fade_in": fade_in, "fade_out": fade_out, "params": list(params), "markers": list(marks),
            "targets": list(targets), "snapshot": path.startswith("snapshot:/")}


def param(event_path, name, minimum, maximum, default, target, at_min, at_max, seek=0.0):
    pid = zlib.crc32((event_path + "#" + name).encode()) or 1
    return {"name": name, "id": pid, "min": minimum, "max": maximum, "default": default,
            "seek": seek, "target": target, "at_min": at_min, "at_max": at_max}


def encode_event(e):
    out = guid(e["path"]).bytes + s(e["path"])
    out += struct.pack("<BB", 1 if e["snapshot"] else 0, 1 if e["loop"] else 0)
    out += s(e["vca"]) + f(e["volume"]) + f(e["fade_in"]) + f(e["fade_out"])
    out += struct.pack("<H", len(e["tracks"]))
    for t in e["tracks"]:
        out += f(t["start"]) + s(t["vca"]) + struct.pack("<H", len(t["choices"]))
        for c in t["choices"]:
            out += s(c["file"]) + f(c["gain"]) + struct.pack("<B", 1 if c["stream"] else 0)
            out += markers(c["markers"])
    out += struct.pack("<H", len(e["params"]))
    for p in e["params"]:
        out += s(p["name"]) + struct.pack("<I", p["id"]) + f(p["min"]) + f(p["max"]) + f(p["default"])
        out += f(p["seek"]) + struct.pack("<B", p["target"]) + f(p["at_min"]) + f(p["at_max"])
    out += markers(e["markers"])
    out += struct.pack("<H", len(e["targets"]))
    for vca, volume, gain_hf in e["targets"]:
        out += s(vca) + f(volume) + f(gain_hf)
    return out


def write_bank(path, vcas=(), events=(), strings=None):
    payload = struct.pack("<I", len(strings or []))
    for p in strings or []:
        payload += guid(p).bytes + s(p)
    payload += struct.pack("<I", len(vcas))
    for v in vcas:
        payload += guid(v).bytes + s(v)
    payload += struct.pack("<I", len(events))
    for e in events:
        payload += encode_event(e)
    flags = 1 if strings is not None else 0
    header = b"TVBK" + struct.pack("<HHII", VERSION, flags, len(payload), zlib.crc32(payload))
    with open(path, "wb") as out:
        out.write(header + payload)


def subtitle_marks(timing, letters=None):
    """Sub1.. at each phrase start (or the given letters), Sub9 when the last phrase ends."""
    names = letters or [f"Sub{i + 1}" for i in range(len(timing["starts"]))]
    return list(zip(names, timing["starts"])) + [("Sub9", timing["end"])]


def game_banks():
    with open(TIMING) as source:
        timing = json.load(source)
    music_vca, sfx_vca, voice_vca = "vca:/Music", "vca:/Sound FX", "vca:/Narrator"
    vcas = [music_vca, sfx_vca, voice_vca]
    buses = ["bus:/", "bus:/Music", "bus:/SFX", "bus:/Narrator"]

    def sfx(name, vca=sfx_vca, **kw):
        file = name.replace("/", "_")
        return event(f"event:/SFX/{name}", [track([sound(f"../SFX/{file}.wav")])], vca=vca, **kw)

    level = "event:/Music/Level01"
    music = [
        event(level, [track([sound("../Music/Level01.ogg", stream=True)])], vca=music_vca, loop=True,
              fade_in=1.0, fade_out=1.5,
              params=[param(level, "FadeOut", 0.0, 1.0, 0.0, PARAM_VOLUME, 1.0, 0.0, seek=2.0)]),
        event("event:/Music/MainMenu", [track([sound("../Music/MainMenu.ogg", stream=True)])], vca=music_vca,
              loop=True, fade_in=0.8, fade_out=1.0),
        event("event:/Music/Credits", [track([sound("../Music/Credits.ogg", stream=True)])], vca=music_vca,
              loop=True, fade_in=1.0, fade_out=1.5),
    ]
    pause = event("snapshot:/PauseState", fade_in=0.25, fade_out=0.25, targets=[(music_vca, 0.45, 0.12)])

    quip_start = 0.75
    quips = [sound(f"../Voice/{name}.ogg", stream=True, marks=subtitle_marks(timing[name], letters))
             for name, letters in (("Death01", ["SubA", "SubB", "SubC"]), ("Death02", ["SubD", "SubE", "SubF"]),
                                   ("Death03", ["SubG", "SubH", "SubI"]))]
    death = event("event:/SFX/Player/Death",
                  [track([sound("../SFX/Player_Death_Splat.wav")]), track(quips, start=quip_start, vca=voice_vca)],
                  vca=sfx_vca, marks=[("Death", 2.0)])
    effects = [
        sfx("Menu/QNLogo", fade_out=0.4), sfx("Menu/TeamLogo", fade_out=0.4), sfx("Menu/AudioLogo", fade_out=0.4),
        sfx("Menu/SelectMove"), sfx("Menu/SelectOptions"), sfx("Menu/SelectQuit1"),
        sfx("Player/Footsteps", loop=True), sfx("Player/Footsteps/Rock", loop=True),
        sfx("Player/Footsteps/Platform", loop=True), sfx("Player/Happy"), sfx("Player/IdleBlink"),
        sfx("Player/Jump"), sfx("Player/Landing/Grass"), sfx("Player/Landing/Rock"),
        sfx("Player/Landing/Platform"), sfx("Player/PickupCollectable"),
        sfx("Others/MushroomBounce"), sfx("Others/Checkpoint"),
        event("event:/SFX/Others/RockObject/RockGrind", [track([sound("../SFX/Others_RockGrind.wav")])],
              vca=sfx_vca, loop=True),
        death,
    ]
    lines = ["OnceUpon", "AsASlime", "MushroomRoom", "BouncyMush", "NotEnough", "ShinyLeaves", "DeathGoop",
             "FloatingPlat", "PlatCarry", "Midpoint", "AlmostDone", "RollCredits"]
    narration = [event(f"event:/SFX/Narrator/{name}",
                       [track([sound(f"../Voice/{name}.ogg", stream=True, marks=subtitle_marks(timing[name]))])],
                       vca=voice_vca)
                 for name in lines]

    banks = {"Master Bank": (vcas, [pause]), "Music": ([], music), "SFX": ([], effects),
             "Narration": ([], narration)}
    os.makedirs(DESKTOP, exist_ok=True)
    for name, (bank_vcas, events) in banks.items():
        write_bank(os.path.join(DESKTOP, name + ".bank"), bank_vcas, events)
    paths = ([f"bank:/{name}" for name in banks] + ["bank:/Master Bank.strings"] + buses + vcas
             + [e["path"] for _, events in banks.values() for e in events])
    paths.sort()
    write_bank(os.path.join(DESKTOP, "Master Bank.strings.bank"), strings=paths)
    with open(os.path.join(AUDIO, "GUIDs.txt"), "w", newline="\n") as out:
        for p in paths:
            out.write("{%s} %s\n" % (guid(p), p))


def fixture_banks(folder):
    """Tones with known levels and markers at known times, for the tests."""
    os.makedirs(folder, exist_ok=True)

    def tone(name, seconds, freq, ext="wav"):
        path = os.path.join(folder, f"{name}.{ext}")
        args = ["sox", "-R", "-r", "44100", "-c", "1", "-n", "-r", "44100", "-c", "1"]
        args += ["-b", "16", path] if ext == "wav" else ["-C", "5", path]
        subprocess.run(args + ["synth", str(seconds), "sine", str(freq), "gain", "-12"], check=True)
        return f"{name}.{ext}"

    vca = "vca:/Tones"
    beep = tone("beep", 1.0, 440)
    short = tone("short", 0.3, 660)
    loop = tone("loop", 2.0, 440, "ogg")
    pick = [sound(short, marks=[(letter, 0.1)]) for letter in "ABC"]
    events = [
        event("event:/Tone", [track([sound(beep)])], vca=vca, fade_out=0.5,
              marks=[("M1", 0.2), ("M2", 0.5), ("End", 0.9)]),
        event("event:/ToneLoop", [track([sound(loop, stream=True)])], vca=vca, loop=True, fade_out=0.4,
              params=[param("event:/ToneLoop", "FadeOut", 0.0, 1.0, 0.0, PARAM_VOLUME, 1.0, 0.0)],
              marks=[("Lap", 1.0)]),
        event("event:/Pick", [track([sound(short)]), track(pick, start=0.3)], vca=vca, marks=[("Death", 0.6)]),
        event("snapshot:/Duck", targets=[(vca, 0.25, 0.2)]),
    ]
    write_bank(os.path.join(folder, "Tones.bank"), [vca], events)
    write_bank(os.path.join(folder, "Tones.strings.bank"),
               strings=sorted(["bank:/Tones", vca] + [e["path"] for e in events]))


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--fixtures":
        fixture_banks(sys.argv[2])
    else:
        game_banks()
    return 0


if __name__ == "__main__":
    sys.exit(main())
