#!/usr/bin/python3
"""Draws the renderer's own images: the missing-texture pattern and the leaf
cursor (the slime window icon comes from make_skeletons.py, in the hero's own
drawing). Run with /usr/bin/python3 (needs PIL)."""
import math

from art_common import save, smooth
from PIL import Image, ImageDraw


def missing_texture(size=64, cells=8):
    """Loud magenta and near-black checks with a cross: nobody mistakes it for art."""
    image = Image.new("RGBA", (size, size))
    draw = ImageDraw.Draw(image)
    cell = size // cells
    for row in range(cells):
        for column in range(cells):
            colour = (255, 0, 220, 255) if (row + column) % 2 == 0 else (24, 16, 28, 255)
            draw.rectangle([column * cell, row * cell, (column + 1) * cell - 1, (row + 1) * cell - 1], fill=colour)
    draw.rectangle([0, 0, size - 1, size - 1], outline=(255, 246, 224, 255), width=2)
    draw.line([2, 2, size - 3, size - 3], fill=(255, 246, 224, 255), width=2)
    draw.line([2, size - 3, size - 3, 2], fill=(255, 246, 224, 255), width=2)
    return image


def leaf_cursor(size=32):
    """A gold leaf pointing to the top-left corner, the cursor's hot spot."""
    outline = (0x6B, 0x4A, 0x32, 255)
    gold = (0xFF, 0xD7, 0x5E, 255)
    glow = (0xFF, 0xF3, 0xB0, 255)

    def leaf_points(s, scale):
        # Leaf along the diagonal from the tip (0, 0) to the stem end.
        points = []
        length = s * 0.95 * scale
        width = s * 0.32 * scale
        for i in range(41):
            t = i / 40
            half = math.sin(math.pi * t) ** 0.8 * width / 2
            points.append((t * length, half))
        for i in range(40, -1, -1):
            t = i / 40
            half = math.sin(math.pi * t) ** 0.8 * width / 2
            points.append((t * length, -half))
        angle = math.radians(45)
        offset = s * 0.02 + (1 - scale) * s * 0.12
        return [(offset + x * math.cos(angle) - y * math.sin(angle),
                 offset + x * math.sin(angle) + y * math.cos(angle)) for x, y in points]

    def draw(d, s):
        d.polygon(leaf_points(s, 1.0), fill=outline)
        d.polygon(leaf_points(s, 0.86), fill=gold)
        d.line([s * 0.16, s * 0.16, s * 0.8, s * 0.8], fill=glow, width=max(1, int(s * 0.04)))
        d.line([s * 0.8, s * 0.8, s * 0.97, s * 0.97], fill=outline, width=max(1, int(s * 0.06)))

    return smooth(size, draw)


if __name__ == "__main__":
    save(missing_texture(), "default.png")
    save(leaf_cursor(), "VFX/leaf_cursor_32w.png")
