#!/usr/bin/python3
"""Renders both level maps with Tiled's own tmxrasterizer and writes the
downscaled picture of the whole level, background under foreground on the
night sky, to docs/level_overview.png (layers with parallax factors are left
out: they follow the camera, and a picture of the whole level has none), cut into two strips stacked (left half
above the right half) so that it reads on a screen. The object layers show too: leaves,
props, and the checkpoint (green) and narration (amber) zones.

Usage: /usr/bin/python3 tools/render_level_overview.py [scale [x0 x1 out.png]]
With a world x range it writes a close-up of that stretch instead."""
import json
import os
import subprocess
import sys
import tempfile

from PIL import Image

import make_mire_art as mire
from art_common import ROOT as ART_ROOT

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
LEVEL_DIR = os.path.join(ROOT, "Assets", "Data", "JSON", "LevelFiles")
MAPS = ["engine_puzzles_M3_dirt-PAX.json", "engine_puzzles_M3-PAX.json"]  # back to front
SKY = (0x26, 0x1A, 0x33, 255)
MAP_HALF_WIDTH = 182.4  # world units; the map is centred on the origin


def still_layers(layers):
    kept = []
    for layer in layers:
        if layer.get("parallaxx", 1) != 1 or layer.get("parallaxy", 1) != 1:
            continue
        if layer.get("type") == "group":
            layer = dict(layer, layers=still_layers(layer.get("layers", [])))
        kept.append(layer)
    return kept


def rasterize(map_name, scale, folder):
    out = os.path.join(folder, map_name + ".png")
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    with open(os.path.join(LEVEL_DIR, map_name)) as f:
        document = json.load(f)
    document["layers"] = still_layers(document["layers"])
    # Beside the original, so that the paths inside it still hold.
    still = os.path.join(LEVEL_DIR, ".overview-" + map_name)
    with open(still, "w") as f:
        json.dump(document, f)
    try:
        subprocess.run(["tmxrasterizer", "--scale", str(scale), still, out], check=True, env=env)
    finally:
        os.remove(still)
    return Image.open(out).convert("RGBA")


def ground_tops(document):
    """Map pixel row of the highest solid tile in each column of the "Ground" layer."""
    layer = next(l for l in document["layers"] if l.get("name") == "Ground")
    width, height = layer["width"], layer["height"]
    tops = []
    for column in range(width):
        row = next((r for r in range(height) if layer["data"][r * width + column]), height)
        tops.append(row * document["tileheight"])
    return tops


def backdrop(picture, document, scale):
    """What the camera-following backdrop shows, laid along the level: the sky,
    far and near trees with their horizon a little above the ground nearby."""
    tops = ground_tops(document)
    tile = document["tilewidth"]
    reach = 40  # columns each side: the horizon follows the ground's rises, not its steps
    pictures = []
    for name, horizon in ((mire.SKY_IMAGE, mire.SKY_HORIZON), (mire.FAR_TREES_IMAGE, mire.FAR_TREES_HORIZON - 20),
                          (mire.NEAR_TREES_IMAGE, mire.NEAR_TREES_HORIZON - 110)):
        image = Image.open(os.path.join(ART_ROOT, name)).convert("RGBA")
        image = image.resize((max(1, round(image.width * scale)), max(1, round(image.height * scale))), Image.LANCZOS)
        pictures.append((image, horizon * scale))
    for x in range(picture.width):
        column = min(len(tops) - 1, int(x / scale) // tile)
        # Columns solid to the map's top (walls, the cave's rock) have no horizon.
        nearby = [top for top in tops[max(0, column - reach):column + reach + 1] if top > 0] or [tops[column]]
        horizon = (sum(nearby) / len(nearby) - 280) * scale
        for image, image_horizon in pictures:
            source = image.crop((x % image.width, 0, x % image.width + 1, image.height))
            strip = Image.new("RGBA", (1, picture.height), (0, 0, 0, 0))
            strip.paste(source, (0, round(horizon - image_horizon)))
            picture.alpha_composite(strip, (x, 0))
    return picture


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
    with open(os.path.join(LEVEL_DIR, MAPS[-1])) as f:
        document = json.load(f)
    size = (round(document["width"] * document["tilewidth"] * scale),
            round(document["height"] * document["tileheight"] * scale))
    picture = backdrop(Image.new("RGBA", size, SKY), document, scale)
    for layer in layers:
        # An image layer reaching past the map's edge makes its picture larger:
        # both line up at the map's top-left corner.
        fitted = Image.new("RGBA", picture.size, (0, 0, 0, 0))
        fitted.paste(layer.crop((0, 0) + picture.size), (0, 0))
        picture = Image.alpha_composite(picture, fitted)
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
