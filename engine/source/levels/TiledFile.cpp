#include "levels/TiledFile.h"

#include "levels/JsonFields.h"
#include "levels/TileData.h"

#include <algorithm>
#include <cmath>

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
int WholeNumber(JsonFields& fields, const Json& object, const char* key)
{
    return static_cast<int>(fields.Number(object, key, 0.0f));
}

bool HasPoints(JsonFields& fields, const Json& object, const char* key)
{
    const Json* points = fields.Array(object, key);
    return points && !points->Empty();
}

MapObject ReadObject(JsonFields& fields, const Json& object)
{
    MapObject read;
    read.templatePath = fields.String(object, "template", "");
    read.x = fields.Number(object, "x", 0.0f);
    read.y = fields.Number(object, "y", 0.0f);
    read.hasWidth = object.HasMember("width") && object["width"].IsNumber();
    read.hasHeight = object.HasMember("height") && object["height"].IsNumber();
    read.width = fields.Number(object, "width", 0.0f);
    read.height = fields.Number(object, "height", 0.0f);
    read.rectangle = !HasPoints(fields, object, "polygon") && !HasPoints(fields, object, "polyline") &&
                     !fields.Bool(object, "ellipse", false) && !fields.Bool(object, "point", false) &&
                     !object.HasMember("text");
    return read;
}

std::vector<MapObject> ReadObjects(JsonFields& fields, const Json& owner)
{
    std::vector<MapObject> objects;
    ForEachObject(fields, owner, "objects", [&](const Json& object) { objects.push_back(ReadObject(fields, object)); });
    return objects;
}

void ReadTileSetKeys(JsonFields& fields, const Json& set, TileSetFile& read)
{
    read.source = fields.String(set, "source", read.source);
    read.columns = WholeNumber(fields, set, "columns");
    read.image = fields.String(set, "image", "");
    read.tilecount = WholeNumber(fields, set, "tilecount");
    read.margin = WholeNumber(fields, set, "margin");
    read.spacing = WholeNumber(fields, set, "spacing");
    ForEachObject(fields, set, "tiles", [&](const Json& tile) {
        TileShapes shapes;
        shapes.id = WholeNumber(fields, tile, "id");
        if (const Json* group = fields.Object(tile, "objectgroup"))
            shapes.objects = ReadObjects(fields, *group);
        read.tiles.push_back(std::move(shapes));
    });
}

// `width` x `height` bounds what compressed data may inflate to.
std::vector<uint32_t> ReadTileIds(JsonFields& fields, const Json& layer, int width, int height)
{
    const auto data = layer.FindMember("data");
    if (data == layer.MemberEnd())
        return {};
    std::vector<uint32_t> ids;
    if (data->value.IsArray()) {
        ids.reserve(data->value.Size());
        bool skipped = false;
        for (const Json& id : data->value.GetArray()) {
            skipped = skipped || !id.IsUint();
            ids.push_back(id.IsUint() ? id.GetUint() : 0u);
        }
        if (skipped)
            fields.Note("layer \"data\" holds entries that are not tile ids; they are left empty");
        return ids;
    }
    if (data->value.IsString()) {
        const std::string encoding = fields.String(layer, "encoding", "");
        if (encoding != "base64") {
            fields.Note("layer \"data\" is text but its encoding \"" + encoding + "\" is not base64; layer left empty");
            return {};
        }
        std::string error;
        const size_t cells = static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
        auto decoded = DecodeTileData({data->value.GetString(), data->value.GetStringLength()},
                                      fields.String(layer, "compression", ""), cells, error);
        if (!decoded) {
            fields.Note("layer \"data\" cannot be decoded (" + error + "); layer left empty");
            return {};
        }
        return std::move(*decoded);
    }
    fields.Note("layer \"data\" is neither an array nor base64 text; layer left empty");
    return {};
}

// Parallax factors and the image layer's keys. Tiled leaves out factors of 1
// and false repeats; an opacity outside 0 to 1 is clamped.
void ReadParallaxAndImage(JsonFields& fields, const Json& layer, Layer& read)
{
    read.parallaxX = fields.Number(layer, "parallaxx", 1.0f);
    read.parallaxY = fields.Number(layer, "parallaxy", 1.0f);
    if (!std::isfinite(read.parallaxX) || !std::isfinite(read.parallaxY)) {
        fields.Note("layer \"" + read.name + "\" has a parallax factor out of range; 1 used");
        read.parallaxX = read.parallaxY = 1.0f;
    }
    read.opacity = std::clamp(fields.Number(layer, "opacity", 1.0f), 0.0f, 1.0f);
    if (read.type != "imagelayer")
        return;
    read.image = fields.String(layer, "image", "");
    read.imageOffsetX = fields.Number(layer, "offsetx", 0.0f);
    read.imageOffsetY = fields.Number(layer, "offsety", 0.0f);
    read.repeatX = fields.Bool(layer, "repeatx", false);
    read.repeatY = fields.Bool(layer, "repeaty", false);
}

Layer ReadLayer(JsonFields& fields, const Json& layer)
{
    Layer read;
    read.name = fields.String(layer, "name", "");
    read.type = fields.String(layer, "type", "");
    read.width = WholeNumber(fields, layer, "width");
    read.height = WholeNumber(fields, layer, "height");
    // "x" and "offsetx" set the same offset, "y" and "offsety" the other:
    // whichever comes last in the file holds.
    for (const auto& member : layer.GetObject()) {
        const std::string_view key(member.name.GetString(), member.name.GetStringLength());
        if (key == "x" || key == "offsetx")
            read.offsetX = fields.Number(layer, member.name.GetString(), read.offsetX);
        else if (key == "y" || key == "offsety")
            read.offsetY = fields.Number(layer, member.name.GetString(), read.offsetY);
    }
    ReadParallaxAndImage(fields, layer, read);
    read.data = ReadTileIds(fields, layer, read.width, read.height);
    read.objects = ReadObjects(fields, layer);
    ForEachObject(fields, layer, "layers", [&](const Json& child) { read.layers.push_back(ReadLayer(fields, child)); });
    return read;
}

} // namespace

MapFile ReadMapFile(const std::string& path)
{
    MapFile map;
    JsonFields fields(path);
    rapidjson::Document document;
    if (!fields.Parse(document))
        return map;
    map.width = WholeNumber(fields, document, "width");
    map.height = WholeNumber(fields, document, "height");
    map.tilewidth = WholeNumber(fields, document, "tilewidth");
    map.tileheight = WholeNumber(fields, document, "tileheight");
    map.parallaxOriginX = fields.Number(document, "parallaxoriginx", 0.0f);
    map.parallaxOriginY = fields.Number(document, "parallaxoriginy", 0.0f);
    ForEachObject(fields, document, "tilesets", [&](const Json& set) {
        TileSetFile read;
        read.firstgid = WholeNumber(fields, set, "firstgid");
        ReadTileSetKeys(fields, set, read);
        map.tilesets.push_back(std::move(read));
    });
    ForEachObject(fields, document, "layers", [&](const Json& layer) { map.layers.push_back(ReadLayer(fields, layer)); });
    return map;
}

TileSetFile ReadTileSetFile(const std::string& path)
{
    TileSetFile set;
    JsonFields fields(path);
    rapidjson::Document document;
    if (fields.Parse(document))
        ReadTileSetKeys(fields, document, set);
    return set;
}

} // namespace Tovel::tld
