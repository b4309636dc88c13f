"""The level's looks, derived from its geometry: make_level.py calls
decorate() once both maps are written, and this adds to them what only shows.

Background map, back to front: the dusk sky over still water, a low moon,
far dead trees, mist and near trees as image layers with parallax factors
(far layers barely move, so the horizon stays put while the ground climbs),
the cave's glow, then the map's own back walls and dirt (dirt mounds above
the ground are trimmed to what lies behind the ground), then banks, stones,
stumps, root arches and tall reeds standing behind the ground's lip.
Foreground map, in front of the hero: glow-worms under ceilings, roots over
ledge sides, a few tall reeds on long flat stretches, and the crystal
light spilling from the cave mouth over the last stretch of mire.

Everything is placed from the ground cells, the goop pools, the objects and
the cave material, so any layout gets its decoration. Deterministic.
"""
import json
import os
import random

import make_mire_art as decor_art
from art_common import ROOT as ART_ROOT

DECOR_SET = "mire_decor.json"
DECOR_SET_IMAGE = "../../../Art/" + decor_art.DECOR_SHEET
BACKDROP = "../../../Art/"
PIXEL = 0.005

# Parallax factors (x, y) of the backdrop, farthest first.
SKY_PARALLAX = (0.0, 0.0)
FAR_TREES_PARALLAX = (0.15, 0.04)
MIST_PARALLAX = (0.3, 0.08)
NEAR_TREES_PARALLAX = (0.45, 0.12)
MIST_OPACITY = 0.6
CAVE_LIGHT_OPACITY = 0.55   # the glow laid over the ground in front of the cave
CAVE_LIGHT_ABOVE_FLOOR = 1.2
HORIZON_ABOVE_START = 1.4   # world units above the hero's start, seen from there
MOON_RIGHT_OF_START = 3.2

# How often each decoration appears on a ground top cell, and where it may not.
BANK_CHANCE, STONES_CHANCE, STUMP_CHANCE, ARCH_CHANCE = 0.22, 0.12, 0.04, 0.04
BACK_REEDS_CHANCE, GLOW_WORMS_CHANCE, EDGE_ROOTS_CHANCE = 0.2, 0.35, 0.6
FRONT_REEDS_EVERY = 24.0    # world units between reeds in front of the hero, at least
FRONT_REEDS_CLEARANCE = 3.0 # from goop, objects, checkpoints and narration zones
FLAT_RUN_FOR_FRONT_REEDS = 7


def decorate(grid, layout, leaves):
    """Adds the looks to the two maps make_level.py has just written."""
    import make_level as level  # the generator's constants and writers; it calls us from main

    foreground_path = os.path.join(level.LEVEL_DIR, level.FOREGROUND_MAP)
    background_path = os.path.join(level.LEVEL_DIR, level.BACKGROUND_MAP)
    level.write_json(os.path.join(level.LEVEL_DIR, DECOR_SET),
                     level.tile_set("mire_decor", DECOR_SET_IMAGE, decor_art.DECOR_ROWS, []))
    ground = Ground(grid, layout, leaves)
    for path, builder in ((background_path, background_looks), (foreground_path, foreground_looks)):
        with open(path) as f:
            document = json.load(f)
        firstgid = next_firstgid(document, level.LEVEL_DIR)
        document["tilesets"].append({"firstgid": firstgid, "source": DECOR_SET})
        builder(document, ground, firstgid)
        origin = ground.pixel(layout["hero"]["x"], layout["hero"]["y"])
        document["parallaxoriginx"], document["parallaxoriginy"] = origin
        renumber_layers(document)
        level.write_json(path, document)


def next_firstgid(document, folder):
    last = 1
    for entry in document["tilesets"]:
        count = entry.get("tilecount")
        if count is None:
            with open(os.path.join(folder, entry["source"])) as f:
                count = json.load(f)["tilecount"]
        last = max(last, entry["firstgid"] + count)
    return last


def renumber_layers(document):
    for k, layer in enumerate(document["layers"], start=1):
        layer["id"] = k
    document["nextlayerid"] = len(document["layers"]) + 1


class Ground:
    """What the decoration needs to know of the level's cells."""

    def __init__(self, grid, layout, leaves):
        self.grid, self.layout, self.leaves = grid, layout, leaves
        self.width, self.height = grid.width, grid.height
        self.map_width, self.map_height = grid.width * decor_art.TILE * PIXEL, grid.height * decor_art.TILE * PIXEL
        self.goop_columns = set()
        for pool in layout["goop"]:
            left, right = sorted(pool["x"])
            self.goop_columns.update(range(grid.column_edge(left) - 1, grid.column_edge(right) + 1))
        self.keep_clear = [pool_x for pool in layout["goop"] for pool_x in pool["x"]]
        self.keep_clear += [item["x"] for item in layout["objects"]]
        for section in layout["sections"]:
            self.keep_clear += section.get("checkpoints", [])
            if "narration" in section:
                self.keep_clear.append(section["narration"])

    def pixel(self, x, y):
        return round((x + self.map_width / 2) / PIXEL), round((self.map_height / 2 - y) / PIXEL)

    def solid(self, row, column):
        return self.grid.get(row, column) is not None

    def air(self, row, column):
        return self.grid.inside(row, column) and self.grid.get(row, column) is None

    def tops(self, material="mire"):
        """(row, column) of every air cell standing on `material`, away from goop."""
        for row in range(1, self.height):
            for column in range(self.width):
                if self.air(row - 1, column) and self.grid.get(row, column) == material \
                        and column not in self.goop_columns:
                    yield row - 1, column

    def x_of(self, column):
        return self.grid.column_left(column) + decor_art.TILE * PIXEL / 2

    def clear_of_features(self, column, distance):
        x = self.x_of(column)
        return all(abs(x - other) >= distance for other in self.keep_clear)

    def cave_mouth(self):
        """(x, floor y) where the hero first walks under cave rock: the left
        edge of the first column with cave material above open floor."""
        for column in range(self.width):
            rows = [self.grid.get(row, column) for row in range(self.height)]
            if "cave" not in rows:
                continue
            for row in range(1, self.height):
                if rows[row] is not None and rows[row - 1] is None and "cave" in rows[:row]:
                    return self.grid.column_left(column), self.grid.row_top(row)
        return None


# ------------------------------------------------------------------ layers

def tile_layer(name, ground, data, **extra):
    layer = {"id": 0, "name": name, "type": "tilelayer", "x": 0, "y": 0, "width": ground.width,
             "height": ground.height, "opacity": 1, "visible": True, "data": data}
    layer.update(extra)
    return layer


def image_layer(name, image, offset, parallax=(1.0, 1.0), repeatx=False, opacity=1.0):
    layer = {"id": 0, "name": name, "type": "imagelayer", "image": BACKDROP + image, "x": 0, "y": 0,
             "offsetx": offset[0], "offsety": offset[1], "opacity": opacity, "visible": True}
    if parallax != (1.0, 1.0):
        layer["parallaxx"], layer["parallaxy"] = parallax
    if repeatx:
        layer["repeatx"] = True
    return layer


def picture_size(image):
    from PIL import Image
    with Image.open(os.path.join(ART_ROOT, image)) as picture:
        return picture.size


def backdrop_layers(ground):
    hero = ground.layout["hero"]
    start_x, horizon_y = ground.pixel(hero["x"], hero["y"] + HORIZON_ABOVE_START)
    moon_x, _ = ground.pixel(hero["x"] + MOON_RIGHT_OF_START, 0)
    moon_w, moon_h = picture_size(decor_art.MOON_IMAGE)
    layers = [
        image_layer("Sky", decor_art.SKY_IMAGE, (0, horizon_y - decor_art.SKY_HORIZON), SKY_PARALLAX, repeatx=True),
        image_layer("Moon", decor_art.MOON_IMAGE, (moon_x - moon_w // 2, horizon_y - moon_h * 3 // 4), SKY_PARALLAX),
        image_layer("Far trees", decor_art.FAR_TREES_IMAGE, (start_x, horizon_y - decor_art.FAR_TREES_HORIZON + 20),
                    FAR_TREES_PARALLAX, True),
        image_layer("Mist", decor_art.MIST_IMAGE, (start_x, horizon_y - 150), MIST_PARALLAX, True, MIST_OPACITY),
        image_layer("Near trees", decor_art.NEAR_TREES_IMAGE, (start_x + 700, horizon_y - decor_art.NEAR_TREES_HORIZON + 110),
                    NEAR_TREES_PARALLAX, True),
    ]
    mouth = ground.cave_mouth()
    if mouth:
        layers.append(cave_glow_layer("Cave glow", ground, mouth, 1.0))
    return layers


def cave_glow_layer(name, ground, mouth, opacity):
    width, height = picture_size(decor_art.CAVE_GLOW_IMAGE)
    x, y = ground.pixel(mouth[0], mouth[1] + CAVE_LIGHT_ABOVE_FLOOR)
    return image_layer(name, decor_art.CAVE_GLOW_IMAGE, (x - width // 2, y - height // 2), opacity=opacity)


def trimmed_dirt(document, ground, dirt_firstgid):
    """Dirt that rose above the ground as stepped mounds hid the backdrop:
    keep what lies at or below each column's ground top and the rooms' back
    walls of the layout, and retile the edges that the trim opens."""
    import make_level as level
    import make_level_art as art

    layer = next((l for l in document["layers"] if l.get("type") == "tilelayer" and l["name"] == "Dirt"), None)
    if layer is None:
        return
    walls = level.Grid(ground.width, ground.height)
    for rect in ground.layout.get("backdrop", []):
        walls.fill(rect, rect["kind"])
    data = layer["data"]
    keep = [[False] * ground.width for _ in range(ground.height)]
    for column in range(ground.width):
        top = next((r for r in range(ground.height) if ground.solid(r, column)), ground.height)
        for row in range(ground.height):
            index = row * ground.width + column
            keep[row][column] = bool(data[index]) and (row >= top or walls.get(row, column) is not None)
    edge_ids = range(dirt_firstgid + art.TILE_DIRT, dirt_firstgid + art.TILE_DIRT + 16)
    for row in range(ground.height):
        for column in range(ground.width):
            index = row * ground.width + column
            if not keep[row][column]:
                data[index] = 0
                continue
            mask = 0
            for bit, (dr, dc) in ((art.N, (-1, 0)), (art.E, (0, 1)), (art.S, (1, 0)), (art.W, (0, -1))):
                r, c = row + dr, column + dc
                if 0 <= r < ground.height and 0 <= c < ground.width and not keep[r][c]:
                    mask |= bit
            if mask or data[index] in edge_ids:
                data[index] = dirt_firstgid + art.TILE_DIRT + mask


def background_looks(document, ground, firstgid):
    rng = random.Random(19)
    banks = [0] * (ground.width * ground.height)
    reeds = [0] * (ground.width * ground.height)
    tops = sorted(ground.tops(), key=lambda cell: (cell[0], cell[1]))
    taken = set()
    top_set = set(tops)
    for row, column in tops:
        if (row, column) in taken:
            continue
        run = 0
        while (row, column + run) in top_set:
            run += 1
        if run >= 3 and rng.random() < BANK_CHANCE:
            length = min(run, rng.randint(3, 5))
            for k in range(length):
                piece = decor_art.DECOR_BANK_LEFT if k == 0 else (
                    decor_art.DECOR_BANK_RIGHT if k == length - 1 else decor_art.DECOR_BANK_MIDDLE)
                banks[row * ground.width + column + k] = firstgid + piece
                taken.add((row, column + k))
            continue
        pick = rng.random()
        if pick < STONES_CHANCE:
            banks[row * ground.width + column] = firstgid + decor_art.DECOR_STONES + rng.randrange(2)
        elif pick < STONES_CHANCE + STUMP_CHANCE:
            banks[row * ground.width + column] = firstgid + decor_art.DECOR_STUMP
        elif pick < STONES_CHANCE + STUMP_CHANCE + ARCH_CHANCE:
            banks[row * ground.width + column] = firstgid + decor_art.DECOR_ROOT_ARCH
    for row, column in tops:
        if ground.air(row - 1, column) and rng.random() < BACK_REEDS_CHANCE:
            variant = rng.randrange(3)
            reeds[row * ground.width + column] = firstgid + decor_art.DECOR_BACK_REEDS_LOW + variant
            reeds[(row - 1) * ground.width + column] = firstgid + decor_art.DECOR_BACK_REEDS_HIGH + variant
    dirt_set = next((s for s in document["tilesets"] if s.get("source") != DECOR_SET), {"firstgid": 1})
    trimmed_dirt(document, ground, dirt_set["firstgid"])
    document["layers"] = backdrop_layers(ground) + document["layers"] + [
        tile_layer("Banks and stones", ground, banks), tile_layer("Reeds", ground, reeds)]


def foreground_looks(document, ground, firstgid):
    rng = random.Random(23)
    worms = [0] * (ground.width * ground.height)
    front = [0] * (ground.width * ground.height)
    for row in range(ground.height - 1):
        for column in range(ground.width):
            below_ceiling = ground.grid.get(row - 1, column) == "mire" and ground.air(row, column)
            if below_ceiling and ground.air(row + 1, column) and rng.random() < GLOW_WORMS_CHANCE:
                worms[row * ground.width + column] = firstgid + decor_art.DECOR_GLOW_WORMS + rng.randrange(3)
    for row, column in ground.tops():
        # Roots over the side of a ledge that drops away beside this top.
        for side, step in ((decor_art.DECOR_EDGE_ROOTS_LEFT, 1), (decor_art.DECOR_EDGE_ROOTS_RIGHT, -1)):
            beside = column + step
            if ground.air(row + 1, beside) and ground.air(row, beside) and not worms[(row + 1) * ground.width + beside] \
                    and rng.random() < EDGE_ROOTS_CHANCE:
                worms[(row + 1) * ground.width + beside] = firstgid + side
    last_x = -1e9
    tops = sorted(ground.tops(), key=lambda cell: cell[1])
    top_set = set(tops)
    for row, column in tops:
        flat = all((row, column + k) in top_set for k in range(-(FLAT_RUN_FOR_FRONT_REEDS // 2),
                                                               FLAT_RUN_FOR_FRONT_REEDS // 2 + 1))
        x = ground.x_of(column)
        if not flat or x - last_x < FRONT_REEDS_EVERY or not ground.clear_of_features(column, FRONT_REEDS_CLEARANCE):
            continue
        if not ground.air(row - 1, column):
            continue
        variant = rng.randrange(2)
        front[row * ground.width + column] = firstgid + decor_art.DECOR_FRONT_REEDS_LOW + variant
        front[(row - 1) * ground.width + column] = firstgid + decor_art.DECOR_FRONT_REEDS_HIGH + variant
        last_x = x
    looks = [tile_layer("Glow-worms and roots", ground, worms), tile_layer("Front reeds", ground, front)]
    mouth = ground.cave_mouth()
    if mouth:
        looks.append(cave_glow_layer("Cave light", ground, mouth, CAVE_LIGHT_OPACITY))
    first_objects = next((k for k, layer in enumerate(document["layers"]) if layer.get("type") == "objectgroup"),
                         len(document["layers"]))
    document["layers"][first_objects:first_objects] = looks
