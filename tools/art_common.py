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
    return smooth_rect(size, size, lambda d, w, h: draw_fn(d, w))


def smooth_rect(width, height, draw_fn):
    """smooth for a width x height image; draw_fn gets the large width and height."""
    big = Image.new("RGBA", (width * SUPERSAMPLE, height * SUPERSAMPLE), (0, 0, 0, 0))
    draw_fn(ImageDraw.Draw(big), width * SUPERSAMPLE, height * SUPERSAMPLE)
    return big.resize((width, height), Image.LANCZOS)
