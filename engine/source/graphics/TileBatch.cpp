#include "graphics/TileBatch.h"

#include "graphics/CameraView.h"
#include "graphics/DrawObjects.h"
#include "graphics/TexelAlpha.h"
#include "graphics/VertexLayout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <optional>

namespace Tovel {

namespace {

// A tile corner as tiledBatch.vert reads it.
struct TileVertex {
    float x, y;
    float u, v;
    float r, g, b, a;
};
constexpr auto TileVertexBytes = static_cast<GLsizei>(sizeof(TileVertex));

// The unit tile's corners in the order of the stream indices (bottom-right,
// top-right, top-left, bottom-left), and which texture-coordinate pair of a
// tile (top-left, bottom-left, bottom-right, top-right) each one takes.
constexpr float Corners[4][2] = {{0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}};
constexpr int CornerTexCoordPair[4] = {2, 3, 0, 1};

// Ascending x with anything that is not a number last: a strict order even
// for a hostile map, whose not-a-number tiles then never reach the screen.
bool XBefore(float a, float b)
{
    return a < b || (std::isnan(b) && !std::isnan(a));
}

// Scaled, turned clockwise about the centre, moved to the centre.
void AppendCorners(const TileInstance& tile, std::vector<TileVertex>& out)
{
    const float c = std::cos(tile.rotation);
    const float s = std::sin(tile.rotation);
    for (int corner = 0; corner < 4; ++corner) {
        const float cx = Corners[corner][0] * tile.width;
        const float cy = Corners[corner][1] * tile.height;
        const int pair = CornerTexCoordPair[corner];
        out.push_back({tile.x + cx * c + cy * s, tile.y - cx * s + cy * c, tile.texCoords[2 * pair],
                       tile.texCoords[2 * pair + 1], tile.tint[0], tile.tint[1], tile.tint[2], tile.tint[3]});
    }
}

// How far from its centre x a tile reaches.
float ReachX(const TileInstance& tile)
{
    if (tile.rotation == 0.0f)
        return std::abs(tile.width) / 2.0f;
    return std::hypot(tile.width, tile.height) / 2.0f;
}

using TileList = std::vector<const TileInstance*>;

TileBatch Upload(const Texture* texture, TileList tiles, bool culled, bool opaque)
{
    if (culled)
        std::stable_sort(tiles.begin(), tiles.end(),
                         [](const TileInstance* a, const TileInstance* b) { return XBefore(a->x, b->x); });
    std::vector<TileVertex> vertices;
    vertices.reserve(tiles.size() * 4);
    for (const TileInstance* tile : tiles)
        AppendCorners(*tile, vertices);

    TileBatch batch{texture, 0, 0, static_cast<uint32_t>(tiles.size()), culled, opaque, {}, 0.0f};
    if (culled) {
        batch.centresX.reserve(tiles.size());
        for (const TileInstance* tile : tiles) {
            batch.centresX.push_back(tile->x);
            batch.reachX = std::max(batch.reachX, ReachX(*tile));
        }
    }
    glGenBuffers(1, &batch.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, batch.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(TileVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenVertexArrays(1, &batch.vertexArray);
    glBindVertexArray(batch.vertexArray);
    BindFloatAttribute(0, batch.buffer, 2, offsetof(TileVertex, x), TileVertexBytes);
    BindFloatAttribute(1, batch.buffer, 2, offsetof(TileVertex, u), TileVertexBytes);
    BindFloatAttribute(2, batch.buffer, 4, offsetof(TileVertex, r), TileVertexBytes);
    // Kept by the vertex array; base vertices reach past the indices' 16 bits.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, drawObjects.streamIndices);
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return batch;
}

// Which tiles can be drawn without blending, each texture read back once and
// each of its rectangles looked at once: a level uses a few dozen tiles of a
// sheet many thousand times.
class OpaqueTest {
public:
    bool operator()(const TileInstance& tile)
    {
        if (!tile.texture || tile.tint[3] != 1.0f)
            return false;
        auto found = sheets.find(tile.texture);
        if (found == sheets.end())
            found = sheets.emplace(tile.texture, Sheet{TexelAlpha::Read(*tile.texture), {}}).first;
        Sheet& sheet = found->second;
        const std::array<uint32_t, 4> reach = sheet.alpha.Reach(tile.texCoords);
        auto known = sheet.rectangles.find(reach);
        if (known == sheet.rectangles.end())
            known = sheet.rectangles.emplace(reach, sheet.alpha.Opaque(reach[0], reach[1], reach[2], reach[3])).first;
        return known->second;
    }

private:
    struct Sheet {
        TexelAlpha alpha;
        std::map<std::array<uint32_t, 4>, bool> rectangles;
    };
    std::map<const Texture*, Sheet> sheets;
};

// A tile's place and size as a key; tiles of one map cell share it.
struct CellKey {
    float x, y;
    bool operator<(const CellKey& other) const { return x < other.x || (x == other.x && y < other.y); }
};

// The tiles in layer order (input order within a layer) without those an
// opaque, unturned tile of a later layer hides completely.
std::map<uint32_t, TileList> VisibleLayers(const std::vector<TileInstance>& tiles, const std::vector<bool>& opaque)
{
    std::map<uint32_t, TileList> layers;
    for (const TileInstance& tile : tiles)
        layers[tile.layer].push_back(&tile);
    // Covers seen so far from the top layer down: the largest size at each centre.
    std::map<CellKey, std::pair<float, float>> covers;
    for (auto layer = layers.rbegin(); layer != layers.rend(); ++layer) {
        TileList kept;
        for (const TileInstance* tile : layer->second) {
            const auto cover = covers.find({tile->x, tile->y});
            const bool hidden = tile->rotation == 0.0f && cover != covers.end() &&
                                cover->second.first >= std::abs(tile->width) &&
                                cover->second.second >= std::abs(tile->height);
            if (!hidden)
                kept.push_back(tile);
        }
        for (const TileInstance* tile : layer->second) {
            if (!opaque[static_cast<size_t>(tile - tiles.data())] || tile->rotation != 0.0f ||
                !std::isfinite(tile->x) || !std::isfinite(tile->y))
                continue;
            auto& size = covers[{tile->x, tile->y}];
            size = {std::max(size.first, std::abs(tile->width)), std::max(size.second, std::abs(tile->height))};
        }
        layer->second = std::move(kept);
    }
    return layers;
}

class Builder {
public:
    Builder(const std::vector<TileInstance>& tiles, std::vector<bool> opaque) : tiles(tiles), opaque(std::move(opaque))
    {
    }

    bool IsOpaque(const TileInstance* tile) const { return opaque[static_cast<size_t>(tile - tiles.data())]; }
    bool AnyOpaque(const TileList& list) const
    {
        return std::any_of(list.begin(), list.end(), [this](const TileInstance* tile) { return IsOpaque(tile); });
    }
    bool AnyBlended(const TileList& list) const
    {
        return std::any_of(list.begin(), list.end(), [this](const TileInstance* tile) { return !IsOpaque(tile); });
    }

    // Opaque batches first, then the blended ones, one per texture each in
    // pointer order: tiles of one layer do not overlap.
    void UploadByTexture(const TileList& list)
    {
        for (const bool pass : {true, false}) {
            std::map<const Texture*, TileList> groups;
            for (const TileInstance* tile : list)
                if (IsOpaque(tile) == pass)
                    groups[tile->texture].push_back(tile);
            for (const auto& [texture, members] : groups)
                batches.push_back(Upload(texture, members, true, pass));
        }
    }

    // Runs of one texture and one kind in the layer's own order.
    void UploadInOrder(const TileList& list)
    {
        for (size_t first = 0; first < list.size();) {
            size_t end = first + 1;
            while (end < list.size() && list[end]->texture == list[first]->texture &&
                   IsOpaque(list[end]) == IsOpaque(list[first]))
                ++end;
            batches.push_back(Upload(list[first]->texture, TileList(list.begin() + first, list.begin() + end), false,
                                     IsOpaque(list[first])));
            first = end;
        }
    }

    std::vector<TileBatch> batches;

private:
    const std::vector<TileInstance>& tiles;
    std::vector<bool> opaque;
};

// The one texture all the tiles use, or nothing when they use several.
std::optional<const Texture*> SoleTexture(const TileList& tiles)
{
    for (const TileInstance* tile : tiles)
        if (tile->texture != tiles.front()->texture)
            return std::nullopt;
    return tiles.front()->texture;
}

bool KeepsOrder(const TileList& tiles)
{
    return std::any_of(tiles.begin(), tiles.end(), [](const TileInstance* tile) { return tile->keepOrder; });
}

} // namespace

std::vector<bool> OpaqueTiles(const std::vector<TileInstance>& tiles)
{
    OpaqueTest opaqueTest;
    std::vector<bool> opaque(tiles.size());
    for (size_t i = 0; i < tiles.size(); ++i)
        opaque[i] = opaqueTest(tiles[i]);
    return opaque;
}

std::vector<TileBatch> BuildTileBatches(const std::vector<TileInstance>& tiles)
{
    return BuildTileBatches(tiles, OpaqueTiles(tiles));
}

std::vector<TileBatch> BuildTileBatches(const std::vector<TileInstance>& tiles, std::vector<bool> opaque)
{
    if (opaque.size() != tiles.size())
        opaque.assign(tiles.size(), false);
    const std::map<uint32_t, TileList> layers = VisibleLayers(tiles, opaque);
    Builder builder(tiles, std::move(opaque));
    TileList shared; // consecutive layers of one texture, drawn as one
    for (const auto& [layer, members] : layers) {
        if (members.empty())
            continue;
        const std::optional<const Texture*> sole = SoleTexture(members);
        const bool ordered = KeepsOrder(members);
        // Opaque tiles are drawn first: a later layer's may not go under an
        // earlier layer's blended ones.
        const bool joins = !shared.empty() && !ordered && sole == shared.front()->texture &&
                           !(builder.AnyBlended(shared) && builder.AnyOpaque(members));
        if (!shared.empty() && !joins) {
            builder.UploadByTexture(shared);
            shared.clear();
        }
        if (ordered)
            builder.UploadInOrder(members);
        else if (sole)
            shared.insert(shared.end(), members.begin(), members.end());
        else
            builder.UploadByTexture(members);
    }
    if (!shared.empty())
        builder.UploadByTexture(shared);
    return std::move(builder.batches);
}

void DrawTileBatches(const std::vector<TileBatch>& batches, float depth)
{
    DrawTileBatches(batches, depth, ViewProjection());
}

void DrawTileBatches(std::span<const TileBatch> batches, float depth, const Matrix4& viewProjection)
{
    const DrawObjects& o = drawObjects;
    glUseProgram(o.tiledShader);
    if (o.tiledDepth >= 0) {
        glUniform1f(o.tiledDepth, depth / CameraView.depthRange);
        const WorldRect view = ViewRect(viewProjection);
        if (SetMatrixUniform(o.tiledVP, viewProjection.data())) {
            for (const TileBatch& batch : batches) {
                size_t start = 0;
                size_t shown = batch.count;
                if (batch.culled) {
                    const auto first = std::lower_bound(batch.centresX.begin(), batch.centresX.end(),
                                                        view.minX - batch.reachX, XBefore);
                    const auto last = std::upper_bound(first, batch.centresX.end(), view.maxX + batch.reachX, XBefore);
                    start = static_cast<size_t>(first - batch.centresX.begin());
                    shown = static_cast<size_t>(last - first);
                }
                if (shown == 0)
                    continue;
                glBindVertexArray(batch.vertexArray);
                BindTextureOrDefault(batch.texture);
                if (batch.opaque)
                    glDisable(GL_BLEND);
                for (size_t done = 0; done < shown; done += StreamQuadsPerDraw) {
                    const size_t quads = std::min<size_t>(shown - done, StreamQuadsPerDraw);
                    glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(quads) * QuadIndexCount,
                                             GL_UNSIGNED_SHORT, nullptr, static_cast<GLint>((start + done) * 4));
                }
                if (batch.opaque)
                    glEnable(GL_BLEND);
            }
        }
    }
    glBindVertexArray(0);
}

void DeleteTileBatches(std::vector<TileBatch>& batches)
{
    for (TileBatch& batch : batches) {
        glDeleteVertexArrays(1, &batch.vertexArray);
        glDeleteBuffers(1, &batch.buffer);
    }
    batches.clear();
}

} // namespace Tovel
