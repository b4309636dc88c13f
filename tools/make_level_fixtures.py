#!/usr/bin/python3
"""Writes the small maps, tile sets, templates, archetype files and tile images
the level loader and reader tests use (tests/data/levels/). Re-runnable; the
output is the same each time.

The Tiled-written fixture (editor_tiled.json) is made by the editor itself
from editor.tmx, the same map as editor.json in the editor's own format, which
asks for base64 + zlib layer data:
    QT_QPA_PLATFORM=offscreen tiled --export-map json \
        tests/data/levels/editor.tmx tests/data/levels/editor_tiled.json
"""

import base64
import gzip
import json
import os
import shutil
import struct
import subprocess
import zlib

from PIL import Image, ImageDraw

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "levels")
TILE = 100

FLIP_H = 0x80000000
FLIP_V = 0x40000000
FLIP_D = 0x20000000


def write_json(relative, document):
    path = os.path.join(OUT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        json.dump(document, out, indent=1)
        out.write("\n")


def write_image(relative, image):
    path = os.path.join(OUT, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    image.save(path, optimize=True)


# Tile images ---------------------------------------------------------------

SOLIDS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0), (0, 255, 255), (255, 0, 255), (128, 128, 128)]
QUADRANTS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]  # top-left, top-right, bottom-left, bottom-right


def tiles_image():
    """4 x 2 tiles of 100 px: tile 0 has four coloured quadrants, the rest are solid."""
    image = Image.new("RGBA", (4 * TILE, 2 * TILE), (0, 0, 0, 255))
    draw = ImageDraw.Draw(image)
    half = TILE // 2
    for q, colour in enumerate(QUADRANTS):
        x, y = (q % 2) * half, (q // 2) * half
        draw.rectangle([x, y, x + half - 1, y + half - 1], fill=colour + (255,))
    for k, colour in enumerate(SOLIDS, start=1):
        x, y = (k % 4) * TILE, (k // 4) * TILE
        draw.rectangle([x, y, x + TILE - 1, y + TILE - 1], fill=colour + (255,))
    return image


def spaced_image():
    """2 x 1 tiles of 100 px with a 3 px margin and 4 px spacing, the gaps black."""
    margin, spacing = 3, 4
    image = Image.new("RGBA", (2 * margin + 2 * TILE + spacing, 2 * margin + TILE), (0, 0, 0, 255))
    draw = ImageDraw.Draw(image)
    for k, colour in enumerate([(255, 0, 0), (0, 255, 0)]):
        x = margin + k * (TILE + spacing)
        draw.rectangle([x, margin, x + TILE - 1, margin + TILE - 1], fill=colour + (255,))
    return image


def grid_image():
    """10 x 10 tiles of 10 px, grey levels by index."""
    image = Image.new("RGBA", (100, 100))
    draw = ImageDraw.Draw(image)
    for k in range(100):
        x, y = (k % 10) * 10, (k // 10) * 10
        draw.rectangle([x, y, x + 9, y + 9], fill=(k * 2, k * 2, k * 2, 255))
    return image


def props_image():
    image = Image.new("RGBA", (2 * TILE, TILE), (40, 40, 40, 255))
    ImageDraw.Draw(image).rectangle([TILE, 0, 2 * TILE - 1, TILE - 1], fill=(200, 120, 40, 255))
    return image


def wide_image():
    """2 tiles of 200 x 100: red, then blue."""
    image = Image.new("RGBA", (4 * TILE, TILE), (255, 0, 0, 255))
    ImageDraw.Draw(image).rectangle([2 * TILE, 0, 4 * TILE - 1, TILE - 1], fill=(0, 0, 255, 255))
    return image


def two_tone_image():
    """One 200 x 100 tile: red left half, green right half with a blue top-right quarter."""
    image = Image.new("RGBA", (2 * TILE, TILE), (255, 0, 0, 255))
    draw = ImageDraw.Draw(image)
    draw.rectangle([TILE, 0, 2 * TILE - 1, TILE - 1], fill=(0, 255, 0, 255))
    draw.rectangle([TILE + TILE // 2, 0, 2 * TILE - 1, TILE // 2 - 1], fill=(0, 0, 255, 255))
    return image


def keyed_image():
    """One tile on a magenta key colour, a green square in its middle."""
    image = Image.new("RGB", (TILE, TILE), (255, 0, 255))
    ImageDraw.Draw(image).rectangle([25, 25, 74, 74], fill=(0, 255, 0))
    return image


def single_image(size, colour):
    return Image.new("RGBA", size, colour + (255,))


# Map pieces ----------------------------------------------------------------

def rect(x, y, w, h, object_id=1):
    return {"height": h, "id": object_id, "name": "", "rotation": 0, "type": "", "visible": True,
            "width": w, "x": x, "y": y}


def polygon(object_id=9):
    shape = rect(0, 0, 0, 0, object_id)
    shape["polygon"] = [{"x": 0, "y": 0}, {"x": 100, "y": 0}, {"x": 0, "y": 100}]
    return shape


def tile_shapes(tile_id, *objects):
    return {"id": tile_id, "objectgroup": {"draworder": "index", "id": 2, "name": "", "objects": list(objects),
                                           "opacity": 1, "type": "objectgroup", "visible": True, "x": 0, "y": 0}}


def tileset(name, image, image_size, columns, count, tile=TILE, margin=0, spacing=0, tiles=None, firstgid=None):
    set_ = {}
    if firstgid is not None:
        set_["firstgid"] = firstgid
    set_.update({"columns": columns, "image": image, "imageheight": image_size[1], "imagewidth": image_size[0],
                 "margin": margin, "name": name, "spacing": spacing, "tilecount": count, "tileheight": tile,
                 "tilewidth": tile})
    if tiles:
        set_["tiles"] = tiles
    return set_


def external_tileset(set_):
    document = dict(set_)
    document.update({"tiledversion": "1.8.2", "type": "tileset", "version": "1.8"})
    return document


def tile_layer(layer_id, name, width, height, data, **extra):
    layer = {"data": data, "height": height, "id": layer_id, "name": name, "opacity": 1, "type": "tilelayer",
             "visible": True, "width": width, "x": 0, "y": 0}
    layer.update(extra)
    return layer


def encoded_layer(layer_id, name, width, height, ids, compression):
    raw = struct.pack("<%dI" % len(ids), *ids)
    if compression == "zlib":
        raw = zlib.compress(raw, 9)
    elif compression == "gzip":
        raw = gzip.compress(raw, 9, mtime=0)
    layer = tile_layer(layer_id, name, width, height, base64.b64encode(raw).decode("ascii"))
    layer["encoding"] = "base64"
    if compression:
        layer["compression"] = compression
    return layer


def object_layer(layer_id, name, objects):
    return {"draworder": "topdown", "id": layer_id, "name": name, "objects": objects, "opacity": 1,
            "type": "objectgroup", "visible": True, "x": 0, "y": 0}


def placed(object_id, template, x, y, size=True):
    placement = {"id": object_id, "template": template, "x": x, "y": y}
    if size:
        placement.update({"width": TILE, "height": TILE})
    return placement


def map_document(width, height, tilesets, layers):
    return {"compressionlevel": -1, "height": height, "infinite": False, "layers": layers, "nextlayerid": 20,
            "nextobjectid": 100, "orientation": "orthogonal", "renderorder": "right-down", "tiledversion": "1.8.2",
            "tileheight": TILE, "tilesets": tilesets, "tilewidth": TILE, "type": "map", "version": "1.8",
            "width": width}


TILES_SIZE = (4 * TILE, 2 * TILE)


def tiles_set(firstgid=1, tiles=None, image="images/tiles.png"):
    return tileset("tiles", image, TILES_SIZE, 4, 8, tiles=tiles, firstgid=firstgid)


# Fixtures ------------------------------------------------------------------

def grid_map():
    """Layer placement, collision shapes and group layers."""
    shapes = [
        tile_shapes(0, rect(0, 50, 100, 50), polygon()),        # one rectangle, one polygon
        tile_shapes(1, rect(0, 0, 100, 20, 1), rect(0, 80, 100, 20, 2)),  # two rectangles
        tile_shapes(2, rect(0, 0, 100, 100)),                     # overridden by the next entry
        tile_shapes(2, rect(0, 0, 50, 100)),
    ]
    layers = [
        tile_layer(1, "four", 4, 2, [1, 2, 3, 4, 5, 6, 7, 8]),
        {"id": 2, "layers": [tile_layer(3, "three", 3, 3, [0, 0, 0, 0, 1, 0, 0, 0, 0])], "name": "nested",
         "opacity": 1, "type": "group", "visible": True, "x": 0, "y": 0},
        tile_layer(4, "four again", 4, 2, [1, 0, 0, 0, 0, 0, 0, 0]),
        {"id": 5, "image": "images/tiles.png", "name": "picture", "opacity": 1, "type": "imagelayer",
         "visible": True, "x": 0, "y": 0},
    ]
    return map_document(4, 3, [tiles_set(tiles=shapes)], layers)


def parallax_map():
    """Parallax factors of a tile layer, of a group and its child (which
    multiply), and a map parallax origin at the map's centre."""
    near = tile_layer(1, "near", 4, 2, [2, 0, 0, 0, 0, 0, 0, 0])
    farther = tile_layer(3, "farther", 4, 2, [0, 0, 0, 0, 0, 0, 0, 3], parallaxx=0.5)
    group = {"id": 2, "layers": [farther], "name": "far", "opacity": 1, "type": "group", "visible": True,
             "x": 0, "y": 0, "parallaxx": 0.5, "parallaxy": 0.5}
    document = map_document(4, 2, [tiles_set()], [near, group])
    document.update({"parallaxoriginx": 2 * TILE, "parallaxoriginy": TILE})
    return document


def image_layer(layer_id, name, image, offset, **extra):
    layer = {"id": layer_id, "image": image, "name": name, "offsetx": offset[0], "offsety": offset[1],
             "opacity": 1, "type": "imagelayer", "visible": True, "x": 0, "y": 0}
    layer.update(extra)
    return layer


def image_layers_map():
    """A picture repeated along x, a half-transparent one placed once, and
    two that cannot be shown."""
    layers = [
        image_layer(1, "strip", "images/props.png", (0, 0), repeatx=True),
        image_layer(2, "veil", "images/props.png", (2 * TILE, TILE), opacity=0.5),
        image_layer(3, "lost", "images/none.png", (0, 0)),
        image_layer(4, "escaping", "../../../../etc/passwd.png", (0, 0)),
        image_layer(5, "unset", "", (0, 0)),
    ]
    return map_document(4, 2, [tiles_set()], layers)


def image_looks_map():
    """An image layer inside a group: the group's offset adds, its opacity and
    tint multiply, its parallax factors multiply; a hidden group's image
    layer is not drawn."""
    inside = image_layer(1, "inside", "images/props.png", (TILE, 0), opacity=0.5, parallaxx=0.5)
    group = {"id": 2, "layers": [inside], "name": "veiled", "offsetx": TILE // 2, "offsety": TILE // 4,
             "opacity": 0.5, "tintcolor": "#ff8040", "parallaxx": 0.5, "parallaxy": 0.25, "type": "group",
             "visible": True, "x": 0, "y": 0}
    hidden = {"id": 4, "layers": [image_layer(3, "unseen", "images/props.png", (0, 0))], "name": "hidden",
              "opacity": 1, "type": "group", "visible": False, "x": 0, "y": 0}
    document = map_document(4, 2, [tiles_set()], [group, hidden])
    document.update({"parallaxoriginx": TILE, "parallaxoriginy": TILE // 2})
    return document


def offsets_map():
    """Offsets in pixels ("offsetx", "offsety"), among a layer's "x" and "y", which are no offset."""
    layer = {"data": [1, 0, 0, 0], "height": 2, "id": 1, "name": "shifted", "offsetx": 5, "x": 1, "y": 2,
             "offsety": -1, "opacity": 1, "type": "tilelayer", "visible": True, "width": 2}
    return map_document(2, 2, [tiles_set()], [layer])


def two_sets_map():
    grid = tileset("grid", "images/grid10.png", (100, 100), 10, 100, tile=10, firstgid=1)
    return map_document(3, 1, [grid, {"firstgid": 101, "source": "tilesets/props.json"}],
                        [tile_layer(1, "mixed", 3, 1, [100, 101, 102])])


def props_tileset():
    return external_tileset(tileset("props", "../images/props.png", (2 * TILE, TILE), 2, 2,
                                    tiles=[tile_shapes(1, rect(0, 0, 100, 100))]))


ENCODED_IDS = [1, 2, 0, 4, 5 | FLIP_H, 0, 7 | FLIP_V | FLIP_D, 8]


def encodings_map():
    layers = [tile_layer(1, "array", 4, 2, ENCODED_IDS)]
    for index, compression in enumerate(["", "zlib", "gzip"], start=2):
        layers.append(encoded_layer(index, compression or "base64", 4, 2, ENCODED_IDS, compression))
    return map_document(4, 2, [tiles_set()], layers)


def flips_map():
    """Tile 0 (four quadrants, a collision rectangle over its top-left quarter) in every orientation."""
    shapes = [tile_shapes(0, rect(0, 0, 50, 25))]
    ids = [1, 1 | FLIP_H, 1 | FLIP_V, 1 | FLIP_D, 1 | FLIP_H | FLIP_V | FLIP_D]
    return map_document(5, 1, [tiles_set(tiles=shapes)], [tile_layer(1, "flips", 5, 1, ids)])


def spaced_map():
    spaced = tileset("spaced", "images/spaced.png", (2 * 3 + 2 * TILE + 4, 2 * 3 + TILE), 2, 2, margin=3, spacing=4,
                     firstgid=1)
    return map_document(2, 1, [spaced], [tile_layer(1, "spaced", 2, 1, [1, 2])])


EDITOR_GROUND = [0, 0, 0, 0, 0, 0,
                 0, 2, 0, 0, 3 | FLIP_H, 0,
                 1, 1, 1 | FLIP_H, 2 | FLIP_V, 1 | FLIP_D, 1]
EDITOR_DECOR = [0, 4, 0, 0, 0, 5 | FLIP_H | FLIP_V] + [0] * 12
EDITOR_ROCK = (1, "templates/Rock.json", 100, 300)


def editor_map():
    """What a designer would save: an external tile set with collision shapes, compressed data, flips, a template."""
    layers = [encoded_layer(1, "ground", 6, 3, EDITOR_GROUND, "zlib"),
              tile_layer(2, "decor", 6, 3, EDITOR_DECOR),
              object_layer(3, "objects", [placed(*EDITOR_ROCK)])]
    return map_document(6, 3, [{"firstgid": 1, "source": "tilesets/ground.json"}], layers)


def editor_tmx():
    def data(ids):
        packed = base64.b64encode(zlib.compress(struct.pack("<%dI" % len(ids), *ids), 9)).decode("ascii")
        return '<data encoding="base64" compression="zlib">%s</data>' % packed
    object_id, template_path, x, y = EDITOR_ROCK
    return "\n".join([
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" width="6" '
        'height="3" tilewidth="%d" tileheight="%d" infinite="0" nextlayerid="20" nextobjectid="100">' % (TILE, TILE),
        ' <tileset firstgid="1" source="tilesets/ground.json"/>',
        ' <layer id="1" name="ground" width="6" height="3">%s</layer>' % data(EDITOR_GROUND),
        ' <layer id="2" name="decor" width="6" height="3">%s</layer>' % data(EDITOR_DECOR),
        ' <objectgroup id="3" name="objects">',
        '  <object id="%d" template="%s" x="%d" y="%d" width="%d" height="%d"/>' % (object_id, template_path, x, y,
                                                                                  TILE, TILE),
        ' </objectgroup>',
        '</map>', ''])


def ground_tileset():
    shapes = [tile_shapes(0, rect(0, 0, 100, 40)), tile_shapes(1, rect(10, 10, 30, 80), polygon()),
              tile_shapes(2, rect(0, 50, 100, 50))]
    return external_tileset(tileset("ground", "../images/tiles.png", TILES_SIZE, 4, 8, tiles=shapes))


def templates_map():
    objects = [
        placed(1, "templates/Rock.json", 100, 300),
        placed(2, "templates/Rock_Kept.json", 500, 500),
        placed(3, "templates/Rock_Moved.json", 200, 200),
        placed(4, "templates/Dragon.json", 0, 100),
        placed(5, "templates/Broken_Member.json", 300, 100),
        {"id": 6, "x": 0, "y": 0, "width": 10, "height": 10},
        placed(7, "templates/Rock.json", 900, 1000, size=False),
        placed(8, "../outside.json", 0, 0),
        placed(9, "templates/Missing.json", 0, 0),
    ]
    return map_document(10, 10, [], [object_layer(1, "objects", objects)])


def zstd(raw):
    """zstd through the command-line tool (Python has no zstd module here); level 19 for fixed output."""
    return subprocess.run(["zstd", "-q", "-19", "-c"], input=raw, stdout=subprocess.PIPE, check=True).stdout


def group(layer_id, name, children, **extra):
    layer = {"id": layer_id, "layers": children, "name": name, "opacity": 1, "type": "group", "visible": True,
             "x": 0, "y": 0}
    layer.update(extra)
    return layer


def looks_map():
    """Visibility, opacity, tint and offsets of layers and of a group for its children."""
    shapes = [tile_shapes(0, rect(0, 0, 100, 100))]
    layers = [
        tile_layer(1, "hidden", 2, 1, [1, 0], visible=False),
        tile_layer(2, "faded", 2, 1, [0, 2], opacity=0.5, tintcolor="#ff0000"),
        group(3, "moved", [tile_layer(4, "inner", 2, 1, [3, 0], offsetx=10, opacity=0.5)],
              offsetx=100, offsety=50, opacity=0.5, tintcolor="#8000ff00"),
        group(5, "hidden group", [tile_layer(6, "under hidden", 2, 1, [0, 4])], visible=False),
    ]
    return map_document(2, 1, [tiles_set(tiles=shapes)], layers)


def sizes_map():
    """Tiles of other sizes than the grid, a tile offset, a key colour, an image collection and tile objects."""
    wide = tileset("wide", "images/wide.png", (4 * TILE, TILE), 2, 2, firstgid=20)
    wide.update({"tilewidth": 2 * TILE, "tileheight": TILE, "tileoffset": {"x": 10, "y": -20}})
    keyed = tileset("keyed", "images/keyed.png", (TILE, TILE), 1, 1, firstgid=30)
    keyed["transparentcolor"] = "#ff00ff"
    singles = {"columns": 0, "firstgid": 40, "grid": {"height": 1, "orientation": "orthogonal", "width": 1},
               "margin": 0, "name": "singles", "spacing": 0, "tilecount": 2, "tileheight": 150, "tilewidth": 100,
               "tiles": [{"id": 0, "image": "images/single_a.png", "imageheight": 150, "imagewidth": 50},
                         {"id": 5, "image": "images/single_b.png", "imageheight": 100, "imagewidth": 100}]}
    flipped = {"gid": 45 | FLIP_H, "height": 50, "id": 1, "name": "turned", "rotation": 90, "type": "",
               "visible": True, "width": 50, "x": 100, "y": 200}
    natural = {"gid": 40, "height": 0, "id": 2, "name": "natural", "rotation": 0, "type": "", "visible": True,
               "width": 0, "x": 0, "y": 100}
    unseen = {"gid": 40, "height": 150, "id": 3, "name": "unseen", "rotation": 0, "type": "", "visible": False,
              "width": 50, "x": 0, "y": 0}
    layers = [tile_layer(1, "sized", 4, 2, [20, 0, 0, 30, 0, 0, 40, 45]),
              object_layer(2, "props", [flipped, natural, unseen]),
              dict(object_layer(3, "in order", [dict(flipped, id=4), dict(natural, id=5)]), draworder="index")]
    return map_document(4, 2, [tiles_set(), wide, keyed, singles], layers)


def turned_sizes_map():
    """A 200 x 100 tile in all eight orientations, one to every other row of a 100-pixel grid."""
    wide = tileset("two tone", "images/two_tone.png", (2 * TILE, TILE), 1, 1, firstgid=1)
    wide.update({"tilewidth": 2 * TILE, "tileheight": TILE})
    flips = [0, FLIP_H, FLIP_V, FLIP_H | FLIP_V, FLIP_D, FLIP_D | FLIP_H, FLIP_D | FLIP_V, FLIP_D | FLIP_H | FLIP_V]
    data = []
    for flip in flips:
        data += [0] * 5
        data += [0, 1 | flip, 0, 0, 0]
    return map_document(5, 2 * len(flips), [wide], [tile_layer(1, "turned", 5, 2 * len(flips), data)])


def infinite_map():
    """Two chunks, one left of the origin, in zstd-compressed base64."""
    def chunk(x, y, ids):
        packed = base64.b64encode(zstd(struct.pack("<%dI" % len(ids), *ids))).decode("ascii")
        return {"data": packed, "height": 2, "width": 2, "x": x, "y": y}
    layer = {"chunks": [chunk(-2, 0, [1, 0, 0, 2]), chunk(0, 0, [0, 3, 4, 0])], "compression": "zstd",
             "encoding": "base64", "height": 2, "id": 1, "name": "chunks", "opacity": 1, "startx": -2, "starty": 0,
             "type": "tilelayer", "visible": True, "width": 4, "x": 0, "y": 0}
    rock = {"gid": 1, "height": 100, "id": 1, "name": "origin", "rotation": 0, "type": "", "visible": True,
            "width": 100, "x": 0, "y": 100}
    document = map_document(4, 2, [tiles_set()], [layer, object_layer(2, "objects", [rock])])
    document["infinite"] = True
    return document


def refused_map(orientation="orthogonal", tile=TILE):
    document = map_document(2, 1, [tiles_set()], [tile_layer(1, "ground", 2, 1, [1, 2])])
    document["orientation"] = orientation
    document["tilewidth"] = tile
    return document


def shapes_map():
    """Shape and point objects kept by name, a text object refused, tile collisions other than rectangles."""
    def shape(object_id, name, x, y, w, h, **extra):
        entry = rect(x, y, w, h, object_id)
        entry["name"] = name
        entry.update(extra)
        return entry
    objects = [
        shape(1, "zone", 100, 50, 200, 100, type="Zone"),
        shape(2, "spawn", 50, 150, 0, 0, point=True),
        shape(3, "pond", 0, 0, 100, 50, ellipse=True),
        shape(4, "path", 100, 100, 0, 0, polyline=[{"x": 0, "y": 0}, {"x": 100, "y": -50}]),
        shape(5, "sign", 0, 0, 100, 20, text={"text": "Hello", "wrap": True}),
        shape(6, "turned zone", 0, 0, 100, 50, rotation=90),
        # Tile objects of the tile with a rectangle: scaled, then turned.
        {"gid": 1, "height": 100, "id": 7, "name": "", "rotation": 0, "type": "", "visible": True, "width": 200,
         "x": 200, "y": 200},
        {"gid": 1, "height": 100, "id": 8, "name": "", "rotation": 90, "type": "", "visible": False, "width": 100,
         "x": 0, "y": 200},
    ]
    ellipse = dict(rect(0, 0, 50, 50), ellipse=True)
    collisions = [tile_shapes(0, ellipse, rect(0, 0, 100, 10, 2)),
                  tile_shapes(1, dict(rect(50, 0, 50, 20), rotation=90))]
    layers = [tile_layer(1, "ground", 4, 2, [1, 2, 0, 0, 0, 0, 0, 0]), object_layer(2, "markers", objects)]
    return map_document(4, 2, [tiles_set(tiles=collisions)], layers)


def tile_templates_map():
    """Templates that are Tiled's own (a tile object in .tj and .tx, a point), a detached one, one of a foreign set."""
    objects = [
        {"id": 1, "template": "templates/Bush.tj", "x": 0, "y": 100},
        {"id": 2, "template": "templates/Bush.tx", "x": 100, "y": 100, "width": 50},
        {"id": 3, "template": "templates/Marker.tj", "x": 250, "y": 50},
        {"gid": 1, "height": 100, "id": 4, "name": "Rock", "rotation": 0, "type": "Rock", "visible": True,
         "width": 100, "x": 300, "y": 100},
        {"id": 5, "template": "templates/Lost.tj", "x": 0, "y": 0},
    ]
    sets = [{"firstgid": 1, "source": "tilesets/ground.json"}, {"firstgid": 101, "source": "tilesets/ground.tsx"}]
    return map_document(4, 1, sets, [object_layer(1, "objects", objects)])


def tile_template(source, gid, name):
    return {"object": {"gid": gid, "height": TILE, "id": 1, "name": name, "rotation": 0, "type": "",
                       "visible": True, "width": TILE},
            "tileset": {"firstgid": 1, "source": source}, "type": "template"}


BUSH_TX = """<?xml version="1.0" encoding="UTF-8"?>
<template>
 <tileset firstgid="1" source="../tilesets/ground.tsx"/>
 <object name="bush" gid="2" width="100" height="100"/>
</template>
"""


def tiled_exports():
    """The XML forms of a few fixtures, written by the Tiled editor itself when it is installed."""
    if not shutil.which("tiled"):
        print("tiled is not installed: the XML fixtures are left as they are")
        return
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    # The editor writes an infinite map in its own chunks of 16 x 16.
    for source, target in [("looks.json", "looks.tmx"), ("sizes.json", "sizes.tmx"), ("infinite.json", "infinite.tmx"),
                           ("parallax.json", "parallax.tmx"), ("image_looks.json", "image_looks.tmx")]:
        subprocess.run(["tiled", "--export-map", "tmx", os.path.join(OUT, source), os.path.join(OUT, target)],
                       env=env, check=True, stderr=subprocess.DEVNULL)
    subprocess.run(["tiled", "--export-tileset", "tsx", os.path.join(OUT, "tilesets/ground.json"),
                    os.path.join(OUT, "tilesets/ground.tsx")], env=env, check=True, stderr=subprocess.DEVNULL)
    # The editor map with its tile set in the XML format too.
    with open(os.path.join(OUT, "editor.tmx")) as tmx:
        text = tmx.read().replace("tilesets/ground.json", "tilesets/ground.tsx")
    with open(os.path.join(OUT, "editor_xml.tmx"), "w") as out:
        out.write(text)


def malformed_map():
    layers = [
        tile_layer(1, "short", 4, 2, [1, 2, 3]),
        tile_layer(2, "beyond", 2, 1, [50, 1]),
        tile_layer(3, "no width", 0, 2, [1, 1]),
        encoded_layer(4, "broken base64", 2, 1, [1, 1], ""),
        tile_layer(5, "wrong types", "2", 1, [1, 1], offsetx="left"),
        tile_layer(6, "not ids", 2, 1, [1, "two"]),
        {"id": 7, "name": "objects", "objects": [5, {"template": 7}], "type": "objectgroup", "x": 0, "y": 0},
        7,
    ]
    layers[3]["data"] = "@@not base64@@"
    sets = [tiles_set(), 5, {"firstgid": 20, "source": "../outside.json"},
            tileset("escaping", "../../secret.png", (100, 100), 1, 1, firstgid=30)]
    sets[0]["tilewidth"] = "wide"  # falls back to the map's grid
    return map_document(4, 2, sets, layers)


def template(kind_object_type, members, size=TILE):
    document = {"object": {"height": size, "id": 1, "name": kind_object_type, "rotation": 0,
                           "type": kind_object_type, "visible": True, "width": size},
                "type": "template"}
    document.update(members)
    return document


ARCHETYPE_FILES = {
    # Level objects, which the maps also place as templates.
    "Rock.json": template("Rock", {"Rock": {"_name": "Rock", "_x": 1, "_y": 2}}),
    "Rock_Kept.json": template("Rock", {"Rock": {"_name": "Kept", "_x": 7, "_y": 8, "updatePos": False}}),
    "Rock_Moved.json": template("Rock", {"Rock": {"_name": "Moved", "_x": 7, "_y": 8, "updatePos": True}}),
    "Dragon.json": template("Dragon", {"Dragon": {"_name": "Smaug"}}),
    "Broken_Member.json": template("Rock", {"Rock": 5, "Checkpoint": {}}),
    "Moving_Platform_LR.json": {"Moving_Platform": {"_name": "P", "scl_x": 2, "scl_y": 0.5, "pos_x": 3, "pos_y": 4,
                                                    "rad_x": 1.5, "rad_y": 0, "vel_x": 0.2, "vel_y": 0,
                                                    "max_t": 500}},
    "Goop.json": {"Goop": {"_name": "Goop", "scl_x": 4, "scl_y": 1, "pos_x": -2, "pos_y": -3}},
    "Mushroom_Up.json": {"Mushroom": {"_name": "M", "_x": 1, "_y": -1, "bounce": 1.2, "bounceAngle": 90}},
    "Mushroom_Left.json": {"Mushroom": {"_name": "M", "bounceAngle": 120}},
    "Mushroom_Leaning.json": {"Mushroom": {"_name": "M", "bounceAngle": 45}},
    "Wall.json": {"Wall": {"_name": "Wall_A", "_x": 1, "_y": 2, "_height": 3}},
    "Wall_WrongTypes.json": {"Wall": {"_name": 7, "_x": "1", "_y": 2, "_height": True}},
    "Collectable.json": {"Collectable": {"_name": "Leaf", "_x": 0.5, "_y": 1.5}},
    "Collectable_Unnamed.json": {"Collectable": {"_x": 2}},
    "Slime.json": {"Slime": {"mass": 0.4, "scale": {"_x": 0.6}, "position": {"_x": -5, "_y": 2},
                             "jump_height": 0.7}},
    "Dryad.json": {"Dryad": {"_name": "Dryad"}},
    "Checkpoint.json": template("Checkpoint", {"Checkpoint": {}}),
    "No_Member.json": {"Other": {"_name": "x"}},
    # Menu widgets.
    "UI/Music_Med_Button.json": {"Button": {"_name": "Music_Med_Button", "_x": 1, "_y": 2, "_scale_x": 3,
                                            "_scale_y": 0.5, "_text": "UI/Text/med.png", "_depth": 1,
                                            "_event": {"_primary": "onButtonAudioSwitch",
                                                       "_secondary": "onMenuChange"},
                                            "_data": {"_primary": 2, "_secondary": 1},
                                            "_clicked_sfx": "Menu_SelectMove", "_is_instant": True}},
    "UI/Play_Button.json": {"Button": {"_name": "Play", "_event": {"_primary": "onSceneChangee"},
                                       "_data": {"_primary": 11, "_secondary": 1.5}, "_is_instant": 1}},
    "UI/Title_TextBox.json": {"TextBox": {"_name": "Title", "_x": -1, "_y": 3, "_scale_x": 2, "_text": "UI/Text/title.png"}},
    "UI/Leaf_Icon.json": {"Icon": {"_name": "VFX/leaf_gold_collectable.png", "_x": 1, "_y": 1, "_scale_x": 0.5,
                                   "_depth": 3, "_vel_x": 0.5, "_t_max": 1000}},
    "UI/Still_Icon.json": {"Icon": {"_name": "VFX/sparkle.png", "_x": -1}},
    "UI/Escaping_Icon.json": {"Icon": {"_name": "../../../../etc/hostname.png"}},
    "UI/Volume_Slider.json": {"Slider": {"_name": "Volume", "_vca": "Music"}},
}


def main():
    write_image("images/tiles.png", tiles_image())
    write_image("images/spaced.png", spaced_image())
    write_image("images/grid10.png", grid_image())
    write_image("images/props.png", props_image())
    write_json("grid.json", grid_map())
    write_json("offsets.json", offsets_map())
    write_json("parallax.json", parallax_map())
    write_json("image_layers.json", image_layers_map())
    write_json("image_looks.json", image_looks_map())
    write_json("two_sets.json", two_sets_map())
    write_json("tilesets/props.json", props_tileset())
    write_json("encodings.json", encodings_map())
    write_json("flips.json", flips_map())
    write_json("spaced.json", spaced_map())
    write_json("editor.json", editor_map())
    with open(os.path.join(OUT, "editor.tmx"), "w") as out:
        out.write(editor_tmx())
    write_json("tilesets/ground.json", ground_tileset())
    write_json("templates.json", templates_map())
    write_json("malformed.json", malformed_map())
    write_image("images/wide.png", wide_image())
    write_image("images/keyed.png", keyed_image())
    write_image("images/two_tone.png", two_tone_image())
    write_image("images/single_a.png", single_image((50, 150), (255, 255, 0)))
    write_image("images/single_b.png", single_image((100, 100), (0, 255, 255)))
    write_json("looks.json", looks_map())
    write_json("sizes.json", sizes_map())
    write_json("infinite.json", infinite_map())
    write_json("turned_sizes.json", turned_sizes_map())
    write_json("isometric.json", refused_map(orientation="isometric"))
    write_json("no_tile_size.json", refused_map(tile=0))
    write_json("shapes.json", shapes_map())
    for name, document in ARCHETYPE_FILES.items():
        write_json("templates/" + name, document)
    with open(os.path.join(OUT, "templates", "Broken.json"), "w") as out:
        out.write('{"Wall": {"_name": "half"\n')
    with open(os.path.join(OUT, "templates", "Not_Object.json"), "w") as out:
        out.write('[1, 2, 3]\n')
    write_json("tile_templates.json", tile_templates_map())
    write_json("templates/Bush.tj", tile_template("../tilesets/ground.json", 3, "bush"))
    write_json("templates/Lost.tj", tile_template("../tilesets/props.json", 1, "lost"))
    write_json("templates/Marker.tj", {"object": {"height": 0, "id": 1, "name": "spawn", "point": True, "rotation": 0,
                                                  "type": "", "visible": True, "width": 0}, "type": "template"})
    with open(os.path.join(OUT, "templates", "Bush.tx"), "w") as out:
        out.write(BUSH_TX)
    with open(os.path.join(OUT, "broken.tmx"), "w") as out:
        out.write('<?xml version="1.0"?>\n<map width="2" height="1"><layer name="cut"\n')
    tiled_exports()


if __name__ == "__main__":
    main()
