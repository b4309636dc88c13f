#!/usr/bin/python3
"""Draws the mire's depth: the backdrop pictures of the level's image layers
(dusk sky over still water with a low moon, far and near dead trees, mist,
the crystal cave's light) and the decoration sheet that tools/level_decor.py
places along the ground (banks, stones, roots, reeds behind and in front of
the hero, glow-worms). Each layer is darker and bluer the farther it is.

Run with /usr/bin/python3 (needs PIL); writes under Assets/Art. Deterministic.
Backdrop pictures repeat along x without a seam: every shape near an edge is
drawn again one picture width to the other side.
"""
import math
import random

from art_common import save, smooth_rect
from PIL import Image, ImageDraw, ImageFilter

TILE = 128
SHEET_COLUMNS = 8
SS = 2  # supersampling of the hand-drawn shapes

# Decoration sheet (local tile ids), 8 columns.
DECOR_BANK_LEFT, DECOR_BANK_MIDDLE, DECOR_BANK_RIGHT = 0, 1, 2   # a low bank rising behind the ground's lip
DECOR_STONES = 3                                                # 2 variants
DECOR_STUMP = 5
DECOR_ROOT_ARCH = 6
DECOR_BACK_REEDS_LOW, DECOR_BACK_REEDS_HIGH = 8, 16            # 3 variants each, the high one above the low one
DECOR_FRONT_REEDS_LOW, DECOR_FRONT_REEDS_HIGH = 11, 19          # 2 variants each
DECOR_GLOW_WORMS = 24                                           # 3 variants, hanging from a ceiling
DECOR_EDGE_ROOTS_LEFT, DECOR_EDGE_ROOTS_RIGHT = 27, 28          # over a ledge's side face
DECOR_ROWS = 4

SKY_IMAGE = "Backdrop/mire_sky.png"
MOON_IMAGE = "Backdrop/mire_moon.png"
FAR_TREES_IMAGE = "Backdrop/mire_far_trees.png"
MIST_IMAGE = "Backdrop/mire_mist.png"
NEAR_TREES_IMAGE = "Backdrop/mire_near_trees.png"
CAVE_GLOW_IMAGE = "Backdrop/cave_glow.png"
DECOR_SHEET = "Tiles/mire_decor.png"

# Pixel rows of the horizon in the sky and tree pictures as saved (from their
# tops). The pictures are drawn taller and their clear tops cut away: every
# clear pixel of a picture that covers the screen is still blended.
# Below the horizon the tree lines cover the sky, and the near trees the far
# ones, whatever their small vertical drift: those parts are cut too.
DRAWN_SKY_HORIZON, SKY_CUT, SKY_BELOW_HORIZON = 900, 360, 120
DRAWN_TREES_HORIZON, FAR_TREES_CUT, NEAR_TREES_CUT = 560, 260, 100
FAR_TREES_BELOW_HORIZON = 300
SKY_HORIZON = DRAWN_SKY_HORIZON - SKY_CUT
FAR_TREES_HORIZON = DRAWN_TREES_HORIZON - FAR_TREES_CUT
NEAR_TREES_HORIZON = DRAWN_TREES_HORIZON - NEAR_TREES_CUT

NIGHT = (0x26, 0x1A, 0x33)
FAR = (0x3B, 0x2A, 0x4A)
FAR_LIGHT = (0x4E, 0x3A, 0x5C)
GLOW = (0x8A, 0x5E, 0x80)
GLOW_WARM = (0xC0, 0x86, 0x8A)
WATER = (0x24, 0x1B, 0x34)
MOON = (0xF4, 0xEA, 0xD2)
FAR_TREE = (0x35, 0x2A, 0x4E)
NEAR_TREE = (0x29, 0x1F, 0x3C)
MIST = (0xC8, 0xB8, 0xE0)
BACK_REED = (0x2B, 0x22, 0x3C)
BACK_REED_RIM = (0x52, 0x45, 0x70)
FRONT_REED = (0x14, 0x10, 0x1B)
BANK = (0x35, 0x4C, 0x34)
BANK_TOP = (0x4E, 0x6B, 0x44)
BANK_DARK = (0x26, 0x36, 0x27)
STONE = (0x6E, 0x6A, 0x78)
STONE_LIGHT = (0x8E, 0x8A, 0x98)
STONE_DARK = (0x2A, 0x26, 0x32)
ROOT = (0x4A, 0x36, 0x2A)
ROOT_LIGHT = (0x6B, 0x4A, 0x32)
WORM_THREAD = (0xC9, 0xCE, 0xD6)
WORM_GLOW = (0xFF, 0xF3, 0xB0)
CRYSTAL_LOW = (0x80, 0x80, 0xCC)
CRYSTAL_HIGH = (0xFF, 0xB3, 0xFF)


def lerp(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def wrapped(width, x):
    """The copies of a shape at x that a seamless picture of this width needs."""
    return (x - width, x, x + width)


# ------------------------------------------------------------------ backdrop

def sky():
    """Clear above (the night sky is the clear colour), a dusk glow down to the
    horizon, still water below that mirrors it in streaks."""
    width, height = 1024, 2048
    image = Image.new("RGBA", (width, height))
    pixels = image.load()
    rng = random.Random(3)
    streaks = [(rng.uniform(0, width), DRAWN_SKY_HORIZON + rng.uniform(8, 240), rng.uniform(40, 220))
               for _ in range(40)]
    for y in range(height):
        if y < DRAWN_SKY_HORIZON:
            t = y / DRAWN_SKY_HORIZON
            shown = max(0.0, (y - SKY_CUT) / (DRAWN_SKY_HORIZON - SKY_CUT))
            alpha = round(255 * min(1.0, shown ** 1.6 * 1.15))
            colour = lerp(NIGHT, FAR_LIGHT, t ** 1.4)
            colour = lerp(colour, GLOW, max(0.0, (t - 0.7) / 0.3) ** 2)
            colour = lerp(colour, GLOW_WARM, max(0.0, (t - 0.93) / 0.07) ** 2 * 0.6)
        else:
            t = min(1.0, (y - DRAWN_SKY_HORIZON) / 500)
            alpha = 255
            colour = lerp(lerp(GLOW, FAR, 0.6), WATER, t ** 0.5)
        for x in range(width):
            pixels[x, y] = colour + (alpha,)
    draw = ImageDraw.Draw(image)
    for x, y, length in streaks:
        fade = 1 - (y - DRAWN_SKY_HORIZON) / 260
        for cx in wrapped(width, x):
            draw.line([(cx - length / 2, y), (cx + length / 2, y)], fill=lerp(WATER, GLOW, 0.5 * fade) + (255,), width=2)
    return image.crop((0, SKY_CUT, width, DRAWN_SKY_HORIZON + SKY_BELOW_HORIZON))


def moon():
    size = 256
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    for r in range(120, 40, -4):
        alpha = round(60 * (1 - (r - 40) / 80) ** 2)
        draw.ellipse([128 - r, 128 - r, 128 + r, 128 + r], fill=MOON + (alpha,))
    image = image.filter(ImageFilter.GaussianBlur(6))
    disc = smooth_rect(size, size, lambda d, w, h: (
        d.ellipse([w * 0.33, h * 0.33, w * 0.67, h * 0.67], fill=MOON + (255,)),
        d.ellipse([w * 0.40, h * 0.38, w * 0.48, h * 0.45], fill=lerp(MOON, GLOW, 0.25) + (255,)),
        d.ellipse([w * 0.52, h * 0.52, w * 0.58, h * 0.57], fill=lerp(MOON, GLOW, 0.2) + (255,))))
    return Image.alpha_composite(image, disc)


def dead_tree(draw, x, base, height, colour, rng, k):
    """A leafless trunk with a few crooked branches, scaled by k."""
    trunk = max(3, height * 0.045) * k
    top = base - height * k
    lean = rng.uniform(-0.12, 0.12) * height * k
    draw.polygon([(x - trunk, base), (x + lean - trunk * 0.35, top), (x + lean + trunk * 0.35, top), (x + trunk, base)],
                 fill=colour)
    for _ in range(rng.randint(3, 6)):
        t = rng.uniform(0.35, 0.9)
        bx, by = x + lean * t, base - height * k * t
        side = rng.choice((-1, 1))
        length = height * k * rng.uniform(0.15, 0.35)
        ex, ey = bx + side * length, by - length * rng.uniform(0.3, 0.9)
        draw.line([(bx, by), (ex, ey)], fill=colour, width=max(2, round(trunk * 0.5)))
        draw.line([(ex, ey), (ex + side * length * 0.3, ey - length * 0.4)], fill=colour, width=max(1, round(trunk * 0.3)))


def treeline(colour, seed, trees, tallest, bank_height, fade_to, cut, below=None):
    """Dead trees on a low wavy bank at the horizon; the bank's lower part
    fades into `fade_to` so that no edge shows where the picture ends."""
    width, height = 2048, 1024
    big = Image.new("RGBA", (width * SS, height * SS), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)
    rng = random.Random(seed)
    horizon = DRAWN_TREES_HORIZON * SS
    phases = [rng.uniform(0, 2 * math.pi) for _ in range(3)]

    def bank(x):
        t = x / (width * SS)
        return horizon - SS * bank_height * (0.6 + 0.25 * math.sin(2 * math.pi * 3 * t + phases[0])
                                             + 0.15 * math.sin(2 * math.pi * 7 * t + phases[1]))

    outline = [(x, bank(x)) for x in range(0, width * SS + 1, 8)]
    draw.polygon(outline + [(width * SS, height * SS), (0, height * SS)], fill=colour + (255,))
    for _ in range(trees):
        x = rng.uniform(0, width * SS)
        h = rng.uniform(0.35, 1.0) * tallest
        tree_rng = random.Random(rng.random())
        for cx in wrapped(width * SS, x):
            dead_tree(draw, cx, bank(x % (width * SS)) + 6 * SS, h, colour + (255,), random.Random(tree_rng.random()), SS)
    image = big.resize((width, height), Image.LANCZOS)
    pixels = image.load()
    for y in range(DRAWN_TREES_HORIZON + 40, height):
        t = min(1.0, (y - DRAWN_TREES_HORIZON - 40) / 300)
        colour_at = lerp(colour, fade_to, t)
        for x in range(width):
            if pixels[x, y][3] > 0:
                pixels[x, y] = colour_at + (pixels[x, y][3],)
    return image.crop((0, cut, width, height if below is None else DRAWN_TREES_HORIZON + below))


def mist():
    width, height = 2048, 256
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    rng = random.Random(8)
    for _ in range(60):
        x, y = rng.uniform(0, width), rng.uniform(90, 170)
        w, h = rng.uniform(120, 420), rng.uniform(18, 46)
        for cx in wrapped(width, x):
            draw.ellipse([cx - w / 2, y - h / 2, cx + w / 2, y + h / 2], fill=MIST + (rng.randint(40, 80),))
    # Blur a copy wide enough to carry the seam, then cut the middle.
    wide = Image.new("RGBA", (width * 3, height), (0, 0, 0, 0))
    for k in range(3):
        wide.paste(image, (k * width, 0))
    wide = wide.filter(ImageFilter.GaussianBlur(18))
    return wide.crop((width, 0, 2 * width, height))


def cave_glow():
    """Cool crystal light: a soft round glow, violet-blue at its rim, pink at its heart."""
    size, shown = 512, 1280  # drawn small, shown large: the glow has no detail to lose
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    pixels = image.load()
    for y in range(size):
        for x in range(size):
            r = math.hypot(x - size / 2, y - size / 2) / (size / 2)
            if r >= 1:
                continue
            falloff = (1 - r) ** 2
            pixels[x, y] = lerp(CRYSTAL_LOW, CRYSTAL_HIGH, falloff ** 1.5) + (round(200 * falloff),)
    return image.resize((shown, shown), Image.BICUBIC)


# ------------------------------------------------------------------ decoration sheet

def tile(draw_fn):
    return smooth_rect(TILE, TILE, lambda d, w, h: draw_fn(d, w / TILE))


def bank_piece(part):
    """A low grassy bank: the left piece rises, the middle stays, the right falls."""
    def draw(d, k):
        def height_at(x):
            t = x / TILE
            if part == "left":
                return 34 * math.sin(t * math.pi / 2) ** 2
            if part == "right":
                return 34 * math.cos(t * math.pi / 2) ** 2
            return 34 + 4 * math.sin(t * 2 * math.pi)
        top = [(x * k, (TILE - height_at(x)) * k) for x in range(0, TILE + 1, 4)]
        d.polygon(top + [(TILE * k, TILE * k), (0, TILE * k)], fill=BANK + (255,))
        d.line(top, fill=BANK_TOP + (255,), width=round(5 * k))
        rng = random.Random({"left": 1, "middle": 2, "right": 3}[part])
        for _ in range(7):
            x = rng.uniform(8, TILE - 8)
            h = height_at(x)
            if h < 6:
                continue
            d.line([(x * k, (TILE - h) * k), ((x + rng.uniform(-6, 6)) * k, (TILE - h - rng.uniform(8, 18)) * k)],
                   fill=BANK_TOP + (255,), width=round(3 * k))
    return tile(draw)


def stones(seed):
    def draw(d, k):
        rng = random.Random(seed)
        for _ in range(3):
            x, w, h = rng.uniform(28, 100), rng.uniform(14, 28), rng.uniform(10, 20)
            box = [(x - w) * k, (TILE - h * 1.6) * k, (x + w) * k, (TILE + 2) * k]
            d.ellipse(box, fill=STONE_DARK + (255,))
            inner = [box[0] + 3 * k, box[1] + 3 * k, box[2] - 3 * k, box[3]]
            d.ellipse(inner, fill=STONE + (255,))
            d.ellipse([inner[0] + w * 0.3 * k, inner[1] + 3 * k, inner[0] + w * 1.0 * k, inner[1] + 9 * k],
                      fill=STONE_LIGHT + (255,))
    return tile(draw)


def stump():
    def draw(d, k):
        d.polygon([(40 * k, TILE * k), (48 * k, 70 * k), (52 * k, 58 * k), (64 * k, 66 * k), (74 * k, 52 * k),
                   (80 * k, 70 * k), (90 * k, TILE * k)], fill=BACK_REED + (255,))
        d.line([(48 * k, 70 * k), (52 * k, 58 * k), (64 * k, 66 * k), (74 * k, 52 * k), (80 * k, 70 * k)],
               fill=BACK_REED_RIM + (255,), width=round(3 * k))
    return tile(draw)


def root_arch():
    def draw(d, k):
        for dx, w in ((0, 7), (22, 5)):
            d.arc([(10 + dx) * k, 70 * k, (110 - dx) * k, (TILE + 60) * k], 190, 350, fill=ROOT + (255,), width=round(w * k))
        d.arc([12 * k, 72 * k, 108 * k, (TILE + 58) * k], 200, 260, fill=ROOT_LIGHT + (255,), width=round(2 * k))
    return tile(draw)


def reed_pair(colour, rim, seed, blades, tall):
    """Reeds two tiles tall: (lower tile, upper tile), drawn as one picture and cut."""
    def draw(d, w, h):
        k = w / TILE
        rng = random.Random(seed)
        for _ in range(blades):
            x = rng.uniform(20, TILE - 20)
            height = rng.uniform(0.45, 1.0) * tall
            lean = rng.uniform(-18, 18)
            base_w = rng.uniform(4, 7)
            tip = (x + lean, 2 * TILE - height)
            d.polygon([((x - base_w) * k, 2 * TILE * k), (tip[0] * k, tip[1] * k), ((x + base_w) * k, 2 * TILE * k)],
                      fill=colour + (255,))
            if rim:
                d.line([((x - base_w + 1) * k, 2 * TILE * k), (tip[0] * k, tip[1] * k)], fill=rim + (255,),
                       width=max(1, round(2.5 * k)))
            if rng.random() < 0.45:  # a cattail head
                hx, hy = x + lean * 0.82, 2 * TILE - height * 0.82
                d.ellipse([(hx - 4) * k, (hy - 12) * k, (hx + 4) * k, (hy + 12) * k], fill=colour + (255,))
    both = smooth_rect(TILE, 2 * TILE, draw)
    return both.crop((0, TILE, TILE, 2 * TILE)), both.crop((0, 0, TILE, TILE))


def glow_worms(seed):
    """Silk threads hanging from a ceiling, each with a glowing bead."""
    threads = Image.new("RGBA", (TILE * SS, TILE * SS), (0, 0, 0, 0))
    glows = Image.new("RGBA", (TILE * SS, TILE * SS), (0, 0, 0, 0))
    d, g = ImageDraw.Draw(threads), ImageDraw.Draw(glows)
    rng = random.Random(seed)
    for _ in range(rng.randint(4, 6)):
        x, length = rng.uniform(12, TILE - 12) * SS, rng.uniform(20, 90) * SS
        d.line([(x, 0), (x, length)], fill=WORM_THREAD + (110,), width=SS)
        g.ellipse([x - 12 * SS, length - 12 * SS, x + 12 * SS, length + 12 * SS], fill=WORM_GLOW + (200,))
        d.ellipse([x - 3 * SS, length - 3 * SS, x + 3 * SS, length + 3 * SS], fill=WORM_GLOW + (255,))
    glows = glows.filter(ImageFilter.GaussianBlur(5 * SS))
    return Image.alpha_composite(glows, threads).resize((TILE, TILE), Image.LANCZOS)


def edge_roots(side):
    """Roots poking out of a ledge's side face and hanging down it."""
    def draw(d, k):
        rng = random.Random(4 if side == "left" else 5)
        edge = 0 if side == "left" else TILE
        out = 1 if side == "left" else -1
        for _ in range(3):
            y = rng.uniform(10, 50)
            points = [(edge, y)]
            x = edge + out * rng.uniform(4, 14)
            for step in range(4):
                points.append((x, y + 18 * (step + 1)))
                x += out * rng.uniform(-3, 5)
            d.line([(px * k, py * k) for px, py in points], fill=ROOT + (255,), width=round(5 * k))
            d.line([(px * k, py * k) for px, py in points[:2]], fill=ROOT_LIGHT + (255,), width=round(2 * k))
    return tile(draw)


LANTERN_IMAGES = {False: "Props/lantern_unlit.png", True: "Props/lantern_lit.png"}
LANTERN_GLASS_UNLIT = (0x6E, 0x64, 0x78)
LANTERN_GOLD = (0xFF, 0xD7, 0x5E)
LANTERN_GLOW = (0xFF, 0xF3, 0xB0)
WOOD = (0x6B, 0x4A, 0x32)
WOOD_LIGHT = (0x8C, 0x64, 0x44)
OUTLINE = (0x1E, 0x17, 0x26)


def lantern(lit):
    """A small lantern hanging from a reed stake, 128 x 256, the stake's foot
    at the bottom edge and the glass's centre 80 px from the top."""
    width, height = 128, 256
    glow = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    if lit:
        g = ImageDraw.Draw(glow)
        for r in range(60, 0, -3):
            g.ellipse([64 - r, 80 - r, 64 + r, 80 + r], fill=LANTERN_GLOW + (round(110 * (1 - r / 60) ** 1.5),))
        glow = glow.filter(ImageFilter.GaussianBlur(8))

    def draw(d, w, h):
        k = w / width
        line = round(4 * k)
        # The stake: a bent reed with a short arm the lantern hangs from.
        d.line([(40 * k, h), (42 * k, 30 * k), (48 * k, 24 * k), (64 * k, 24 * k)], fill=OUTLINE + (255,), width=round(10 * k))
        d.line([(40 * k, h), (42 * k, 30 * k), (48 * k, 24 * k), (64 * k, 24 * k)], fill=WOOD + (255,), width=round(6 * k))
        d.line([(43 * k, h), (45 * k, 34 * k)], fill=WOOD_LIGHT + (255,), width=round(2 * k))
        d.line([(64 * k, 24 * k), (64 * k, 48 * k)], fill=OUTLINE + (255,), width=round(3 * k))
        # Cap, glass and base.
        d.polygon([(50 * k, 56 * k), (64 * k, 46 * k), (78 * k, 56 * k)], fill=WOOD + (255,), outline=OUTLINE + (255,))
        glass = LANTERN_GOLD if lit else LANTERN_GLASS_UNLIT
        d.rounded_rectangle([50 * k, 56 * k, 78 * k, 104 * k], radius=round(6 * k), fill=glass + (255,),
                            outline=OUTLINE + (255,), width=line)
        if lit:
            d.ellipse([57 * k, 68 * k, 71 * k, 94 * k], fill=LANTERN_GLOW + (255,))
        else:
            d.line([(55 * k, 62 * k), (55 * k, 96 * k)], fill=(0x8E, 0x8A, 0x98, 255), width=round(3 * k))
        d.line([(64 * k, 56 * k), (64 * k, 104 * k)], fill=OUTLINE + (200,), width=round(2 * k))
        d.rectangle([48 * k, 104 * k, 80 * k, 112 * k], fill=WOOD + (255,), outline=OUTLINE + (255,), width=round(2 * k))
    body = smooth_rect(width, height, draw)
    return Image.alpha_composite(glow, body)


def decor_sheet():
    tiles = {DECOR_BANK_LEFT: bank_piece("left"), DECOR_BANK_MIDDLE: bank_piece("middle"),
             DECOR_BANK_RIGHT: bank_piece("right"), DECOR_STONES: stones(1), DECOR_STONES + 1: stones(2),
             DECOR_STUMP: stump(), DECOR_ROOT_ARCH: root_arch(),
             DECOR_EDGE_ROOTS_LEFT: edge_roots("left"), DECOR_EDGE_ROOTS_RIGHT: edge_roots("right")}
    for variant in range(3):
        low, high = reed_pair(BACK_REED, BACK_REED_RIM, 10 + variant, 9, 200 + 30 * variant)
        tiles[DECOR_BACK_REEDS_LOW + variant], tiles[DECOR_BACK_REEDS_HIGH + variant] = low, high
        tiles[DECOR_GLOW_WORMS + variant] = glow_worms(20 + variant)
    for variant in range(2):
        low, high = reed_pair(FRONT_REED, None, 30 + variant, 6, 230 + 20 * variant)
        tiles[DECOR_FRONT_REEDS_LOW + variant], tiles[DECOR_FRONT_REEDS_HIGH + variant] = low, high
    image = Image.new("RGBA", (SHEET_COLUMNS * TILE, DECOR_ROWS * TILE), (0, 0, 0, 0))
    for index, picture in tiles.items():
        image.paste(picture, ((index % SHEET_COLUMNS) * TILE, (index // SHEET_COLUMNS) * TILE))
    return image


def main():
    save(sky(), SKY_IMAGE)
    save(moon(), MOON_IMAGE)
    save(treeline(FAR_TREE, 5, 20, 250, 40, WATER, FAR_TREES_CUT, FAR_TREES_BELOW_HORIZON), FAR_TREES_IMAGE)
    save(mist(), MIST_IMAGE)
    save(treeline(NEAR_TREE, 6, 6, 380, 70, lerp(NEAR_TREE, NIGHT, 0.5), NEAR_TREES_CUT), NEAR_TREES_IMAGE)
    save(cave_glow(), CAVE_GLOW_IMAGE)
    save(decor_sheet(), DECOR_SHEET)
    for lit, name in LANTERN_IMAGES.items():
        save(lantern(lit), name)


if __name__ == "__main__":
    main()
