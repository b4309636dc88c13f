#pragma once
#include "graphics/IDrawable.h"
#include "graphics/TileBatch.h"
#include "levels/Parallax.h"
#include "levels/TiledFile.h"

#include <array>
#include <string>
#include <vector>

namespace Tovel {

class Entity;
class JsonFields;
struct Texture;

namespace tld {

struct TileGid;

// Texture and corner coordinates (top-left, bottom-left, bottom-right,
// top-right) of one tile of a tile set. An empty record has no texture.
struct TileRecord {
    const Texture* texture = nullptr;
    std::array<float, 8> texCoords{};
};

struct TileSet {
    TileSetFile file;        // firstgid from the map, the rest from the set's own file when external
    std::string imagePath;   // the resolved image path, empty when refused
    const Texture* texture = nullptr;
    std::vector<TileRecord> records; // by local id 0 ... tilecount - 1
};

// Layers drawn one after the other with one parallax factor: consecutive
// tile layers share the batches [firstBatch, firstBatch + batchCount); an
// image layer is a run of its own.
struct DrawRun {
    Vector2D parallax{1.0f, 1.0f};
    size_t firstBatch = 0;
    size_t batchCount = 0;
    int image = -1; // index into the map's image layers, or -1 for tiles
};

// One Tiled JSON map: its tile layers become static instanced batches drawn as
// one drawable, its tile collision rectangles collider entities, and its
// templated objects entities made by the factory's readers. The map is centred
// on the world origin, y up, 0.005 world units per map pixel.
class Map : public IDrawable {
public:
    static constexpr float Scale = 0.005f;
    // Neighbouring tiles overlap by this factor so no seam shows between them.
    static constexpr float TileOverlap = 1.0001f;
    static constexpr const char* ColliderPrefix = "AABB Tile Collider ";

    // Builds everything and enters the graphics system's draw set.
    Map(const std::string& path, float depth);
    // Leaves the draw set and frees the batches; the entities it made belong
    // to the entity manager (or the factory) and end with the scene.
    ~Map() override;
    Map(const Map&) = delete;
    Map& operator=(const Map&) = delete;

    void Prepare() override {}
    void Draw() override;

    const std::string& Path() const { return path; }
    int Width() const { return file.width; }
    int Height() const { return file.height; }
    int TileWidth() const { return file.tilewidth; }
    int TileHeight() const { return file.tileheight; }
    const std::vector<TileSet>& TileSets() const { return tilesets; }
    const std::vector<Layer>& Layers() const { return file.layers; }
    const std::vector<TileInstance>& Tiles() const { return tiles; }
    const std::vector<TileBatch>& Batches() const { return batches; }
    const std::vector<DrawRun>& Runs() const { return runs; }
    const std::vector<ImageLayer>& ImageLayers() const { return imageLayers; }
    // Where layers of every parallax factor line up, in world units.
    Vector2D ParallaxOrigin() const;
    const std::vector<Entity*>& ColliderEntities() const { return colliderEntities; }
    const std::vector<Entity*>& ObjectEntities() const { return objectEntities; }

private:
    // Each step notes what it skips in `report`, printed once the map is built.
    void BuildTileSets(JsonFields& report);
    // `parallax` is the product of the factors of the groups around `layers`.
    void BuildLayers(const std::vector<Layer>& layers, Vector2D parallax, JsonFields& report);
    void BuildTileLayer(const Layer& layer, Vector2D parallax, JsonFields& report);
    void BuildImageLayer(const Layer& layer, Vector2D parallax, JsonFields& report);
    // The run the next tile layer of `parallax` joins: the last one when it
    // holds tiles of the same factor, else a new one.
    size_t TileRunFor(Vector2D parallax);
    void BuildBatches();
    void DrawImageLayer(const ImageLayer& layer, const Matrix4& viewProjection) const;
    void BuildObjectLayer(const Layer& layer, JsonFields& report);
    void AddTileColliders(const TileSet& set, uint32_t localId, const TileGid& gid, const TileInstance& tile,
                          size_t index);
    void PlaceTemplatedObject(const MapObject& object, JsonFields& report);
    // The set with the greatest firstgid not above gid, or null.
    const TileSet* TileSetOf(uint32_t gid) const;

    std::string path;
    std::string folder; // the map file's folder
    std::string root;   // paths named inside the map must stay under it
    MapFile file;
    std::vector<TileSet> tilesets;
    std::vector<TileInstance> tiles;
    std::vector<TileBatch> batches;
    std::vector<size_t> tileRuns; // the run of each tile, by index into `tiles`
    std::vector<DrawRun> runs;
    std::vector<ImageLayer> imageLayers;
    std::vector<Entity*> colliderEntities;
    std::vector<Entity*> objectEntities;
};

} // namespace tld
} // namespace Tovel
