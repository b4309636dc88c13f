/*
 * Walks pugixml trees to build maps, tile sets and templates. Each ReadXml function owns its
 * document, and the nodes passed around are handles into it, so whatever outlives the call is
 * copied into the model. For a map, ReadChildren and ReadLayer call each other down through the
 * groups, and ReadTileIds picks between CSV, base64 and one element per cell. A lookup on an
 * absent node gives another empty node or attribute, which is why many reads need no test first.
 * JsonFields serves here only to take the notes.
 */
#include "core/JsonFields.h"
#include "levels/TileData.h"
#include "levels/TiledReaders.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>

// Tiled's XML formats (.tmx maps, .tsx tile sets, .tx templates) read into the
// same model as its JSON ones. Problems are noted like the JSON reader's, so
// both formats give the same trace lines.
namespace Tovel::tld {

namespace {

using Node = pugi::xml_node;

// Parses the text; the root element must be `root`.
Node Parse(pugi::xml_document& document, const std::string& text, const char* root, JsonFields& report)
{
    // load_buffer copies the text, so the nodes depend on `document` and not on `text`. Both
    // failures give an empty node, which callers must test.
    const pugi::xml_parse_result parsed = document.load_buffer(text.data(), text.size());
    if (!parsed) {
        report.Note(std::string("is not valid XML (") + parsed.description() + " at byte " +
                    std::to_string(parsed.offset) + ")");
        return {};
    }
    const Node node = document.child(root);
    if (!node)
        report.Note(std::string("has no <") + root + "> element");
    return node;
}

// A number attribute, or `fallback` when missing; a value that is not a
// finite number is noted and treated as missing.
float Number(JsonFields& report, const Node& node, const char* key, float fallback)
{
    const pugi::xml_attribute attribute = node.attribute(key);
    if (!attribute)
        return fallback;
    const char* text = attribute.value();
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    // Refuses text without digits, text with something after the number ("12px"), and "nan", "inf"
    // or overflowing values such as "1e50". WholeNumber depends on the last check, since clamping
    // does not remove a NaN.
    if (end == text || *end != '\0' || !std::isfinite(value)) {
        report.Note(std::string("\"") + key + "\" is not a number; treated as missing");
        return fallback;
    }
    return value;
}

// The bounds are exact in float and inside int's range, so the cast is defined; it cuts toward
// zero, "32.9" giving 32.
int WholeNumber(JsonFields& report, const Node& node, const char* key, int fallback = 0)
{
    return static_cast<int>(std::clamp(Number(report, node, key, static_cast<float>(fallback)), -2.0e9f, 2.0e9f));
}

// pugixml goes by the value's first character, so "1" and "true" are both true and "0" is false.
// No note is made for other text; it reads as false.
bool Flag(const Node& node, const char* key, bool fallback)
{
    const pugi::xml_attribute attribute = node.attribute(key);
    return attribute ? attribute.as_bool(fallback) : fallback;
}

// The fallback is for a missing attribute only; one that is present but empty gives an empty
// string.
std::string Text(const Node& node, const char* key, const std::string& fallback = "")
{
    const pugi::xml_attribute attribute = node.attribute(key);
    return attribute ? attribute.value() : fallback;
}

// "x,y x,y ..." of a polygon or polyline.
std::vector<std::array<float, 2>> ReadPoints(const char* text)
{
    // Takes one pair per turn: "0,0 32,16" gives (0, 0) and (32, 16). The first malformed pair
    // ends the list and the points before it are kept, without a note. A missing attribute arrives
    // as empty text and gives no points.
    std::vector<std::array<float, 2>> points;
    const char* at = text;
    while (*at) {
        char* end = nullptr;
        const float x = std::strtof(at, &end);
        if (end == at || *end != ',')
            break;
        at = end + 1;
        const float y = std::strtof(at, &end);
        if (end == at)
            break;
        // strtof also accepts "inf" and "nan"; such a pair is left out, but reading goes on after
        // it.
        if (std::isfinite(x) && std::isfinite(y))
            points.push_back({x, y});
        at = end;
        while (*at == ' ')
            ++at;
    }
    return points;
}

// Shapes are child elements here rather than keys, while the result follows the JSON reader: the
// same fallback from "type" to "class" and the same order of shapes. The has-flags at the end are
// what WithTemplate merges by.
MapObject ReadObject(JsonFields& report, const Node& object)
{
    MapObject read;
    read.id = WholeNumber(report, object, "id");
    read.templatePath = Text(object, "template");
    read.name = Text(object, "name");
    read.type = Text(object, "type", Text(object, "class"));
    read.x = Number(report, object, "x", 0.0f);
    read.y = Number(report, object, "y", 0.0f);
    read.width = Number(report, object, "width", 0.0f);
    read.height = Number(report, object, "height", 0.0f);
    read.rotation = Number(report, object, "rotation", 0.0f);
    read.visible = Flag(object, "visible", true);
    // Read as unsigned, because flip bits put the id beyond what WholeNumber can hold: 2147483649
    // is tile 1 flipped horizontally. A missing attribute gives 0, an empty cell.
    read.gid = object.attribute("gid").as_uint(0);
    if (const Node polygon = object.child("polygon")) {
        read.shape = ShapeKind::Polygon;
        read.points = ReadPoints(polygon.attribute("points").value());
    } else if (const Node polyline = object.child("polyline")) {
        read.shape = ShapeKind::Polyline;
        read.points = ReadPoints(polyline.attribute("points").value());
    } else if (object.child("ellipse")) {
        read.shape = ShapeKind::Ellipse;
    } else if (object.child("point")) {
        read.shape = ShapeKind::Point;
    } else if (object.child("text")) {
        read.shape = ShapeKind::Text;
    }
    // Presence is recorded apart from the value, so that an attribute written with its default
    // still wins over the template.
    read.hasName = static_cast<bool>(object.attribute("name"));
    read.hasType = object.attribute("type") || object.attribute("class");
    read.hasWidth = static_cast<bool>(object.attribute("width"));
    read.hasHeight = static_cast<bool>(object.attribute("height"));
    read.hasRotation = static_cast<bool>(object.attribute("rotation"));
    read.hasVisible = static_cast<bool>(object.attribute("visible"));
    read.hasGid = read.gid != 0;
    // A rectangle has no element of its own, so it cannot be told from a shape left out and is
    // taken as left out.
    read.hasShape = read.shape != ShapeKind::Rectangle;
    return read;
}

// Looks at direct children only, so calling it on a group does not pick up the objects of the
// layers inside.
std::vector<MapObject> ReadObjects(JsonFields& report, const Node& group)
{
    std::vector<MapObject> objects;
    for (const Node object : group.children("object"))
        objects.push_back(ReadObject(report, object));
    return objects;
}

// The sheet's image, its transparent color and the tile offset sit in child elements here, not in
// attributes. firstgid is left to the caller, as a tile set's own file has none.
void ReadTileSetKeys(JsonFields& report, const Node& set, TileSetFile& read)
{
    read.source = Text(set, "source", read.source);
    read.name = Text(set, "name");
    read.columns = WholeNumber(report, set, "columns");
    read.tilewidth = WholeNumber(report, set, "tilewidth");
    read.tileheight = WholeNumber(report, set, "tileheight");
    read.tilecount = WholeNumber(report, set, "tilecount");
    read.margin = WholeNumber(report, set, "margin");
    read.spacing = WholeNumber(report, set, "spacing");
    read.objectalignment = Text(set, "objectalignment");
    if (const Node offset = set.child("tileoffset")) {
        read.tileoffsetX = WholeNumber(report, offset, "x");
        read.tileoffsetY = WholeNumber(report, offset, "y");
    }
    // child() finds direct children only, so the image of a single <tile> is not mistaken for the
    // set's sheet.
    if (const Node image = set.child("image")) {
        read.image = Text(image, "source");
        // The XML format writes the color without its '#'.
        const std::string trans = Text(image, "trans");
        // Brings the color to the form the JSON format has, "ff00ff" becoming "#ff00ff"; empty
        // text stays empty and means no color.
        read.transparentcolor = trans.empty() || trans[0] == '#' ? trans : "#" + trans;
    }
    for (const Node tile : set.children("tile")) {
        TileShapes shapes;
        shapes.id = WholeNumber(report, tile, "id");
        // In a collection of images each tile has its own picture; for tiles of a sheet this
        // element is missing and the path stays empty.
        if (const Node image = tile.child("image")) {
            shapes.image = Text(image, "source");
            shapes.imagewidth = WholeNumber(report, image, "width");
            shapes.imageheight = WholeNumber(report, image, "height");
        }
        if (const Node group = tile.child("objectgroup"))
            shapes.objects = ReadObjects(report, group);
        read.tiles.push_back(std::move(shapes));
    }
}

// Comma-separated ids; blanks and line breaks between them are skipped.
std::vector<uint32_t> ReadCsv(JsonFields& report, const std::string& named, const char* text, size_t maxIds)
{
    std::vector<uint32_t> ids;
    const char* at = text;
    bool broken = false;
    while (*at) {
        // Commas are skipped together with blanks, so a comma or line break at the end adds no
        // entry.
        while (*at == ' ' || *at == '\n' || *at == '\r' || *at == '\t' || *at == ',')
            ++at;
        if (!*at)
            break;
        char* end = nullptr;
        // strtoul sets errno on overflow but never clears it, so an old ERANGE would condemn a
        // good id.
        errno = 0;
        const unsigned long id = std::strtoul(at, &end, 10);
        // strtoul accepts a minus sign and wraps the value, hence the separate test for it. The
        // comparison with UINT32_MAX matters where unsigned long has 64 bits; where it has 32,
        // ERANGE catches the overflow.
        if (end == at || *at == '-' || errno == ERANGE || id > UINT32_MAX) {
            broken = true;
            // A 0 holds the place of the bad entry, so later ids stay in their cells: "5,x,7"
            // gives 5, 0, 7. Skipping on to the next comma keeps one bad entry from counting
            // several times.
            ids.push_back(0);
            while (*at && *at != ',')
                ++at;
        } else {
            ids.push_back(static_cast<uint32_t>(id));
            at = end;
        }
        // Stops one id past the limit: with 4 cells up to 5 ids are kept, which bounds the memory
        // and still lets the size show that there were too many.
        if (ids.size() > maxIds)
            break; // the cell count check reports it
    }
    if (broken)
        report.Note(named + " holds entries that are not tile ids; they are left empty");
    return ids;
}

// The ids of a <data> or <chunk> element of `width` x `height` cells, in the
// data element's encoding.
std::vector<uint32_t> ReadTileIds(JsonFields& report, const Node& layer, const Node& data, const Node& holder,
                                  int width, int height)
{
    // `layer` only supplies the name for notes, `data` the encoding and compression, and `holder`
    // the ids themselves; the holder is the data element again, or one of its chunks.
    const std::string named = "layer \"" + Text(layer, "name") + "\": \"data\"";
    // Negative sizes count as 0, since the cast to size_t would turn them into a huge limit.
    const size_t cells = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
    const std::string encoding = Text(data, "encoding");
    const char* text = holder.child_value();
    if (encoding == "csv")
        return ReadCsv(report, named, text, cells);
    if (encoding == "base64") {
        std::string error;
        // The text usually has line breaks around it in XML; the base64 decoder skips them, so
        // nothing is trimmed here.
        auto decoded = DecodeTileData(text, Text(data, "compression"), cells, error);
        if (!decoded) {
            report.Note(named + " cannot be decoded (" + error + "); layer left empty");
            return {};
        }
        return std::move(*decoded);
    }
    if (!encoding.empty()) {
        report.Note(named + " has the encoding \"" + encoding + "\", neither csv nor base64; layer left empty");
        return {};
    }
    // The oldest form: one <tile gid=""/> element per cell.
    std::vector<uint32_t> ids;
    // Tiles without a gid give 0 and still take up their cell. As with CSV, reading stops one past
    // the cell count.
    for (const Node tile : holder.children("tile")) {
        ids.push_back(tile.attribute("gid").as_uint(0));
        if (ids.size() > cells)
            break;
    }
    return ids;
}

// Missing attributes keep a layer's neutral look: visible, opaque, untinted, not shifted and
// moving fully with the camera. Opacity is held to 0-1, and a tint that does not parse leaves
// white.
LayerLooks ReadLooks(JsonFields& report, const Node& layer)
{
    LayerLooks looks;
    looks.visible = Flag(layer, "visible", true);
    looks.opacity = std::clamp(Number(report, layer, "opacity", 1.0f), 0.0f, 1.0f);
    const std::string tint = Text(layer, "tintcolor");
    if (!tint.empty()) {
        if (const std::optional<Color> color = ParseColor(tint))
            looks.tint = *color;
        else
            report.Note("\"tintcolor\" \"" + tint + "\" is not a color; treated as missing");
    }
    looks.offsetX = Number(report, layer, "offsetx", 0.0f);
    looks.offsetY = Number(report, layer, "offsety", 0.0f);
    // Tiled leaves out factors of 1.
    looks.parallaxX = Number(report, layer, "parallaxx", 1.0f);
    looks.parallaxY = Number(report, layer, "parallaxy", 1.0f);
    return looks;
}

// Sorts layers out from the other children of a map or group, such as tile sets.
bool IsLayer(const Node& node)
{
    const std::string_view name = node.name();
    return name == "layer" || name == "objectgroup" || name == "imagelayer" || name == "group";
}

// Layer kinds by the names the JSON format gives them.
std::string LayerType(const Node& node)
{
    const std::string_view name = node.name();
    if (name == "layer")
        return "tilelayer";
    return std::string(name);
}

// `depth` counts group levels.
Layer ReadLayer(JsonFields& report, const Node& layer, int depth);

// Goes through all children in one pass instead of asking for each kind by name, because layers of
// different kinds are mixed and their order in the file must be kept. `depth` is the owner's: the
// map passes 0, so its layers get 1, and a group at depth 64 has its children skipped.
void ReadChildren(JsonFields& report, const Node& owner, std::vector<Layer>& layers, int depth)
{
    if (depth >= MaxGroupDepth) {
        report.Note("groups nest deeper than " + std::to_string(MaxGroupDepth) +
                    " levels; the deeper ones are skipped");
        return;
    }
    for (const Node child : owner.children())
        if (IsLayer(child))
            layers.push_back(ReadLayer(report, child, depth + 1));
}

// Fills the same fields as the JSON reader's ReadLayer, but nested layers are read only for a
// <group>, whose children are the layers themselves.
Layer ReadLayer(JsonFields& report, const Node& layer, int depth)
{
    Layer read;
    read.name = Text(layer, "name");
    read.type = LayerType(layer);
    read.width = WholeNumber(report, layer, "width");
    read.height = WholeNumber(report, layer, "height");
    read.looks = ReadLooks(report, layer);
    read.topDown = Text(layer, "draworder", "topdown") != "index";
    if (const Node data = layer.child("data")) {
        // Chunks replace the flat list: when there are any, `data` stays empty and each block is
        // bounded by its own size, not the layer's.
        if (data.child("chunk")) {
            for (const Node chunk : data.children("chunk")) {
                Chunk block;
                block.x = WholeNumber(report, chunk, "x");
                block.y = WholeNumber(report, chunk, "y");
                block.width = WholeNumber(report, chunk, "width");
                block.height = WholeNumber(report, chunk, "height");
                block.data = ReadTileIds(report, layer, data, chunk, block.width, block.height);
                read.chunks.push_back(std::move(block));
            }
        } else {
            read.data = ReadTileIds(report, layer, data, data, read.width, read.height);
        }
    }
    if (read.type == "imagelayer") {
        // Without an <image> element child() gives an empty node, and Text then returns an empty
        // path.
        read.image = Text(layer.child("image"), "source");
        read.repeatX = Flag(layer, "repeatx", false);
        read.repeatY = Flag(layer, "repeaty", false);
    }
    read.objects = ReadObjects(report, layer);
    if (read.type == "group")
        ReadChildren(report, layer, read.layers, depth);
    return read;
}

} // namespace

// A failed parse or another root element gives the default map, with only the note to tell it from
// an empty one.
MapFile ReadXmlMap(const std::string& path, const std::string& text)
{
    MapFile map;
    JsonFields report(path);
    pugi::xml_document document;
    const Node root = Parse(document, text, "map", report);
    if (!root)
        return map;
    map.orientation = Text(root, "orientation", map.orientation);
    map.infinite = Flag(root, "infinite", false);
    map.width = WholeNumber(report, root, "width");
    map.height = WholeNumber(report, root, "height");
    map.tilewidth = WholeNumber(report, root, "tilewidth");
    map.tileheight = WholeNumber(report, root, "tileheight");
    map.parallaxOriginX = Number(report, root, "parallaxoriginx", 0.0f);
    map.parallaxOriginY = Number(report, root, "parallaxoriginy", 0.0f);
    for (const Node set : root.children("tileset")) {
        TileSetFile read;
        read.firstgid = WholeNumber(report, set, "firstgid");
        ReadTileSetKeys(report, set, read);
        map.tilesets.push_back(std::move(read));
    }
    // Passing 0 for the map itself gives its layers depth 1, the same as in the JSON reader, so
    // both formats cut off groups at the same level.
    ReadChildren(report, root, map.layers, 0);
    return map;
}

// The root must be <tileset>; otherwise the set comes back with its defaults and Parse has made a
// note.
TileSetFile ReadXmlTileSet(const std::string& path, const std::string& text)
{
    TileSetFile set;
    JsonFields report(path);
    pugi::xml_document document;
    if (const Node root = Parse(document, text, "tileset", report))
        ReadTileSetKeys(report, root, set);
    return set;
}

// `object` keeps no value when the element is missing. firstgid and the source are read together
// because the object's gid counts from this firstgid, not from one in a map.
TemplateFile ReadXmlTemplate(const std::string& path, const std::string& text)
{
    TemplateFile read;
    JsonFields report(path);
    pugi::xml_document document;
    const Node root = Parse(document, text, "template", report);
    if (!root)
        return read;
    if (const Node object = root.child("object"))
        read.object = ReadObject(report, object);
    if (const Node set = root.child("tileset")) {
        read.firstgid = WholeNumber(report, set, "firstgid");
        read.tilesetSource = Text(set, "source");
    }
    return read;
}

} // namespace Tovel::tld
