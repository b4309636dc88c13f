#pragma once
#include "entities/Vector2D.h"
#include "graphics/IDrawable.h"
#include "graphics/TileBatch.h"
#include "levels/EntityMaker.h"
#include "levels/Parallax.h"
#include "levels/TiledFile.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Tovel {

class Entity;
class JsonFields;
struct Texture;

namespace tld {

struct TileGid;

// Texture, corner coordinates (top-left, bottom-left, bottom-right,
// top-right) and size in pixels of one tile of a tile set. An empty record
// has no texture.
struct TileRecord {
    const Texture* texture = nullptr;
    std::array<float, 8> texCoords{};
    float width = 0.0f;
    float height = 0.0f;
};

struct TileSet {
    TileSetFile file;       // firstgid from the map, the rest from the set's own file when external
    std::string sourcePath; // the external file's resolved path; empty when embedded
    std::string imagePath;  // the resolved image path, empty when refused or a collection of images
    const Texture* texture = nullptr;
    std::vector<TileRecord> records; // by local id
};

// A shape or point object of an object layer, kept for code to find by name
// (spawn points, zones). World units: `position` is the centre of a
// rectangle or ellipse's box, the point itself, or the first point of a
// polygon or polyline; `points` are the polygon's points in the world.
struct MapShape {
    int id = 0;
    std::string name;
    std::string type;
    std::string layer;
    ShapeKind kind = ShapeKind::Rectangle;
    Vector2D position;
    Vector2D size;
    float rotation = 0.0f; // radians, clockwise
    std::vector<Vector2D> points;
};

// Layers drawn one after the other with one parallax factor: consecutive
// tile and object layers share the batches [firstBatch, firstBatch +
// batchCount); an image layer is a run of its own.
struct DrawRun {
    Vector2D parallax{1.0f, 1.0f};
    size_t firstBatch = 0;
    size_t batchCount = 0;
    int image = -1; // index into the map's image layers, or -1 for tiles
};

// One Tiled map (JSON or XML): its tile layers and tile objects become static
// batches drawn as one drawable with its image layers, each layer
// moved with the camera by its parallax factor, its tile collision rectangles
// collider entities, its templated objects entities made by the factory's
// readers, and its other shapes records found by name. The map is centred on
// the world origin, y up, 0.005 world units per map pixel.
class Map : public IDrawable {
public:
    static constexpr float Scale = 0.005f;
    // Neighbouring tiles overlap by this factor so no seam shows between them.
    static constexpr float TileOverlap = 1.0001f;
    static constexpr const char* ColliderPrefix = "AABB Tile Collider ";

    // Builds everything and enters the graphics system's draw set; `maker`
    // makes the colliders and the templated objects.
    Map(const std::string& path, float depth, EntityMaker& maker);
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
    const std::vector<MapShape>& Shapes() const { return shapes; }
    // The first shape of that name, or null.
    [[nodiscard]] const MapShape* FindShape(const std::string& name) const;

    // A box of tiles: finite tile layers are placed in their own size from
    // (0, 0); the map's objects and an infinite map's chunks in the map's box.
    struct Frame {
        int originX = 0;
        int originY = 0;
        int width = 0;
        int height = 0;
    };
    // The map's box, centred on the world origin: its size, or for an
    // infinite map the box around its chunks.
    const Frame& Bounds() const { return mapFrame; }

private:
    // Each step notes what it skips in `report`, printed once the map is built.
    bool Refused(JsonFields& report) const;
    void BuildTileSets(JsonFields& report);
    // False (noted) when the file lies outside the asset tree.
    [[nodiscard]] bool ReadExternalSet(const TileSetFile& entry, TileSet& set, std::string& setFolder,
                                       JsonFields& report);
    void BuildSheet(TileSet& set, const std::string& folderOfSet, JsonFields& report);
    void BuildImageCollection(TileSet& set, const std::string& folderOfSet, JsonFields& report);
    void BuildLayers(const std::vector<Layer>& layers, const LayerLooks& parent, JsonFields& report);
    void BuildTileLayer(const Layer& layer, const LayerLooks& looks, JsonFields& report);
    void PlaceCells(const Layer& layer, const std::vector<uint32_t>& data, size_t count, int columns, int firstX,
                    int firstY, const Frame& frame, const LayerLooks& looks, JsonFields& report);
    static Frame ChunkBounds(const std::vector<Layer>& layers);
    void BuildObjectLayer(const Layer& layer, const LayerLooks& looks, JsonFields& report);
    void BuildImageLayer(const Layer& layer, const LayerLooks& looks, JsonFields& report);
    // Adds a drawn tile to the run of its layer's parallax factor: the last
    // run when it holds tiles of that factor, else a new one.
    void AddTile(const TileInstance& tile, const LayerLooks& looks);
    void BuildBatches();
    // `shift` takes the layer's world onto the camera's (see Uncovered).
    void DrawImageLayer(const ImageLayer& layer, const Matrix4& viewProjection, Vector2D shift) const;
    // A tile's collision rectangles in pixels of its drawn width x height
    // (y down from its top-left), turned with its flips.
    std::vector<MapObject> CollisionRects(const TileSet& set, uint32_t localId, const TileGid& gid, float width,
                                          float height, JsonFields& report) const;
    void AddCollider(size_t index, Vector2D centre, Vector2D size);
    void AddTileColliders(const TileSet& set, uint32_t localId, const TileGid& gid, const TileInstance& tile,
                          size_t index, JsonFields& report);
    // The entities a template's archetype members make; false when it names none.
    bool PlaceTemplatedObject(const MapObject& object, const std::string& templatePath, const LayerLooks& looks);
    // Where a templated object's entity goes: the centre of the tile object.
    Vector2D ObjectCentre(const MapObject& placed) const;
    // A templated object as Tiled sees it: the template's values under the
    // instance's, the gid counted in the map's tile sets. Nothing when the
    // template cannot be read.
    std::optional<MapObject> ResolveTemplate(const MapObject& object, const std::string& templatePath,
                                             JsonFields& report);
    void PlaceTileObject(const MapObject& object, const LayerLooks& looks, JsonFields& report,
                         const std::string& named);
    void KeepShape(const MapObject& object, const Layer& layer, const LayerLooks& looks);
    // The set with the greatest firstgid not above gid, or null.
    const TileSet* TileSetOf(uint32_t gid) const;
    // The record of a tile id (its set in `set`), or null when no set holds it.
    const TileRecord* RecordOf(uint32_t id, const TileSet*& set) const;
    Vector2D MapPixelToWorld(float x, float y) const;

    EntityMaker& maker;
    std::string path;
    std::string folder; // the map file's folder
    std::string root;   // paths named inside the map must stay under it
    MapFile file;
    Frame mapFrame;         // objects and an infinite map's chunks are placed in it
    uint32_t nextLayer = 0; // draw order of the next layer with tiles
    std::vector<TileSet> tilesets;
    std::vector<TileInstance> tiles;
    std::vector<TileBatch> batches;
    std::vector<size_t> tileRuns; // the run of each tile, by index into `tiles`
    std::vector<DrawRun> runs;
    std::vector<ImageLayer> imageLayers;
    // What this map's opaque tiles seen with the camera itself hide of the
    // image layers of maps drawn before it.
    OpaqueCover cover;
    std::vector<Entity*> colliderEntities;
    std::vector<Entity*> objectEntities;
    std::vector<MapShape> shapes;
};

} // namespace tld
} // namespace Tovel
