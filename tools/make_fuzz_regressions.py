#!/usr/bin/env python3
"""Writes the hand-made hostile inputs of tests/data/fuzz/<reader>/.

Each stands for a class of fault a reader once had (crash, undefined
behaviour, use after free, runaway allocation, a path out of the asset
folders). Inputs the fuzzer finds are copied into the same folders as they
are; this script only remakes its own files."""
import json
import pathlib
import struct
import zlib

root = pathlib.Path(__file__).resolve().parent.parent
out = root / "tests" / "data" / "fuzz"

BONES = [{"name": "root"}, {"name": "body", "parent": "root"}]
SLOTS = [{"name": "a", "bone": "root"}, {"name": "b", "bone": "body"}]


def skeleton(**parts):
    document = {"skeleton": {"spine": "4.2.0"}, "bones": BONES, "slots": SLOTS}
    document.update(parts)
    return json.dumps(document)


def mesh(**fields):
    entry = {"type": "mesh", "uvs": [0, 0, 1, 0, 1, 1], "vertices": [0, 0, 10, 0, 10, 10], "triangles": [0, 1, 2],
             "hull": 3}
    entry.update(fields)
    return entry


def skin(attachments):
    return [{"name": "default", "attachments": attachments}]


def write(reader, name, data):
    folder = out / reader
    folder.mkdir(parents=True, exist_ok=True)
    (folder / name).write_bytes(data.encode() if isinstance(data, str) else data)


# Values of the wrong JSON type where an object (or number, string) belongs.
write("skeleton_json", "bone_is_a_number.json", '{"bones": [5]}')
write("skeleton_json", "slot_is_a_string.json", skeleton(slots=["a"]))
write("skeleton_json", "skin_entry_is_a_number.json", skeleton(skins=[7]))
write("skeleton_json", "header_fields_of_wrong_types.json",
      json.dumps({"skeleton": {"spine": 4, "x": "left"}, "bones": [{"name": 3}]}))
write("skeleton_json", "draw_order_offset_not_an_object.json",
      skeleton(animations={"walk": {"drawOrder": [{"time": 0, "offsets": [3]}]}}))
# The same attachment key twice in one skin slot, the first a linked mesh.
write("skeleton_json", "linked_mesh_replaced_by_its_duplicate.json",
      '{"skeleton": {"spine": "4.2.0"}, "bones": [{"name": "root"}], "slots": [{"name": "a", "bone": "root"}],'
      ' "skins": [{"name": "default", "attachments": {"a": {'
      '"base": ' + json.dumps(mesh()) + ','
      '"copy": {"type": "linkedmesh", "parent": "base"},'
      '"copy": {"type": "region"}}}}]}')
# Integers near the limit of int.
write("skeleton_json", "influence_count_huge.json",
      skeleton(skins=skin({"a": {"m": mesh(vertices=[3e9, 0, 0, 0, 1] * 3)}})))
write("skeleton_json", "bone_index_huge.json",
      skeleton(skins=skin({"a": {"m": mesh(vertices=[1, 2147483647, 0, 0, 1] * 3)}})))
write("skeleton_json", "hull_at_int_limit.json", skeleton(skins=skin({"a": {"m": mesh(hull=2147483647)}})))
write("skeleton_json", "draw_order_offset_at_int_limit.json",
      skeleton(animations={"walk": {"drawOrder": [{"time": 0, "offsets": [{"slot": "a", "offset": 2147483647}]}]}}))
write("skeleton_json", "number_beyond_float.json", skeleton(bones=[{"name": "root", "x": 1e300}]))
# Nesting deep enough to overflow a recursive parser's stack.
write("skeleton_json", "deep_nesting.json", '{"bones": ' + "[" * 100000 + "]" * 100000 + "}")

# Atlas offsets at the ends of int, used by a mesh and a region.
write("skeleton_with_atlas", "offsets_at_int_extremes.pair",
      b"page.png\nsize: 64,64\ncap\nbounds: 0,0,16,16\n"
      b"offsets: -2147483648,-2147483648,2147483647,2147483647\n\0" +
      skeleton(slots=[{"name": "a", "bone": "root", "attachment": "m"}],
               skins=skin({"a": {"m": mesh(path="cap"), "r": {"type": "region", "path": "cap"}}})).encode())

write("atlas", "region_near_int_limit.atlas",
      "page.png\nsize: 64,64\nhead\n  bounds: 2147483600, 2147483600, 1000, 1000\n")
write("atlas", "region_outside_its_page.atlas", "page.png\nsize: 64,64\nhead\nbounds: 60,0,16,16\n")
write("atlas", "page_outside_the_assets.atlas", "../../../../etc/passwd\nsize: 64,64\nhead\nbounds: 0,0,8,8\n")
write("atlas", "negative_size.atlas", "page.png\nsize: 64,64\nhead\nbounds: 0,0,-16,16\n")


def bank_with_sound(name):
    """The tests' tone bank with its "beep.wav" renamed (same length) and its
    header's size and checksum made to match again."""
    data = bytearray((root / "tests" / "data" / "audio" / "Tones.bank").read_bytes())
    at = data.index(b"beep.wav")
    assert len(name) == 8
    data[at:at + 8] = name.encode()
    payload = bytes(data[16:])
    data[8:16] = struct.pack("<II", len(payload), zlib.crc32(payload))
    return bytes(data)


write("bank", "sound_path_absolute.bank", bank_with_sound("/etc/pas"))
write("bank", "sound_path_climbs_out.bank", bank_with_sound("../../.."))
write("bank_payload", "sound_path_climbs_out.bank", bank_with_sound("../../.."))

write("guid_list", "bank_outside_the_banks_folder.txt",
      "{11111111-1111-1111-1111-111111111111} bank:/../../../etc/passwd\n")
write("guid_list", "bank_absolute.txt", "{11111111-1111-1111-1111-111111111111} bank://etc/passwd\r\n")


# Level files: paths out of the data folder, sizes at the int limit, values
# of the wrong types.
write("tiled_map", "tileset_source_climbs_out.json", json.dumps({
    "width": 2, "height": 1, "tilewidth": 100, "tileheight": 100,
    "tilesets": [{"firstgid": 1, "source": "../../../../etc/passwd"}],
    "layers": [{"type": "tilelayer", "name": "t", "width": 2, "height": 1, "data": [1, 2]}]}))
write("tiled_map", "sizes_at_int_limit.json", json.dumps({
    "width": 2147483647, "height": 2147483647, "tilewidth": 2147483647, "tileheight": 100,
    "tilesets": [{"firstgid": 2147483647, "columns": 2147483647, "tilecount": 2147483647, "image": "images/tiles.png"}],
    "layers": [{"type": "tilelayer", "name": "t", "width": 2147483647, "height": 2, "data": [4294967295, 1]}]}))
write("tiled_map", "values_of_wrong_types.json", json.dumps({
    "width": "2", "height": [1], "tilesets": {"a": 1}, "layers": [7, {"type": 3, "objects": "x"}]}))
write("archetype", "rock_of_wrong_types.json", bytes([1]) + json.dumps({"Rock": [1, 2], "type": 5}).encode())
write("archetype", "slime_not_an_object.json", bytes([6]) + b"[[[[[[[[]]]]]]]]")
write("widget", "button_of_wrong_types.json", bytes([0]) + json.dumps({"Button": {"_name": 3, "_x": "left"}}).encode())


def png(width, height):
    """A PNG header that claims the size, with no pixels behind it."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) + \
        chunk(b"IEND", b"")


write("image", "png_wider_than_16_bits.png", png(70000, 1))
write("image", "png_claims_gigapixels.png", png(50000, 50000))
write("image", "gif_claims_gigapixels.png", b"GIF89a" + struct.pack("<HH", 65535, 65535) + b"\x00\x00\x00;")
write("image", "pnm_claims_gigapixels.png", b"P6\n100000 100000\n255\n\x00\x00\x00")
write("image", "tga_by_name.tga", b"\x00\x00\x02" + b"\x00" * 9 + struct.pack("<HH", 65535, 65535) + b"\x20\x00")
write("image", "empty.png", b"")

# Settings files: the wrong shapes where members belong, nesting deep enough
# to exhaust a recursive writer, a window out of range.
write("settings", "members_of_wrong_types.json", json.dumps(
    {"audio": {"music": {"volume": 7, "muted": "yes"}, "allMuted": []}, "window": {"fullscreen": 1, "x": "left"},
     "bindings": {"Jump": [1, 2], "Duck": "S"}}))
write("settings", "nested_deep_inside.json", '{"later": ' + "[" * 5000 + "]" * 5000 + "}")
write("settings", "window_out_of_range.json", json.dumps({"window": {"x": 0, "y": 0, "width": 2 ** 31, "height": -1}}))
write("settings", "not_an_object.json", "[true]")
