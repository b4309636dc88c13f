#!/usr/bin/python3
"""Draws the backdrop of the leaf counter in the top right corner of the
level view ("UI/Hud2.png"): a banner with a gold border, a darker well where
the 100 leaf icons sit and a gold leaf at its right end. The icons themselves
are the two leaves of make_particle_art.py.
Also draws the glyphs of the text the game writes while it runs (the leaf
count, the run's figures in the credits): one picture per character,
"UI/Glyphs/glyph_<code>.png", all GLYPH_HEIGHT tall with GLYPH_MARGIN pixels
of outline room on either side, light text with a dark soft outline so that
it reads on the dark level and on the light credits scene alike.
Run with /usr/bin/python3 (needs PIL); writes under Assets/Art."""
from art_common import save
from make_particle_art import GLOW, GOLD, leaf
from PIL import Image, ImageDraw, ImageFilter, ImageFont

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


FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
TEXT = (0xFF, 0xF6, 0xE0, 255)
TEXT_OUTLINE = (0x26, 0x1A, 0x33)
GLYPH_HEIGHT = 64    # shown at half this size or less: text is drawn at twice its size
GLYPH_MARGIN = 6     # the engine lays glyphs out this far into each other
GLYPH_CHARACTERS = "0123456789:/" + "".join(chr(c) for c in range(ord("A"), ord("Z") + 1)) + \
    "".join(chr(c) for c in range(ord("a"), ord("z") + 1))


def glyph(character, font):
    """One character on its advance width plus the margins, the baseline at
    the same height in every glyph."""
    advance = round(font.getlength(character))
    width = advance + 2 * GLYPH_MARGIN
    image = Image.new("RGBA", (width, GLYPH_HEIGHT), (0, 0, 0, 0))
    baseline = 50
    outline = Image.new("RGBA", image.size, (0, 0, 0, 0))
    ImageDraw.Draw(outline).text((GLYPH_MARGIN, baseline), character, font=font, anchor="ls",
                                 fill=TEXT_OUTLINE + (255,), stroke_width=4, stroke_fill=TEXT_OUTLINE + (255,))
    outline = outline.filter(ImageFilter.GaussianBlur(1.5))
    image.alpha_composite(outline)
    ImageDraw.Draw(image).text((GLYPH_MARGIN, baseline), character, font=font, anchor="ls", fill=TEXT)
    return image


def main():
    save(banner(), "UI/Hud2.png")
    font = ImageFont.truetype(FONT, 44)
    for character in GLYPH_CHARACTERS:
        save(glyph(character, font), "UI/Glyphs/glyph_%d.png" % ord(character))


if __name__ == "__main__":
    main()
