#!/usr/bin/python3
"""Makes every sound of the game and records the narrator's phrase timings.

Effects are synthesized with sox (44.1 kHz mono WAV), the narrator is spoken
by Festival's HTS voice, slowed a little and given warmth and a small room, the music loops come from
make_music.py; voice and music are encoded as OGG Vorbis. Phrase start times
go to tools/audio_timing.json, which make_banks.py turns into subtitle
markers. Usage: make_sounds.py (from anywhere; writes into Assets/Audio).
"""
import json
import math
import os
import subprocess
import sys
import tempfile

import loop_seams

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AUDIO = os.path.join(ROOT, "Assets", "Audio")
SFX = os.path.join(AUDIO, "SFX")
MUSIC = os.path.join(AUDIO, "Music")
VOICE = os.path.join(AUDIO, "Voice")
TIMING = os.path.join(ROOT, "tools", "audio_timing.json")

RATE = "44100"
SPEAKER = ["text2wave", "-eval", "(voice_cmu_us_slt_arctic_hts)"]
# A storyteller's pace and a warmer, rounder tone than the voice's own.
VOICE_SHAPING = ["tempo", "-s", "0.9", "bass", "+4", "180", "treble", "-2", "6000"]
PHRASE_GAP = 0.35  # silence between two phrases of a line
LEAD_IN = 0.15     # silence before the first phrase
OGG_QUALITY = "3"  # moderate Vorbis quality keeps the folder small

# Levels in dBFS: effects share one RMS level (their peaks kept below
# EFFECT_PEAK_LIMIT); the voice sits about 7 dB above the music.
EFFECT_RMS = -17.0
EFFECT_PEAK_LIMIT = -1.0
VOICE_RMS = -20.5
VOICE_PEAK_LIMIT = -1.0
MUSIC_PEAK = "-16"

# Narrator lines: each phrase becomes one subtitle image and one marker.
LINES = {
    "OnceUpon": ["Once upon a time, in a mire at dusk,", "there lived a small and hopeful slime."],
    "AsASlime": ["As a slime, you have no bones to break.", "You do, however, have feelings."],
    "MushroomRoom": ["Ah, the mushroom room.", "The air smells of damp and adventure."],
    "BouncyMush": ["These mushrooms are rather bouncy.", "Land on one, and see where it sends you."],
    "NotEnough": ["Not enough leaves yet.", "The mire rewards the curious."],
    "ShinyLeaves": ["Shiny leaves!", "They glow like little lanterns.", "Collect as many as you can."],
    "DeathGoop": ["That violet goop is not your friend.", "Slimes and goop do not mix."],
    "FloatingPlat": ["A floating platform.", "Wood, rope, and a great deal of optimism.",
                     "Wait until it reaches the shore, then step aboard."],
    "PlatCarry": ["Stand still, and let the platform carry you.", "Step off when it stops at the far shore.",
                  "No need to ooze everywhere."],
    "Midpoint": ["You are halfway there.", "The mire is proud of you. Mostly.",
                 "The rocks ahead can be pushed, by the way."],
    "AlmostDone": ["Almost done.", "The crystal cave glimmers just ahead."],
    "RollCredits": ["And so our slime found the crystal cave.", "Roll the credits!"],
}

# Quips after the death splat: three phrases each.
QUIPS = {
    "Death01": ["Oh dear.", "Goop is not a bath.", "Let us try that again."],
    "Death02": ["Splat.", "Slimes are mostly water,", "and now, partly goop."],
    "Death03": ["Well.", "That was sticky.", "Once more, with feeling."],
}

# sox synth recipes: (file name, synth arguments, effects after synthesis).
EFFECTS = [
    ("Menu_SelectMove.wav", "synth 0.05 sine 2200 sine mix 1400",
     "fade q 0.002 0.05 0.045 lowpass 5000"),
    ("Menu_SelectOptions.wav", "synth 0.14 pluck 880 pluck mix 1320",
     "fade q 0.003 0.14 0.11 lowpass 4500"),
    ("Menu_SelectQuit1.wav", "synth 0.35 sine 660-330 sine mix 990-495",
     "fade q 0.005 0.35 0.25 lowpass 3500"),
    ("Menu_QNLogo.wav", "synth 3.0 sine 220 sine mix 330 sine mix 440 sine mix 554",
     "fade q 0.8 3.0 1.4 tremolo 3 20 reverb 60 50 80"),
    # Rings the whole 2.8 s of its logo, so the intro has no silent gap.
    ("Menu_TeamLogo.wav", "synth 3.0 pluck 523 pluck mix 659 pluck mix 784 pluck mix 1047",
     "fade q 0.01 3.0 0.8 reverb 50 50 70"),
    # Under the audio credit card, the last logo: a low open fifth that swells
    # and carries the intro over to the menu music.
    ("Menu_AudioLogo.wav", "synth 3.0 sine 196 sine mix 294 sine mix 392 sine mix 587",
     "fade q 0.3 3.0 0.9 tremolo 2 15 reverb 60 50 80"),
    ("Player_Jump.wav", "synth 0.22 sine 180-620 sine mix 360-1240",
     "fade q 0.01 0.22 0.12 tremolo 30 40"),
    # Landings: a squelch on grass, a gritty tap on rock, a hollow knock on wood.
    ("Player_Landing_Grass.wav", "synth 0.2 pinknoise synth 0.2 sine mix 180-70",
     "lowpass 1400 highpass 90 fade q 0.004 0.2 0.16"),
    ("Player_Landing_Rock.wav", "synth 0.16 whitenoise synth 0.16 sine mix 260-140",
     "lowpass 3500 highpass 250 fade q 0.002 0.16 0.14"),
    ("Player_Landing_Platform.wav", "synth 0.22 brownnoise synth 0.22 sine mix 210-170",
     "lowpass 1500 highpass 80 equalizer 210 1q +10 fade q 0.002 0.22 0.19"),
    ("Player_Happy.wav", "synth 0.3 sine 500-900 sine mix 750-1350",
     "tremolo 14 60 fade q 0.01 0.3 0.15"),
    ("Player_IdleBlink.wav", "synth 0.09 sine 1200-1700",
     "fade q 0.005 0.09 0.06"),
    ("Player_PickupCollectable.wav", "synth 0.7 pluck 1319 pluck mix 1976 sine mix 2637",
     "fade q 0.003 0.7 0.6 reverb 30 50 40"),
    ("Player_Death_Splat.wav", "synth 1.1 brownnoise synth 1.1 sine mix 300-70",
     "lowpass 900 tremolo 9 70 fade q 0.01 1.1 0.7"),
    ("Others_MushroomBounce.wav", "synth 0.5 sine 150-420 synth 0.5 sine fmod 18",
     "fade q 0.005 0.5 0.35"),
    # A lantern lit: a warm, soft bell, a major sixth over a low root.
    ("Others_Checkpoint.wav", "synth 1.3 pluck 392 pluck mix 659 sine mix 784 sine mix 196",
     "lowpass 2600 fade q 0.006 1.3 1.05 reverb 45 50 60"),
]

# Looping effects: (file name, loop seconds, sox synth and effects, envelope).
# Each is rendered LOOP_OVERLAP longer and folded so its seam is seamless; the
# envelope never reaches zero, so a held loop never drops out.
LOOP_OVERLAP = 0.05
LOOPS = [
    # Two steps per loop over a faint shuffle, one loop per surface: squelchy
    # on grass, gritty on rock, a hollow knock on wood. The steps reach up to
    # 2 kHz, above the level music's low pads, so they read over it.
    ("Player_Footsteps.wav", 0.4, "synth 0.45 pinknoise lowpass 2000 highpass 120 equalizer 450 1q +6",
     loop_seams.pulses((0.06, 0.26), 0.11, 0.4, 0.06)),
    ("Player_Footsteps_Rock.wav", 0.4, "synth 0.45 whitenoise lowpass 4500 highpass 500 equalizer 1800 1q +4",
     loop_seams.pulses((0.06, 0.26), 0.06, 0.4, 0.04)),
    ("Player_Footsteps_Platform.wav", 0.4, "synth 0.45 brownnoise lowpass 1600 highpass 90 equalizer 230 0.7q +12",
     loop_seams.pulses((0.06, 0.26), 0.08, 0.4, 0.05)),
    # A low grind that shudders four times a loop.
    ("Others_RockGrind.wav", 1.6, "synth 1.65 brownnoise lowpass 320 highpass 40",
     loop_seams.pulses((0.0, 0.4, 0.8, 1.2), 0.3, 1.6, 0.55)),
]


def run(*args):
    # Repeatable mode: the same noise and Ogg stream serials on every run, so
    # re-making the sounds leaves unchanged files unchanged.
    if args[0] == "sox":
        args = ("sox", "-R") + args[1:]
    subprocess.run(list(args), check=True)


def duration(path):
    out = subprocess.run(["soxi", "-D", path], check=True, capture_output=True, text=True)
    return float(out.stdout.strip())


def levels(path):
    """(peak, rms) in dBFS as sox measures them."""
    out = subprocess.run(["sox", path, "-n", "stat"], check=True, capture_output=True, text=True).stderr
    values = {}
    for row in out.splitlines():
        key, _, value = row.partition(":")
        values[key.strip()] = value.strip()
    to_db = lambda v: 20 * math.log10(max(float(v), 1e-9))
    return to_db(values["Maximum amplitude"]), to_db(values["RMS     amplitude"])


def make_effects(tmp):
    for name, synth, effects in EFFECTS:
        dry = os.path.join(tmp, name)
        run("sox", "-r", RATE, "-c", "1", "-n", "-r", RATE, "-c", "1", "-b", "16", dry, *synth.split(),
            *effects.split(), "gain", "-n", "-6")
        peak, rms = levels(dry)
        gain = min(EFFECT_RMS - rms, EFFECT_PEAK_LIMIT - peak)
        run("sox", dry, os.path.join(SFX, name), "gain", f"{gain:.2f}")
    for name, length, recipe, envelope in LOOPS:
        dry = os.path.join(tmp, name)
        run("sox", "-r", RATE, "-c", "1", "-n", "-b", "16", dry, *recipe.split(), "gain", "-n", "-6")
        samples, rate = loop_seams.read_wav(dry)
        loop_seams.write_wav(dry, loop_seams.fold_loop(samples, rate, length, envelope), rate)
        peak, rms = levels(dry)
        gain = min(EFFECT_RMS - rms, EFFECT_PEAK_LIMIT - peak)
        out = os.path.join(SFX, name)
        run("sox", dry, out, "gain", f"{gain:.2f}")
        loop_seams.check_seam(out)


def speak_phrase(text, out, tmp):
    script = os.path.join(tmp, "phrase.txt")
    raw = os.path.join(tmp, "raw.wav")
    with open(script, "w") as f:
        f.write(text + "\n")
    run(*SPEAKER, script, "-o", raw)
    # Trim the synthesizer's silences at both ends so phrase starts are exact.
    run("sox", raw, "-r", RATE, out, *VOICE_SHAPING, "silence", "1", "0.02", "0.5%", "reverse",
        "silence", "1", "0.02", "0.5%", "reverse")
    return duration(out)


def make_line(name, phrases, out, tmp):
    """Speaks the phrases with gaps, reverberates, returns (starts, end) in seconds."""
    parts = []
    starts = []
    t = LEAD_IN
    silence = os.path.join(tmp, "gap.wav")
    lead = os.path.join(tmp, "lead.wav")
    run("sox", "-n", "-r", RATE, "-c", "1", silence, "trim", "0", str(PHRASE_GAP))
    run("sox", "-n", "-r", RATE, "-c", "1", lead, "trim", "0", str(LEAD_IN))
    parts.append(lead)
    for i, text in enumerate(phrases):
        phrase = os.path.join(tmp, f"{name}_{i}.wav")
        starts.append(round(t, 3))
        t += speak_phrase(text, phrase, tmp)
        parts.append(phrase)
        if i + 1 < len(phrases):
            parts.append(silence)
            t += PHRASE_GAP
    end = round(t, 3)
    joined = os.path.join(tmp, f"{name}_joined.wav")
    run("sox", *parts, joined)
    # A small room, then an even level: every line sits VOICE_RMS loud.
    roomed = os.path.join(tmp, f"{name}_room.wav")
    run("sox", joined, roomed, "reverb", "22", "50", "25", "100", "8", "-4",
        "pad", "0", "0.3", "compand", "0.02,0.25", "6:-60,-60,-30,-16,-10,-6", "-9", "-90", "0.02")
    peak, rms = levels(roomed)
    gain = min(VOICE_RMS - rms, VOICE_PEAK_LIMIT - peak)
    run("sox", roomed, "-C", OGG_QUALITY, out, "gain", f"{gain:.2f}")
    return starts, end


def phrase_onsets(path, starts, tmp):
    """Where each phrase really begins in the finished line: the first 5 ms
    window after the quietest point before its planned start that rises 20 dB above it."""
    decoded = os.path.join(tmp, "onsets.wav")
    run("sox", path, "-b", "16", decoded)
    samples, rate = loop_seams.read_wav(decoded)
    hop = rate // 200
    env = [math.sqrt(sum(v * v for v in samples[i:i + hop]) / hop) + 1.0 for i in range(0, len(samples) - hop, hop)]
    found = []
    for start in starts:
        window = range(max(0, int((start - 0.2) * 200)), min(len(env), int(start * 200) + 1))
        quietest = min(window, key=lambda i: env[i])
        onset = next((i for i in range(quietest, min(len(env), int((start + 0.3) * 200)))
                      if 20 * math.log10(env[i] / env[quietest]) > 20.0), None)
        found.append(None if onset is None else onset / 200)
    return found


def check_onsets(name, path, starts, tmp):
    for planned, heard in zip(starts, phrase_onsets(path, starts, tmp)):
        if heard is None or abs(heard - planned) > 0.06:
            raise SystemExit(f"{name}: a subtitle marker at {planned:.3f} s has no phrase onset near it ({heard})")


def make_voice(tmp):
    timing = {}
    for group in (LINES, QUIPS):
        for name, phrases in group.items():
            out = os.path.join(VOICE, name + ".ogg")
            starts, end = make_line(name, phrases, out, tmp)
            check_onsets(name, out, starts, tmp)
            timing[name] = {"phrases": phrases, "starts": starts, "end": end}
    return timing


def make_music(tmp):
    run("/usr/bin/python3", os.path.join(ROOT, "tools", "make_music.py"), tmp)
    for name in ("Level01", "MainMenu", "Credits"):
        dry = os.path.join(tmp, name + ".wav")
        length = duration(dry)
        # Reverberate two copies and keep the second: its start carries the
        # first copy's tail, so the loop point stays seamless.
        out = os.path.join(MUSIC, name + ".ogg")
        run("sox", dry, dry, "-C", OGG_QUALITY, out,
            "reverb", "40", "50", "90", "trim", str(length), str(length), "gain", "-n", MUSIC_PEAK)
        decoded = os.path.join(tmp, name + "_decoded.wav")
        run("sox", out, "-b", "16", decoded)
        loop_seams.check_seam(decoded)


def main():
    for folder in (SFX, MUSIC, VOICE):
        os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        make_effects(tmp)
        timing = make_voice(tmp)
        make_music(tmp)
    with open(TIMING, "w") as f:
        json.dump(timing, f, indent=1)
        f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
