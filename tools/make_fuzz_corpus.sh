#!/usr/bin/env bash
# Remakes the fuzz targets' seed corpora in fuzz/corpus/<target>/ from our own
# assets: small files only, so the fuzzer's inputs stay short and fast.
# Needs sox (with Vorbis) and Python with PIL at /usr/bin/python3.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
corpus=fuzz/corpus
rm -rf "$corpus"
mkdir -p "$corpus"/{skeleton_json,skeleton_with_atlas,atlas,bank,bank_payload,guid_list,sound_file,image}
mkdir -p "$corpus"/{tiled_map,archetype,widget,settings}

cp Assets/Art/Props/Mushroom/skeleton.json "$corpus/skeleton_json/mushroom_38.json"
cp Assets/Art/Characters/Slime_Animation/skeleton.json "$corpus/skeleton_json/slime_42.json"
for name in Props/Mushroom Characters/Slime_Animation; do
  { cat "Assets/Art/$name/skeleton.atlas"; printf '\0'; cat "Assets/Art/$name/skeleton.json"; } \
    > "$corpus/skeleton_with_atlas/$(basename "$name").pair"
done
cp Assets/Art/Props/Mushroom/skeleton.atlas "$corpus/atlas/mushroom_older.atlas"
cp Assets/Art/Characters/Slime_Animation/skeleton.atlas "$corpus/atlas/slime_newer.atlas"

cp tests/data/audio/Tones.bank tests/data/audio/Tones.strings.bank "$corpus/bank/"
cp "Assets/Audio/Desktop/SFX.bank" "Assets/Audio/Desktop/Master Bank.bank" "$corpus/bank/"
cp "$corpus"/bank/* "$corpus/bank_payload/"
cp Assets/Audio/GUIDs.txt "$corpus/guid_list/game.txt"
head -n 3 Assets/Audio/GUIDs.txt | sed 's/$/\r/' > "$corpus/guid_list/crlf.txt"

# A few hundredths of a second of an effect in each layout the banks use.
sox -R Assets/Audio/SFX/Player_Jump.wav -b 16 -c 1 "$corpus/sound_file/mono16.wav" trim 0 0.01
sox -R Assets/Audio/SFX/Player_Jump.wav -b 16 -c 2 "$corpus/sound_file/stereo16.wav" trim 0 0.01
sox -R Assets/Audio/SFX/Player_Jump.wav -b 8 -c 1 -r 8000 "$corpus/sound_file/mono8.wav" trim 0 0.02
sox -R Assets/Audio/Voice/OnceUpon.ogg -c 1 -r 8000 "$corpus/sound_file/voice.ogg" trim 0 0.05

cp Assets/Art/default.png Assets/Art/VFX/leaf_cursor_32w.png Assets/Art/VFX/white_particle.png "$corpus/image/"
/usr/bin/python3 - "$corpus/image" <<'PY'
import sys
from PIL import Image
folder = sys.argv[1]
source = Image.open("Assets/Art/VFX/leaf_cursor_32w.png").convert("RGBA")
source.convert("RGB").save(f"{folder}/leaf.jpg", quality=80)
source.convert("P").save(f"{folder}/leaf_palette.png")
source.convert("L").save(f"{folder}/leaf_grey.png")
PY
# The level tests' maps (the fuzz target runs them beside a copy of their
# tile sets, templates and images).
for map in grid flips offsets spaced templates two_sets encodings; do
  cp "tests/data/levels/$map.json" "$corpus/tiled_map/$map.json"
done
# Archetype and widget files behind the byte that picks their reader (the
# order of EntityFactory's reader table, and Button, TextBox, Slider, Icon).
/usr/bin/python3 - "$corpus" <<'PY'
import pathlib, sys
corpus = pathlib.Path(sys.argv[1])
kinds = ["Collectable", "Rock", "Mushroom", "Goop", "Dryad", "Wall", "Slime", "Moving_Platform", "Narration",
         "Checkpoint"]
widgets = ["Button", "TextBox", "Slider", "Icon"]
sources = sorted(pathlib.Path("Assets/Data/JSON").glob("*.json"))
for source in sources:
    kind = next((i for i, k in enumerate(kinds) if source.stem.startswith(k)), None)
    if kind is not None:
        (corpus / "archetype" / source.name).write_bytes(bytes([kind]) + source.read_bytes())
for source in sorted(pathlib.Path("Assets/Data/JSON/UI").glob("*.json")):
    kind = next((i for i, k in enumerate(widgets) if source.stem.startswith(k)), None)
    # Two of each kind are enough; the buttons differ only in their texts.
    if kind is not None and sum(1 for f in (corpus / "widget").glob(widgets[kind] + "*")) < 2:
        (corpus / "widget" / source.name).write_bytes(bytes([kind]) + source.read_bytes())
PY
# Settings as the game writes them, and one with members of a later version.
cat > "$corpus/settings/game.json" <<'JSON'
{
  "audio": {
    "music": {"volume": "low", "muted": false},
    "effects": {"volume": "high", "muted": true},
    "narration": {"volume": "medium", "muted": false},
    "allMuted": false
  },
  "window": {"fullscreen": false, "x": 128, "y": 72, "width": 1024, "height": 576},
  "bindings": {"Jump": ["W", "Space"], "WalkLeft": ["A", "Left"]}
}
JSON
printf '{"window": {"fullscreen": true, "monitor": "left"}, "later": {"colour": [1, 2, 3]}}\n' \
  > "$corpus/settings/later_version.json"
du -sh "$corpus"/*
