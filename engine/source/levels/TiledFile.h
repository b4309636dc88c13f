#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Tovel::tld {

// What a map file says, before any of it is turned into tiles or entities.
// Positions and sizes are in map pixels with y downwards, as Tiled writes them.

struct MapObject {
    std::string templatePath; // the "template" value as written; empty for none
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    bool hasWidth = false;  // a templated object may leave its size to the template
    bool hasHeight = false;
    // Not a polygon, polyline, ellipse, point or text: only rectangles collide.
    bool rectangle = true;
};

// Collision shapes of one tile of a tile set ("tiles" entry).
struct TileShapes {
    int id = 0;
    std::vector<MapObject> objects;
};

struct TileSetFile {
    int firstgid = 0;
    std::string source; // external tile set file, as written
    int columns = 0;
    std::string image;  // as written in whichever file held it
    int tilecount = 0;
    int margin = 0;
    int spacing = 0;
    std::vector<TileShapes> tiles;
};

struct Layer {
    std::string name;
    std::string type; // "tilelayer", "objectgroup", "group", "imagelayer"; others are skipped
    int width = 0;
    int height = 0;
    float offsetX = 0.0f; // in tiles: "x" or "offsetx", whichever comes last
    float offsetY = 0.0f;
    std::vector<uint32_t> data; // global tile ids with their flip bits
    std::vector<MapObject> objects;
    std::vector<Layer> layers;
    // How the layer moves with the camera and what an image layer shows; read
    // together by one function of the reader.
    float parallaxX = 1.0f; // the layer's own factors; a group's multiply its children's
    float parallaxY = 1.0f;
    std::string image;      // an image layer's picture, as written (relative to the map)
    float imageOffsetX = 0.0f; // an image layer's "offsetx" / "offsety", in pixels as Tiled writes them
    float imageOffsetY = 0.0f;
    bool repeatX = false;
    bool repeatY = false;
    float opacity = 1.0f;   // 0 to 1
};

struct MapFile {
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

// Reads the keys the loader uses. A missing file gives an empty map; a key of
// the wrong JSON type is treated as missing and reported once per file.
MapFile ReadMapFile(const std::string& path);
// The keys of one tile set object, embedded or external.
TileSetFile ReadTileSetFile(const std::string& path);

} // namespace Tovel::tld
