#include "levels/Map.h"

#include "core/Director.h"
#include "entities/Entity.h"
#include "core/FileRead.h"
#include "entities/Transform.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/InstanceBatch.h"
#include "core/ContainedPath.h"
#include "core/JsonFields.h"
#include "levels/TileData.h"
#include "physics/BoxCol.h"
#include "physics/CollisionManager.h"
#include "physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <utility>

namespace Tovel::tld {

namespace {

// The part of a texture axis of `pixels` that cell `index` of `cells` covers,
// as fractions with a half-texel inset at each end. The margin and spacing
// come out of the axis first, so without them each cell is exactly
// 1 / cells of it. A texture without a size (a failed load) shows the default
// image and gets no inset.
struct Span {
    float first;
    float last;
};

Span CellSpan(int index, int cells, float pixels, int margin, int spacing)
{
    const float texel = pixels > 0.0f ? 1.0f / pixels : 0.0f;
    const float pitch = (1.0f - 2.0f * margin * texel + spacing * texel) / static_cast<float>(cells);
    const float start = margin * texel + static_cast<float>(index) * pitch;
    return {start + 0.5f * texel, start + pitch - spacing * texel - 0.5f * texel};
}

// The same span from the tile size in pixels, where the set gives it and the
// texture has a size: a sheet with pixels to spare beyond its last tile
// still samples each tile exactly.
Span PixelSpan(int index, float tile, float pixels, int margin, int spacing)
{
    const float start = static_cast<float>(margin) + static_cast<float>(index) * (tile + static_cast<float>(spacing));
    return {(start + 0.5f) / pixels, (start + tile - 0.5f) / pixels};
}

TileRecord MakeRecord(const Texture* texture, int k, const TileSetFile& set, int rows)
{
    const int column = k % set.columns;
    const int row = k / set.columns;
    const bool exact = texture->width > 0 && texture->height > 0 && set.tilewidth > 0 && set.tileheight > 0;
    const Span u = exact ? PixelSpan(column, static_cast<float>(set.tilewidth), texture->width, set.margin, set.spacing)
                         : CellSpan(column, set.columns, texture->width, set.margin, set.spacing);
    const Span v = exact ? PixelSpan(row, static_cast<float>(set.tileheight), texture->height, set.margin, set.spacing)
                         : CellSpan(row, rows, texture->height, set.margin, set.spacing);
    const float top = 1.0f - v.first;
    const float bottom = 1.0f - v.last;
    return TileRecord{texture,
                      {u.first, top, u.first, bottom, u.last, bottom, u.last, top},
                      static_cast<float>(set.tilewidth),
                      static_cast<float>(set.tileheight)};
}

// A tile of an image collection: the whole texture, at its own size.
TileRecord WholeImage(const Texture* texture)
{
    const float du = texture->width > 0 ? 0.5f / texture->width : 0.0f;
    const float dv = texture->height > 0 ? 0.5f / texture->height : 0.0f;
    return TileRecord{texture,
                      {du, 1.0f - dv, du, dv, 1.0f - du, dv, 1.0f - du, 1.0f - dv},
                      static_cast<float>(texture->width),
                      static_cast<float>(texture->height)};
}

// Local ids index a table of records; a hostile count or id must not size it.
constexpr int MaxTileId = 1 << 16;

// Whole tiles along an image side of `pixels`, as Tiled counts them.
int TilesAcross(int pixels, int tile, int margin, int spacing)
{
    const int pitch = tile + std::max(spacing, 0);
    if (pixels <= 0 || tile <= 0)
        return 0;
    return std::max(0, (pixels - 2 * std::max(margin, 0) + std::max(spacing, 0)) / pitch);
}

// As many tiles as the sheet's rows can show, every row full; without a
// size (the image failed to load) the table's bound.
int TilesThatFit(const TileSetFile& set, const Texture& texture)
{
    if (texture.height == 0 || set.tileheight <= 0)
        return MaxTileId;
    const int pitch = set.tileheight + std::max(set.spacing, 0);
    const int rows = std::max(1, (texture.height - 2 * std::max(set.margin, 0) + std::max(set.spacing, 0)) / pitch);
    return static_cast<int>(std::min<long long>(static_cast<long long>(rows) * set.columns, MaxTileId));
}

int32_t ColorKey(const TileSetFile& set, JsonFields& report)
{
    if (set.transparentcolor.empty())
        return NoColorKey;
    const std::optional<Color> color = ParseColor(set.transparentcolor);
    if (!color) {
        report.Note("tile set \"" + set.name + "\" has \"transparentcolor\" \"" + set.transparentcolor +
                    "\", which is not a color; ignored");
        return NoColorKey;
    }
    const auto byte = [&](size_t i) { return static_cast<int32_t>(std::lround((*color)[i] * 255.0f)); };
    return byte(0) << 16 | byte(1) << 8 | byte(2);
}

std::array<float, 4> Tint(const LayerLooks& looks)
{
    return {looks.tint[0], looks.tint[1], looks.tint[2], looks.tint[3] * looks.opacity};
}

// Where a tile object's (x, y) lies on it, as fractions of its width from
// the left and of its height from the top. Orthogonal maps put it at the
// bottom-left unless the set says otherwise.
std::array<float, 2> Alignment(const std::string& alignment)
{
    static const std::pair<const char*, std::array<float, 2>> table[] = {
        {"topleft", {0.0f, 0.0f}}, {"top", {0.5f, 0.0f}},   {"topright", {1.0f, 0.0f}}, {"left", {0.0f, 0.5f}},
        {"center", {0.5f, 0.5f}},  {"right", {1.0f, 0.5f}}, {"bottom", {0.5f, 1.0f}},   {"bottomright", {1.0f, 1.0f}},
    };
    for (const auto& [name, anchor] : table)
        if (alignment == name)
            return anchor;
    return {0.0f, 1.0f};
}

// A collision rectangle turned about its top-left corner, as Tiled turns
// objects, collides as the box around it.
MapObject BoundingBox(MapObject rect)
{
    if (rect.rotation == 0.0f)
        return rect;
    const float turn = rect.rotation * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(turn);
    const float s = std::sin(turn);
    float minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    for (const auto& [px, py] : {std::pair{rect.width, 0.0f}, {0.0f, rect.height}, {rect.width, rect.height}}) {
        const float x = px * c - py * s;
        const float y = px * s + py * c;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    rect.x += minX;
    rect.y += minY;
    rect.width = maxX - minX;
    rect.height = maxY - minY;
    rect.rotation = 0.0f;
    return rect;
}

// Chunks further out than this many tiles are refused: their corners must add
// up without overflow, and no level reaches that far.
constexpr int MaxChunkReach = 1 << 20;

bool InReach(const Chunk& chunk)
{
    const auto within = [](int value) { return value >= -MaxChunkReach && value <= MaxChunkReach; };
    return within(chunk.x) && within(chunk.y) && chunk.width > 0 && chunk.height > 0 && within(chunk.width) &&
           within(chunk.height);
}

void ChunkBoundsOf(const std::vector<Layer>& layers, int& minX, int& minY, int& maxX, int& maxY, bool& any)
{
    for (const Layer& layer : layers) {
        for (const Chunk& chunk : layer.chunks) {
            if (!InReach(chunk))
                continue;
            minX = any ? std::min(minX, chunk.x) : chunk.x;
            minY = any ? std::min(minY, chunk.y) : chunk.y;
            maxX = any ? std::max(maxX, chunk.x + chunk.width) : chunk.x + chunk.width;
            maxY = any ? std::max(maxY, chunk.y + chunk.height) : chunk.y + chunk.height;
            any = true;
        }
        ChunkBoundsOf(layer.layers, minX, minY, maxX, maxY, any);
    }
}

// The quad's corners (top-left, bottom-left, bottom-right, top-right) as image
// cells, x right and y down.
constexpr int CornerX[4] = {0, 0, 1, 1};
constexpr int CornerY[4] = {0, 1, 1, 0};

int CornerAt(int x, int y)
{
    for (int corner = 0; corner < 4; ++corner)
        if (CornerX[corner] == x && CornerY[corner] == y)
            return corner;
    return 0;
}

// Tiled swaps the axes first, then mirrors horizontally, then vertically;
// each corner of the drawn quad shows the image corner that lands there.
std::array<float, 8> Oriented(const std::array<float, 8>& coords, const TileGid& gid)
{
    std::array<float, 8> oriented{};
    for (int corner = 0; corner < 4; ++corner) {
        int x = CornerX[corner];
        int y = CornerY[corner];
        if (gid.flipVertical)
            y = 1 - y;
        if (gid.flipHorizontal)
            x = 1 - x;
        if (gid.flipDiagonal)
            std::swap(x, y);
        const int source = CornerAt(x, y);
        oriented[2 * corner] = coords[2 * source];
        oriented[2 * corner + 1] = coords[2 * source + 1];
    }
    return oriented;
}

// A collision rectangle in tile pixels (y down) turned with its tile.
MapObject OrientedRectangle(MapObject rect, const TileGid& gid, float tileWidth, float tileHeight)
{
    if (gid.flipDiagonal) {
        std::swap(rect.x, rect.y);
        std::swap(rect.width, rect.height);
        std::swap(tileWidth, tileHeight);
    }
    if (gid.flipHorizontal)
        rect.x = tileWidth - rect.x - rect.width;
    if (gid.flipVertical)
        rect.y = tileHeight - rect.y - rect.height;
    return rect;
}

// How trace lines name an object.
std::string ObjectName(const Layer& layer, const MapObject& object)
{
    return "layer \"" + layer.name + "\" object " + std::to_string(object.id) +
           (object.name.empty() ? "" : " \"" + object.name + "\"");
}

} // namespace

// An infinite map is centred on the box around its chunks, in tiles.
Map::Frame Map::ChunkBounds(const std::vector<Layer>& layers)
{
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    bool any = false;
    ChunkBoundsOf(layers, minX, minY, maxX, maxY, any);
    return Frame{minX, minY, maxX - minX, maxY - minY};
}

namespace {

// Every map there is, so that one can leave out what another's tiles cover.
std::vector<const Map*>& LiveMaps()
{
    static std::vector<const Map*> maps;
    return maps;
}

} // namespace

Map::Map(const std::string& path, float depth, EntityMaker& maker)
    : IDrawable(depth), maker(maker), path(path), folder(FolderOf(path)), root(ContainmentRoot(path))
{
    JsonFields report(path);
    file = ReadMapFile(path);
    if (!Refused(report)) {
        mapFrame = file.infinite ? ChunkBounds(file.layers) : Frame{0, 0, file.width, file.height};
        BuildTileSets(report);
        BuildLayers(file.layers, LayerLooks{}, report);
    }
    // Batches need the GL context; without a window (tools, some tests) the
    // map still has its tiles and colliders.
    if (GraphicsSystem::Get().Window())
        BuildBatches();
    GraphicsSystem::Get().AddDrawable(this);
    LiveMaps().push_back(this);
}

Map::~Map()
{
    std::erase(LiveMaps(), this);
    GraphicsSystem::Get().DropDrawable(this);
    if (!batches.empty())
        DeleteTileBatches(batches);
}

Vector2D Map::ParallaxOrigin() const
{
    return MapPixelToWorld(file.parallaxOriginX, file.parallaxOriginY);
}

void Map::BuildBatches()
{
    std::vector<WorldRect> covered;
    for (size_t r = 0; r < runs.size(); ++r) {
        if (runs[r].image >= 0)
            continue;
        std::vector<TileInstance> members;
        for (size_t i = 0; i < tiles.size(); ++i)
            if (tileRuns[i] == r)
                members.push_back(tiles[i]);
        std::vector<bool> opaque = OpaqueTiles(members);
        const bool still = runs[r].parallax._x == 1.0f && runs[r].parallax._y == 1.0f;
        for (size_t i = 0; still && i < members.size(); ++i) {
            const TileInstance& tile = members[i];
            if (opaque[i] && tile.rotation == 0.0f)
                covered.push_back({tile.x - tile.width / 2.0f, tile.y - tile.height / 2.0f, tile.x + tile.width / 2.0f,
                                   tile.y + tile.height / 2.0f});
        }
        std::vector<TileBatch> built = BuildTileBatches(members, std::move(opaque));
        runs[r].firstBatch = batches.size();
        runs[r].batchCount = built.size();
        std::move(built.begin(), built.end(), std::back_inserter(batches));
    }
    cover = CoverOf(std::move(covered));
    for (ImageLayer& layer : imageLayers)
        layer.bands = TexelAlpha::Read(*layer.texture).Bands();
}

void Map::Draw()
{
    const auto [width, height] = GraphicsSystem::Get().FramebufferSize();
    for (const DrawRun& run : runs) {
        const bool still = run.parallax._x == 1.0f && run.parallax._y == 1.0f;
        const CameraViewRecord seenFrom = still ? CameraView : ParallaxView(CameraView, run.parallax, ParallaxOrigin());
        const Matrix4 viewProjection = still ? ViewProjection() : ViewProjection(seenFrom, width, height);
        if (run.image >= 0)
            DrawImageLayer(imageLayers[static_cast<size_t>(run.image)], viewProjection,
                           {CameraView.x - seenFrom.x, CameraView.y - seenFrom.y});
        else if (run.batchCount > 0)
            DrawTileBatches({batches.data() + run.firstBatch, run.batchCount}, depth, viewProjection);
    }
}

void Map::DrawImageLayer(const ImageLayer& layer, const Matrix4& viewProjection, Vector2D shift) const
{
    // Opaque bands and the others, drawn without and with blending; the
    // bands of a picture and the copies of a repeat do not overlap.
    struct Quads {
        std::vector<float> matrices;
        std::vector<float> rects;
        std::vector<float> tints;
    } kinds[2];
    const WorldRect view = ViewRect(viewProjection);
    std::vector<ImageQuad> quads = ImageLayerQuads(layer, layer.texture->width, layer.texture->height, view);
    // Nothing is drawn where the opaque tiles of a map drawn later will cover it.
    for (const Map* later : LiveMaps())
        if (later->depth < depth && !later->cover.empty())
            quads = Uncovered(quads, later->cover, shift, view);
    for (const ImageQuad& quad : quads) {
        const WorldRect& at = quad.place;
        const float w = at.maxX - at.minX;
        const float h = at.maxY - at.minY;
        const float model[16] = {w, 0, 0, 0, 0, h, 0, 0, 0, 0, 1, 0, at.minX + w / 2.0f, at.minY + h / 2.0f, 0, 1};
        Quads& kind = kinds[quad.opaque ? 0 : 1];
        kind.matrices.insert(kind.matrices.end(), model, model + 16);
        kind.rects.insert(kind.rects.end(), quad.texRect.begin(), quad.texRect.end());
        kind.tints.insert(kind.tints.end(), layer.tint.begin(), layer.tint.end());
    }
    for (int k = 0; k < 2; ++k) {
        const Quads& kind = kinds[k];
        if (kind.tints.empty())
            continue;
        const InstanceBatch batch{kind.matrices.data(), kind.tints.data(),
                                  layer.texture,        static_cast<uint32_t>(kind.tints.size() / 4),
                                  kind.rects.data(),    k == 0};
        DrawInstanceBatch(batch, viewProjection);
    }
}

const MapShape* Map::FindShape(const std::string& name) const
{
    for (const MapShape& shape : shapes)
        if (shape.name == name)
            return &shape;
    return nullptr;
}

// What the game cannot place at all: the map is then left empty.
bool Map::Refused(JsonFields& report) const
{
    if (file.layers.empty() && file.tilesets.empty())
        return false;
    if (file.orientation != "orthogonal") {
        report.Note("orientation \"" + file.orientation + "\" is not supported, only orthogonal maps; map not loaded");
        return true;
    }
    if (file.tilewidth <= 0 || file.tileheight <= 0) {
        report.Note("tile size " + std::to_string(file.tilewidth) + " x " + std::to_string(file.tileheight) +
                    " has no area; map not loaded");
        return true;
    }
    return false;
}

Vector2D Map::MapPixelToWorld(float x, float y) const
{
    const float s = Scale;
    const float left = static_cast<float>(mapFrame.originX) * static_cast<float>(file.tilewidth);
    const float top = static_cast<float>(mapFrame.originY) * static_cast<float>(file.tileheight);
    const float width = static_cast<float>(mapFrame.width) * static_cast<float>(file.tilewidth) * s;
    const float height = static_cast<float>(mapFrame.height) * static_cast<float>(file.tileheight) * s;
    return {(x - left) * s - width / 2.0f, height / 2.0f - (y - top) * s};
}

void Map::BuildTileSets(JsonFields& report)
{
    for (const TileSetFile& entry : file.tilesets) {
        TileSet& set = tilesets.emplace_back();
        set.file = entry;
        std::string setFolder = folder;
        if (!entry.source.empty() && !ReadExternalSet(entry, set, setFolder, report))
            continue;
        // A set may leave its tile size to the map's grid.
        if (set.file.tilewidth <= 0)
            set.file.tilewidth = file.tilewidth;
        if (set.file.tileheight <= 0)
            set.file.tileheight = file.tileheight;
        if (set.file.image.empty())
            BuildImageCollection(set, setFolder, report);
        else
            BuildSheet(set, setFolder, report);
    }
}

// The external file's values replace the entry's, but for its firstgid.
bool Map::ReadExternalSet(const TileSetFile& entry, TileSet& set, std::string& setFolder, JsonFields& report)
{
    const std::optional<std::string> source = JoinInside(folder, entry.source, root);
    if (!source) {
        report.Note("tile set \"" + entry.source + "\" lies outside the asset folders; not read");
        set.file = TileSetFile{};
    } else {
        set.file = ReadTileSetFile(*source);
        set.sourcePath = *source;
        setFolder = FolderOf(*source);
    }
    set.file.firstgid = entry.firstgid;
    set.file.source = entry.source;
    return source.has_value();
}

// A sheet: one image cut into tiles.
void Map::BuildSheet(TileSet& set, const std::string& folderOfSet, JsonFields& report)
{
    const std::optional<std::string> image = JoinInside(folderOfSet, set.file.image, root);
    if (!image) {
        report.Note("tile set image \"" + set.file.image + "\" lies outside the asset folders; not loaded");
        return;
    }
    const Texture* texture = GraphicsSystem::Get().GetTexture(*image, ColorKey(set.file, report));
    // Older files leave the columns and the count to the image's size.
    if (set.file.columns <= 0)
        set.file.columns = TilesAcross(texture->width, set.file.tilewidth, set.file.margin, set.file.spacing);
    if (set.file.tilecount <= 0 && set.file.columns > 0)
        set.file.tilecount = static_cast<int>(std::min<long long>(
            static_cast<long long>(set.file.columns) *
                TilesAcross(texture->height, set.file.tileheight, set.file.margin, set.file.spacing),
            MaxTileId));
    if (set.file.columns <= 0) {
        if (set.file.tilecount > 0)
            report.Note("a tile set with " + std::to_string(set.file.tilecount) + " tiles has no columns");
        return;
    }
    set.imagePath = *image;
    set.texture = texture;
    const int count = std::min(std::max(set.file.tilecount, 0), TilesThatFit(set.file, *texture));
    if (count < set.file.tilecount)
        report.Note("tile set \"" + set.file.name + "\" claims " + std::to_string(set.file.tilecount) +
                    " tiles; only the " + std::to_string(count) + " its image can hold are used");
    const int rows = (count + set.file.columns - 1) / set.file.columns;
    set.records.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k)
        set.records.push_back(MakeRecord(texture, k, set.file, rows));
}

// Each tile of the set shows a whole image of its own.
void Map::BuildImageCollection(TileSet& set, const std::string& folderOfSet, JsonFields& report)
{
    const int32_t key = ColorKey(set.file, report);
    for (const TileShapes& tile : set.file.tiles) {
        if (tile.image.empty())
            continue;
        if (tile.id < 0 || tile.id >= MaxTileId) {
            report.Note("tile set \"" + set.file.name + "\" has a tile id " + std::to_string(tile.id) +
                        " out of range; skipped");
            continue;
        }
        const std::optional<std::string> image = JoinInside(folderOfSet, tile.image, root);
        if (!image) {
            report.Note("tile set image \"" + tile.image + "\" lies outside the asset folders; not loaded");
            continue;
        }
        const Texture* texture = GraphicsSystem::Get().GetTexture(*image, key);
        const auto id = static_cast<size_t>(tile.id);
        if (set.records.size() <= id)
            set.records.resize(id + 1);
        TileRecord& record = set.records[id];
        record = WholeImage(texture);
        // The sizes the file gives win: the texture has none when loading failed.
        if (tile.imagewidth > 0)
            record.width = static_cast<float>(tile.imagewidth);
        if (tile.imageheight > 0)
            record.height = static_cast<float>(tile.imageheight);
    }
}

// Offsets add, opacity, tint and parallax factors multiply, a hidden group
// hides its children.
LayerLooks Combined(const LayerLooks& parent, const LayerLooks& own)
{
    LayerLooks looks;
    looks.visible = parent.visible && own.visible;
    looks.opacity = parent.opacity * own.opacity;
    for (size_t i = 0; i < 4; ++i)
        looks.tint[i] = parent.tint[i] * own.tint[i];
    looks.offsetX = parent.offsetX + own.offsetX;
    looks.offsetY = parent.offsetY + own.offsetY;
    looks.parallaxX = parent.parallaxX * own.parallaxX;
    looks.parallaxY = parent.parallaxY * own.parallaxY;
    return looks;
}

void Map::BuildLayers(const std::vector<Layer>& layers, const LayerLooks& parent, JsonFields& report)
{
    for (const Layer& layer : layers) {
        const LayerLooks looks = Combined(parent, layer.looks);
        if (layer.type == "tilelayer")
            BuildTileLayer(layer, looks, report);
        else if (layer.type == "objectgroup")
            BuildObjectLayer(layer, looks, report);
        else if (layer.type == "imagelayer")
            BuildImageLayer(layer, looks, report);
        else if (layer.type == "group")
            BuildLayers(layer.layers, looks, report);
    }
}

const TileSet* Map::TileSetOf(uint32_t gid) const
{
    const TileSet* found = nullptr;
    for (const TileSet& set : tilesets)
        if (set.file.firstgid > 0 && static_cast<uint32_t>(set.file.firstgid) <= gid &&
            (!found || set.file.firstgid > found->file.firstgid))
            found = &set;
    return found;
}

const TileRecord* Map::RecordOf(uint32_t id, const TileSet*& set) const
{
    set = TileSetOf(id);
    if (!set)
        return nullptr;
    const uint32_t local = id - static_cast<uint32_t>(set->file.firstgid);
    if (local >= set->records.size() || !set->records[local].texture)
        return nullptr;
    return &set->records[local];
}

void Map::BuildTileLayer(const Layer& layer, const LayerLooks& looks, JsonFields& report)
{
    const std::string named = "layer \"" + layer.name + "\"";
    if (file.infinite) {
        for (const Chunk& chunk : layer.chunks) {
            if (chunk.data.empty())
                continue;
            if (!InReach(chunk)) {
                report.Note(named + " has a chunk without a size or beyond " + std::to_string(MaxChunkReach) +
                            " tiles; skipped");
                continue;
            }
            const size_t cells = static_cast<size_t>(chunk.width) * static_cast<size_t>(chunk.height);
            if (chunk.data.size() != cells)
                report.Note(named + " has a chunk of " + std::to_string(chunk.data.size()) + " cells for " +
                            std::to_string(chunk.width) + " x " + std::to_string(chunk.height) +
                            "; only the cells inside the chunk are used");
            PlaceCells(layer, chunk.data, std::min(chunk.data.size(), cells), chunk.width, chunk.x - mapFrame.originX,
                       chunk.y - mapFrame.originY, mapFrame, looks, report);
        }
        ++nextLayer;
        return;
    }
    const int w = layer.width;
    const int h = layer.height;
    if (layer.data.empty()) // nothing to draw, or data already reported as undecodable
        return;
    if (w <= 0 || h <= 0) {
        report.Note(named + " has tiles but no width or height; skipped");
        return;
    }
    const size_t cells = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (layer.data.size() != cells)
        report.Note(named + " has " + std::to_string(layer.data.size()) + " cells in \"data\" for " +
                    std::to_string(w) + " x " + std::to_string(h) + "; only the cells inside the layer are used");
    PlaceCells(layer, layer.data, std::min(layer.data.size(), cells), w, 0, 0, Frame{0, 0, w, h}, looks, report);
    ++nextLayer;
}

// The first `count` cells of `data`, `columns` a row, whose first cell is
// (firstX, firstY) of `frame`. Tiled draws a tile with its bottom-left corner
// on the cell's, moved by the set's tile offset, at the tile's own size.
void Map::PlaceCells(const Layer& layer, const std::vector<uint32_t>& data, size_t count, int columns, int firstX,
                     int firstY, const Frame& frame, const LayerLooks& looks, JsonFields& report)
{
    const float s = Scale;
    const float tw = static_cast<float>(file.tilewidth);
    const float th = static_cast<float>(file.tileheight);
    const float frameWidth = static_cast<float>(frame.width) * tw;
    const float frameHeight = static_cast<float>(frame.height) * th;
    const auto perRow = static_cast<size_t>(columns);
    size_t unknown = 0;
    for (size_t i = 0; i < count; ++i) {
        const TileGid gid = DecodeGid(data[i]);
        if (gid.id == 0)
            continue;
        const TileSet* set = nullptr;
        const TileRecord* record = RecordOf(gid.id, set);
        if (!record) {
            ++unknown;
            continue;
        }
        const int column = firstX + static_cast<int>(i % perRow);
        const int row = firstY + static_cast<int>(i / perRow);
        const float left = static_cast<float>(column) * tw + static_cast<float>(set->file.tileoffsetX) + looks.offsetX;
        const float bottom =
            static_cast<float>(row + 1) * th + static_cast<float>(set->file.tileoffsetY) + looks.offsetY;
        // Swapping the axes turns a tile that is not square on its side.
        const float width = gid.flipDiagonal ? record->height : record->width;
        const float height = gid.flipDiagonal ? record->width : record->height;
        TileInstance tile;
        tile.texture = record->texture;
        tile.texCoords = Oriented(record->texCoords, gid);
        tile.x = (left + width / 2.0f - frameWidth / 2.0f) * s;
        tile.y = (frameHeight / 2.0f - (bottom - height / 2.0f)) * s;
        tile.width = s * width * TileOverlap;
        tile.height = s * height * TileOverlap;
        tile.tint = Tint(looks);
        tile.layer = nextLayer;
        tile.keepOrder = width > tw || height > th;
        // Hidden layers draw nothing but still collide: a designer's
        // collision layer is often kept out of sight.
        if (looks.visible)
            AddTile(tile, looks);
        // Colliders are named by the cell's index in the layer (in the frame
        // of an infinite map).
        const size_t index = static_cast<size_t>(row) * static_cast<size_t>(frame.width) + static_cast<size_t>(column);
        AddTileColliders(*set, gid.id - static_cast<uint32_t>(set->file.firstgid), gid, tile, index, report);
    }
    if (unknown > 0)
        report.Note("layer \"" + layer.name + "\": " + std::to_string(unknown) +
                    " tile ids have no tile in their tile set; skipped");
}

std::vector<MapObject> Map::CollisionRects(const TileSet& set, uint32_t localId, const TileGid& gid, float width,
                                           float height, JsonFields& report) const
{
    // The last entry for the id holds, as a later entry overrides an earlier one.
    const TileShapes* entry = nullptr;
    for (const TileShapes& candidate : set.file.tiles)
        if (candidate.id >= 0 && static_cast<uint32_t>(candidate.id) == localId)
            entry = &candidate;
    std::vector<MapObject> rects;
    if (!entry)
        return rects;
    for (const MapObject& object : entry->objects) {
        if (object.shape == ShapeKind::Rectangle)
            rects.push_back(OrientedRectangle(BoundingBox(object), gid, width, height));
        else
            report.Note("tile set \"" + set.file.name + "\" tile " + std::to_string(localId) + ": " +
                        ShapeName(object.shape) + " collision shapes are not supported, only rectangles; ignored");
    }
    return rects;
}

void Map::AddCollider(size_t index, Vector2D centre, Vector2D size)
{
    // Tile colliders are recognised by this name prefix (landings on tiles
    // differ from landings on objects); the index may repeat.
    Entity* entity = maker.CreateLive(ColliderPrefix + std::to_string(index));
    colliderEntities.push_back(entity);
    entity->AddComponent(PhysicsManager::Get().CreateTransform(centre, "defaultTransformName", 0.0f));
    entity->AddComponent(CollisionManager::Get().CreateBox(size._x, size._y, ColliderCategory::Stationary, {0.0f, 0.0f},
                                                           "Default Box Collider", false, false));
}

void Map::AddTileColliders(const TileSet& set, uint32_t localId, const TileGid& gid, const TileInstance& tile,
                           size_t index, JsonFields& report)
{
    const float s = Scale;
    // The tile's own size: the drawn one has its axes swapped by a diagonal flip.
    const float drawnWidth = tile.width / (s * TileOverlap);
    const float drawnHeight = tile.height / (s * TileOverlap);
    const float tileWidth = gid.flipDiagonal ? drawnHeight : drawnWidth;
    const float tileHeight = gid.flipDiagonal ? drawnWidth : drawnHeight;
    for (const MapObject& rect : CollisionRects(set, localId, gid, tileWidth, tileHeight, report))
        AddCollider(index,
                    {tile.x - tile.width / 2.0f + rect.x * s + rect.width * s / 2.0f,
                     tile.y + tile.height / 2.0f - rect.y * s - rect.height * s / 2.0f},
                    {rect.width * s, rect.height * s});
}

void Map::BuildObjectLayer(const Layer& layer, const LayerLooks& looks, JsonFields& report)
{
    std::vector<MapObject> drawn; // tile objects, in the layer's draw order
    for (const MapObject& instance : layer.objects) {
        const std::string named = ObjectName(layer, instance);
        MapObject object = instance;
        if (!instance.templatePath.empty()) {
            const std::optional<std::string> templatePath = JoinInside(folder, instance.templatePath, root);
            if (!templatePath) {
                report.Note("template \"" + instance.templatePath + "\" lies outside the asset folders; not read");
                continue;
            }
            // Archetype members make the game's own objects, which draw themselves.
            if (PlaceTemplatedObject(instance, *templatePath, looks))
                continue;
            std::optional<MapObject> resolved = ResolveTemplate(instance, *templatePath, report);
            if (!resolved)
                continue;
            object = std::move(*resolved);
        }
        if (instance.templatePath.empty() && maker.MakesKind(object.type))
            report.Note(named + ": a \"" + object.type +
                        "\" without its template (detached on export?) makes "
                        "nothing in the game; keep templates attached");
        if (object.gid != 0) {
            drawn.push_back(object);
        } else if (object.shape == ShapeKind::Text) {
            report.Note(named + ": text objects are not drawn");
        } else {
            KeepShape(object, layer, looks);
        }
    }
    // "topdown" draws the lower objects over the higher ones.
    if (layer.topDown)
        std::stable_sort(drawn.begin(), drawn.end(), [](const MapObject& a, const MapObject& b) { return a.y < b.y; });
    for (const MapObject& object : drawn)
        PlaceTileObject(object, looks, report, ObjectName(layer, object));
    ++nextLayer;
}

Vector2D Map::ObjectCentre(const MapObject& placed) const
{
    if (file.infinite)
        return MapPixelToWorld(placed.x + placed.width / 2.0f, placed.y - placed.height / 2.0f);
    const float s = Scale;
    const float mapWidth = static_cast<float>(file.width) * static_cast<float>(file.tilewidth) * s;
    const float mapHeight = static_cast<float>(file.height) * static_cast<float>(file.tileheight) * s;
    return {placed.x * s - mapWidth / 2.0f + placed.width * s / 2.0f,
            placed.height * s / 2.0f - (placed.y * s - mapHeight / 2.0f)};
}

void Map::PlaceTileObject(const MapObject& object, const LayerLooks& looks, JsonFields& report,
                          const std::string& named)
{
    const TileGid gid = DecodeGid(object.gid);
    const TileSet* set = nullptr;
    const TileRecord* record = RecordOf(gid.id, set);
    if (!record) {
        report.Note(named + ": tile id " + std::to_string(gid.id) + " has no tile in its tile set; not drawn");
        return;
    }
    const float width = object.hasWidth && object.width != 0.0f ? object.width : record->width;
    const float height = object.hasHeight && object.height != 0.0f ? object.height : record->height;
    const std::array<float, 2> anchor = Alignment(set->file.objectalignment);
    const float turn = object.rotation * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(turn);
    const float sn = std::sin(turn);
    // A point of the unturned object (pixels from its top-left, y down) in
    // map pixels: turned clockwise about the anchor, which lies at (x, y).
    const float anchorX = object.x + looks.offsetX + static_cast<float>(set->file.tileoffsetX);
    const float anchorY = object.y + looks.offsetY + static_cast<float>(set->file.tileoffsetY);
    const auto onMap = [&](float x, float y) {
        const float dx = x - anchor[0] * width;
        const float dy = y - anchor[1] * height;
        return std::array<float, 2>{anchorX + dx * c - dy * sn, anchorY + dx * sn + dy * c};
    };
    // Its tile's rectangles collide, scaled to the object and turned with it
    // (as the box around them); a hidden object still collides, as a hidden
    // layer's tiles do.
    const float scaleX = record->width > 0.0f ? width / record->width : 1.0f;
    const float scaleY = record->height > 0.0f ? height / record->height : 1.0f;
    const uint32_t localId = gid.id - static_cast<uint32_t>(set->file.firstgid);
    for (const MapObject& rect : CollisionRects(*set, localId, gid, record->width, record->height, report)) {
        float minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
        for (const auto& [cx, cy] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}}) {
            const auto [x, y] = onMap((rect.x + cx * rect.width) * scaleX, (rect.y + cy * rect.height) * scaleY);
            minX = std::min(minX, x);
            maxX = std::max(maxX, x);
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
        AddCollider(static_cast<size_t>(std::max(object.id, 0)),
                    MapPixelToWorld((minX + maxX) / 2.0f, (minY + maxY) / 2.0f),
                    {(maxX - minX) * Scale, (maxY - minY) * Scale});
    }
    if (!looks.visible || !object.visible)
        return;
    const auto [centreX, centreY] = onMap(width / 2.0f, height / 2.0f);
    TileInstance tile;
    tile.texture = record->texture;
    tile.texCoords = Oriented(record->texCoords, gid);
    const Vector2D at = MapPixelToWorld(centreX, centreY);
    tile.x = at._x;
    tile.y = at._y;
    tile.width = width * Scale;
    tile.height = height * Scale;
    tile.rotation = turn;
    tile.tint = Tint(looks);
    tile.layer = nextLayer;
    tile.keepOrder = true;
    AddTile(tile, looks);
}

void Map::AddTile(const TileInstance& tile, const LayerLooks& looks)
{
    const Vector2D parallax{looks.parallaxX, looks.parallaxY};
    if (runs.empty() || runs.back().image >= 0 || runs.back().parallax._x != parallax._x ||
        runs.back().parallax._y != parallax._y)
        runs.push_back(DrawRun{parallax});
    tiles.push_back(tile);
    tileRuns.push_back(runs.size() - 1);
}

// The picture's top-left corner at the layer's offset. A hidden layer has
// nothing to collide with, so it is left out.
void Map::BuildImageLayer(const Layer& layer, const LayerLooks& looks, JsonFields& report)
{
    const std::string named = "image layer \"" + layer.name + "\"";
    if (layer.image.empty() || !looks.visible)
        return; // Tiled saves a layer whose image was never chosen without one
    const std::optional<std::string> image = JoinInside(folder, layer.image, root);
    if (!image) {
        report.Note(named + ": image \"" + layer.image + "\" lies outside the asset folders; not loaded");
        return;
    }
    ImageLayer placed;
    placed.imagePath = *image;
    placed.texture = GraphicsSystem::Get().GetTexture(placed.imagePath);
    if (!placed.texture || placed.texture->width == 0 || placed.texture->height == 0) {
        report.Note(named + ": image \"" + layer.image + "\" did not load; layer skipped");
        return;
    }
    placed.width = static_cast<float>(placed.texture->width) * Scale;
    placed.height = static_cast<float>(placed.texture->height) * Scale;
    const Vector2D topLeft = MapPixelToWorld(looks.offsetX, looks.offsetY);
    placed.left = topLeft._x;
    placed.top = topLeft._y;
    placed.repeatX = layer.repeatX;
    placed.repeatY = layer.repeatY;
    placed.tint = Tint(looks);
    imageLayers.push_back(std::move(placed));
    runs.push_back(DrawRun{{looks.parallaxX, looks.parallaxY}, 0, 0, static_cast<int>(imageLayers.size() - 1)});
}

void Map::KeepShape(const MapObject& object, const Layer& layer, const LayerLooks& looks)
{
    MapShape shape;
    shape.id = object.id;
    shape.name = object.name;
    shape.type = object.type;
    shape.layer = layer.name;
    shape.kind = object.shape;
    shape.rotation = object.rotation * std::numbers::pi_v<float> / 180.0f;
    shape.size = {object.width * Scale, object.height * Scale};
    const float x = object.x + looks.offsetX;
    const float y = object.y + looks.offsetY;
    if (object.shape == ShapeKind::Rectangle || object.shape == ShapeKind::Ellipse) {
        // The box turns about its top-left corner, where Tiled puts (x, y).
        const float c = std::cos(shape.rotation);
        const float sn = std::sin(shape.rotation);
        const float dx = object.width / 2.0f;
        const float dy = object.height / 2.0f;
        shape.position = MapPixelToWorld(x + dx * c - dy * sn, y + dx * sn + dy * c);
    } else {
        shape.position = MapPixelToWorld(x, y);
    }
    for (const auto& [px, py] : object.points)
        shape.points.push_back(MapPixelToWorld(x + px, y + py));
    shapes.push_back(std::move(shape));
}

std::optional<MapObject> Map::ResolveTemplate(const MapObject& object, const std::string& templatePath,
                                              JsonFields& report)
{
    const TemplateFile read = ReadTemplateFile(templatePath);
    if (!read.object)
        return std::nullopt;
    MapObject merged = WithTemplate(object, *read.object);
    if (object.hasGid || !read.object->hasGid)
        return merged;
    // The template counts its gid in its own tile set; find that set among the map's.
    const std::optional<std::string> source = JoinInside(FolderOf(templatePath), read.tilesetSource, root);
    const uint32_t flips = read.object->gid & ~TileIdMask;
    const uint32_t local = (read.object->gid & TileIdMask) - static_cast<uint32_t>(std::max(read.firstgid, 0));
    for (const TileSet& set : tilesets)
        if (source && !set.sourcePath.empty() && set.sourcePath == *source && set.file.firstgid > 0) {
            merged.gid = (local + static_cast<uint32_t>(set.file.firstgid)) | flips;
            return merged;
        }
    report.Note("template \"" + object.templatePath + "\" draws a tile of \"" + read.tilesetSource +
                "\", which the map does not use; not drawn");
    merged.gid = 0;
    return std::nullopt;
}

bool Map::PlaceTemplatedObject(const MapObject& object, const std::string& templatePath, const LayerLooks& looks)
{
    JsonFields fields(templatePath);
    rapidjson::Document document;
    // XML templates (and missing files) hold no archetype members; the Tiled
    // reader reports what it finds wrong with them.
    const std::string text = ReadFileText(templatePath);
    if (text.empty() || LooksLikeXml(text))
        return false;
    if (!fields.Parse(document, text))
        return true; // noted; nothing to make
    // Tiled leaves sizes the instance does not change to the template's object.
    MapObject placed = object;
    placed.x += looks.offsetX;
    placed.y += looks.offsetY;
    if (const rapidjson::Value* shape = fields.Object(document, "object")) {
        if (!placed.hasWidth)
            placed.width = fields.Number(*shape, "width", 0.0f);
        if (!placed.hasHeight)
            placed.height = fields.Number(*shape, "height", 0.0f);
    }
    const std::string fileName = FileNameOf(templatePath);
    bool named = false;
    for (const auto& member : std::as_const(document).GetObject()) {
        const std::string kind(member.name.GetString(), member.name.GetStringLength());
        if (!maker.MakesKind(kind))
            continue; // Tiled's own template keys, or a kind the game lacks
        named = true;
        if (!member.value.IsObject()) {
            fields.Note("member \"" + kind + "\" is not an object; skipped");
            continue;
        }
        const auto updatePos = member.value.FindMember("updatePos");
        const bool keepPosition = updatePos != member.value.MemberEnd() && updatePos->value.IsFalse();
        Entity* entity = maker.MakeObject(kind, fileName);
        if (!entity)
            continue;
        objectEntities.push_back(entity);
        auto* transform = keepPosition ? nullptr : entity->Get<Transform>(TransformType);
        if (!transform)
            continue;
        // The centre of a Tiled tile object, whose x, y is its bottom-left corner.
        transform->SetTranslation(ObjectCentre(placed));
    }
    return named;
}

} // namespace Tovel::tld
