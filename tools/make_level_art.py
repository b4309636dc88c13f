#!/usr/bin/python3
"""Draws the level's tile sheets, the three level props and the editor icons
of the object templates. Run with /usr/bin/python3 (needs PIL); writes under
Assets/Art. Deterministic: the same files come out on every run.

Tile sheets are 8 columns of 128-pixel tiles without margin or spacing. The
ground sets are autotiles: tile (set base + mask), where the mask has bit 1
when the tile above is empty, 2 right, 4 below, 8 left. Edge profiles and the
soil texture repeat every 128 pixels, so neighbouring tiles join without a seam.
make_level.py reads the tile numbers below (TILE_*) to paint the maps.
"""
import math
import os
import random

from art_common import ROOT, save, smooth
from PIL import Image, ImageDraw, ImageFilter

TILE = 128
SHEET_COLUMNS = 8
SAMPLE = 2  # supersampling of the per-pixel tile shapes

# Foreground sheet layout (local tile ids).
TILE_MIRE = 0          # 16 autotiles
TILE_CAVE = 16         # 16 autotiles
TILE_MIRE_FILL = 32    # 3 interior variants (besides TILE_MIRE + 0)
TILE_CAVE_FILL = 36    # 3 interior variants (besides TILE_CAVE + 0)
TILE_GOOP_TOP = 40
TILE_GOOP_BODY = 41
TILE_GRASS, TILE_REEDS, TILE_SHROOMS, TILE_FERN, TILE_HANGING_MOSS, TILE_PEBBLES = range(42, 48)
TILE_CRYSTAL_CLUSTER, TILE_CRYSTAL_HANGING, TILE_CRYSTAL_TALL_LOW, TILE_CRYSTAL_TALL_HIGH, \
    TILE_GLOW_SHROOM, TILE_SIGN = range(48, 54)
TILE_MIRE_STRATUM = 56  # fill above, deep soil below, a wavy seam between
TILE_MIRE_DEEP = 57     # 2 variants
TILE_CAVE_STRATUM = 59
TILE_CAVE_DEEP = 60     # 2 variants
FOREGROUND_ROWS = 8

# Background sheet layout.
TILE_DIRT = 0          # 16 autotiles
TILE_DIRT_FILL = 16    # 3 interior variants
TILE_CAVE_WALL = 20    # back wall of the crystal cave, 3 variants
TILE_ROOTS = 23        # roots hanging from the dirt above
BACKGROUND_ROWS = 3

N, E, S, W = 1, 2, 4, 8

MIRE = {"body": (0x3F, 0x5A, 0x3A), "dark": (0x2F, 0x45, 0x2D), "light": (0x4C, 0x68, 0x44),
        "outline": (0x1C, 0x26, 0x1C), "top": (0x5E, 0x7F, 0x4E), "highlight": (0x8F, 0xB3, 0x6A)}
CAVE = {"body": (0x4B, 0x46, 0x58), "dark": (0x3A, 0x35, 0x46), "light": (0x5C, 0x57, 0x69),
        "outline": (0x1E, 0x17, 0x26), "top": (0x6E, 0x6A, 0x78), "highlight": (0x8E, 0x8A, 0x98)}
MIRE_DEEP = {"body": (0x32, 0x47, 0x31), "dark": (0x28, 0x38, 0x28), "light": (0x3A, 0x51, 0x38)}
CAVE_DEEP = {"body": (0x3C, 0x37, 0x48), "dark": (0x2F, 0x2A, 0x3A), "light": (0x47, 0x42, 0x54)}
DIRT = {"body": (0x3B, 0x2A, 0x4A), "dark": (0x2E, 0x22, 0x38), "light": (0x4E, 0x3A, 0x5C),
        "outline": (0x2E, 0x22, 0x38), "top": (0x4E, 0x3A, 0x5C), "highlight": (0x5A, 0x45, 0x68)}
CAVE_WALL = {"body": (0x2E, 0x22, 0x38), "dark": (0x26, 0x1C, 0x30), "light": (0x3B, 0x2A, 0x4A)}
GOOP = (0x33, 0x00, 0x4D)
GOOP_BUBBLE = (0x7A, 0x2E, 0x99)
CRYSTAL_LOW = (0x80, 0x80, 0xCC)
CRYSTAL_HIGH = (0xFF, 0xB3, 0xFF)
WOOD = (0x6B, 0x4A, 0x32)
WOOD_LIGHT = (0x8C, 0x64, 0x44)
WOOD_DARK = (0x3E, 0x2A, 0x1C)
STONE = (0x6E, 0x6A, 0x78)
STONE_LIGHT = (0x8E, 0x8A, 0x98)
STONE_DARK = (0x2A, 0x26, 0x32)
CAP = (0xE8, 0x6A, 0x8A)
CAP_ORANGE = (0xF2, 0xA6, 0x5A)
SPOT = (0xFF, 0xF1, 0xD6)
STEM = (0xEA, 0xDB, 0xC8)
SLIME = (0xB3, 0xFF, 0xFF)
SLIME_OUTLINE = (0x1F, 0x6F, 0x7A)


def wave(t, terms):
    """A sum of sines with whole periods per tile, so it repeats every 128 px."""
    return sum(a * math.sin(2 * math.pi * k * t / TILE + phase) for a, k, phase in terms)


def edge_inset(side, t):
    # Zero-crossing sines: every profile is exactly 6 px at the tile corners.
    terms = {N: [(2.5, 2, 0), (1.5, 3, 0)], S: [(2, 1, 0), (1.5, 4, 0)],
             W: [(2, 2, 0), (1.2, 5, 0)], E: [(2, 3, 0), (1.2, 1, 0)]}[side]
    return 6 + abs(wave(t, terms))


def moss_depth(x):
    return 24 + wave(x, [(5, 2, 0.7), (3, 5, 2.1), (2, 7, 0.3)])


def periodic_texture(palette, seed, size=TILE):
    """Soil: blotches and pebbles scattered with wrap-around, so it tiles."""
    rng = random.Random(seed)
    scale = SAMPLE
    image = Image.new("RGB", (size * scale, size * scale), palette["body"])
    d = ImageDraw.Draw(image)
    spots = [(palette["dark"], 10, 6, 16), (palette["light"], 8, 4, 10), (palette["dark"], 14, 2, 4)]
    for colour, count, small, large in spots:
        for _ in range(count):
            x, y = rng.uniform(0, size), rng.uniform(0, size)
            rx, ry = rng.uniform(small, large), rng.uniform(small, large) * 0.7
            for ox in (-size, 0, size):
                for oy in (-size, 0, size):
                    cx, cy = (x + ox) * scale, (y + oy) * scale
                    d.ellipse([cx - rx * scale, cy - ry * scale, cx + rx * scale, cy + ry * scale], fill=colour)
    return image


def signed_inside(x, y, mask):
    """Distance in pixels from the tile's exposed outline, positive inside."""
    radius = 30
    best = 1e9
    sides = {N: (y, x), S: (TILE - y, x), W: (x, y), E: (TILE - x, y)}
    for side, (distance, along) in sides.items():
        if mask & side:
            best = min(best, distance - edge_inset(side, along))
    for vertical, horizontal in ((N, W), (N, E), (S, W), (S, E)):
        if mask & vertical and mask & horizontal:
            cx = radius if horizontal == W else TILE - radius
            cy = radius if vertical == N else TILE - radius
            if (x - cx) * (1 if horizontal == E else -1) > 0 and (y - cy) * (1 if vertical == S else -1) > 0:
                best = min(best, radius - 6 - math.hypot(x - cx, y - cy))
    return best


def ground_tile(palette, mask, texture, mossy, seed, chips=False):
    """One autotile: textured body, dark outline on exposed sides, moss on top
    (or, with chips, crystal chips on top)."""
    size = TILE * SAMPLE
    body = Image.new("L", (size, size), 0)
    outline = Image.new("L", (size, size), 0)
    top = Image.new("L", (size, size), 0)
    rim = Image.new("L", (size, size), 0)
    line = 5
    for j in range(size):
        y = (j + 0.5) / SAMPLE
        for i in range(size):
            x = (i + 0.5) / SAMPLE
            inside = signed_inside(x, y, mask)
            if inside < 0:
                continue
            if inside < line:
                outline.putpixel((i, j), 255)
                continue
            body.putpixel((i, j), 255)
            if mask & N:
                below_top = y - edge_inset(N, x)
                depth = moss_depth(x) if mossy else 9 + wave(x, [(2, 3, 0.5)])
                if below_top < depth:
                    top.putpixel((i, j), 255)
                    if below_top < line + 4:
                        rim.putpixel((i, j), 255)
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    image.paste(texture, (0, 0), body)
    image.paste(palette["top"], (0, 0), top)
    image.paste(palette["highlight"], (0, 0), rim)
    image.paste(palette["outline"], (0, 0), outline)
    d = ImageDraw.Draw(image)
    rng = random.Random(seed)
    if mask & N and mossy:
        # Grass blades and a drip of moss; kept clear of the tile's sides.
        for _ in range(7):
            x = rng.uniform(10, TILE - 10)
            base = edge_inset(N, x) + 3
            height = rng.uniform(7, 15)
            lean = rng.uniform(-4, 4)
            d.line([(x * SAMPLE, base * SAMPLE), ((x + lean) * SAMPLE, (base - height) * SAMPLE)],
                   fill=palette["highlight"], width=3 * SAMPLE // 2)
        for _ in range(3):
            x = rng.uniform(16, TILE - 16)
            y = edge_inset(N, x) + moss_depth(x) - 2
            d.ellipse([(x - 4) * SAMPLE, (y - 2) * SAMPLE, (x + 4) * SAMPLE, (y + 7) * SAMPLE], fill=palette["top"])
    if mask & N and chips:
        # Pale crystal chips sticking out of the cave floor.
        for _ in range(2):
            x = rng.uniform(20, TILE - 20)
            base = edge_inset(N, x) + 4
            h = rng.uniform(8, 16)
            colour = CRYSTAL_LOW if rng.random() < 0.5 else CRYSTAL_HIGH
            d.polygon([((x - 4) * SAMPLE, base * SAMPLE), (x * SAMPLE, (base - h) * SAMPLE),
                       ((x + 4) * SAMPLE, base * SAMPLE)], fill=colour)
    return image.resize((TILE, TILE), Image.LANCZOS)


def stratum_tile(upper, lower):
    """Upper soil over deeper, darker soil; the seam repeats every tile."""
    size = TILE * SAMPLE
    mask = Image.new("L", (size, size), 0)
    d = ImageDraw.Draw(mask)
    seam = [(i, (64 + wave(i / SAMPLE, [(9, 1, 0.4), (5, 3, 1.9), (3, 5, 0.8)])) * SAMPLE) for i in range(0, size + 1, 2)]
    d.polygon(seam + [(size, size), (0, size)], fill=255)
    image = upper.convert("RGBA")
    image.paste(lower, (0, 0), mask)
    return image.resize((TILE, TILE), Image.LANCZOS)


def fill_tile(texture, decorate):
    image = texture.convert("RGBA")
    decorate(ImageDraw.Draw(image))
    return image.resize((TILE, TILE), Image.LANCZOS)


def roots(colour, seed):
    def draw(d):
        rng = random.Random(seed)
        for _ in range(2):
            x = rng.uniform(24, TILE - 24)
            points = [(x, 18)]
            for step in range(5):
                x += rng.uniform(-8, 8)
                points.append((x, 18 + step * 18))
            d.line([(px * SAMPLE, py * SAMPLE) for px, py in points], fill=colour, width=3 * SAMPLE)
    return draw


def pebbles(colour, seed):
    def draw(d):
        rng = random.Random(seed)
        for _ in range(4):
            x, y = rng.uniform(20, TILE - 20), rng.uniform(20, TILE - 20)
            r = rng.uniform(4, 8)
            d.ellipse([(x - r) * SAMPLE, (y - r * 0.7) * SAMPLE, (x + r) * SAMPLE, (y + r * 0.7) * SAMPLE], fill=colour)
    return draw


def embedded_crystals(seed):
    def draw(d):
        rng = random.Random(seed)
        for _ in range(2):
            x, y = rng.uniform(30, TILE - 30), rng.uniform(30, TILE - 30)
            angle = rng.uniform(0, math.pi)
            length, width = rng.uniform(14, 22), 5
            dx, dy = math.cos(angle) * length, math.sin(angle) * length
            nx, ny = -math.sin(angle) * width, math.cos(angle) * width
            colour = CRYSTAL_LOW if rng.random() < 0.5 else CRYSTAL_HIGH
            points = [(x - dx, y - dy), (x + nx, y + ny), (x + dx, y + dy), (x - nx, y - ny)]
            d.polygon([(px * SAMPLE, py * SAMPLE) for px, py in points], fill=colour)
    return draw


def goop_tile(surface):
    """Violet goop; the surface tile is clear above a wavy, glossy top."""
    def draw(d, s):
        k = s / TILE
        level = 40 if surface else -1
        top = [(x * k, (level + wave(x, [(4, 2, 0.4), (2, 3, 1.3)])) * k) for x in range(0, TILE + 1, 4)]
        d.polygon(top + [(s, s), (0, s)] if surface else [(0, 0), (s, 0), (s, s), (0, s)], fill=GOOP + (255,))
        if surface:
            d.line(top, fill=GOOP_BUBBLE + (255,), width=int(4 * k))
        rng = random.Random(7 if surface else 11)
        for _ in range(6):
            x, y = rng.uniform(14, TILE - 14), rng.uniform(level + 18, TILE - 12)
            r = rng.uniform(3, 8)
            d.ellipse([(x - r) * k, (y - r) * k, (x + r) * k, (y + r) * k], outline=GOOP_BUBBLE + (255,), width=int(2 * k))
    return smooth(TILE, draw)


def blade_tuft(colours, blades, height, seed, lean=6):
    def draw(d, s):
        k = s / TILE
        rng = random.Random(seed)
        for _ in range(blades):
            x = rng.uniform(24, TILE - 24)
            h = rng.uniform(height * 0.6, height)
            tip = x + rng.uniform(-lean, lean)
            colour = rng.choice(colours) + (255,)
            d.polygon([((x - 3) * k, TILE * k), (tip * k, (TILE - h) * k), ((x + 3) * k, TILE * k)], fill=colour)
    return smooth(TILE, draw)


def small_mushrooms():
    def draw(d, s):
        k = s / TILE
        for x, h, r, cap in ((44, 26, 14, CAP), (78, 18, 10, CAP_ORANGE), (96, 30, 12, CAP)):
            d.rectangle([(x - 3) * k, (TILE - h) * k, (x + 3) * k, TILE * k], fill=STEM + (255,))
            d.pieslice([(x - r) * k, (TILE - h - r) * k, (x + r) * k, (TILE - h + r) * k], 180, 360, fill=cap + (255,))
            d.ellipse([(x - 3) * k, (TILE - h - r * 0.6) * k, (x + 1) * k, (TILE - h - r * 0.6 + 4) * k], fill=SPOT + (255,))
    return smooth(TILE, draw)


def hanging_moss():
    def draw(d, s):
        k = s / TILE
        rng = random.Random(5)
        for _ in range(6):
            x = rng.uniform(16, TILE - 16)
            length = rng.uniform(30, 80)
            d.line([(x * k, 0), ((x + rng.uniform(-5, 5)) * k, length * k)], fill=MIRE["top"] + (255,), width=int(4 * k))
            d.ellipse([(x - 4) * k, (length - 4) * k, (x + 4) * k, (length + 4) * k], fill=MIRE["highlight"] + (255,))
    return smooth(TILE, draw)


def shard(d, k, x, base, height, width, colour, downwards=False):
    sign = 1 if downwards else -1
    tip = base + sign * height
    d.polygon([((x - width) * k, base * k), ((x - width * 0.6) * k, (base + sign * height * 0.7) * k),
               (x * k, tip * k), ((x + width * 0.6) * k, (base + sign * height * 0.7) * k),
               ((x + width) * k, base * k)], fill=colour + (255,))
    d.line([(x * k, base * k), (x * k, tip * k)], fill=(255, 255, 255, 120), width=max(1, int(2 * k)))


def crystal_cluster(downwards):
    def draw(d, s):
        k = s / TILE
        base = 0 if downwards else TILE
        for x, h, w, c in ((40, 50, 12, CRYSTAL_LOW), (64, 80, 16, CRYSTAL_HIGH), (90, 44, 11, CRYSTAL_LOW)):
            shard(d, k, x, base, h, w, c, downwards)
    return smooth(TILE, draw)


def tall_crystal(upper):
    """A crystal two tiles tall, split over two tiles that stack."""
    size = TILE * 4
    k = size / TILE
    big = Image.new("RGBA", (size, 2 * size), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    shard(d, k, 64, 2 * TILE, 220, 26, CRYSTAL_HIGH)
    shard(d, k, 34, 2 * TILE, 110, 12, CRYSTAL_LOW)
    shard(d, k, 96, 2 * TILE, 140, 14, CRYSTAL_LOW)
    top = 0 if upper else size
    return big.crop((0, top, size, top + size)).resize((TILE, TILE), Image.LANCZOS)


def glow_mushroom():
    def draw(d, s):
        k = s / TILE
        d.rectangle([58 * k, 70 * k, 70 * k, TILE * k], fill=STEM + (255,))
        d.pieslice([28 * k, 40 * k, 100 * k, 100 * k], 180, 360, fill=CRYSTAL_LOW + (255,))
        for x in (46, 64, 82):
            d.ellipse([(x - 4) * k, 56 * k, (x + 4) * k, 64 * k], fill=(0xFF, 0xF3, 0xB0, 255))
    glow = Image.new("RGBA", (TILE, TILE), (0, 0, 0, 0))
    ImageDraw.Draw(glow).ellipse([30, 30, 98, 90], fill=(0xFF, 0xF3, 0xB0, 70))
    return Image.alpha_composite(glow.filter(ImageFilter.GaussianBlur(10)), smooth(TILE, draw))


def signpost():
    """A wooden arrow pointing right, towards the crystal cave."""
    def draw(d, s):
        k = s / TILE
        d.rectangle([58 * k, 50 * k, 70 * k, TILE * k], fill=WOOD_DARK + (255,))
        d.rectangle([60 * k, 52 * k, 68 * k, TILE * k], fill=WOOD + (255,))
        arrow = [(22, 30), (88, 30), (88, 20), (110, 44), (88, 68), (88, 58), (22, 58)]
        d.polygon([(x * k, y * k) for x, y in arrow], fill=WOOD_DARK + (255,))
        inner = [(26, 34), (92, 34), (92, 30), (104, 44), (92, 58), (92, 54), (26, 54)]
        d.polygon([(x * k, y * k) for x, y in inner], fill=WOOD_LIGHT + (255,))
    return smooth(TILE, draw)


def cave_wall(seed):
    image = periodic_texture(CAVE_WALL, seed).convert("RGBA")
    d = ImageDraw.Draw(image)
    rng = random.Random(seed)
    for _ in range(3):
        x, y = rng.uniform(20, TILE - 20), rng.uniform(20, TILE - 20)
        colour = tuple(int(c * 0.45 + b * 0.55) for c, b in zip(CRYSTAL_LOW, CAVE_WALL["body"]))
        r = rng.uniform(3, 6)
        d.polygon([(x * SAMPLE, (y - 2 * r) * SAMPLE), ((x + r) * SAMPLE, y * SAMPLE),
                   (x * SAMPLE, (y + 2 * r) * SAMPLE), ((x - r) * SAMPLE, y * SAMPLE)], fill=colour)
    return image.resize((TILE, TILE), Image.LANCZOS)


def dangling_roots():
    def draw(d, s):
        k = s / TILE
        rng = random.Random(9)
        for _ in range(4):
            x = rng.uniform(16, TILE - 16)
            points = [(x, 0)]
            for step in range(1, 5):
                points.append((x + rng.uniform(-6, 6), step * rng.uniform(14, 24)))
            d.line([(px * k, py * k) for px, py in points], fill=DIRT["light"] + (255,), width=int(3 * k))
    return smooth(TILE, draw)


def sheet(tiles, rows):
    image = Image.new("RGBA", (SHEET_COLUMNS * TILE, rows * TILE), (0, 0, 0, 0))
    for index, tile in tiles.items():
        image.paste(tile, ((index % SHEET_COLUMNS) * TILE, (index // SHEET_COLUMNS) * TILE))
    return image


def foreground_sheet():
    mire_soil = periodic_texture(MIRE, 1)
    cave_soil = periodic_texture(CAVE, 2)
    tiles = {}
    for mask in range(16):
        tiles[TILE_MIRE + mask] = ground_tile(MIRE, mask, mire_soil, True, mask)
        tiles[TILE_CAVE + mask] = ground_tile(CAVE, mask, cave_soil, False, 40 + mask, chips=True)
    tiles[TILE_MIRE_FILL] = fill_tile(mire_soil, roots(MIRE["dark"], 3))
    tiles[TILE_MIRE_FILL + 1] = fill_tile(mire_soil, pebbles(MIRE["light"], 4))
    tiles[TILE_MIRE_FILL + 2] = fill_tile(mire_soil, roots(MIRE["outline"], 5))
    for variant in range(3):
        tiles[TILE_CAVE_FILL + variant] = fill_tile(cave_soil, embedded_crystals(20 + variant))
    mire_deep, cave_deep = periodic_texture(MIRE_DEEP, 5), periodic_texture(CAVE_DEEP, 6)
    tiles[TILE_MIRE_STRATUM] = stratum_tile(mire_soil, mire_deep)
    tiles[TILE_MIRE_DEEP] = fill_tile(mire_deep, pebbles(MIRE_DEEP["light"], 9))
    tiles[TILE_MIRE_DEEP + 1] = fill_tile(mire_deep, roots(MIRE_DEEP["dark"], 10))
    tiles[TILE_CAVE_STRATUM] = stratum_tile(cave_soil, cave_deep)
    tiles[TILE_CAVE_DEEP] = fill_tile(cave_deep, pebbles(CAVE_DEEP["light"], 11))
    tiles[TILE_CAVE_DEEP + 1] = fill_tile(cave_deep, embedded_crystals(12))
    tiles[TILE_GOOP_TOP] = goop_tile(True)
    tiles[TILE_GOOP_BODY] = goop_tile(False)
    tiles[TILE_GRASS] = blade_tuft([MIRE["top"], MIRE["highlight"]], 12, 40, 1)
    tiles[TILE_REEDS] = blade_tuft([MIRE["top"], WOOD_LIGHT], 6, 100, 2, lean=10)
    tiles[TILE_SHROOMS] = small_mushrooms()
    tiles[TILE_FERN] = blade_tuft([MIRE["highlight"], MIRE["top"]], 9, 64, 3, lean=22)
    tiles[TILE_HANGING_MOSS] = hanging_moss()
    tiles[TILE_PEBBLES] = blade_tuft([STONE, STONE_LIGHT], 5, 14, 4, lean=2)
    tiles[TILE_CRYSTAL_CLUSTER] = crystal_cluster(False)
    tiles[TILE_CRYSTAL_HANGING] = crystal_cluster(True)
    tiles[TILE_CRYSTAL_TALL_LOW] = tall_crystal(False)
    tiles[TILE_CRYSTAL_TALL_HIGH] = tall_crystal(True)
    tiles[TILE_GLOW_SHROOM] = glow_mushroom()
    tiles[TILE_SIGN] = signpost()
    return sheet(tiles, FOREGROUND_ROWS)


def background_sheet():
    soil = periodic_texture(DIRT, 3)
    tiles = {}
    for mask in range(16):
        tiles[TILE_DIRT + mask] = ground_tile(DIRT, mask, soil, False, 60 + mask)
    tiles[TILE_DIRT_FILL] = fill_tile(soil, roots(DIRT["light"], 6))
    tiles[TILE_DIRT_FILL + 1] = fill_tile(soil, pebbles(DIRT["light"], 7))
    tiles[TILE_DIRT_FILL + 2] = fill_tile(soil, roots(DIRT["dark"], 8))
    for variant in range(3):
        tiles[TILE_CAVE_WALL + variant] = cave_wall(30 + variant)
    tiles[TILE_ROOTS] = dangling_roots()
    return sheet(tiles, BACKGROUND_ROWS)


# ------------------------------------------------------------------ props

def rock(size=256):
    """The pushable rock: its collider covers x 10-90 % and y 20-100 % of the sprite."""
    def draw(d, s):
        k = s / 256
        outline = [(30, 256), (22, 180), (40, 96), (88, 56), (160, 52), (214, 90), (236, 170), (228, 256)]
        d.polygon([(x * k, y * k) for x, y in outline], fill=STONE_DARK + (255,))
        inner = [(38, 248), (32, 182), (48, 104), (92, 64), (158, 60), (206, 96), (226, 172), (220, 248)]
        d.polygon([(x * k, y * k) for x, y in inner], fill=STONE + (255,))
        light = [(52, 150), (62, 106), (96, 74), (150, 70), (120, 100), (80, 130)]
        d.polygon([(x * k, y * k) for x, y in light], fill=STONE_LIGHT + (255,))
        d.line([(150 * k, 120 * k), (176 * k, 170 * k), (168 * k, 214 * k)], fill=STONE_DARK + (255,), width=int(5 * k))
        # A cap of moss where the hero stands.
        moss = [(70, 68), (96, 58), (156, 56), (196, 76), (172, 84), (130, 76), (96, 82)]
        d.polygon([(x * k, y * k) for x, y in moss], fill=MIRE["top"] + (255,))
    return smooth(size, draw)


def floating_platform(width=1002, height=128):
    """Planks on a mossy log; the standing surface is 25 % below the image top,
    where the collider's top edge is (its box is offset 0.15 down)."""
    scale = 4
    big = Image.new("RGBA", (width * scale, height * scale), (0, 0, 0, 0))
    d = ImageDraw.Draw(big)
    k = scale
    top, bottom = 32, 96
    d.rounded_rectangle([4 * k, top * k, (width - 4) * k, bottom * k], radius=18 * k, fill=WOOD_DARK + (255,))
    d.rounded_rectangle([9 * k, (top + 5) * k, (width - 9) * k, (bottom - 5) * k], radius=14 * k, fill=WOOD + (255,))
    d.rectangle([12 * k, (top + 6) * k, (width - 12) * k, (top + 14) * k], fill=WOOD_LIGHT + (255,))
    for x in range(64, width - 32, 64):
        d.line([(x * k, (top + 6) * k), (x * k, (bottom - 6) * k)], fill=WOOD_DARK + (255,), width=3 * k)
    rng = random.Random(12)
    for _ in range(14):
        x = rng.uniform(20, width - 20)
        d.ellipse([(x - 10) * k, (top - 4) * k, (x + 10) * k, (top + 6) * k], fill=MIRE["top"] + (255,))
    for _ in range(9):
        x = rng.uniform(30, width - 30)
        length = rng.uniform(10, 30)
        d.line([(x * k, bottom * k), ((x + rng.uniform(-4, 4)) * k, (bottom + length) * k)],
               fill=MIRE["top"] + (255,), width=4 * k)
    for x in (40, width - 40):
        d.line([(x * k, (bottom - 4) * k), (x * k, (height - 4) * k)], fill=WOOD_LIGHT + (255,), width=3 * k)
    return big.resize((width, height), Image.LANCZOS)


def wall_column(size=128):
    """A mossy stone column. Every row is the same, so the picture looks right
    at whatever height a wall stretches it to."""
    bands = [(0.00, STONE_DARK), (0.06, STONE), (0.22, STONE_LIGHT), (0.30, STONE), (0.42, MIRE["top"]),
             (0.50, MIRE["highlight"]), (0.54, MIRE["top"]), (0.60, STONE), (0.80, STONE_DARK),
             (0.84, STONE), (0.94, STONE_DARK)]
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    for index, (start, colour) in enumerate(bands):
        end = bands[index + 1][0] if index + 1 < len(bands) else 1.0
        d.rectangle([int(start * size), 0, int(end * size) - 1, size - 1], fill=colour + (255,))
    return image


# ------------------------------------------------------------------ editor icons
# Shown only in the Tiled editor; each is drawn so that its centre is where the
# game puts the object's origin.

def mushroom_icon(lean_degrees):
    """A bouncy mushroom whose foot is the picture's centre, at the proportions
    of the game's skeleton (a 2.56-unit square object shows it 1 unit tall),
    with room around it to lean either way."""
    k = 4
    image = Image.new("RGBA", (256 * k, 256 * k), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    d.rounded_rectangle([116 * k, 60 * k, 140 * k, 130 * k], radius=8 * k, fill=STEM + (255,))
    d.pieslice([78 * k, 20 * k, 178 * k, 104 * k], 180, 360, fill=CAP + (255,))
    for x, y in ((102, 44), (128, 32), (154, 46)):
        d.ellipse([(x - 7) * k, (y - 6) * k, (x + 7) * k, (y + 6) * k], fill=SPOT + (255,))
    image = image.rotate(lean_degrees, resample=Image.BICUBIC, center=(128 * k, 128 * k))
    return image.resize((256, 256), Image.LANCZOS)


def zone_icon(colour, flag):
    image = Image.new("RGBA", (32, 320), colour + (60,))
    d = ImageDraw.Draw(image)
    d.rectangle([0, 0, 31, 319], outline=colour + (200,), width=2)
    if flag:
        d.line([(16, 150), (16, 170)], fill=WOOD_LIGHT + (255,), width=3)
        d.polygon([(17, 150), (30, 155), (17, 160)], fill=colour + (255,))
    return image


def goop_icon():
    image = Image.new("RGBA", (64, 64), GOOP + (220,))
    d = ImageDraw.Draw(image)
    for x, y, r in ((16, 20, 6), (40, 36, 8), (24, 48, 4), (52, 14, 4)):
        d.ellipse([x - r, y - r, x + r, y + r], outline=GOOP_BUBBLE + (255,), width=2)
    return image


def slime_icon():
    """The hero in the upper half, its foot at the picture's centre where the
    game puts its origin. It is the portrait make_skeletons.py draws from the
    skeleton's own images (run that first), so the editor shows the game's slime."""
    portrait = Image.open(os.path.join(ROOT, "Characters", "Slime", "slime.png")).convert("RGBA")
    foot = max(y for y in range(portrait.height) if any(portrait.getpixel((x, y))[3] > 128
                                                         for x in range(portrait.width)))
    image = Image.new("RGBA", (64, 128), (0, 0, 0, 0))
    image.alpha_composite(portrait.resize((64, 64), Image.LANCZOS), (0, 64 - foot - 1))
    return image


def main():
    save(foreground_sheet(), "Tiles/mire_foreground.png")
    save(background_sheet(), "Tiles/mire_background.png")
    save(rock(), "Props/props_platforms_rock_256.png")
    save(floating_platform(), "Props/props_floating_platform.png")
    save(wall_column(), "Props/DefaultIcon.png")
    save(mushroom_icon(0), "Tiles/Editor/mushroom_up.png")
    save(mushroom_icon(-35), "Tiles/Editor/mushroom_right.png")
    save(mushroom_icon(35), "Tiles/Editor/mushroom_left.png")
    save(zone_icon((0x8F, 0xB3, 0x6A), True), "Tiles/Editor/checkpoint.png")
    save(zone_icon((0xC9, 0xA8, 0x6A), False), "Tiles/Editor/narration.png")
    save(goop_icon(), "Tiles/Editor/goop.png")
    save(slime_icon(), "Tiles/Editor/slime.png")


if __name__ == "__main__":
    main()
