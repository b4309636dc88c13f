#!/usr/bin/env bash
# Remakes every sound asset: the sounds and music, the banks and GUID list,
# the narrator's subtitle images and the tests' tone banks.
# Needs sox (with Vorbis), Festival with the HTS voice festvox-us-slt-hts and
# Python with PIL at /usr/bin/python3.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"

/usr/bin/python3 tools/make_sounds.py
/usr/bin/python3 tools/make_banks.py
/usr/bin/python3 tools/make_banks.py --fixtures tests/data/audio
/usr/bin/python3 tools/make_subtitles.py

# What came out, as sox measures it.
for f in Assets/Audio/SFX/*.wav Assets/Audio/Music/*.ogg Assets/Audio/Voice/*.ogg; do
  printf '%-44s %7.2fs ' "$f" "$(soxi -D "$f")"
  sox "$f" -n stat 2>&1 | awk '/Maximum amplitude/{m=$3} /RMS +amplitude/{r=$3}
    END{printf "peak %6.1f dBFS  rms %6.1f dBFS\n", 20*log(m)/log(10), 20*log(r)/log(10)}'
done
du -sh Assets/Audio
