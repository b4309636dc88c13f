#!/usr/bin/python3
"""Renders both level maps with Tiled's own tmxrasterizer and writes the
downscaled picture of the whole level, background under foreground on the
night sky, to docs/level_overview.png, cut into two strips stacked (left half
above the right half) so that it reads on a screen. The object layers show too: leaves,
props, and the checkpoint (green) and narration (amber) zones.

Usage: /usr/bin/python3 tools/render_level_overview.py [scale [x0 x1 out.png]]
With a world x range it writes a close-up of that stretch instead."""
import os
import subprocess
import sys
import tempfile

from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
LEVEL_DIR = os.path.join(ROOT, "Assets", "Data", "JSON", "LevelFiles")
MAPS = ["engine_puzzles_M3_dirt-PAX.json", "engine_puzzles_M3-PAX.json"]  # back to front
SKY = (0x26, 0x1A, 0x33, 255)
MAP_HALF_WIDTH = 182.4  # world units; the map is centred on the origin


def rasterize(map_name, scale, folder):
    out = os.path.join(folder, map_name + ".png")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    subprocess.run(["tmxrasterizer", "--scale", str(scale), os.path.join(LEVEL_DIR, map_name), out],
                   check=True, env=env)
    return Image.open(out).convert("RGBA")


def stacked(picture, strips):
    width = picture.width // strips
    sheet = Image.new("RGBA", (width, picture.height * strips), SKY)
    for k in range(strips):
        sheet.paste(picture.crop((k * width, 0, (k + 1) * width, picture.height)), (0, k * picture.height))
    return sheet


def main():
    scale = float(sys.argv[1]) if len(sys.argv) > 1 else 0.05
    with tempfile.TemporaryDirectory() as folder:
        layers = [rasterize(name, scale, folder) for name in MAPS]
    picture = Image.new("RGBA", layers[0].size, SKY)
    for layer in layers:
        picture = Image.alpha_composite(picture, layer)
    out = os.path.join(ROOT, "docs", "level_overview.png")
    strips = 2
    if len(sys.argv) > 4:
        strips = 1
        x0, x1, out = float(sys.argv[2]), float(sys.argv[3]), sys.argv[4]
        pixels_per_unit = picture.width / (2 * MAP_HALF_WIDTH)
        left = int((x0 + MAP_HALF_WIDTH) * pixels_per_unit)
        right = int((x1 + MAP_HALF_WIDTH) * pixels_per_unit)
        picture = picture.crop((left, 0, right, picture.height))
    picture = stacked(picture, strips)
    os.makedirs(os.path.dirname(out), exist_ok=True)
    picture.convert("RGB").save(out, optimize=True)
    print("wrote", out, picture.size)


if __name__ == "__main__":
    main()
