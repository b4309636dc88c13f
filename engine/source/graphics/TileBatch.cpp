#include "graphics/TileBatch.h"

#include "graphics/CameraView.h"
#include "graphics/DrawObjects.h"
#include "graphics/VertexLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace Tovel {

namespace {

constexpr float TileCorners[12] = {-0.5f, 0.5f, 0.0f, -0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f};
constexpr size_t CornerBytes = sizeof(TileCorners);
constexpr size_t TexCoordBytes = 32;
constexpr size_t MatrixBytes = 64;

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
}

TileBatch Upload(const Texture* texture, std::vector<const TileInstance*> tiles)
{
    std::stable_sort(tiles.begin(), tiles.end(),
                     [](const TileInstance* a, const TileInstance* b) { return XBefore(a->x, b->x); });
    const size_t n = tiles.size();
    const size_t matrixOffset = MatrixOffset(n);
    std::vector<unsigned char> data(matrixOffset + MatrixBytes * n);
    std::memcpy(data.data(), TileCorners, CornerBytes);
    for (size_t i = 0; i < n; ++i) {
        const TileInstance& tile = *tiles[i];
        std::memcpy(data.data() + CornerBytes + TexCoordBytes * i, tile.texCoords.data(), TexCoordBytes);
        const float model[16] = {tile.width, 0, 0, 0, 0, tile.height, 0, 0, 0, 0, 1, 0, tile.x, tile.y, 0, 1};
        std::memcpy(data.data() + matrixOffset + MatrixBytes * i, model, MatrixBytes);
    }

    TileBatch batch{texture, 0, 0, static_cast<uint32_t>(n), {}, 0.0f};
    batch.centresX.reserve(n);
    for (const TileInstance* tile : tiles) {
        batch.centresX.push_back(tile->x);
        batch.reachX = std::max(batch.reachX, std::abs(tile->width) / 2.0f);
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
    glBindVertexArray(0);
    return batch;
}

} // namespace

std::vector<TileBatch> BuildTileBatches(const std::vector<TileInstance>& tiles)
{
    std::map<const Texture*, std::vector<const TileInstance*>> groups;
    for (const TileInstance& tile : tiles)
        groups[tile.texture].push_back(&tile);
    std::vector<TileBatch> batches;
    batches.reserve(groups.size());
    for (const auto& [texture, members] : groups)
        batches.push_back(Upload(texture, members));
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
                const auto first =
                    std::lower_bound(batch.centresX.begin(), batch.centresX.end(), view.minX - batch.reachX, XBefore);
                const auto last = std::upper_bound(first, batch.centresX.end(), view.maxX + batch.reachX, XBefore);
                if (first == last)
                    continue;
                const auto start = static_cast<size_t>(first - batch.centresX.begin());
                const auto shown = static_cast<size_t>(last - first);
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
