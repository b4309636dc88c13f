#!/usr/bin/python3
"""Draws the backdrop of the leaf counter in the top right corner of the
level view ("UI/Hud2.png"): a banner with a gold border, a darker well where
the 100 leaf icons sit and a gold leaf at its right end. The icons themselves
are the two leaves of make_particle_art.py.
Run with /usr/bin/python3 (needs PIL); writes under Assets/Art."""
from art_common import save
from make_particle_art import GLOW, GOLD, leaf
from PIL import Image, ImageDraw, ImageFilter

BANNER = (0x3B, 0x2A, 0x4A, 235)
BORDER = (0xC9, 0xA8, 0x6A, 255)
WELL = (0x2E, 0x22, 0x38, 255)
SCALE = 4  # drawn at four times the size, scaled down for soft edges

# The backdrop is shown 4 x 1 world units, at 128 pixels per unit. The icon
# grid covers x 49-366 and y 27-103 of it, so the well frames that area.
WIDTH, HEIGHT = 512, 128
WELL_BOX = (38, 17, 378, 112)
EMBLEM_SIZE = 84
EMBLEM_CENTRE = (446, 64)


def banner():
    big = Image.new("RGBA", (WIDTH * SCALE, HEIGHT * SCALE), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    inset = 3 * SCALE
    border = 4 * SCALE
    d.rounded_rectangle([inset, inset, big.width - inset, big.height - inset], radius=26 * SCALE, fill=BORDER)
    d.rounded_rectangle([inset + border, inset + border, big.width - inset - border, big.height - inset - border],
                        radius=22 * SCALE, fill=BANNER)
    x0, y0, x1, y1 = (v * SCALE for v in WELL_BOX)
    d.rounded_rectangle([x0, y0, x1, y1], radius=12 * SCALE, fill=WELL)
    # A thin light rim on the lower edge of the well, as if it were sunk in.
    d.rounded_rectangle([x0, y0, x1, y1], radius=12 * SCALE, outline=(0x4E, 0x3A, 0x5C, 255), width=2 * SCALE)
    image = big.resize((WIDTH, HEIGHT), Image.LANCZOS)

    # The emblem: a gold leaf on a soft glow.
    glow = Image.new("RGBA", (WIDTH, HEIGHT), (0, 0, 0, 0))
    cx, cy = EMBLEM_CENTRE
    radius = EMBLEM_SIZE * 0.42
    ImageDraw.Draw(glow).ellipse([cx - radius, cy - radius, cx + radius, cy + radius], fill=GLOW + (150,))
    image.alpha_composite(glow.filter(ImageFilter.GaussianBlur(9)))
    emblem = leaf(EMBLEM_SIZE, GOLD + (255,), (0x8A, 0x5A, 0x12, 255), (0xE0, 0xA8, 0x30, 255))
    image.alpha_composite(emblem, (cx - EMBLEM_SIZE // 2, cy - EMBLEM_SIZE // 2))
    return image


def main():
    save(banner(), "UI/Hud2.png")


if __name__ == "__main__":
    main()
