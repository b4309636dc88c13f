#!/usr/bin/python3
"""Makes every sound of the game and records the narrator's phrase timings.

Effects are synthesized with sox (44.1 kHz mono WAV), the narrator is spoken
by espeak-ng and lightly reverberated, the music loops come from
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

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
AUDIO = os.path.join(ROOT, "Assets", "Audio")
SFX = os.path.join(AUDIO, "SFX")
MUSIC = os.path.join(AUDIO, "Music")
VOICE = os.path.join(AUDIO, "Voice")
TIMING = os.path.join(ROOT, "tools", "audio_timing.json")

RATE = "44100"
VOICE_ARGS = ["-v", "en-gb", "-s", "135", "-p", "40"]
PHRASE_GAP = 0.35  # silence between two phrases of a line
LEAD_IN = 0.15     # silence before the first phrase
OGG_QUALITY = "3"  # moderate Vorbis quality keeps the folder small

# Levels in dBFS: effects share one RMS level (their peaks kept below
# EFFECT_PEAK_LIMIT), the voice peaks high and the music sits below it.
EFFECT_RMS = -17.0
EFFECT_PEAK_LIMIT = -1.0
VOICE_PEAK = "-1"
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
    "FloatingPlat": ["A floating platform.", "Wood, rope, and a great deal of optimism."],
    "PlatCarry": ["Hop on, and let the platform carry you.", "No need to ooze everywhere."],
    "Midpoint": ["You are halfway there.", "The mire is proud of you. Mostly."],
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
    ("Menu_TeamLogo.wav", "synth 2.5 pluck 523 pluck mix 659 pluck mix 784 pluck mix 1047",
     "fade q 0.01 2.5 1.5 reverb 50 50 70"),
    ("Player_Footsteps.wav", "synth 0.36 brownnoise synth 0.36 sine amod 0.1 0.5",
     "lowpass 700 fade q 0.02 0.18 0.14 pad 0 0.02 repeat 1"),
    ("Player_Jump.wav", "synth 0.22 sine 180-620 sine mix 360-1240",
     "fade q 0.01 0.22 0.12 tremolo 30 40"),
    ("Player_Landing_Grass.wav", "synth 0.2 brownnoise synth 0.2 sine mix 140-60",
     "lowpass 500 fade q 0.005 0.2 0.16"),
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
    ("Others_RockGrind.wav", "synth 1.6 brownnoise synth 1.6 sine amod 3 0.4",
     "lowpass 320 highpass 40 fade q 0.05 1.6 0.05"),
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


def speak_phrase(text, out, tmp):
    raw = os.path.join(tmp, "raw.wav")
    run("espeak-ng", *VOICE_ARGS, "-w", raw, text)
    # Trim espeak's silences at both ends so phrase starts are exact.
    run("sox", raw, "-r", RATE, out, "silence", "1", "0.02", "0.5%", "reverse",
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
    run("sox", joined, "-C", OGG_QUALITY, out, "reverb", "18", "40", "35", "20", "0", "-3",
        "pad", "0", "0.3", "compand", "0.02,0.25", "6:-60,-60,-30,-16,-10,-6", "-9", "-90", "0.02",
        "gain", "-n", VOICE_PEAK)
    return starts, end


def make_voice(tmp):
    timing = {}
    for group in (LINES, QUIPS):
        for name, phrases in group.items():
            starts, end = make_line(name, phrases, os.path.join(VOICE, name + ".ogg"), tmp)
            timing[name] = {"phrases": phrases, "starts": starts, "end": end}
    return timing


def make_music(tmp):
    run("/usr/bin/python3", os.path.join(ROOT, "tools", "make_music.py"), tmp)
    for name in ("Level01", "MainMenu", "Credits"):
        dry = os.path.join(tmp, name + ".wav")
        length = duration(dry)
        # Reverberate two copies and keep the second: its start carries the
        # first copy's tail, so the loop point stays seamless.
        run("sox", dry, dry, "-C", OGG_QUALITY, os.path.join(MUSIC, name + ".ogg"),
            "reverb", "40", "50", "90", "trim", str(length), str(length), "gain", "-n", MUSIC_PEAK)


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
