#include "graphics/TileBatch.h"

#include "graphics/CameraView.h"
#include "graphics/DrawObjects.h"
#include "graphics/VertexLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace Tovel {

namespace {

constexpr float TileCorners[12] = {-0.5f, 0.5f, 0.0f, -0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f};
constexpr size_t CornerBytes = sizeof(TileCorners);
constexpr size_t TexCoordBytes = 32;
constexpr size_t MatrixBytes = 64;
constexpr size_t TintBytes = 16;

// Ascending x with anything that is not a number last: a strict order even
// for a hostile map, whose not-a-number tiles then never reach the screen.
bool XBefore(float a, float b)
{
    return a < b || (std::isnan(b) && !std::isnan(a));
}

size_t MatrixOffset(size_t count)
{
    return CornerBytes + TexCoordBytes * count;
}

size_t TintOffset(size_t count)
{
    return MatrixOffset(count) + MatrixBytes * count;
}

// Scale, then the clockwise turn, then the move to the centre.
std::array<float, 16> ModelMatrix(const TileInstance& tile)
{
    const float c = std::cos(tile.rotation);
    const float s = std::sin(tile.rotation);
    return {tile.width * c, -tile.width * s, 0, 0, tile.height * s, tile.height * c, 0, 0, 0, 0, 1, 0,
            tile.x,         tile.y,          0, 1};
}

// How far from its centre x a tile reaches.
float ReachX(const TileInstance& tile)
{
    if (tile.rotation == 0.0f)
        return std::abs(tile.width) / 2.0f;
    return std::hypot(tile.width, tile.height) / 2.0f;
}

// Points the batch's per-instance attributes at its instance `first`: GL 3.3
// has no base instance for instanced draws.
void PointAtInstance(const TileBatch& batch, size_t first)
{
    for (GLuint pair = 0; pair < 4; ++pair)
        RebindFloatAttribute(1 + pair, batch.buffer, 2, CornerBytes + TexCoordBytes * first + 8 * pair,
                             TexCoordBytes);
    for (GLuint column = 0; column < 4; ++column)
        RebindFloatAttribute(5 + column, batch.buffer, 4, MatrixOffset(batch.count) + MatrixBytes * first + 16 * column,
                             MatrixBytes);
    RebindFloatAttribute(9, batch.buffer, 4, TintOffset(batch.count) + TintBytes * first, TintBytes);
}

TileBatch Upload(const Texture* texture, std::vector<const TileInstance*> tiles, bool culled)
{
    if (culled)
        std::stable_sort(tiles.begin(), tiles.end(),
                         [](const TileInstance* a, const TileInstance* b) { return XBefore(a->x, b->x); });
    const size_t n = tiles.size();
    const size_t matrixOffset = MatrixOffset(n);
    const size_t tintOffset = TintOffset(n);
    std::vector<unsigned char> data(tintOffset + TintBytes * n);
    std::memcpy(data.data(), TileCorners, CornerBytes);
    for (size_t i = 0; i < n; ++i) {
        const TileInstance& tile = *tiles[i];
        std::memcpy(data.data() + CornerBytes + TexCoordBytes * i, tile.texCoords.data(), TexCoordBytes);
        std::memcpy(data.data() + matrixOffset + MatrixBytes * i, ModelMatrix(tile).data(), MatrixBytes);
        std::memcpy(data.data() + tintOffset + TintBytes * i, tile.tint.data(), TintBytes);
    }

    TileBatch batch{texture, 0, 0, static_cast<uint32_t>(n), culled, {}, 0.0f};
    if (culled) {
        batch.centresX.reserve(n);
        for (const TileInstance* tile : tiles) {
            batch.centresX.push_back(tile->x);
            batch.reachX = std::max(batch.reachX, ReachX(*tile));
        }
    }
    glGenBuffers(1, &batch.buffer);
    glBindBuffer(GL_ARRAY_BUFFER, batch.buffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()), data.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenVertexArrays(1, &batch.vertexArray);
    glBindVertexArray(batch.vertexArray);
    BindFloatAttribute(0, batch.buffer, 3, 0, 12);
    for (GLuint pair = 0; pair < 4; ++pair)
        BindFloatAttribute(1 + pair, batch.buffer, 2, CornerBytes + 8 * pair, TexCoordBytes, 1);
    for (GLuint column = 0; column < 4; ++column)
        BindFloatAttribute(5 + column, batch.buffer, 4, matrixOffset + 16 * column, MatrixBytes, 1);
    BindFloatAttribute(9, batch.buffer, 4, tintOffset, TintBytes, 1);
    glBindVertexArray(0);
    return batch;
}

using TileList = std::vector<const TileInstance*>;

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

void UploadByTexture(const TileList& tiles, std::vector<TileBatch>& batches)
{
    std::map<const Texture*, TileList> groups;
    for (const TileInstance* tile : tiles)
        groups[tile->texture].push_back(tile);
    for (const auto& [texture, members] : groups)
        batches.push_back(Upload(texture, members, true));
}

void UploadInOrder(const TileList& tiles, std::vector<TileBatch>& batches)
{
    for (size_t first = 0; first < tiles.size();) {
        size_t end = first + 1;
        while (end < tiles.size() && tiles[end]->texture == tiles[first]->texture)
            ++end;
        batches.push_back(Upload(tiles[first]->texture, TileList(tiles.begin() + first, tiles.begin() + end), false));
        first = end;
    }
}

} // namespace

std::vector<TileBatch> BuildTileBatches(const std::vector<TileInstance>& tiles)
{
    std::map<uint32_t, TileList> layers;
    for (const TileInstance& tile : tiles)
        layers[tile.layer].push_back(&tile);
    std::vector<TileBatch> batches;
    TileList shared; // consecutive layers of one texture, drawn as one
    for (const auto& [layer, members] : layers) {
        const std::optional<const Texture*> sole = SoleTexture(members);
        const bool ordered = KeepsOrder(members);
        if (!shared.empty() && (ordered || sole != shared.front()->texture)) {
            UploadByTexture(shared, batches);
            shared.clear();
        }
        if (ordered)
            UploadInOrder(members, batches);
        else if (sole)
            shared.insert(shared.end(), members.begin(), members.end());
        else
            UploadByTexture(members, batches);
    }
    if (!shared.empty())
        UploadByTexture(shared, batches);
    return batches;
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
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.tileIndices);
                PointAtInstance(batch, start);
                BindTextureOrDefault(batch.texture);
                glDrawElementsInstanced(GL_TRIANGLES, QuadIndexCount, GL_UNSIGNED_SHORT, nullptr,
                                        static_cast<GLsizei>(shown));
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
