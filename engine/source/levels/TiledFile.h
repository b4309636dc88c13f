#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Tovel::tld {

// What a map file says, before any of it is turned into tiles or entities.
// Positions and sizes are in map pixels with y downwards, as Tiled writes them.
// The JSON and the XML formats are both read into this one model.

// RGBA, each 0-1.
using Color = std::array<float, 4>;
inline constexpr Color White = {1.0f, 1.0f, 1.0f, 1.0f};

enum class ShapeKind { Rectangle, Ellipse, Point, Polygon, Polyline, Text };
const char* ShapeName(ShapeKind kind);

struct MapObject {
    int id = 0;
    std::string name;
    std::string type;         // "type", or "class" as later editors write it
    std::string templatePath; // the "template" value as written; empty for none
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float rotation = 0.0f; // degrees, clockwise, about (x, y)
    bool visible = true;
    uint32_t gid = 0; // a tile object's global id with its flip bits; 0 for shapes
    ShapeKind shape = ShapeKind::Rectangle;
    std::vector<std::array<float, 2>> points; // polygon or polyline, relative to (x, y)
    // Which of the values above the file gives: a templated object leaves the
    // others to its template.
    bool hasName = false, hasType = false, hasWidth = false, hasHeight = false, hasRotation = false;
    bool hasVisible = false, hasGid = false, hasShape = false;
};

// Collision shapes of one tile of a tile set, and its own image in a tile set
// that is a collection of images ("tiles" entry).
struct TileShapes {
    int id = 0;
    std::string image; // as written; empty for a tile of the set's sheet
    int imagewidth = 0;
    int imageheight = 0;
    std::vector<MapObject> objects;
};

struct TileSetFile {
    int firstgid = 0;
    std::string source; // external tile set file, as written
    std::string name;
    int columns = 0;
    std::string image; // as written in whichever file held it; empty for a collection of images
    int tilewidth = 0; // 0 when the file leaves it out: the map's grid then
    int tileheight = 0;
    int tilecount = 0;
    int margin = 0;
    int spacing = 0;
    int tileoffsetX = 0; // pixels, right and down
    int tileoffsetY = 0;
    std::string transparentcolor; // "#rrggbb" or empty
    std::string objectalignment;  // where a tile object's (x, y) lies on it; empty is bottom-left
    std::vector<TileShapes> tiles;
};

// One block of an infinite map's tile layer, in tiles from the map's origin.
struct Chunk {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> data;
};

// How a layer looks, as Tiled applies it to the layer and, for a group, to
// its children (offsets add, opacity, tint and parallax factors multiply,
// hidden hides all).
struct LayerLooks {
    bool visible = true;
    float opacity = 1.0f;
    Color tint = White;
    float offsetX = 0.0f; // pixels, "offsetx" / "offsety"
    float offsetY = 0.0f;
    // How far the layer moves with the camera: 1 as far, 0 not at all.
    float parallaxX = 1.0f;
    float parallaxY = 1.0f;
};

struct Layer {
    std::string name;
    std::string type; // "tilelayer", "objectgroup", "group", "imagelayer"; others are skipped
    int width = 0;
    int height = 0;
    LayerLooks looks;
    bool topDown = true;        // an object layer's "draworder": by y ("topdown") or in file order ("index")
    std::vector<uint32_t> data; // global tile ids with their flip bits
    std::vector<Chunk> chunks;  // an infinite map's tile layer
    std::vector<MapObject> objects;
    std::vector<Layer> layers;
    // An image layer's picture, as written (relative to the map), placed at
    // the layer's offset and repeated without end along x, y or both.
    std::string image;
    bool repeatX = false;
    bool repeatY = false;
};

// Groups nested deeper are skipped (noted): a hostile file cannot make the
// readers recurse without end.
inline constexpr int MaxGroupDepth = 64;

struct MapFile {
    std::string orientation = "orthogonal";
    bool infinite = false;
    int width = 0;
    int height = 0;
    int tilewidth = 0;
    int tileheight = 0;
    // The point, in map pixels, where a layer of any parallax factor sits at
    // its own offset when the view is centred on it (Tiled's default: 0, 0).
    float parallaxOriginX = 0.0f;
    float parallaxOriginY = 0.0f;
    std::vector<TileSetFile> tilesets;
    std::vector<Layer> layers;
};

// A Tiled object template: the object and the tile set its gid counts in.
struct TemplateFile {
    std::optional<MapObject> object;
    int firstgid = 0;
    std::string tilesetSource; // as written, relative to the template's folder
};

// Reads the keys the loader uses, from a JSON or an XML file (told by its
// first character). A missing file gives an empty map; a key of the wrong type
// is treated as missing and reported once per file.
[[nodiscard]] MapFile ReadMapFile(const std::string& path);
// The keys of one tile set file, external.
[[nodiscard]] TileSetFile ReadTileSetFile(const std::string& path);
[[nodiscard]] TemplateFile ReadTemplateFile(const std::string& path);

// Tiled's XML files start with "<" (after any byte-order mark or blank); the
// JSON ones with "{".
bool LooksLikeXml(const std::string& text);

// "#rrggbb" or "#aarrggbb" (the '#' optional); nothing for other text.
[[nodiscard]] std::optional<Color> ParseColor(const std::string& text);

// Values the template gives and the instance leaves out.
MapObject WithTemplate(const MapObject& instance, const MapObject& fromTemplate);

} // namespace Tovel::tld
