"""Helpers shared by the image scripts: where the art goes and soft edges."""

import os

from PIL import Image, ImageDraw

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Assets", "Art")
SUPERSAMPLE = 4


def save(image, relative):
    path = os.path.join(ROOT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path)
    print("wrote", os.path.normpath(path))


def smooth(size, draw_fn):
    """Draws at four times the size and scales down for soft edges."""
    big = Image.new("RGBA", (size * SUPERSAMPLE, size * SUPERSAMPLE), (0, 0, 0, 0))
    draw_fn(ImageDraw.Draw(big), size * SUPERSAMPLE)
    return big.resize((size, size), Image.LANCZOS)
