/*
 * Fills the map, tile set and template structs from JSON text. Each ReadJson function parses the
 * text into its own rapidjson document and walks it from the top: a map goes through
 * ReadTileSetKeys for its sets and ReadLayer for its layers, which calls itself for groups and
 * hands tile data to ReadTileIds. ReadObject serves layers, the collision shapes of tiles and
 * templates alike. One JsonFields, made with the file's path, is passed down to look up keys and
 * take notes, so a bad value falls back to a default and reading goes on.
 */
#include "core/JsonFields.h"
#include "levels/TileData.h"
#include "levels/TiledReaders.h"

#include <algorithm>

namespace Tovel::tld {

namespace {

using Json = rapidjson::Value;

// Calls `read` for each object of the array `key`; anything else in it is noted and skipped.
template <class Read>
void ForEachObject(JsonFields& fields, const Json& owner, const char* key, Read read)
{
    const Json* list = fields.Array(owner, key);
    if (!list)
        return;
    for (const Json& item : list->GetArray()) {
        if (item.IsObject())
            read(item);
        else
            fields.Note(std::string("\"") + key + "\" holds something that is not an object; skipped");
    }
}

// Tiled writes every size as an integer; a real number is accepted and cut.
// Values beyond int's range are held at its ends rather than wrapped.
int WholeNumber(JsonFields& fields, const Json& object, const char* key, int fallback = 0)
{
    const float value = fields.Number(object, key, static_cast<float>(fallback));
    // The cast is undefined for a float outside int's range, and int's maximum itself would round
    // up to 2147483648 as a float. 2.0e9 is exact in float and fits: 3e9 becomes 2000000000, and
    // 32.9 becomes 32.
    return static_cast<int>(std::clamp(value, -2.0e9f, 2.0e9f));
}

// Tells only that the key is present, whatever the type of its value.
bool Has(const Json& object, const char* key)
{
    return object.HasMember(key);
}

// Entries that are not objects are dropped without a note, and a missing coordinate counts as 0.
std::vector<std::array<float, 2>> ReadPoints(JsonFields& fields, const Json& points)
{
    std::vector<std::array<float, 2>> read;
    for (const Json& point : points.GetArray())
        if (point.IsObject())
            read.push_back({fields.Number(point, "x", 0.0f), fields.Number(point, "y", 0.0f)});
    return read;
}

// The first match wins, in the order polygon, polyline, ellipse, point, text; with none of them
// the object stays a rectangle. A list of points that cannot be had as an array lets the search go
// on to the next kind.
void ReadShape(JsonFields& fields, const Json& object, MapObject& read)
{
    for (const auto& [key, kind] : {std::pair{"polygon", ShapeKind::Polygon}, {"polyline", ShapeKind::Polyline}}) {
        if (const Json* points = Has(object, key) ? fields.Array(object, key) : nullptr) {
            read.shape = kind;
            read.points = ReadPoints(fields, *points);
            read.hasShape = true;
            return;
        }
    }
    if (fields.Bool(object, "ellipse", false))
        read.shape = ShapeKind::Ellipse;
    else if (fields.Bool(object, "point", false))
        read.shape = ShapeKind::Point;
    else if (Has(object, "text"))
        read.shape = ShapeKind::Text;
    // A plain rectangle has no key of its own in the file, so it counts as "no shape given" and
    // WithTemplate then takes the template's shape.
    read.hasShape = read.shape != ShapeKind::Rectangle;
}

// Reads the values first and then, separately, which of them the file gave. WithTemplate relies on
// the second part, since a default cannot be told from a written value: a rotation of 0 in an
// instance must win over 90 in its template.
MapObject ReadObject(JsonFields& fields, const Json& object)
{
    MapObject read;
    read.id = WholeNumber(fields, object, "id");
    read.templatePath = fields.String(object, "template", "");
    read.name = fields.String(object, "name", "");
    // "type" wins when both keys are there; "class" is only the fallback.
    read.type = fields.String(object, "type", fields.String(object, "class", ""));
    read.x = fields.Number(object, "x", 0.0f);
    read.y = fields.Number(object, "y", 0.0f);
    read.width = fields.Number(object, "width", 0.0f);
    read.height = fields.Number(object, "height", 0.0f);
    read.rotation = fields.Number(object, "rotation", 0.0f);
    read.visible = fields.Bool(object, "visible", true);
    // Read as an unsigned integer and not through WholeNumber, which would destroy the flip bits:
    // 0x80000001 is above its limit and would come out as 2000000000.
    const auto gid = object.FindMember("gid");
    if (gid != object.MemberEnd()) {
        if (gid->value.IsUint())
            read.gid = gid->value.GetUint();
        else
            fields.Note("\"gid\" is not a tile id; treated as missing");
    }
    ReadShape(fields, object, read);
    read.hasName = Has(object, "name");
    read.hasType = Has(object, "type") || Has(object, "class");
    // A size counts as given only when it is a number, so one of another type leaves the
    // template's size in force. Has must come first, because rapidjson's operator[] asserts on a
    // missing member.
    read.hasWidth = Has(object, "width") && object["width"].IsNumber();
    read.hasHeight = Has(object, "height") && object["height"].IsNumber();
    read.hasRotation = Has(object, "rotation");
    read.hasVisible = Has(object, "visible");
    // An id of 0 is no tile, so it counts as not given and the template's id is used.
    read.hasGid = read.gid != 0;
    return read;
}

// The owner is either a layer or a tile's "objectgroup"; both keep their objects under the same
// key, and file order is kept.
std::vector<MapObject> ReadObjects(JsonFields& fields, const Json& owner)
{
    std::vector<MapObject> objects;
    ForEachObject(fields, owner, "objects", [&](const Json& object) { objects.push_back(ReadObject(fields, object)); });
    return objects;
}

// Serves both a set inside a map and a tile set file of its own. It leaves firstgid alone, since
// only the map's entry has one, and ReadJsonMap reads it there.
void ReadTileSetKeys(JsonFields& fields, const Json& set, TileSetFile& read)
{
    read.source = fields.String(set, "source", read.source);
    read.name = fields.String(set, "name", "");
    read.columns = WholeNumber(fields, set, "columns");
    read.image = fields.String(set, "image", "");
    read.tilewidth = WholeNumber(fields, set, "tilewidth");
    read.tileheight = WholeNumber(fields, set, "tileheight");
    read.tilecount = WholeNumber(fields, set, "tilecount");
    read.margin = WholeNumber(fields, set, "margin");
    read.spacing = WholeNumber(fields, set, "spacing");
    if (const Json* offset = fields.Object(set, "tileoffset")) {
        read.tileoffsetX = WholeNumber(fields, *offset, "x");
        read.tileoffsetY = WholeNumber(fields, *offset, "y");
    }
    read.transparentcolor = fields.String(set, "transparentcolor", "");
    read.objectalignment = fields.String(set, "objectalignment", "");
    // Entries are kept in file order with their own id, so an index into `tiles` is not a tile id.
    ForEachObject(fields, set, "tiles", [&](const Json& tile) {
        TileShapes shapes;
        shapes.id = WholeNumber(fields, tile, "id");
        shapes.image = fields.String(tile, "image", "");
        shapes.imagewidth = WholeNumber(fields, tile, "imagewidth");
        shapes.imageheight = WholeNumber(fields, tile, "imageheight");
        if (const Json* group = fields.Object(tile, "objectgroup"))
            shapes.objects = ReadObjects(fields, *group);
        read.tiles.push_back(std::move(shapes));
    });
}

// The "data" of a layer or a chunk; `width` x `height` bounds what
// compressed data may inflate to. The encoding is the layer's.
std::vector<uint32_t> ReadTileIds(JsonFields& fields, const Json& owner, const Json& layer, int width, int height)
{
    const std::string named = "layer \"" + fields.String(layer, "name", "") + "\": \"data\"";
    const auto data = owner.FindMember("data");
    // No note here: ReadLayer calls this for every kind of layer, and groups or object layers have
    // no "data".
    if (data == owner.MemberEnd())
        return {};
    std::vector<uint32_t> ids;
    if (data->value.IsArray()) {
        ids.reserve(data->value.Size());
        bool skipped = false;
        // A bad entry becomes 0 instead of being left out, so the ids after it keep their cells:
        // [5, "x", 7] gives 5, 0, 7. The flag gathers all bad entries into a single note. The
        // count is not compared with width x height here.
        for (const Json& id : data->value.GetArray()) {
            skipped = skipped || !id.IsUint();
            ids.push_back(id.IsUint() ? id.GetUint() : 0u);
        }
        if (skipped)
            fields.Note(named + " holds entries that are not tile ids; they are left empty");
        return ids;
    }
    if (data->value.IsString()) {
        const std::string encoding = fields.String(layer, "encoding", "");
        if (encoding != "base64") {
            fields.Note(named + " is text but its encoding \"" + encoding + "\" is not base64; layer left empty");
            return {};
        }
        std::string error;
        // Negative sizes are raised to 0 first, as the cast to size_t would make them huge and
        // lift the limit. With 0 cells, any decoded id is too many.
        const size_t cells = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
        auto decoded = DecodeTileData({data->value.GetString(), data->value.GetStringLength()},
                                      fields.String(layer, "compression", ""), cells, error);
        if (!decoded) {
            fields.Note(named + " cannot be decoded (" + error + "); layer left empty");
            return {};
        }
        return std::move(*decoded);
    }
    fields.Note(named + " is neither an array nor base64 text; layer left empty");
    return {};
}

// Visibility, opacity, tint, the offsets in pixels and the parallax factors.
// A layer's "x" and "y" are its position in tiles, which Tiled always writes
// as 0; they are not its offset.
LayerLooks ReadLooks(JsonFields& fields, const Json& layer)
{
    LayerLooks looks;
    looks.visible = fields.Bool(layer, "visible", true);
    // Values outside 0-1 are held at the ends, so 1.5 counts as fully opaque.
    looks.opacity = std::clamp(fields.Number(layer, "opacity", 1.0f), 0.0f, 1.0f);
    const std::string tint = fields.String(layer, "tintcolor", "");
    if (!tint.empty()) {
        // A tint that cannot be parsed leaves the default white, which changes nothing when
        // multiplied in.
        if (const std::optional<Color> color = ParseColor(tint))
            looks.tint = *color;
        else
            fields.Note("\"tintcolor\" \"" + tint + "\" is not a color; treated as missing");
    }
    looks.offsetX = fields.Number(layer, "offsetx", 0.0f);
    looks.offsetY = fields.Number(layer, "offsety", 0.0f);
    // Tiled leaves out factors of 1.
    looks.parallaxX = fields.Number(layer, "parallaxx", 1.0f);
    looks.parallaxY = fields.Number(layer, "parallaxy", 1.0f);
    return looks;
}

// `depth` counts group levels.
Layer ReadLayer(JsonFields& fields, const Json& layer, int depth)
{
    // Apart from the image keys, everything is read whatever the layer's type is; keys that a kind
    // does not have come out empty or at their defaults.
    Layer read;
    read.name = fields.String(layer, "name", "");
    read.type = fields.String(layer, "type", "");
    read.width = WholeNumber(fields, layer, "width");
    read.height = WholeNumber(fields, layer, "height");
    read.looks = ReadLooks(fields, layer);
    if (read.type == "imagelayer") {
        read.image = fields.String(layer, "image", "");
        read.repeatX = fields.Bool(layer, "repeatx", false);
        read.repeatY = fields.Bool(layer, "repeaty", false);
    }
    // Only "index" selects file order; a missing key or any other text means top-down.
    read.topDown = fields.String(layer, "draworder", "topdown") != "index";
    read.data = ReadTileIds(fields, layer, layer, read.width, read.height);
    ForEachObject(fields, layer, "chunks", [&](const Json& chunk) {
        Chunk block;
        block.x = WholeNumber(fields, chunk, "x");
        block.y = WholeNumber(fields, chunk, "y");
        block.width = WholeNumber(fields, chunk, "width");
        block.height = WholeNumber(fields, chunk, "height");
        // The chunk holds the ids and bounds them by its own size, while the layer supplies the
        // name for notes, the encoding and the compression.
        block.data = ReadTileIds(fields, chunk, layer, block.width, block.height);
        read.chunks.push_back(std::move(block));
    });
    read.objects = ReadObjects(fields, layer);
    // Top layers have depth 1, so with a limit of 64 a group at depth 64 is still read itself, but
    // its children are not.
    if (depth >= MaxGroupDepth && layer.HasMember("layers")) {
        fields.Note("groups nest deeper than " + std::to_string(MaxGroupDepth) +
                    " levels; the deeper ones are skipped");
        return read;
    }
    ForEachObject(fields, layer, "layers",
                  [&](const Json& child) { read.layers.push_back(ReadLayer(fields, child, depth + 1)); });
    return read;
}

} // namespace

// Text that does not parse gives the default map: orthogonal, with size 0 and no layers. The
// caller gets no other sign of failure.
MapFile ReadJsonMap(const std::string& path, const std::string& text)
{
    MapFile map;
    JsonFields fields(path);
    rapidjson::Document document;
    if (!fields.Parse(document, text))
        return map;
    map.orientation = fields.String(document, "orientation", map.orientation);
    map.infinite = fields.Bool(document, "infinite", false);
    map.width = WholeNumber(fields, document, "width");
    map.height = WholeNumber(fields, document, "height");
    map.tilewidth = WholeNumber(fields, document, "tilewidth");
    map.tileheight = WholeNumber(fields, document, "tileheight");
    map.parallaxOriginX = fields.Number(document, "parallaxoriginx", 0.0f);
    map.parallaxOriginY = fields.Number(document, "parallaxoriginy", 0.0f);
    // Sets keep the order of the file. One that names an external "source" is only recorded here,
    // not opened.
    ForEachObject(fields, document, "tilesets", [&](const Json& set) {
        TileSetFile read;
        read.firstgid = WholeNumber(fields, set, "firstgid");
        ReadTileSetKeys(fields, set, read);
        map.tilesets.push_back(std::move(read));
    });
    ForEachObject(fields, document, "layers",
                  [&](const Json& layer) { map.layers.push_back(ReadLayer(fields, layer, 1)); });
    return map;
}

// A set read from its own file has firstgid 0; that number belongs to the map or template using
// it.
TileSetFile ReadJsonTileSet(const std::string& path, const std::string& text)
{
    TileSetFile set;
    JsonFields fields(path);
    rapidjson::Document document;
    if (fields.Parse(document, text))
        ReadTileSetKeys(fields, document, set);
    return set;
}

TemplateFile ReadJsonTemplate(const std::string& path, const std::string& text)
{
    TemplateFile read;
    JsonFields fields(path);
    rapidjson::Document document;
    if (!fields.Parse(document, text))
        return read;
    // Left without a value when the template holds no object, so a caller can tell that from an
    // object of defaults.
    if (const Json* object = fields.Object(document, "object"))
        read.object = ReadObject(fields, *object);
    if (const Json* set = fields.Object(document, "tileset")) {
        // The template's gid counts from this firstgid, not from the one a map gives the same set,
        // so the two have to be kept together.
        read.firstgid = WholeNumber(fields, *set, "firstgid");
        read.tilesetSource = fields.String(*set, "source", "");
    }
    return read;
}

} // namespace Tovel::tld
