#include "levels/Map.h"

#include "core/Director.h"
#include "entities/Entity.h"
#include "entities/Transform.h"
#include "factory/EntityFactory.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/InstanceBatch.h"
#include "levels/ContainedPath.h"
#include "levels/JsonFields.h"
#include "levels/TileData.h"
#include "physics/BoxCol.h"
#include "physics/CollisionManager.h"
#include "physics/PhysicsManager.h"

#include <cmath>
#include <iterator>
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

TileRecord MakeRecord(const Texture* texture, int k, int columns, int rows, int margin, int spacing)
{
    const Span u = CellSpan(k % columns, columns, texture->width, margin, spacing);
    const Span v = CellSpan(k / columns, rows, texture->height, margin, spacing);
    const float top = 1.0f - v.first;
    const float bottom = 1.0f - v.last;
    return TileRecord{texture, {u.first, top, u.first, bottom, u.last, bottom, u.last, top}};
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

// Offset of a cell's centre from the layer's middle, in cells: even counts
// put the middle on a cell border.
float CentreOffset(int count)
{
    return count % 2 == 1 ? 0.0f : 0.5f;
}

} // namespace

Map::Map(const std::string& path, float depth)
    : IDrawable(depth), path(path), folder(FolderOf(path)), root(ContainmentRoot(path))
{
    JsonFields report(path);
    file = ReadMapFile(path);
    BuildTileSets(report);
    BuildLayers(file.layers, {1.0f, 1.0f}, report);
    // Batches need the GL context; without a window (tools, some tests) the
    // map still has its tiles and colliders.
    if (GraphicsSystem::Get().Window())
        BuildBatches();
    GraphicsSystem::Get().AddDrawable(this);
}

Map::~Map()
{
    GraphicsSystem::Get().DropDrawable(this);
    if (!batches.empty())
        DeleteTileBatches(batches);
}

Vector2D Map::ParallaxOrigin() const
{
    const float s = Scale;
    return {file.parallaxOriginX * s - static_cast<float>(file.width * file.tilewidth) * s / 2.0f,
            static_cast<float>(file.height * file.tileheight) * s / 2.0f - file.parallaxOriginY * s};
}

void Map::BuildBatches()
{
    for (size_t r = 0; r < runs.size(); ++r) {
        if (runs[r].image >= 0)
            continue;
        std::vector<TileInstance> members;
        for (size_t i = 0; i < tiles.size(); ++i)
            if (tileRuns[i] == r)
                members.push_back(tiles[i]);
        std::vector<TileBatch> built = BuildTileBatches(members);
        runs[r].firstBatch = batches.size();
        runs[r].batchCount = built.size();
        std::move(built.begin(), built.end(), std::back_inserter(batches));
    }
}

void Map::Draw()
{
    const auto [width, height] = GraphicsSystem::Get().FramebufferSize();
    for (const DrawRun& run : runs) {
        const bool still = run.parallax._x == 1.0f && run.parallax._y == 1.0f;
        const Matrix4 viewProjection =
            still ? ViewProjection() : ViewProjection(ParallaxView(CameraView, run.parallax, ParallaxOrigin()), width, height);
        if (run.image >= 0)
            DrawImageLayer(imageLayers[static_cast<size_t>(run.image)], viewProjection);
        else if (run.batchCount > 0)
            DrawTileBatches({batches.data() + run.firstBatch, run.batchCount}, depth, viewProjection);
    }
}

void Map::DrawImageLayer(const ImageLayer& layer, const Matrix4& viewProjection) const
{
    const WorldRect view = ViewRect(viewProjection);
    std::vector<float> matrices;
    std::vector<float> tints;
    for (const WorldRect& copy : ImageLayerCopies(layer, view)) {
        if (!copy.Overlaps(view))
            continue;
        const float w = copy.maxX - copy.minX;
        const float h = copy.maxY - copy.minY;
        const float model[16] = {w, 0, 0, 0, 0, h, 0, 0, 0, 0, 1, 0, copy.minX + w / 2.0f, copy.minY + h / 2.0f, 0, 1};
        matrices.insert(matrices.end(), model, model + 16);
        tints.insert(tints.end(), {1.0f, 1.0f, 1.0f, layer.opacity});
    }
    if (matrices.empty())
        return;
    const InstanceBatch batch{matrices.data(), tints.data(), layer.texture, static_cast<uint32_t>(tints.size() / 4)};
    DrawInstanceBatch(batch, viewProjection);
}

void Map::BuildTileSets(JsonFields& report)
{
    for (const TileSetFile& entry : file.tilesets) {
        TileSet& set = tilesets.emplace_back();
        set.file = entry;
        std::optional<std::string> image;
        if (!entry.source.empty()) {
            const std::optional<std::string> source = JoinInside(folder, entry.source, root);
            if (!source) {
                report.Note("tile set \"" + entry.source + "\" lies outside the asset folders; not read");
                set.file = TileSetFile{};
                set.file.firstgid = entry.firstgid;
                set.file.source = entry.source;
                continue;
            }
            set.file = ReadTileSetFile(*source);
            set.file.firstgid = entry.firstgid;
            set.file.source = entry.source;
            image = JoinInside(FolderOf(*source), set.file.image, root);
        } else {
            image = JoinInside(folder, set.file.image, root);
        }
        if (!image) {
            if (!set.file.image.empty())
                report.Note("tile set image \"" + set.file.image + "\" lies outside the asset folders; not loaded");
            continue;
        }
        if (set.file.columns <= 0) {
            if (set.file.tilecount > 0)
                report.Note("a tile set with " + std::to_string(set.file.tilecount) + " tiles has no columns");
            continue;
        }
        set.imagePath = *image;
        set.texture = GraphicsSystem::Get().GetTexture(set.imagePath);
        const int count = std::max(set.file.tilecount, 0);
        const int rows = (count + set.file.columns - 1) / set.file.columns;
        set.records.reserve(static_cast<size_t>(count));
        for (int k = 0; k < count; ++k)
            set.records.push_back(MakeRecord(set.texture, k, set.file.columns, rows, set.file.margin,
                                             set.file.spacing));
    }
}

void Map::BuildLayers(const std::vector<Layer>& layers, Vector2D parallax, JsonFields& report)
{
    for (const Layer& layer : layers) {
        const Vector2D factor{parallax._x * layer.parallaxX, parallax._y * layer.parallaxY};
        if (layer.type == "tilelayer")
            BuildTileLayer(layer, factor, report);
        else if (layer.type == "imagelayer")
            BuildImageLayer(layer, factor, report);
        else if (layer.type == "objectgroup")
            BuildObjectLayer(layer, report);
        else if (layer.type == "group")
            BuildLayers(layer.layers, factor, report);
    }
}

size_t Map::TileRunFor(Vector2D parallax)
{
    if (runs.empty() || runs.back().image >= 0 || runs.back().parallax._x != parallax._x ||
        runs.back().parallax._y != parallax._y)
        runs.push_back(DrawRun{parallax});
    return runs.size() - 1;
}

void Map::BuildImageLayer(const Layer& layer, Vector2D parallax, JsonFields& report)
{
    const std::string named = "image layer \"" + layer.name + "\"";
    if (layer.image.empty())
        return; // Tiled saves a layer whose image was never chosen this way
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
    const float s = Scale;
    placed.width = static_cast<float>(placed.texture->width) * s;
    placed.height = static_cast<float>(placed.texture->height) * s;
    placed.left = layer.imageOffsetX * s - static_cast<float>(file.width * file.tilewidth) * s / 2.0f;
    placed.top = static_cast<float>(file.height * file.tileheight) * s / 2.0f - layer.imageOffsetY * s;
    placed.repeatX = layer.repeatX;
    placed.repeatY = layer.repeatY;
    placed.opacity = layer.opacity;
    imageLayers.push_back(std::move(placed));
    runs.push_back(DrawRun{parallax, 0, 0, static_cast<int>(imageLayers.size() - 1)});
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

void Map::BuildTileLayer(const Layer& layer, Vector2D parallax, JsonFields& report)
{
    const int w = layer.width;
    const int h = layer.height;
    const std::string named = "layer \"" + layer.name + "\"";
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
    const size_t used = std::min(cells, layer.data.size());
    const float s = Scale;
    const float tw = static_cast<float>(file.tilewidth);
    const float th = static_cast<float>(file.tileheight);
    size_t unknown = 0;
    const size_t run = TileRunFor(parallax);
    for (size_t i = 0; i < used; ++i) {
        const TileGid gid = DecodeGid(layer.data[i]);
        if (gid.id == 0)
            continue;
        const TileSet* set = TileSetOf(gid.id);
        const uint32_t local = set ? gid.id - static_cast<uint32_t>(set->file.firstgid) : 0;
        if (!set || local >= set->records.size()) {
            ++unknown;
            continue;
        }
        const int column = static_cast<int>(i % static_cast<size_t>(w));
        const int row = static_cast<int>(i / static_cast<size_t>(w));
        TileInstance tile;
        tile.texture = set->records[local].texture;
        tile.texCoords = Oriented(set->records[local].texCoords, gid);
        tile.x = (column + CentreOffset(w) + layer.offsetX - w / 2) * s * tw;
        tile.y = (layer.offsetY - (row + CentreOffset(h)) + h / 2) * s * th;
        tile.width = s * tw * TileOverlap;
        tile.height = s * th * TileOverlap;
        tiles.push_back(tile);
        tileRuns.push_back(run);
        AddTileColliders(*set, local, gid, tile, i);
    }
    if (unknown > 0)
        report.Note(named + ": " + std::to_string(unknown) + " tile ids have no tile in their tile set; skipped");
}

void Map::AddTileColliders(const TileSet& set, uint32_t localId, const TileGid& gid, const TileInstance& tile,
                           size_t index)
{
    // The last entry for the id holds, as a later entry overrides an earlier one.
    const TileShapes* shapes = nullptr;
    for (const TileShapes& entry : set.file.tiles)
        if (entry.id >= 0 && static_cast<uint32_t>(entry.id) == localId)
            shapes = &entry;
    if (!shapes)
        return;
    const float s = Scale;
    for (const MapObject& object : shapes->objects) {
        if (!object.rectangle)
            continue;
        const MapObject rect = OrientedRectangle(object, gid, static_cast<float>(file.tilewidth),
                                                 static_cast<float>(file.tileheight));
        // Tile colliders are recognised by this name prefix (landings on
        // tiles differ from landings on objects); the index may repeat.
        Entity* entity = EntityFactory::Get().CreateLive(ColliderPrefix + std::to_string(index));
        colliderEntities.push_back(entity);
        const Vector2D at{tile.x - tile.width / 2.0f + rect.x * s + rect.width * s / 2.0f,
                          tile.y + tile.height / 2.0f - rect.y * s - rect.height * s / 2.0f};
        entity->AddComponent(PhysicsManager::Get().CreateTransform(at, "defaultTransformName", 0.0f));
        entity->AddComponent(CollisionManager::Get().CreateBox(rect.width * s, rect.height * s,
                                                               ColliderCategory::Stationary, {0.0f, 0.0f},
                                                               "Default Box Collider", false, false));
    }
}

void Map::BuildObjectLayer(const Layer& layer, JsonFields& report)
{
    for (const MapObject& object : layer.objects)
        if (!object.templatePath.empty())
            PlaceTemplatedObject(object, report);
}

void Map::PlaceTemplatedObject(const MapObject& object, JsonFields& report)
{
    const std::optional<std::string> templatePath = JoinInside(folder, object.templatePath, root);
    if (!templatePath) {
        report.Note("template \"" + object.templatePath + "\" lies outside the asset folders; not read");
        return;
    }
    JsonFields fields(*templatePath);
    rapidjson::Document document;
    if (!fields.Parse(document))
        return;
    // Tiled leaves sizes the instance does not change to the template's object.
    MapObject placed = object;
    if (const rapidjson::Value* shape = fields.Object(document, "object")) {
        if (!placed.hasWidth)
            placed.width = fields.Number(*shape, "width", 0.0f);
        if (!placed.hasHeight)
            placed.height = fields.Number(*shape, "height", 0.0f);
    }
    const std::string fileName = FileNameOf(*templatePath);
    for (const auto& member : std::as_const(document).GetObject()) {
        const std::string kind(member.name.GetString(), member.name.GetStringLength());
        const LevelReader reader = EntityFactory::FindReader(kind);
        if (!reader)
            continue; // Tiled's own template keys, or a kind the game lacks
        if (!member.value.IsObject()) {
            fields.Note("member \"" + kind + "\" is not an object; skipped");
            continue;
        }
        const auto updatePos = member.value.FindMember("updatePos");
        const bool keepPosition = updatePos != member.value.MemberEnd() && updatePos->value.IsFalse();
        Entity* entity = reader(EntityFactory::Get(), fileName);
        if (!entity)
            continue;
        objectEntities.push_back(entity);
        auto* transform = keepPosition ? nullptr : entity->Get<Transform>(TransformType);
        if (!transform)
            continue;
        const float s = Scale;
        const float mapWidth = static_cast<float>(file.width * file.tilewidth) * s;
        const float mapHeight = static_cast<float>(file.height * file.tileheight) * s;
        // The centre of a Tiled tile object, whose x, y is its bottom-left corner.
        transform->SetTranslation({placed.x * s - mapWidth / 2.0f + placed.width * s / 2.0f,
                                   placed.height * s / 2.0f - (placed.y * s - mapHeight / 2.0f)});
    }
}

} // namespace Tovel::tld
