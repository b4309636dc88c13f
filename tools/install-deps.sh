#!/usr/bin/env bash
# Installs every Debian package the project needs (build, tests, asset tools).
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  clang libclang-rt-14-dev clang-tidy clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  libglfw3-dev libglew-dev libgl-dev libgl1-mesa-dri libglx-mesa0 mesa-utils
  libfreeimage-dev rapidjson-dev zlib1g-dev libzstd-dev libpugixml-dev
  libopenal-dev libopenal1 libsndfile1-dev libvorbis-dev libogg-dev
  xvfb xauth x11-utils xdotool
  python3 python3-pil librsvg2-bin festival festvox-us-slt-hts sox libsox-fmt-all fonts-dejavu fonts-dejavu-core
  imagemagick
  tiled
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi
