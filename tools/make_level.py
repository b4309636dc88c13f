#!/usr/bin/python3
"""Builds the level from tools/level_layout.json.

Writes the two Tiled JSON maps (foreground and background dirt layer), their
tile sets, the editor tile set of the object templates, and the template and
archetype files the maps place. Then replays the layout's route on the
engine with the maps just written (tools/check_level.sh) and fails when a
move does not get through, or when a move marked "blocked" does; --no-route
leaves that out.

Run with /usr/bin/python3 after tools/make_level_art.py. Deterministic.

World units: the map is centred on the origin, y up; a 128-pixel tile is 0.64
units (0.005 per map pixel). The layout is written in world units; rectangle
edges are snapped to the tile grid.

Layout keys: "terrain" (solid rectangles, "mire" or "cave"), "carve" (cleared
after), "goop" (pools two tiles deep cut into ground at "ground"), "backdrop"
(background rectangles), "decor" and "crystals" (tiles by name), "sections"
(one narration zone each where given, checkpoints), "objects" (rocks,
mushrooms by template name, platforms; y is the ground they stand on, a
platform's is its centre), "leaves" (single, lines, or arcs with "lift"), and
"route": moves the hero must make, each played from "start" (its origin)
walking right, jumping at either end of each "jump_window" pair, and passed
when it stands in "target". "without" takes objects away, "expect": "blocked"
turns the move into one that must fail, "platforms" holds platforms still at
the given band ends (centre x, y), "ride" ({"board": [earliest, latest],
"leave": [earliest, latest]}, in turns) sets the first of them off from its
band end instead: the hero waits that long after the platform comes to rest,
walks aboard, stands, and walks off that long after it rests at the far end;
"release_at" lets go of the walk key there, "recovery" marks a way back up
after a miss and "alternative" another way through a stretch (a jump onto a
platform that is away instead of the ride): both checked, not played by the bot.
"""
import json
import os
import random
import sys

import subprocess
import make_level_art as art

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, ".."))
JSON_DIR = os.path.join(ROOT, "Assets", "Data", "JSON")
LEVEL_DIR = os.path.join(JSON_DIR, "LevelFiles")
LAYOUT = os.path.join(HERE, "level_layout.json")

PIXEL = 0.005
TILE_PX = art.TILE
TILE = TILE_PX * PIXEL
TILED_VERSION = {"version": "1.8", "tiledversion": "1.8.2"}

FOREGROUND_MAP = "engine_puzzles_M3-PAX.json"
BACKGROUND_MAP = "engine_puzzles_M3_dirt-PAX.json"
FOREGROUND_SET = "mire_foreground.json"
BACKGROUND_SET = "mire_background.json"
OBJECT_SET = "level_objects.json"
# Each map has its one sheet tile set at global id 1.
FOREGROUND_FIRSTGID = 1
BACKGROUND_FIRSTGID = 1

# Where a rock puts its origin relative to the ground it stands on (the
# factory's rock body box).
ROCK_BODY = (0.8, 0.8, -0.1)          # width, height, offset y
SPAWN_CLEARANCE = 0.2                 # spawn points sit a little above the ground
NARRATION_HEIGHT, CHECKPOINT_HEIGHT = 20, 10


class Grid:
    """The level's cells: material per cell, row 0 at the top."""

    def __init__(self, width, height):
        self.width, self.height = width, height
        self.cells = [[None] * width for _ in range(height)]

    def column_edge(self, x):
        return round((x + self.width * TILE / 2) / TILE)

    def row_edge(self, y):
        return round((self.height * TILE / 2 - y) / TILE)

    def column_left(self, column):
        return column * TILE - self.width * TILE / 2

    def row_top(self, row):
        return self.height * TILE / 2 - row * TILE

    def span(self, rect):
        (x0, x1), (y0, y1) = rect["x"], rect["y"]
        columns = range(self.column_edge(min(x0, x1)), self.column_edge(max(x0, x1)))
        rows = range(self.row_edge(max(y0, y1)), self.row_edge(min(y0, y1)))
        return rows, columns

    def fill(self, rect, material):
        rows, columns = self.span(rect)
        for row in rows:
            for column in columns:
                if self.inside(row, column):
                    self.cells[row][column] = material

    def inside(self, row, column):
        return 0 <= row < self.height and 0 <= column < self.width

    def get(self, row, column):
        return self.cells[row][column] if self.inside(row, column) else None

    def exposure(self, row, column, same):
        """Sides open to the air; the map's border counts as closed, so ground
        that runs off the map gets no outline and no collider there."""
        mask = 0
        for bit, (dr, dc) in ((art.N, (-1, 0)), (art.E, (0, 1)), (art.S, (1, 0)), (art.W, (0, -1))):
            if self.inside(row + dr, column + dc) and not same(self.cells[row + dr][column + dc]):
                mask |= bit
        return mask

    def cell_at(self, x, y):
        """(column, row) of the cell holding the point."""
        return int((x + self.width * TILE / 2) // TILE), int((self.height * TILE / 2 - y) // TILE)

    def surface_at(self, x, y):
        """The top of the solid cell just under (x, y), or None."""
        column, row = self.cell_at(x, y)
        for r in range(max(row, 0), self.height):
            if self.get(r, column):
                return self.row_top(r)
        return None


# ------------------------------------------------------------------ layout

def load_layout():
    with open(LAYOUT) as f:
        return json.load(f)


def build_terrain(layout):
    grid = Grid(layout["map"]["width"], layout["map"]["height"])
    for rect in layout["terrain"]:
        grid.fill(rect, rect.get("material", "mire"))
    for rect in layout.get("carve", []):
        grid.fill(rect, None)
    for pool in layout["goop"]:
        grid.fill({"x": pool["x"], "y": [goop_floor(pool), pool["ground"]]}, None)
    return grid


# A goop pool is a pit two tiles deep; the kill box's top lies a little under
# the drawn surface, so touching the goop you see is what kills.
GOOP_DEPTH_TILES = 2
GOOP_SURFACE_DROP = 0.22


def goop_floor(pool):
    return pool["ground"] - GOOP_DEPTH_TILES * TILE


def goop_surface(pool):
    return pool["ground"] - GOOP_SURFACE_DROP


def expand_leaves(layout):
    """Single leaves, straight lines and jump-shaped arcs of leaves."""
    leaves = []
    for item in layout["leaves"]:
        if "at" in item:
            leaves.append(tuple(item["at"]))
            continue
        (x0, y0), (x1, y1) = item["from"], item["to"]
        count = item["count"]
        lift = item.get("lift", 0.0)
        for k in range(count):
            t = k / (count - 1) if count > 1 else 0.5
            leaves.append((x0 + (x1 - x0) * t, y0 + (y1 - y0) * t + lift * 4 * t * (1 - t)))
    return leaves


# ------------------------------------------------------------------ tiles

# Soil turns darker this many tiles under the surface (a wavy seam, then deep soil).
STRATUM_DEPTH = 3
# A dip at most this many columns from higher ground on both sides (a pit, a
# goop pool) keeps the seam of the ground around it: its own would poke a
# pillar of light soil down into the dark.
DIP_REACH = 3


def run_tops(grid):
    """For each solid cell, the row where its column's solid run starts."""
    tops = [[None] * grid.width for _ in range(grid.height)]
    for column in range(grid.width):
        top = None
        for row in range(grid.height):
            top = (top if top is not None else row) if grid.cells[row][column] else None
            tops[row][column] = top
    return tops


def seam_top(tops, row, column):
    """The surface row the soil's seam is measured from: the cell's own, or
    the lower of the highest ground on either side when the cell lies in a dip."""
    own = tops[row][column]
    sides = []
    for step in (-1, 1):
        near = [tops[row][c] for c in range(column + step, column + step * (DIP_REACH + 1), step)
                if 0 <= c < len(tops[row]) and tops[row][c] is not None]
        if not near:
            return own
        sides.append(min(near))
    return min(own, max(sides))


def foreground_layers(grid, layout):
    rng = random.Random(13)
    ground = [0] * (grid.width * grid.height)
    goop = [0] * (grid.width * grid.height)
    decor = [0] * (grid.width * grid.height)
    base = {"mire": art.TILE_MIRE, "cave": art.TILE_CAVE}
    fills = {"mire": [art.TILE_MIRE, art.TILE_MIRE, art.TILE_MIRE_FILL, art.TILE_MIRE_FILL + 1,
                      art.TILE_MIRE_FILL + 2],
             "cave": [art.TILE_CAVE, art.TILE_CAVE_FILL, art.TILE_CAVE_FILL + 1, art.TILE_CAVE_FILL + 2]}
    stratum = {"mire": art.TILE_MIRE_STRATUM, "cave": art.TILE_CAVE_STRATUM}
    deep = {"mire": art.TILE_MIRE_DEEP, "cave": art.TILE_CAVE_DEEP}
    tops = run_tops(grid)
    for column in range(grid.width):
        for row in range(grid.height):
            material = grid.cells[row][column]
            if not material:
                continue
            below_seam_top = row - seam_top(tops, row, column)
            mask = grid.exposure(row, column, lambda m: m is not None)
            if mask:
                local = base[material] + mask
            elif below_seam_top < STRATUM_DEPTH:
                local = rng.choice(fills[material])
            elif below_seam_top == STRATUM_DEPTH:
                local = stratum[material]
            else:
                local = deep[material] + rng.randrange(2)
            ground[row * grid.width + column] = FOREGROUND_FIRSTGID + local
    for pool in layout["goop"]:
        rows, columns = grid.span({"x": pool["x"], "y": [goop_floor(pool), pool["ground"]]})
        for row in rows:
            for column in columns:
                tile = art.TILE_GOOP_TOP if row == rows.start else art.TILE_GOOP_BODY
                goop[row * grid.width + column] = FOREGROUND_FIRSTGID + tile
    decorate_surfaces(grid, decor, rng, goop)
    for item in layout.get("decor", []):
        column, row = grid.cell_at(item["x"], item["y"])
        decor[row * grid.width + column] = FOREGROUND_FIRSTGID + getattr(art, "TILE_" + item["tile"].upper())
    # Tall crystals stand on a floor: two stacked tiles.
    for item in layout.get("crystals", []):
        column, row = grid.cell_at(item["x"], item["floor"] + TILE / 2)
        decor[row * grid.width + column] = FOREGROUND_FIRSTGID + art.TILE_CRYSTAL_TALL_LOW
        decor[(row - 1) * grid.width + column] = FOREGROUND_FIRSTGID + art.TILE_CRYSTAL_TALL_HIGH
    return ground, goop, decor


def decorate_surfaces(grid, decor, rng, goop):
    """Grass, reeds and mushrooms on the mire, crystals on the cave floor,
    moss and crystals hanging from ceilings; never over goop."""
    mire_top = [art.TILE_GRASS, art.TILE_GRASS, art.TILE_REEDS, art.TILE_FERN, art.TILE_SHROOMS, art.TILE_PEBBLES]
    for row in range(1, grid.height - 1):
        for column in range(grid.width):
            index = row * grid.width + column
            if grid.cells[row][column] or goop[index]:
                continue
            below, above = grid.get(row + 1, column), grid.get(row - 1, column)
            pick = None
            if below == "mire" and rng.random() < 0.35:
                pick = rng.choice(mire_top)
            elif below == "cave" and rng.random() < 0.3:
                pick = rng.choice([art.TILE_CRYSTAL_CLUSTER, art.TILE_GLOW_SHROOM, art.TILE_CRYSTAL_CLUSTER])
            elif above == "mire" and rng.random() < 0.3:
                pick = art.TILE_HANGING_MOSS
            elif above == "cave" and rng.random() < 0.35:
                pick = art.TILE_CRYSTAL_HANGING
            if pick is not None:
                decor[index] = FOREGROUND_FIRSTGID + pick


def background_layers(grid, layout):
    """Dirt mounds rising behind the ground, the rooms' back walls and the
    crystal cave's back wall, in the far-background colours."""
    rng = random.Random(18)
    back = Grid(grid.width, grid.height)
    for rect in layout["backdrop"]:
        back.fill(rect, rect["kind"])
    # Mounds: behind every column, from a few tiles above its ground down.
    for column in range(grid.width):
        top = next((r for r in range(grid.height) if grid.cells[r][column]), None)
        if top is None:
            continue
        rise = 2 + int(2.5 + 2.5 * art.math.sin(column * 0.21) + 1.5 * art.math.sin(column * 0.057 + 1.0))
        for row in range(max(top - rise, 0), grid.height):
            if back.cells[row][column] is None:
                back.cells[row][column] = "dirt"
    dirt = [0] * (grid.width * grid.height)
    walls = [0] * (grid.width * grid.height)
    for row in range(grid.height):
        for column in range(grid.width):
            kind = back.cells[row][column]
            index = row * grid.width + column
            hidden = grid.cells[row][column] and grid.exposure(row, column, lambda m: m is not None) == 0
            if kind is None or hidden:
                continue
            if kind == "cave":
                walls[index] = BACKGROUND_FIRSTGID + art.TILE_CAVE_WALL + rng.randrange(3)
                continue
            mask = back.exposure(row, column, lambda m: m == "dirt")
            local = art.TILE_DIRT + mask if mask else rng.choice(
                [art.TILE_DIRT, art.TILE_DIRT_FILL, art.TILE_DIRT_FILL + 1, art.TILE_DIRT_FILL + 2])
            dirt[index] = BACKGROUND_FIRSTGID + local
    return dirt, walls


def tile_set(name, image, rows, solid_tiles):
    """A sheet tile set; solid tiles carry one full-tile collision rectangle."""
    tiles = []
    for local in solid_tiles:
        tiles.append({"id": local, "objectgroup": {
            "draworder": "index", "id": 2, "name": "", "opacity": 1, "type": "objectgroup",
            "visible": True, "x": 0, "y": 0,
            "objects": [{"id": 1, "name": "", "type": "", "rotation": 0, "visible": True,
                         "x": 0, "y": 0, "width": TILE_PX, "height": TILE_PX}]}})
    data = {"type": "tileset", **TILED_VERSION, "name": name, "image": image,
            "imagewidth": art.SHEET_COLUMNS * TILE_PX, "imageheight": rows * TILE_PX,
            "tilewidth": TILE_PX, "tileheight": TILE_PX, "columns": art.SHEET_COLUMNS,
            "tilecount": art.SHEET_COLUMNS * rows, "margin": 0, "spacing": 0}
    if tiles:
        data["tiles"] = tiles
    return data


def tile_layer(layer_id, name, grid, data):
    return {"id": layer_id, "name": name, "type": "tilelayer", "x": 0, "y": 0,
            "width": grid.width, "height": grid.height, "opacity": 1, "visible": True, "data": data}


def map_document(grid, tilesets, layers):
    next_object = 1 + sum(len(layer.get("objects", [])) for layer in layers)
    return {"type": "map", **TILED_VERSION, "orientation": "orthogonal", "renderorder": "right-down",
            "infinite": False, "compressionlevel": -1, "width": grid.width, "height": grid.height,
            "tilewidth": TILE_PX, "tileheight": TILE_PX, "nextlayerid": len(layers) + 1,
            "nextobjectid": next_object, "tilesets": tilesets, "layers": layers}


# ------------------------------------------------------------------ objects

# Editor tile set of the templates: one picture per kind, each drawn so that
# its centre is where the game puts the object's origin.
EDITOR_IMAGES = [
    ("leaf", "../../../Art/VFX/leaf_gold_collectable.png", 256, 256),
    ("rock", "../../../Art/Props/props_platforms_rock_256.png", 256, 256),
    ("platform", "../../../Art/Props/props_floating_platform.png", 1002, 128),
    ("wall", "../../../Art/Props/DefaultIcon.png", 128, 128),
    ("mushroom_up", "../../../Art/Tiles/Editor/mushroom_up.png", 256, 256),
    ("mushroom_right", "../../../Art/Tiles/Editor/mushroom_right.png", 256, 256),
    ("mushroom_left", "../../../Art/Tiles/Editor/mushroom_left.png", 256, 256),
    ("checkpoint", "../../../Art/Tiles/Editor/checkpoint.png", 32, 320),
    ("narration", "../../../Art/Tiles/Editor/narration.png", 32, 320),
    ("goop", "../../../Art/Tiles/Editor/goop.png", 64, 64),
    ("slime", "../../../Art/Tiles/Editor/slime.png", 64, 128),
]


def editor_tile_set():
    tiles = [{"id": k, "image": path, "imagewidth": w, "imageheight": h}
             for k, (_, path, w, h) in enumerate(EDITOR_IMAGES)]
    return {"type": "tileset", **TILED_VERSION, "name": "level_objects", "columns": 0,
            "tilewidth": 512, "tileheight": 320, "tilecount": len(tiles), "margin": 0, "spacing": 0,
            "grid": {"orientation": "orthogonal", "width": 1, "height": 1}, "tiles": tiles}


def editor_gid(picture):
    return 1 + [name for name, *_ in EDITOR_IMAGES].index(picture)


def template(kind_type, picture, width, height, members):
    """An archetype file that is also a Tiled object template."""
    document = {"type": "template",
                "tileset": {"firstgid": 1, "source": "LevelFiles/" + OBJECT_SET},
                "object": {"gid": editor_gid(picture), "name": kind_type, "type": kind_type,
                           "width": round(width / PIXEL), "height": round(height / PIXEL),
                           "rotation": 0, "visible": True}}
    document.update(members)
    return document


def archetype_files(layout):
    """File name -> document, for every template the maps place."""
    files = {}
    hero = layout["hero"]
    files["Slime.json"] = template("Slime", "slime", 0.5, 1.0, {"Slime": {
        "updatePos": False, "mass": 0.51, "scale": {"_x": 0.5, "_y": 0.5},
        "position": {"_x": hero["x"], "_y": hero["y"]}}})
    files["Collectable.json"] = template("Collectable", "leaf", 0.55, 0.5,
                                         {"Collectable": {"_name": "Leaf", "_x": 0, "_y": 0}})
    files["Rock.json"] = template("Rock", "rock", 1, 1, {"Rock": {"_name": "Rock", "_x": 0, "_y": 0}})
    files["Checkpoint.json"] = template("Checkpoint", "checkpoint", 1, CHECKPOINT_HEIGHT, {"Checkpoint": {}})
    files["Narration.json"] = template("Narration", "narration", 1, NARRATION_HEIGHT, {"Narration": {}})
    for name, mushroom in layout["mushrooms"].items():
        angle = mushroom["bounceAngle"]
        picture = "mushroom_up" if 89.9 < angle < 90.1 else ("mushroom_left" if angle > 90.1 else "mushroom_right")
        files[name + ".json"] = template("Mushroom", picture, 2.56, 2.56,
                                         {"Mushroom": {"_name": "Mushroom", "_x": 0, "_y": 0,
                                                       "bounce": mushroom["bounce"], "bounceAngle": angle}})
    platform = layout["platform"]
    files["Moving_Platform_LR.json"] = template("Moving_Platform", "platform", platform["scl_x"], platform["scl_y"], {
        "Moving_Platform": {"_name": "Platform", **platform}})
    for name, wall in layout["walls"].items():
        files[name + ".json"] = template("Wall", "wall", 0.5, wall["height"], {
            "Wall": {"_name": name, "_x": 0, "_y": 0, "_height": wall["height"]}})
    for width in sorted({goop_width(layout, pool) for pool in layout["goop"]}):
        height = GOOP_DEPTH_TILES * TILE - GOOP_SURFACE_DROP
        files[goop_file(width)] = template("Goop", "goop", width, height, {
            "Goop": {"_name": "Goop", "scl_x": width, "scl_y": height, "pos_x": 0, "pos_y": 0}})
    return files


def goop_width(layout, pool):
    """The width of the pit the pool fills, its edges snapped as the grid
    snaps them: a kill box any wider would reach into the ground beside it."""
    half = layout["map"]["width"] * TILE / 2
    left, right = (round((x + half) / TILE) for x in sorted(pool["x"]))
    return (right - left) * TILE


def goop_file(width):
    return "Goop_%d.json" % round(width / TILE)


def snapped(grid, x):
    return grid.column_left(grid.column_edge(x))


def placements(grid, layout, leaves):
    """(template file, centre x, centre y) of every object, in layer order."""
    objects = {"Hero": [], "Zones": [], "Props": [], "Leaves": []}
    hero = layout["hero"]
    objects["Hero"].append(("Slime.json", hero["x"], hero["y"]))
    for wall_name, wall in layout["walls"].items():
        objects["Props"].append((wall_name + ".json", wall["x"], wall["y"]))
    for section in layout["sections"]:
        if "narration" in section:
            x = section["narration"]
            ground = require_ground(grid, x, section.get("probe", 20), section["name"])
            objects["Zones"].append(("Narration.json", x, ground + NARRATION_HEIGHT / 4))
        for checkpoint in section.get("checkpoints", []):
            ground = require_ground(grid, checkpoint, section.get("probe", 20), section["name"])
            objects["Zones"].append(("Checkpoint.json", checkpoint, ground + SPAWN_CLEARANCE))
    for item in layout["objects"]:
        kind, x, y = item["kind"], item["x"], item["y"]
        check_standing(grid, x, y, kind)
        if kind == "Rock":
            objects["Props"].append(("Rock.json", x, y + ROCK_BODY[1] / 2 - ROCK_BODY[2] + 0.02))
        elif kind == "Platform":
            objects["Props"].append(("Moving_Platform_LR.json", x, y))
        else:
            objects["Props"].append((kind + ".json", x, y))
    for pool in layout["goop"]:
        left = snapped(grid, min(pool["x"]))
        width = goop_width(layout, pool)
        centre_y = (goop_surface(pool) + goop_floor(pool)) / 2
        objects["Props"].append((goop_file(width), left + width / 2, centre_y))
    for x, y in leaves:
        objects["Leaves"].append(("Collectable.json", x, y))
    return objects


def require_ground(grid, x, probe, what):
    ground = grid.surface_at(x, probe)
    if ground is None:
        sys.exit("layout: no ground under %s at x %.2f" % (what, x))
    return ground


def check_standing(grid, x, y, kind):
    if kind == "Platform":
        return
    ground = grid.surface_at(x, y + 0.01)
    if ground is None or abs(ground - y) > 1e-6:
        sys.exit("layout: %s at (%.2f, %.2f) does not stand on a ground top (found %s)" % (kind, x, y, ground))


def object_layer(layer_id, name, entries, sizes, grid, first_id):
    """Tiled objects: x, y is the bottom-left corner, in map pixels, y down."""
    objects = []
    half_w, half_h = grid.width * TILE / 2, grid.height * TILE / 2
    for k, (file_name, x, y) in enumerate(entries):
        width, height = sizes[file_name]
        objects.append({"id": first_id + k, "template": "../" + file_name,
                        "x": round((x + half_w) / PIXEL - width / 2, 2),
                        "y": round((half_h - y) / PIXEL + height / 2, 2)})
    return {"id": layer_id, "name": name, "type": "objectgroup", "draworder": "topdown",
            "opacity": 1, "visible": True, "x": 0, "y": 0, "objects": objects}


# ------------------------------------------------------------------ checks

NARRATOR_LINES = 12
LEAVES_AT_LEAST = 110      # 100 complete the level; a few spare for the ones missed
CREDITS_X = 135


def check_layout(objects):
    """What the game's rules need of any layout of this level."""
    problems = []
    zones = [x for name, x, _ in objects["Zones"] if name == "Narration.json"]
    if len(zones) != NARRATOR_LINES:
        problems.append("%d narration zones, one per narrator line (%d) wanted" % (len(zones), NARRATOR_LINES))
    if zones != sorted(zones):
        problems.append("narration zones out of order along x: lines play in zone order")
    if zones and not zones[-1] < CREDITS_X:
        problems.append("the last narration zone must come before x %d, where the credits roll" % CREDITS_X)
    if len(objects["Leaves"]) < LEAVES_AT_LEAST:
        problems.append("%d leaves, at least %d wanted" % (len(objects["Leaves"]), LEAVES_AT_LEAST))
    for problem in problems:
        print("layout:", problem)
    return len(problems)


# ------------------------------------------------------------------ output

def write_json(path, document):
    """Indented JSON, with each tile layer's ids written one map row a line."""
    rows = {}
    for layer in document.get("layers", []):
        if layer.get("type") == "tilelayer":
            marker = "@rows%d@" % layer["id"]
            data, width = layer["data"], layer["width"]
            rows[marker] = "[\n" + ",\n".join(",".join(str(g) for g in data[k:k + width])
                                               for k in range(0, len(data), width)) + "]"
            layer["data"] = marker
    text = json.dumps(document, indent=1)
    for marker, block in rows.items():
        text = text.replace('"%s"' % marker, block)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text + "\n")
    print("wrote", os.path.relpath(path, ROOT))


def write_map(path, grid, tilesets, layers):
    write_json(path, map_document(grid, tilesets, layers))


def main():
    layout = load_layout()
    grid = build_terrain(layout)
    leaves = expand_leaves(layout)
    files = archetype_files(layout)
    sizes = {name: (doc["object"]["width"], doc["object"]["height"]) for name, doc in files.items()}

    solid = [art.TILE_MIRE + m for m in range(1, 16)] + [art.TILE_CAVE + m for m in range(1, 16)]
    write_json(os.path.join(LEVEL_DIR, FOREGROUND_SET),
               tile_set("mire_foreground", "../../../Art/Tiles/mire_foreground.png", art.FOREGROUND_ROWS, solid))
    write_json(os.path.join(LEVEL_DIR, BACKGROUND_SET),
               tile_set("mire_background", "../../../Art/Tiles/mire_background.png", art.BACKGROUND_ROWS, []))
    write_json(os.path.join(LEVEL_DIR, OBJECT_SET), editor_tile_set())
    for name, document in files.items():
        write_json(os.path.join(JSON_DIR, name), document)
    # A goop file per pool width: drop those of widths the layout no longer has.
    for name in os.listdir(JSON_DIR):
        if name.startswith("Goop_") and name.endswith(".json") and name not in files:
            os.remove(os.path.join(JSON_DIR, name))
            print("removed", name)

    ground, goop, decor = foreground_layers(grid, layout)
    objects = placements(grid, layout, leaves)
    layers = [tile_layer(1, "Ground", grid, ground), tile_layer(2, "Goop", grid, goop),
              tile_layer(3, "Decor", grid, decor)]
    next_id = 1
    for k, name in enumerate(["Hero", "Zones", "Props", "Leaves"]):
        layers.append(object_layer(4 + k, name, objects[name], sizes, grid, next_id))
        next_id += len(objects[name])
    write_map(os.path.join(LEVEL_DIR, FOREGROUND_MAP), grid,
              [{"firstgid": FOREGROUND_FIRSTGID, "source": FOREGROUND_SET}], layers)
    dirt, walls = background_layers(grid, layout)
    write_map(os.path.join(LEVEL_DIR, BACKGROUND_MAP), grid,
              [{"firstgid": BACKGROUND_FIRSTGID, "source": BACKGROUND_SET}],
              [tile_layer(1, "CaveWall", grid, walls), tile_layer(2, "Dirt", grid, dirt)])
    # The looks (backdrop, banks, reeds, lights) are added to the written maps from the geometry.
    import level_decor
    level_decor.decorate(grid, layout, leaves)

    counts = {name: sum(1 for f, *_ in sum(objects.values(), []) if f == name) for name in files}
    solid_cells = sum(1 for g in ground if g and g - FOREGROUND_FIRSTGID in solid)
    print("leaves %d, checkpoints %d, narration zones %d, rocks %d, platforms %d, goop pools %d, "
          "mushrooms %d, walls %d, tile colliders %d"
          % (len(leaves), counts["Checkpoint.json"], counts["Narration.json"], counts["Rock.json"],
             counts["Moving_Platform_LR.json"], len(layout["goop"]),
             sum(counts[m + ".json"] for m in layout["mushrooms"]), len(layout["walls"]), solid_cells))
    for section in layout["sections"]:
        print("  section %-28s x %7.1f to %7.1f" % (section["name"], section["x"][0], section["x"][1]))
    if check_layout(objects):
        sys.exit("the layout breaks the level's rules")
    if "--no-route" not in sys.argv:
        check_route()


def check_route():
    """Replays the route on the engine itself, with the maps just written."""
    if subprocess.call(["bash", os.path.join(HERE, "check_level.sh")]) != 0:
        sys.exit("the route does not get through")


if __name__ == "__main__":
    main()
