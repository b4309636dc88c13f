#!/usr/bin/python3
"""Draws the particle images (soft dot, sparkle, crystal shard, the two leaves)
and the tall credits image that rolls at the end of the game.
Run with /usr/bin/python3 (needs PIL); writes under Assets/Art."""
import math
import os

from art_common import save, smooth
from PIL import Image, ImageDraw, ImageFilter, ImageFont

FONT_DIR = "/usr/share/fonts/truetype/dejavu"

GOLD = (0xFF, 0xD7, 0x5E)
GLOW = (0xFF, 0xF3, 0xB0)
SILVER = (0xC9, 0xCE, 0xD6)
# The roll starts over the dark cave and ends on the light credits scene:
# light text with a dark soft outline reads on both.
CREDITS_TEXT = (0xFF, 0xF6, 0xE0)
CREDITS_OUTLINE = (0x1A, 0x10, 0x24)
OUTLINE_WIDTH = 4   # pixels the outline reaches past the glyphs
OUTLINE_SOFTNESS = 3


def white_particle(size=64):
    """A soft round dot: white, alpha falling smoothly to the rim."""
    image = Image.new("RGBA", (size, size), (255, 255, 255, 0))
    centre = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - centre, y - centre) / (size / 2.0)
            alpha = max(0.0, 1.0 - r) ** 1.6
            image.putpixel((x, y), (255, 255, 255, int(round(255 * alpha))))
    return image


def star_points(cx, cy, outer, inner, points=4, turn=0.0):
    result = []
    for k in range(points * 2):
        radius = outer if k % 2 == 0 else inner
        angle = turn + k * math.pi / points
        result.append((cx + math.sin(angle) * radius, cy - math.cos(angle) * radius))
    return result


def sparkle(size=64):
    """A four-point star with a faint halo, white so it can be tinted."""
    def draw(d, s):
        c = s / 2.0
        d.polygon(star_points(c, c, s * 0.48, s * 0.09), fill=(255, 255, 255, 255))
        d.polygon(star_points(c, c, s * 0.26, s * 0.07, turn=math.pi / 4), fill=(255, 255, 255, 200))
        d.ellipse([c - s * 0.08, c - s * 0.08, c + s * 0.08, c + s * 0.08], fill=(255, 255, 255, 255))

    star = smooth(size, draw)
    halo = Image.new("RGBA", (size, size), (255, 255, 255, 0))
    ImageDraw.Draw(halo).ellipse([size * 0.3, size * 0.3, size * 0.7, size * 0.7], fill=(255, 255, 255, 90))
    halo = halo.filter(ImageFilter.GaussianBlur(size * 0.08))
    return Image.alpha_composite(halo, star)


def sparkle_glow(size=32):
    """The menu's sparkles: a glow that fills its square, so a star only a
    few pixels across still reads over the dusk sky, with a bright core."""
    image = Image.new("RGBA", (size, size), (255, 255, 255, 0))
    centre = (size - 1) / 2.0
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - centre, y - centre) / (size / 2.0)
            glow = max(0.0, 1.0 - r) ** 0.7
            core = max(0.0, 1.0 - r / 0.35)
            image.putpixel((x, y), (255, 255, 255, int(round(255 * min(1.0, 0.75 * glow + core)))))
    return image


def crystal(size=64):
    """A faceted shard in pale greys (tinted violet and pink in the cave)."""
    def draw(d, s):
        top, bottom = (s * 0.5, s * 0.04), (s * 0.5, s * 0.96)
        left, right = (s * 0.22, s * 0.42), (s * 0.78, s * 0.42)
        mid_left, mid_right = (s * 0.3, s * 0.72), (s * 0.7, s * 0.72)
        outline = [top, right, mid_right, bottom, mid_left, left]
        d.polygon(outline, fill=(120, 120, 140, 255))
        inset = 0.03 * s
        # Facets: light upper left, mid right, darker lower parts, and a highlight.
        d.polygon([(top[0], top[1] + inset), (left[0] + inset, left[1]), (s * 0.5, s * 0.5)], fill=(255, 255, 255, 255))
        d.polygon([(top[0], top[1] + inset), (right[0] - inset, right[1]), (s * 0.5, s * 0.5)], fill=(222, 222, 232, 255))
        d.polygon([(left[0] + inset, left[1]), (s * 0.5, s * 0.5), (mid_left[0] + inset, mid_left[1])], fill=(232, 232, 240, 255))
        d.polygon([(right[0] - inset, right[1]), (s * 0.5, s * 0.5), (mid_right[0] - inset, mid_right[1])], fill=(196, 196, 210, 255))
        d.polygon([(mid_left[0] + inset, mid_left[1]), (s * 0.5, s * 0.5), (mid_right[0] - inset, mid_right[1]),
                   (bottom[0], bottom[1] - inset * 1.5)], fill=(178, 178, 196, 255))
        d.line([(s * 0.42, s * 0.2), (s * 0.34, s * 0.4)], fill=(255, 255, 255, 255), width=max(1, int(s * 0.025)))

    return smooth(size, draw)


def leaf(size, body, outline, vein):
    """A pointed leaf on a short stem, tilted, with a glow behind it."""
    def draw(d, s):
        w = s * 0.03

        def shape(inset):
            points = []
            for k in range(41):
                t = k / 40.0
                # Along the midrib from stem to tip, widest a little below the middle.
                along = 0.14 + 0.72 * t
                half = 0.27 * math.sin(math.pi * t) ** 0.8 * (1.0 - 0.25 * t)
                points.append((along, half))
            right = [(a, h) for a, h in points]
            left = [(a, -h) for a, h in reversed(points)]
            result = []
            for a, h in right + left:
                # Tilt the midrib by 45 degrees, stem at the lower left.
                x = s * (0.5 + (a - 0.5) * 0.7071 - h * 0.7071)
                y = s * (0.5 - (a - 0.5) * 0.7071 - h * 0.7071)
                cx, cy = s * 0.5, s * 0.5
                dx, dy = x - cx, y - cy
                length = math.hypot(dx, dy) or 1.0
                result.append((x - dx / length * inset, y - dy / length * inset))
            return result

        d.line([(s * 0.16, s * 0.84), (s * 0.3, s * 0.7)], fill=outline, width=int(w * 2.2))
        d.polygon(shape(0), fill=outline)
        d.polygon(shape(w * 1.3), fill=body)
        d.line([(s * 0.3, s * 0.7), (s * 0.72, s * 0.28)], fill=vein, width=int(w * 0.9))
        for t in (0.35, 0.5, 0.65):
            x, y = s * (0.3 + 0.42 * t), s * (0.7 - 0.42 * t)
            d.line([(x, y), (x + s * 0.02, y - s * 0.11)], fill=vein, width=int(w * 0.6))
            d.line([(x, y), (x + s * 0.11, y - s * 0.02)], fill=vein, width=int(w * 0.6))

    shape_image = smooth(size, draw)
    glow = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    ImageDraw.Draw(glow).ellipse([size * 0.15, size * 0.15, size * 0.85, size * 0.85], fill=GLOW + (110,))
    glow = glow.filter(ImageFilter.GaussianBlur(size * 0.08))
    return Image.alpha_composite(glow, shape_image)


STUDIO = "Reedlight Games"

# (style, text) in reading order; an empty text is a gap.
CREDITS = [
    ("title", "Mirewick"),
    ("line", "a small slime's walk through the mire"),
    ("gap", ""),
    ("line", "A " + STUDIO + " production"),
    ("gap", ""),
    ("head", "Game design"),
    ("line", "The " + STUDIO + " team"),
    ("gap", ""),
    ("head", "Engine and programming"),
    ("line", "The Tovel engine, built in house"),
    ("line", "Rendering, physics, audio, particles"),
    ("gap", ""),
    ("head", "Level design"),
    ("line", "Soggy ground, mushroom rooms"),
    ("line", "and the crystal cave"),
    ("gap", ""),
    ("head", "Art and animation"),
    ("line", "Drawn by script, frame by frame"),
    ("gap", ""),
    ("head", "Music and sound"),
    ("line", "Synthesised in the studio"),
    ("gap", ""),
    ("head", "Narration"),
    ("line", "Our storyteller,"),
    ("line", "voiced with Festival"),
    ("gap", ""),
    ("head", "Testing"),
    ("line", "Every slime who fell in the goop"),
    ("line", "and came back at the checkpoint"),
    ("gap", ""),
    ("head", "Built with"),
    ("line", "GLFW    GLEW    OpenGL"),
    ("line", "FreeImage    RapidJSON"),
    ("line", "OpenAL Soft    libsndfile"),
    ("line", "Festival    SoX"),
    ("line", "Tiled map editor"),
    ("line", "DejaVu fonts"),
    ("line", "GoogleTest    Google Benchmark"),
    ("gap", ""),
    ("head", "Special thanks"),
    ("line", "Everyone who picked up a leaf"),
    ("line", "and bounced on a mushroom"),
    ("gap", ""),
    ("gap", ""),
    ("head", "Thank you for playing"),
    ("title", "Mirewick"),
    ("line", "\u00a9 " + STUDIO),
]


def credits_image(width=1024, height=5120):
    """The whole credits text, tall, centred, in the credits palette. Drawn at
    full texture size (it shows at about half this on screen)."""
    fonts = {
        "title": ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf"), 140),
        "head": ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf"), 62),
        "line": ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans.ttf"), 48),
    }
    spacing = {"title": 200, "head": 96, "line": 80, "gap": 120}
    total = sum(spacing[style] for style, _ in CREDITS)
    # Glyphs go into one coverage mask; the outline is that mask grown and blurred.
    glyphs = Image.new("L", (width, height), 0)
    draw = ImageDraw.Draw(glyphs)
    rules = []
    y = (height - total) / 2.0
    for style, text in CREDITS:
        if text:
            font = fonts[style]
            box = draw.textbbox((0, 0), text, font=font)
            if box[2] - box[0] > width * 0.9:
                raise SystemExit("credits line too wide: " + text)
            x = (width - (box[2] - box[0])) / 2.0 - box[0]
            draw.text((x, y), text, font=font, fill=255)
        if style == "title":
            # A gold rule under each title, outlined like the text.
            rule_y = y + spacing["title"] - 40
            rule = [width * 0.3, rule_y, width * 0.7, rule_y + 8]
            draw.rounded_rectangle(rule, radius=4, fill=255)
            rules.append(rule)
        y += spacing[style]
    halo = glyphs.filter(ImageFilter.MaxFilter(2 * OUTLINE_WIDTH + 1)).filter(
        ImageFilter.GaussianBlur(OUTLINE_SOFTNESS))
    image = Image.new("RGBA", (width, height), CREDITS_OUTLINE + (0,))
    image.putalpha(halo.point(lambda a: min(255, int(a * 1.25))))
    text = Image.new("RGBA", (width, height), CREDITS_TEXT + (255,))
    text.putalpha(glyphs)
    image.alpha_composite(text)
    gold = ImageDraw.Draw(image)
    for rule in rules:
        gold.rounded_rectangle(rule, radius=4, fill=(0xC9, 0xA8, 0x6A, 255))
    # A leaf at the top and at the bottom of the roll.
    mark = leaf(160, GOLD + (255,), (0x8A, 0x5A, 0x12, 255), (0xE0, 0xA8, 0x30, 255))
    image.alpha_composite(mark, (width // 2 - 80, int((height - total) / 2.0) - 220))
    image.alpha_composite(mark, (width // 2 - 80, int((height + total) / 2.0) + 40))
    return image


def main():
    save(white_particle(), "VFX/white_particle.png")
    save(sparkle(), "VFX/sparkle.png")
    save(sparkle_glow(), "VFX/sparkle_glow.png")
    save(crystal(), "VFX/crystal.png")
    save(leaf(64, GOLD + (255,), (0x8A, 0x5A, 0x12, 255), (0xE0, 0xA8, 0x30, 255)), "VFX/leaf_gold_collectable.png")
    save(leaf(64, SILVER + (255,), (0x5A, 0x5E, 0x6A, 255), (0x9A, 0x9E, 0xAA, 255)), "VFX/leaf_silver_collectable.png")
    save(credits_image(), "Logos/Credits.png")


if __name__ == "__main__":
    main()
