#!/usr/bin/python3
"""Draws the renderer's own images: the missing-texture pattern, the slime
window icon and the leaf cursor. Run with /usr/bin/python3 (needs PIL)."""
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


def slime(size=64):
    outline = (0x1F, 0x6F, 0x7A, 255)
    body = (0xB3, 0xFF, 0xFF, 255)
    shade = (0x5F, 0xD6, 0xD6, 255)

    def draw(d, s):
        w = max(1, int(s * 0.03))

        def blob(inset, colour):
            # A dome whose widest line meets a base with rounded corners.
            d.ellipse([s * 0.08 + inset, s * 0.2 + inset, s * 0.92 - inset, s * 1.0 - inset], fill=colour)
            d.rounded_rectangle([s * 0.08 + inset, s * 0.6, s * 0.92 - inset, s * 0.92 - inset],
                                radius=s * 0.16, fill=colour)

        blob(0, outline)
        blob(w * 1.6, shade)
        # Lighter body over the shade, leaving a shaded rim at the bottom right.
        d.ellipse([s * 0.16, s * 0.24, s * 0.78, s * 0.86], fill=body)
        for cx in (0.38, 0.62):
            d.ellipse([s * (cx - 0.07), s * 0.46, s * (cx + 0.07), s * 0.64], fill=outline)
            d.ellipse([s * (cx - 0.035), s * 0.48, s * (cx + 0.005), s * 0.53], fill=(255, 255, 255, 255))
        d.arc([s * 0.42, s * 0.62, s * 0.58, s * 0.74], 20, 160, fill=outline, width=w)
        d.ellipse([s * 0.24, s * 0.3, s * 0.36, s * 0.38], fill=(255, 255, 255, 200))

    return smooth(size, draw)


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
    save(slime(), "Characters/Slime/slime.png")
    save(leaf_cursor(), "VFX/leaf_cursor_32w.png")
