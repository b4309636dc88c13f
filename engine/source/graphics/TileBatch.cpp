#include "graphics/TileBatch.h"

#include "graphics/CameraView.h"
#include "graphics/DrawObjects.h"
#include "graphics/VertexLayout.h"

#include <cstring>
#include <map>

namespace Tovel {

namespace {

constexpr float TileCorners[12] = {-0.5f, 0.5f, 0.0f, -0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.5f, 0.5f, 0.0f};
constexpr size_t CornerBytes = sizeof(TileCorners);
constexpr size_t TexCoordBytes = 32;
constexpr size_t MatrixBytes = 64;

TileBatch Upload(const Texture* texture, const std::vector<const TileInstance*>& tiles)
{
    const size_t n = tiles.size();
    const size_t matrixOffset = CornerBytes + TexCoordBytes * n;
    std::vector<unsigned char> data(matrixOffset + MatrixBytes * n);
    std::memcpy(data.data(), TileCorners, CornerBytes);
    for (size_t i = 0; i < n; ++i) {
        const TileInstance& tile = *tiles[i];
        std::memcpy(data.data() + CornerBytes + TexCoordBytes * i, tile.texCoords.data(), TexCoordBytes);
        const float model[16] = {tile.width, 0, 0, 0, 0, tile.height, 0, 0, 0, 0, 1, 0, tile.x, tile.y, 0, 1};
        std::memcpy(data.data() + matrixOffset + MatrixBytes * i, model, MatrixBytes);
    }

    TileBatch batch{texture, 0, 0, static_cast<uint32_t>(n)};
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
    const DrawObjects& o = drawObjects;
    glUseProgram(o.tiledShader);
    if (o.tiledDepth >= 0) {
        glUniform1f(o.tiledDepth, depth / CameraView.depthRange);
        if (SetMatrixUniform(o.tiledVP, ViewProjection().data())) {
            for (const TileBatch& batch : batches) {
                glBindVertexArray(batch.vertexArray);
                glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.tileIndices);
                BindTextureOrDefault(batch.texture);
                glDrawElementsInstanced(GL_TRIANGLES, QuadIndexCount, GL_UNSIGNED_SHORT, nullptr,
                                        static_cast<GLsizei>(batch.count));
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
