/*
 * Loads a file's text and hands it to the JSON or the XML reader, judging by the text and not by
 * the file's extension. It also holds what both formats or their users share: parsing colors,
 * naming shapes and filling an instance's gaps from its template.
 */
#include "levels/TiledFile.h"

#include "core/Trace.h"
#include "core/FileRead.h"
#include "core/HexDigit.h"
#include "levels/TiledReaders.h"

#include <cctype>

namespace Tovel::tld {

namespace {

// Both readers must take the path and the text and return Result. An empty text stands for a
// missing as well as an empty file, and gives a default Result after a trace line.
template <class Result, class Json, class Xml>
Result ReadEither(const std::string& path, Json json, Xml xml)
{
    const std::string text = ReadFileText(path);
    if (text.empty()) {
        Trace::Print(Trace::MODERATE, "%s: cannot be read, or is empty", path.c_str());
        return Result{};
    }
    return LooksLikeXml(text) ? xml(path, text) : json(path, text);
}

} // namespace

bool LooksLikeXml(const std::string& text)
{
    // rfind at position 0 is a "starts with" test; a UTF-8 byte-order mark is three bytes long.
    size_t i = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    return i < text.size() && text[i] == '<';
}

const char* ShapeName(ShapeKind kind)
{
    switch (kind) {
    case ShapeKind::Rectangle: return "rectangle";
    case ShapeKind::Ellipse: return "ellipse";
    case ShapeKind::Point: return "point";
    case ShapeKind::Polygon: return "polygon";
    case ShapeKind::Polyline: return "polyline";
    case ShapeKind::Text: return "text";
    }
    // Reached only by a value outside the enum.
    return "shape";
}

MapFile ReadMapFile(const std::string& path)
{
    return ReadEither<MapFile>(path, ReadJsonMap, ReadXmlMap);
}

TileSetFile ReadTileSetFile(const std::string& path)
{
    return ReadEither<TileSetFile>(path, ReadJsonTileSet, ReadXmlTileSet);
}

TemplateFile ReadTemplateFile(const std::string& path)
{
    return ReadEither<TemplateFile>(path, ReadJsonTemplate, ReadXmlTemplate);
}

std::optional<Color> ParseColor(const std::string& text)
{
    const std::string digits = !text.empty() && text[0] == '#' ? text.substr(1) : text;
    if (digits.size() != 6 && digits.size() != 8)
        return std::nullopt;
    std::array<int, 4> bytes{255, 255, 255, 255}; // a, r, g, b
    // Six digits carry no alpha, so they fill from index 1 and alpha stays 255. "#80ff0000" fills
    // from 0 with 128, 255, 0, 0 and gives red 1 at an alpha of about 0.5.
    const size_t first = digits.size() == 8 ? 0 : 1;
    for (size_t i = 0; i < digits.size() / 2; ++i) {
        const int high = HexDigitValue(digits[2 * i]);
        const int low = HexDigitValue(digits[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes[first + i] = high * 16 + low;
    }
    return Color{bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f, bytes[0] / 255.0f};
}

// The id, position and template path always come from the instance. A value the instance gives
// wins even when it equals the default.
MapObject WithTemplate(const MapObject& instance, const MapObject& fromTemplate)
{
    MapObject merged = instance;
    if (!instance.hasName)
        merged.name = fromTemplate.name;
    if (!instance.hasType)
        merged.type = fromTemplate.type;
    if (!instance.hasWidth)
        merged.width = fromTemplate.width;
    if (!instance.hasHeight)
        merged.height = fromTemplate.height;
    if (!instance.hasRotation)
        merged.rotation = fromTemplate.rotation;
    if (!instance.hasVisible)
        merged.visible = fromTemplate.visible;
    if (!instance.hasGid)
        merged.gid = fromTemplate.gid;
    // Shape and points move together, since the points mean nothing without their kind.
    if (!instance.hasShape) {
        merged.shape = fromTemplate.shape;
        merged.points = fromTemplate.points;
    }
    // For size and gid the flags now tell whether either side gave the value; the other flags
    // still speak for the instance alone.
    merged.hasWidth = instance.hasWidth || fromTemplate.hasWidth;
    merged.hasHeight = instance.hasHeight || fromTemplate.hasHeight;
    merged.hasGid = instance.hasGid || fromTemplate.hasGid;
    return merged;
}

} // namespace Tovel::tld
