#include "graphics/InstanceBatch.h"

#include "graphics/CameraView.h"
#include "graphics/DrawObjects.h"
#include "graphics/VertexLayout.h"

#include <algorithm>
#include <vector>

namespace Tovel {

namespace {

// A corner of a streamed quad, laid out as the skeleton shader reads it:
// color in 0-255 components.
struct QuadVertex {
    float x, y, z;
    float r, g, b, a;
    float u, v;
};
static_assert(sizeof(QuadVertex) == StreamVertexBytes);

// The unit quad's corners and texture coordinates, in the order its indices use.
constexpr float Corners[4][2] = {{0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}};
// Which end of the texture rectangle each corner takes along u and v.
constexpr int CornerTexCoords[4][2] = {{1, 0}, {1, 1}, {0, 1}, {0, 0}};

// One scratch array for every draw, as large as a draw takes from the start.
std::vector<QuadVertex>& Vertices()
{
    static std::vector<QuadVertex> vertices = [] {
        std::vector<QuadVertex> made;
        made.reserve(static_cast<size_t>(StreamQuadsPerDraw) * 4);
        return made;
    }();
    return vertices;
}

// Every quad's model matrix is affine (the cameras are orthographic), so the
// fourth row is left out.
void ExpandQuads(const InstanceBatch& batch, uint32_t first, uint32_t count, std::vector<QuadVertex>& out)
{
    out.resize(static_cast<size_t>(count) * 4);
    QuadVertex* vertex = out.data();
    for (uint32_t i = first; i < first + count; ++i) {
        const float* m = batch.matrices + static_cast<size_t>(i) * 16;
        static constexpr float white[4] = {1, 1, 1, 1};
        const float* tint = batch.tints ? batch.tints + static_cast<size_t>(i) * 4 : white;
        static constexpr float whole[4] = {0, 0, 1, 1};
        const float* rect = batch.texRects ? batch.texRects + static_cast<size_t>(i) * 4 : whole;
        for (int corner = 0; corner < 4; ++corner, ++vertex) {
            const float cx = Corners[corner][0];
            const float cy = Corners[corner][1];
            *vertex = {m[0] * cx + m[4] * cy + m[12],
                       m[1] * cx + m[5] * cy + m[13],
                       m[2] * cx + m[6] * cy + m[14],
                       tint[0] * 255.0f,
                       tint[1] * 255.0f,
                       tint[2] * 255.0f,
                       tint[3] * 255.0f,
                       rect[CornerTexCoords[corner][0] * 2],
                       rect[CornerTexCoords[corner][1] * 2 + 1]};
        }
    }
}

} // namespace

void DrawInstanceBatch(const InstanceBatch& batch)
{
    DrawInstanceBatch(batch, ViewProjection());
}

void DrawInstanceBatch(const InstanceBatch& batch, const Matrix4& viewProjection)
{
    const DrawObjects& o = drawObjects;
    if (batch.count == 0 || !batch.matrices)
        return;
    glUseProgram(o.skeletonShader);
    if (!SetMatrixUniform(o.skeletonMVP, viewProjection.data()))
        return;
    BindTextureOrDefault(batch.texture);
    glBindVertexArray(o.streamArray);
    std::vector<QuadVertex>& vertices = Vertices();
    if (batch.opaque)
        glDisable(GL_BLEND);
    for (uint32_t first = 0; first < batch.count; first += StreamQuadsPerDraw) {
        const uint32_t count = std::min(batch.count - first, StreamQuadsPerDraw);
        ExpandQuads(batch, first, count, vertices);
        glBindBuffer(GL_ARRAY_BUFFER, o.streamBuffer);
        // Rewritten in place: the buffer keeps its size, so the driver's
        // memory does not follow the batch sizes.
        const auto bytes = static_cast<GLsizeiptr>(vertices.size() * sizeof(QuadVertex));
        glBufferSubData(GL_ARRAY_BUFFER, 0, bytes, vertices.data());
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(count) * QuadIndexCount, GL_UNSIGNED_SHORT, nullptr);
    }
    if (batch.opaque)
        glEnable(GL_BLEND);
    glBindVertexArray(0);
}

} // namespace Tovel
