#!/usr/bin/python3
"""Draws and rigs the two skeletal characters: the hero slime and the bouncy
mushroom. Writes, for each, the page image, the text atlas and the skeleton
JSON into its Assets folder. Run with /usr/bin/python3 (needs PIL).

The slime is written in the 4.x JSON generation with the newer atlas layout,
the mushroom in the 3.8 generation with the older layout (and one region
packed turned), so the game's own files keep both readers honest.

Skeleton units: at the game's scale 0.004 and the hero transform's 0.5, the
slime's 236-unit body is about half a world unit tall; the mushroom (root
scale 1) is about one unit, matching their colliders.
"""
import json
import math
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "Assets", "Art")
SUPERSAMPLE = 4
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"

# Palette (ART.md).
SLIME_BODY = (0xB3, 0xFF, 0xFF, 255)
SLIME_SHADE = (0x5F, 0xD6, 0xD6, 255)
SLIME_OUTLINE = (0x1F, 0x6F, 0x7A, 255)
EYE_DARK = (0x12, 0x3A, 0x42, 255)
WHITE = (255, 255, 255, 255)
CAP_PINK = (0xE8, 0x6A, 0x8A, 255)
CAP_ORANGE = (0xF2, 0xA6, 0x5A, 255)
SPOTS = (0xFF, 0xF1, 0xD6, 255)
STEM = (0xEA, 0xDB, 0xC8, 255)
UI_TEXT = (0xFF, 0xF6, 0xE0, 255)
BANNER = (0x3B, 0x2A, 0x4A, 255)


def darker(colour, factor):
    return tuple(int(c * factor) for c in colour[:3]) + (colour[3],)


def smooth(width, height, draw_fn):
    """Draws at four times the size and scales down for soft edges."""
    big = Image.new("RGBA", (width * SUPERSAMPLE, height * SUPERSAMPLE), (0, 0, 0, 0))
    draw_fn(ImageDraw.Draw(big), width * SUPERSAMPLE, height * SUPERSAMPLE)
    return big.resize((width, height), Image.LANCZOS)


# ---------------------------------------------------------------- slime art

def silhouette(w, h, inset, shift=(0.0, 0.0), shrink=1.0):
    """The slime's outline: a soft dome over a flat base, inset by `inset`
    pixels, optionally shrunk and shifted (fractions of the size)."""
    points = []
    for i in range(61):
        x = -1 + i / 30
        y = (1 - abs(x) ** 2.3) ** 0.62
        points.append((x, y))
    points += [(1, 0), (0.6, -0.012), (-0.6, -0.012), (-1, 0)]
    cx, cy = w / 2, h
    half_w = (w / 2 - inset) * shrink
    tall = (h - 2 * inset) * shrink
    return [(cx + x * half_w + shift[0] * w, cy - inset - y * tall + shift[1] * h) for x, y in points]


def slime_body(width=256, height=232):
    def draw(d, w, h):
        line = w * 0.03
        d.polygon(silhouette(w, h, 0), fill=SLIME_OUTLINE)
        d.polygon(silhouette(w, h, line), fill=SLIME_SHADE)
        # The light body leaves a shaded rim low and to the right.
        d.polygon(silhouette(w, h, line, shift=(-0.035, -0.05), shrink=0.9), fill=SLIME_BODY)
        # A softer glow in the upper left.
        d.ellipse([w * 0.2, h * 0.14, w * 0.52, h * 0.46], fill=(0xD6, 0xFF, 0xFF, 255))
    return smooth(width, height, draw)


def slime_eye(width=44, height=56):
    def draw(d, w, h):
        d.ellipse([0, 0, w, h], fill=EYE_DARK)
        # Highlights up and to the right: the slime looks ahead.
        d.ellipse([w * 0.42, h * 0.12, w * 0.86, h * 0.46], fill=WHITE)
        d.ellipse([w * 0.22, h * 0.62, w * 0.40, h * 0.76], fill=(255, 255, 255, 190))
    return smooth(width, height, draw)


def slime_eye_closed(width=44, height=20):
    def draw(d, w, h):
        d.arc([w * 0.04, -h * 0.9, w * 0.96, h * 0.9], 20, 160, fill=EYE_DARK, width=int(h * 0.3))
    return smooth(width, height, draw)


def slime_mouth(width=40, height=18):
    def draw(d, w, h):
        d.arc([w * 0.08, -h * 1.1, w * 0.92, h * 0.9], 25, 155, fill=EYE_DARK, width=int(h * 0.28))
    return smooth(width, height, draw)


def slime_eye_dead(width=44, height=44):
    def draw(d, w, h):
        stroke = int(w * 0.16)
        d.line([w * 0.12, h * 0.12, w * 0.88, h * 0.88], fill=EYE_DARK, width=stroke)
        d.line([w * 0.12, h * 0.88, w * 0.88, h * 0.12], fill=EYE_DARK, width=stroke)
    return smooth(width, height, draw)


def slime_shine(width=64, height=40):
    def draw(d, w, h):
        d.ellipse([0, 0, w, h], fill=(255, 255, 255, 200))
        d.ellipse([w * 0.12, h * 0.18, w * 0.55, h * 0.6], fill=(255, 255, 255, 255))
    return smooth(width, height, draw).rotate(25, resample=Image.BICUBIC, expand=True)


def shadow(width=240, height=40):
    image = Image.new("RGBA", (width, height), (0, 0, 0, 0))
    ImageDraw.Draw(image).ellipse([12, 8, width - 12, height - 8], fill=(0x1F, 0x14, 0x28, 150))
    return image.filter(ImageFilter.GaussianBlur(5))


def question_mark(width=52, height=72):
    image = Image.new("RGBA", (width * 2, height * 2), (0, 0, 0, 0))
    font = ImageFont.truetype(FONT, int(height * 1.7))
    d = ImageDraw.Draw(image)
    d.text((width, height), "?", font=font, anchor="mm", fill=UI_TEXT, stroke_width=8, stroke_fill=BANNER)
    return image.resize((width, height), Image.LANCZOS)


# ------------------------------------------------------------- mushroom art

def mushroom_cap(colour, width=256, height=144):
    def draw(d, w, h):
        line = w * 0.03
        under = darker(colour, 0.72)
        outline = darker(colour, 0.42)
        # Dome over a flatter underside band.
        d.pieslice([0, 0, w, h * 1.7], 180, 360, fill=outline)
        d.pieslice([line, line, w - line, h * 1.7 - line], 180, 360, fill=colour)
        d.rounded_rectangle([0, h * 0.72, w, h], radius=h * 0.14, fill=outline)
        d.rounded_rectangle([line, h * 0.72 + line, w - line, h - line], radius=h * 0.1, fill=under)
        # Light side and cream spots.
        d.pieslice([w * 0.12, h * 0.1, w * 0.6, h * 1.1], 200, 290, fill=darker(colour, 1.0))
        for cx, cy, r in ((0.3, 0.34, 0.09), (0.56, 0.2, 0.07), (0.72, 0.46, 0.1), (0.45, 0.56, 0.06),
                          (0.15, 0.58, 0.05), (0.86, 0.62, 0.04)):
            d.ellipse([w * (cx - r), h * cy - w * r * 0.8, w * (cx + r), h * cy + w * r * 0.8], fill=SPOTS)
    return smooth(width, height, draw)


def mushroom_stem(width=88, height=152):
    def draw(d, w, h):
        line = w * 0.06
        outline = darker(STEM, 0.5)
        shade = darker(STEM, 0.82)
        d.rounded_rectangle([w * 0.08, 0, w * 0.92, h], radius=w * 0.3, fill=outline)
        d.rounded_rectangle([w * 0.08 + line, line, w * 0.92 - line, h - line], radius=w * 0.26, fill=shade)
        d.rounded_rectangle([w * 0.08 + line, line, w * 0.66, h - line * 1.6], radius=w * 0.22, fill=STEM)
        # Two little eyes: the mushrooms are alive too.
        for cx in (0.36, 0.62):
            d.ellipse([w * (cx - 0.07), h * 0.36, w * (cx + 0.07), h * 0.48], fill=darker(STEM, 0.3))
    return smooth(width, height, draw)


# ------------------------------------------------------------------ packing

def pack(images, page_width, page_height, turned=()):
    """Shelf packing, tallest first, 2 px apart. Names in `turned` are stored
    a quarter turn counter-clockwise. Returns the page and the placements."""
    page = Image.new("RGBA", (page_width, page_height), (0, 0, 0, 0))
    placements = {}
    x = y = 2
    shelf = 0
    stored_height = {name: images[name].size[0] if name in turned else images[name].size[1] for name in images}
    order = sorted(images, key=lambda name: -stored_height[name])
    for name in order:
        image = images[name]
        stored = image.rotate(90, expand=True) if name in turned else image
        w, h = stored.size
        if x + w + 2 > page_width:
            x = 2
            y += shelf + 2
            shelf = 0
        if y + h + 2 > page_height:
            raise SystemExit("atlas page too small for " + name)
        page.paste(stored, (x, y))
        placements[name] = (x, y, image.size[0], image.size[1], name in turned)
        x += w + 2
        shelf = max(shelf, h)
    return page, placements


def atlas_newer(page_name, page, placements):
    lines = [page_name, "size:%d,%d" % page.size, "filter:Linear,Linear"]
    for name, (x, y, w, h, turned) in placements.items():
        lines += [name, "bounds:%d,%d,%d,%d" % (x, y, w, h)]
        if turned:
            lines.append("rotate:90")
    return "\n".join(lines) + "\n"


def atlas_older(page_name, page, placements):
    lines = ["", page_name, "size: %d,%d" % page.size, "format: RGBA8888", "filter: Linear,Linear", "repeat: none"]
    for name, (x, y, w, h, turned) in placements.items():
        lines += [name, "  rotate: %s" % ("true" if turned else "false"), "  xy: %d, %d" % (x, y),
                  "  size: %d, %d" % (w, h), "  orig: %d, %d" % (w, h), "  offset: 0, 0", "  index: -1"]
    return "\n".join(lines) + "\n"


# ------------------------------------------------------------------- curves

class Keys:
    """Builds key lists for one JSON generation. Values are tuples (one per
    channel); `ease` marks a key whose segment to the next eases in and out."""

    def __init__(self, modern):
        self.modern = modern

    def timeline(self, keys, names):
        """keys: (time, values, curve) with curve None, "ease" or "stepped"."""
        out = []
        for i, (time, values, curve) in enumerate(keys):
            key = {"time": round(time, 4)} if time else {}
            for name, value in zip(names, values):
                key[name] = round(value, 4)
            if curve == "stepped":
                key["curve"] = "stepped"
            elif curve == "ease" and i + 1 < len(keys):
                time2, values2, _ = keys[i + 1]
                if self.modern:
                    points = []
                    for v1, v2 in zip(values, values2):
                        points += [round(time + (time2 - time) * 0.3, 4), round(v1, 4),
                                   round(time + (time2 - time) * 0.7, 4), round(v2, 4)]
                    key["curve"] = points
                else:
                    key.update({"curve": 0.3, "c2": 0, "c3": 0.7, "c4": 1})
            out.append(key)
        return out

    def rotate(self, keys):
        return self.timeline([(t, (v,), c) for t, v, c in keys], ["value" if self.modern else "angle"])

    def pair(self, keys):
        return self.timeline(keys, ["x", "y"])

    def alpha(self, slot_colour, keys):
        """Fades a slot: keys are (time, alpha, curve)."""
        if self.modern:
            return "alpha", self.timeline([(t, (a,), c) for t, a, c in keys], ["value"])
        timeline = []
        for time, a, curve in keys:
            key = {"time": time} if time else {}
            key["color"] = slot_colour + "%02x" % int(round(a * 255))
            if curve == "ease":
                key.update({"curve": 0.3, "c2": 0, "c3": 0.7, "c4": 1})
            timeline.append(key)
        return "color", timeline


def ease_loop(period, values):
    """Evenly spaced eased keys through `values`, ending where it started."""
    step = period / len(values)
    keys = [(i * step, v, "ease") for i, v in enumerate(values)]
    keys.append((period, values[0], None))
    return keys


# -------------------------------------------------------------------- slime

SLIME_W, SLIME_H = 260, 236  # body size in skeleton units
FEET = -32                   # the collider's bottom below the entity's origin
TOP_Y = 150
SIDE_Y = 60                  # height of the side bones that widen the body

# Bones in order (the mesh weights name them by index). Squash and stretch
# moves "crown" up and down and the two sides in and out; nothing is scaled,
# so the outline and the eyes keep their size while the body bends.
SLIME_BONES = [
    {"name": "root"},
    {"name": "base", "parent": "root", "y": FEET},
    {"name": "body", "parent": "base", "length": SLIME_H},
    {"name": "crown", "parent": "body", "y": TOP_Y},
    {"name": "top", "parent": "crown"},
    {"name": "side_l", "parent": "body", "x": -SLIME_W / 2, "y": SIDE_Y},
    {"name": "side_r", "parent": "body", "x": SLIME_W / 2, "y": SIDE_Y},
    {"name": "eye_l", "parent": "top", "x": -16, "y": 2},
    {"name": "eye_r", "parent": "top", "x": 50, "y": 2},
    {"name": "shine", "parent": "top", "x": -40, "y": 12},
    {"name": "mouth", "parent": "top", "x": 18, "y": -34},
    {"name": "question", "parent": "top", "x": 96, "y": 118},
    {"name": "shadow", "parent": "base"},
]
BONE = {bone["name"]: i for i, bone in enumerate(SLIME_BONES)}
BODY_IMAGE = (256, 232)
OUTLINE_BAND = 0.03 * BODY_IMAGE[0] + 3  # outline width plus a little shade, in image pixels


def body_ring(inset, shrink=1.0, lift=0.0):
    """Points around the body in skeleton units (x, height above the base):
    the dome, then the flat base, following the drawn silhouette."""
    w, h = BODY_IMAGE
    outline = silhouette(w, h, inset, shift=(0.0, -lift), shrink=shrink)
    dome = outline[:61:4]  # 16 segments over the dome
    base = outline[62:64]  # the two inner points of the flat base
    sx, sy = SLIME_W / w, SLIME_H / h
    return [((px - w / 2) * sx, (h - py) * sy) for px, py in dome + base]


def body_weights(x, height):
    """(bone, weight) pairs: the base holds the bottom, the top the dome, each
    side its flank; the sum is one."""
    top = min(1.0, max(0.0, (height / SLIME_H - 0.12) / 0.75)) ** 1.4
    side = min(1.0, max(0.0, (abs(x) / (SLIME_W / 2) - 0.2) / 0.75)) ** 1.2
    if top + side > 1:
        top, side = top / (top + side), side / (top + side)
    weights = [(BONE["body"], 1 - top - side), (BONE["top"], top),
               (BONE["side_l"] if x < 0 else BONE["side_r"], side)]
    return [(bone, w) for bone, w in weights if w > 1e-4]


def local_to(bone, x, height):
    """A skeleton-space point (relative to the body bone) in `bone`'s space;
    the bones in question only translate in the setup pose."""
    ox = oy = 0.0
    index = bone
    while SLIME_BONES[index]["name"] != "body":
        ox += SLIME_BONES[index].get("x", 0.0)
        oy += SLIME_BONES[index].get("y", 0.0)
        index = BONE[SLIME_BONES[index]["parent"]]
    return x - ox, height - oy


def slime_mesh():
    """Three rings around the body and a centre point. The outer two rings
    hug the outline and share their weights pairwise, so the outline band
    moves as one piece and keeps its width however the body bends."""
    w, h = BODY_IMAGE
    outer = body_ring(-1.5)
    band = body_ring(OUTLINE_BAND)
    inner = body_ring(OUTLINE_BAND, shrink=0.55, lift=0.12)
    centre = [(0.0, SLIME_H * 0.4)]
    count = len(outer)
    points = outer + band + inner + centre
    weights_of = [body_weights(*p) for p in outer] * 2 + [body_weights(*p) for p in inner + centre]
    uvs, vertices = [], []
    for (x, height), weights in zip(points, weights_of):
        u = min(1.0, max(0.0, x / SLIME_W + 0.5))
        v = min(1.0, max(0.0, 1.0 - height / SLIME_H))
        uvs += [round(u, 5), round(v, 5)]
        vertices.append(len(weights))
        for bone, weight in weights:
            bx, by = local_to(bone, x, height)
            vertices += [bone, round(bx, 3), round(by, 3), round(weight, 4)]
    triangles = []
    for ring in (0, 1):
        a0, b0 = ring * count, (ring + 1) * count
        for i in range(count):
            j = (i + 1) % count
            triangles += [a0 + i, b0 + i, a0 + j, a0 + j, b0 + i, b0 + j]
    middle = 3 * count
    for i in range(count):
        triangles += [2 * count + i, middle, 2 * count + (i + 1) % count]
    return {"type": "mesh", "uvs": uvs, "triangles": triangles, "vertices": vertices, "hull": count,
            "width": SLIME_W, "height": SLIME_H}


def squash(k, keys):
    """Timelines for the crown and the sides from (time, (sx, sy), curve)
    keys: the body widens and flattens as if scaled by (sx, sy)."""
    return {
        # The crown carries the eyes: it moves as a point at its height would.
        "crown": {"translate": k.pair([(t, (0, (sy - 1) * TOP_Y), c) for t, (sx, sy), c in keys])},
        "side_l": {"translate": k.pair([(t, (-(sx - 1) * SLIME_W / 2, 0), c) for t, (sx, sy), c in keys])},
        "side_r": {"translate": k.pair([(t, ((sx - 1) * SLIME_W / 2, 0), c) for t, (sx, sy), c in keys])},
    }


def slime_animations(k):
    blink = [{"name": "eye"}, {"time": 1.6, "name": "eye_closed"}, {"time": 1.72, "name": "eye"}]
    eyes_wide = k.pair([(0, (1.12, 1.12), None)])
    glance = k.pair([(0, (0, 0), "ease"), (0.35, (-9, 2), None), (0.85, (-9, 2), "ease"), (1.15, (4, 0), "ease"),
                     (1.45, (0, 0), None), (2.0, (0, 0), None)])

    animations = {
        "idle1": {
            "bones": {
                # Slow breathing, and a glance to the side before the blink.
                **squash(k, ease_loop(2.0, [(1, 1), (1.07, 0.93)])),
                "top": {"translate": k.pair(ease_loop(2.0, [(0, 0), (3, -7), (0, -2), (-3, -7)]))},
                "eye_l": {"translate": glance},
                "eye_r": {"translate": glance},
            },
            "slots": {"eye_l": {"attachment": blink}, "eye_r": {"attachment": blink}},
        },
        "idle_confused": {
            "bones": {
                "top": {"rotate": k.rotate(ease_loop(2.4, [0, 9, 0, -9])),
                        "translate": k.pair(ease_loop(2.4, [(0, 0), (-6, -4), (0, 0), (6, -4)]))},
                **squash(k, ease_loop(1.2, [(1, 1), (1.03, 0.97)])),
                "eye_l": {"scale": k.pair([(0, (1, 0.55), None)])},
                "eye_r": {"scale": k.pair(ease_loop(2.4, [(1.1, 1.15), (1.15, 1.2)]))},
                "question": {"translate": k.pair(ease_loop(1.2, [(0, 0), (0, 14)])),
                             "rotate": k.rotate(ease_loop(2.4, [-10, 12]))},
            },
            "slots": {"question": {"attachment": [{"name": "question"}]}},
        },
        "startwalk": {
            "bones": {
                **squash(k, [(0, (1, 1), "ease"), (0.12, (1.12, 0.86), "ease"),
                                              (0.3, (0.93, 1.08), None)]),
                "top": {"translate": k.pair([(0, (0, 0), "ease"), (0.3, (14, 4), None)]),
                        "rotate": k.rotate([(0, 0, "ease"), (0.3, -6, None)])},
                "base": {"translate": k.pair([(0, (0, 0), "ease"), (0.12, (0, 0), "ease"), (0.3, (0, 10), None)])},
            },
        },
        "midwalk": {
            "bones": {
                # One hop per 0.6 s: squash on the ground, stretch in the air.
                **squash(k, [(0, (1.12, 0.87), "ease"), (0.3, (0.93, 1.09), "ease"),
                                              (0.6, (1.12, 0.87), None)]),
                "base": {"translate": k.pair([(0, (0, 0), "ease"), (0.3, (0, 22), "ease"), (0.6, (0, 0), None)])},
                "top": {"translate": k.pair([(0, (10, -6), "ease"), (0.36, (16, 6), "ease"), (0.6, (10, -6), None)]),
                        "rotate": k.rotate([(0, -4, "ease"), (0.3, -8, "ease"), (0.6, -4, None)])},
                "shadow": {"scale": k.pair([(0, (1, 1), "ease"), (0.3, (0.8, 0.8), "ease"), (0.6, (1, 1), None)])},
            },
        },
        "endwalk": {
            "bones": {
                **squash(k, [(0, (1.1, 0.9), "ease"), (0.15, (0.96, 1.04), "ease"),
                                              (0.35, (1, 1), None)]),
                "top": {"translate": k.pair([(0, (12, 0), "ease"), (0.15, (-8, -2), "ease"), (0.35, (0, 0), None)]),
                        "rotate": k.rotate([(0, -6, "ease"), (0.15, 5, "ease"), (0.35, 0, None)])},
            },
        },
        "jump": {
            "bones": {
                # Crouch, then spring up long and thin.
                **squash(k, [(0, (1, 1), "ease"), (0.1, (1.26, 0.74), "ease"),
                                              (0.3, (0.8, 1.24), None)]),
                "top": {"translate": k.pair([(0, (0, 0), "ease"), (0.1, (0, -12), "ease"), (0.3, (0, 16), None)])},
                "shadow": {"scale": k.pair([(0, (1, 1), "ease"), (0.1, (1.15, 1), "ease"), (0.3, (0.7, 0.7), None)])},
            },
            "slots": {"eye_l": {"attachment": [{"name": "eye"}, {"time": 0.06, "name": "eye_closed"},
                                               {"time": 0.18, "name": "eye"}]},
                      "eye_r": {"attachment": [{"name": "eye"}, {"time": 0.06, "name": "eye_closed"},
                                               {"time": 0.18, "name": "eye"}]}},
        },
        "midair": {
            "bones": {
                **squash(k, ease_loop(0.5, [(0.88, 1.12), (0.93, 1.06)])),
                "top": {"translate": k.pair(ease_loop(0.5, [(0, 10), (0, 4)]))},
                "eye_l": {"scale": eyes_wide},
                "eye_r": {"scale": eyes_wide},
                "shadow": {"scale": k.pair([(0, (0.6, 0.6), None)])},
            },
        },
        "land": {
            "bones": {
                # Splat, overshoot, settle, with the top wobbling behind.
                **squash(k, [(0, (1.32, 0.68), "ease"), (0.14, (0.9, 1.12), "ease"),
                                              (0.26, (1.05, 0.96), "ease"), (0.4, (1, 1), None)]),
                "top": {"translate": k.pair([(0, (0, -18), "ease"), (0.14, (-5, 10), "ease"),
                                             (0.26, (4, -3), "ease"), (0.4, (0, 0), None)])},
                "shadow": {"scale": k.pair([(0, (1.3, 1.1), "ease"), (0.4, (1, 1), None)])},
            },
        },
        "death": {
            "bones": {
                # Melts into a puddle and fades.
                **squash(k, [(0, (1, 1), "ease"), (0.15, (0.85, 1.15), "ease"),
                                              (0.6, (1.45, 0.45), "ease"), (1.2, (1.7, 0.12), None)]),
                # A melt, unlike a squash, flattens the dome and the face too.
                "top": {"translate": k.pair([(0, (0, 0), "ease"), (0.15, (0, 14), "ease"), (1.2, (0, -20), None)]),
                        "scale": k.pair([(0, (1, 1), "ease"), (0.15, (1, 1), "ease"), (0.6, (1.1, 0.55), "ease"),
                                         (1.2, (1.2, 0.25), None)])},
                "shadow": {"scale": k.pair([(0, (1, 1), "ease"), (1.2, (1.5, 1.2), None)])},
            },
            "slots": {
                "eye_l": {"attachment": [{"name": "eye_dead"}]},
                "eye_r": {"attachment": [{"name": "eye_dead"}]},
            },
        },
    }
    for slot in ("body", "eye_l", "eye_r", "mouth", "shine", "shadow"):
        name, timeline = k.alpha("ffffff", [(0, 1.0, None), (0.5, 1.0, "ease"), (1.2, 0.0, None)])
        animations["death"]["slots"].setdefault(slot, {})[name] = timeline
    return animations


def bone_position(name):
    """Where a bone of the slime stands in its setup pose (skeleton units)."""
    x = y = 0.0
    bone = SLIME_BONES[BONE[name]]
    while True:
        x += bone.get("x", 0.0)
        y += bone.get("y", 0.0)
        if "parent" not in bone:
            return x, y
        bone = SLIME_BONES[BONE[bone["parent"]]]


def slime_portrait(images, attachments, size=64):
    """The slime in its setup pose, drawn from the skeleton's own images: the
    window icon and every other still of the hero look like the hero."""
    big = size * SUPERSAMPLE
    scale = big * 0.9 / SLIME_W
    canvas = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    base_x, base_y = big / 2, big / 2 + (SLIME_H / 2 + FEET) * scale

    def place(image, bone, width, height, bottom=False):
        x, y = bone_position(bone)
        sized = image.resize((max(1, round(width * scale)), max(1, round(height * scale))), Image.LANCZOS)
        left = base_x + x * scale - sized.size[0] / 2
        top = base_y - y * scale - (sized.size[1] if bottom else sized.size[1] / 2)
        canvas.alpha_composite(sized, (round(left), round(top)))

    place(images["body"], "body", SLIME_W, SLIME_H, bottom=True)
    for slot in ("shine", "eye_l", "eye_r", "mouth"):
        name, box = next(iter(attachments[slot].items()))
        place(images[name], slot, box["width"], box["height"])
    return canvas.resize((size, size), Image.LANCZOS)


def write_slime():
    folder = os.path.join(ROOT, "Characters", "Slime_Animation")
    os.makedirs(folder, exist_ok=True)
    images = {
        "body": slime_body(),
        "eye": slime_eye(),
        "eye_closed": slime_eye_closed(),
        "eye_dead": slime_eye_dead(),
        "mouth": slime_mouth(),
        "shine": slime_shine(),
        "shadow": shadow(),
        "question": question_mark(),
    }
    page, placements = pack(images, 512, 512)
    page.save(os.path.join(folder, "skeleton.png"))
    with open(os.path.join(folder, "skeleton.atlas"), "w") as f:
        f.write(atlas_newer("skeleton.png", page, placements))

    attachments = {
        "shadow": {"shadow": {"width": 230, "height": 38}},
        "body": {"body": slime_mesh()},
        "shine": {"shine": {"width": images["shine"].size[0], "height": images["shine"].size[1]}},
        "eye_l": {"eye": {"width": 40, "height": 51}, "eye_closed": {"width": 40, "height": 18},
                  "eye_dead": {"width": 36, "height": 36}},
        "eye_r": {"eye": {"width": 40, "height": 51}, "eye_closed": {"width": 40, "height": 18},
                  "eye_dead": {"width": 36, "height": 36}},
        "mouth": {"mouth": {"width": 34, "height": 15}},
        "question": {"question": {"width": 52, "height": 72}},
    }
    k = Keys(modern=True)
    data = {
        "skeleton": {"hash": "mirewick-slime", "spine": "4.1.24", "x": -SLIME_W / 2, "y": FEET,
                     "width": SLIME_W, "height": SLIME_H},
        "bones": SLIME_BONES,
        "slots": [
            {"name": "shadow", "bone": "shadow", "attachment": "shadow"},
            {"name": "body", "bone": "body", "attachment": "body"},
            {"name": "shine", "bone": "shine", "attachment": "shine"},
            {"name": "eye_l", "bone": "eye_l", "attachment": "eye"},
            {"name": "eye_r", "bone": "eye_r", "attachment": "eye"},
            {"name": "mouth", "bone": "mouth", "attachment": "mouth"},
            {"name": "question", "bone": "question"},
        ],
        "skins": [{"name": "default", "attachments": attachments}],
        "animations": slime_animations(k),
    }
    with open(os.path.join(folder, "skeleton.json"), "w") as f:
        json.dump(data, f, indent=1)
    print("wrote", os.path.normpath(folder))
    portrait = os.path.join(ROOT, "Characters", "Slime", "slime.png")
    os.makedirs(os.path.dirname(portrait), exist_ok=True)
    slime_portrait(images, attachments).save(portrait)
    print("wrote", os.path.normpath(portrait))


# ----------------------------------------------------------------- mushroom

STEM_LENGTH = 124


def mushroom_animations(k):
    breathe = k.pair(ease_loop(2.2, [(1, 1), (1.035, 0.96)]))

    bob = k.pair(ease_loop(2.2, [(0, 0), (0, -7), (0, 2)]))

    def idle(lean):
        # A gentle sway about its lean, the cap bobbing and breathing on top.
        bones = {"cap": {"scale": breathe, "translate": bob},
                 "stem": {"rotate": k.rotate(ease_loop(2.2, [lean - 4, lean * 1.12 + 4]))}}
        if lean:
            bones["cap"]["rotate"] = k.rotate([(0, -lean * 0.35, None)])
        return {"bones": bones}

    return {
        "idle_shroom": idle(0),
        # Leaning the way it launches: a bounce angle below 90 degrees throws
        # to the right, above 90 to the left.
        "idle_weird_shroom": idle(-28),
        "idle_weird_shroom_left": idle(28),
        # The cap squashes and springs back; keys only the cap, so it can
        # also layer over any idle on a higher track.
        "bounce": {"bones": {"cap": {
            "scale": k.pair([(0, (1, 1), "ease"), (0.08, (1.28, 0.58), "ease"), (0.2, (0.88, 1.18), "ease"),
                             (0.32, (1.06, 0.95), "ease"), (0.45, (1, 1), None)]),
            "translate": k.pair([(0, (0, 0), "ease"), (0.08, (0, -26), "ease"), (0.2, (0, 12), "ease"),
                                 (0.45, (0, 0), None)])}}},
    }


def write_mushroom():
    folder = os.path.join(ROOT, "Props", "Mushroom")
    os.makedirs(folder, exist_ok=True)
    images = {"cap": mushroom_cap(CAP_PINK), "cap_orange": mushroom_cap(CAP_ORANGE), "stem": mushroom_stem()}
    page, placements = pack(images, 512, 512, turned=("stem",))
    page.save(os.path.join(folder, "skeleton.png"))
    with open(os.path.join(folder, "skeleton.atlas"), "w") as f:
        f.write(atlas_older("skeleton.png", page, placements))

    k = Keys(modern=False)
    cap = {"y": 56, "width": 250, "height": 140}
    data = {
        "skeleton": {"hash": "mirewick-mushroom", "spine": "3.8.99", "x": -125, "y": 0, "width": 250, "height": 260},
        "bones": [
            {"name": "root"},
            {"name": "stem", "parent": "root", "rotation": 90, "length": STEM_LENGTH},
            {"name": "cap", "parent": "stem", "x": STEM_LENGTH, "rotation": -90},
        ],
        "slots": [
            {"name": "stem", "bone": "stem", "attachment": "stem"},
            {"name": "cap", "bone": "cap", "attachment": "cap"},
        ],
        "skins": [
            {"name": "default", "attachments": {
                "stem": {"stem": {"x": STEM_LENGTH / 2, "rotation": -90, "width": 84, "height": 146}},
                "cap": {"cap": dict(cap)},
            }},
            {"name": "orange", "attachments": {"cap": {"cap": dict(cap, path="cap_orange")}}},
        ],
        "animations": mushroom_animations(k),
    }
    with open(os.path.join(folder, "skeleton.json"), "w") as f:
        json.dump(data, f, indent=1)
    print("wrote", os.path.normpath(folder))


if __name__ == "__main__":
    write_slime()
    write_mushroom()
