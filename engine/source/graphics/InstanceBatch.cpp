#include "graphics/InstanceBatch.h"

#include "graphics/CameraView.h"
#include "graphics/DrawObjects.h"
#include "graphics/VertexLayout.h"

namespace Tovel {

void DrawInstanceBatch(const InstanceBatch& batch)
{
    DrawInstanceBatch(batch, ViewProjection());
}

void DrawInstanceBatch(const InstanceBatch& batch, const Matrix4& viewProjection)
{
    const DrawObjects& o = drawObjects;
    const size_t tintBytes = static_cast<size_t>(batch.count) * 16;
    const size_t matrixBytes = static_cast<size_t>(batch.count) * 64;
    glBindBuffer(GL_ARRAY_BUFFER, o.instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tintBytes + matrixBytes), nullptr, GL_STREAM_DRAW);
    if (batch.count > 0) {
        glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(tintBytes), batch.tints);
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(tintBytes), static_cast<GLsizeiptr>(matrixBytes),
                        batch.matrices);
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    glBindVertexArray(o.instanceArray);
    RebindFloatAttribute(2, o.instanceBuffer, 4, 0, 16);
    for (GLuint column = 0; column < 4; ++column)
        RebindFloatAttribute(3 + column, o.instanceBuffer, 4, tintBytes + 16 * column, 64);

    glUseProgram(o.batchShader);
    if (SetMatrixUniform(o.batchWVP, viewProjection.data())) {
        BindTextureOrDefault(batch.texture);
        glDrawElementsInstanced(GL_TRIANGLES, QuadIndexCount, GL_UNSIGNED_SHORT, nullptr,
                                static_cast<GLsizei>(batch.count));
    }
    // Left bound, a later index-buffer upload would rewrite this array's indices.
    glBindVertexArray(0);
}

} // namespace Tovel
