#include "graphics/DrawObjects.h"

#include "core/AssetPaths.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"
#include "graphics/VertexLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tovel {

DrawObjects drawObjects;

namespace {

struct QuadData {
    float positions[4][3];
    float colours[4][4];
    float texCoords[4][2];
};
static_assert(sizeof(QuadData) == 144);
static_assert(offsetof(QuadData, colours) == QuadColourOffset);
static_assert(offsetof(QuadData, texCoords) == QuadTexCoordOffset);

constexpr QuadData Quad{
    {{0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}},
    {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}},
    {{1, 0}, {1, 1}, {0, 1}, {0, 0}},
};
constexpr std::array<uint16_t, 6> QuadIndices{2, 0, 1, 2, 3, 0};
// Tile quads list their corners top-left, bottom-left, bottom-right, top-right.
constexpr std::array<uint16_t, 6> TileIndices{0, 1, 3, 2, 3, 1};

GLuint MakeIndexBuffer(const std::array<uint16_t, 6>& indices)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return buffer;
}

GLuint Program(const char* vertex, const char* fragment)
{
    return MakeProgram(ResolveAssetPath(vertex), ResolveAssetPath(fragment));
}

// Streamed corners: position, colour (0-255) and texture coordinates.
void CreateStreamObjects(DrawObjects& o)
{
    std::vector<uint16_t> indices(static_cast<size_t>(StreamQuadsPerDraw) * QuadIndexCount);
    for (uint32_t quad = 0; quad < StreamQuadsPerDraw; ++quad)
        for (size_t i = 0; i < QuadIndices.size(); ++i)
            indices[quad * QuadIndices.size() + i] = static_cast<uint16_t>(quad * 4 + QuadIndices[i]);
    glGenBuffers(1, &o.streamIndices);
    glGenBuffers(1, &o.streamBuffer);
    glGenVertexArrays(1, &o.streamArray);
    glBindVertexArray(o.streamArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.streamIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, o.streamBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(StreamQuadsPerDraw * 4 * StreamVertexBytes), nullptr,
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    constexpr auto stride = static_cast<GLsizei>(StreamVertexBytes);
    BindFloatAttribute(0, o.streamBuffer, 3, 0, stride);
    BindFloatAttribute(1, o.streamBuffer, 4, 12, stride);
    BindFloatAttribute(2, o.streamBuffer, 2, 28, stride);
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace

void CreateDrawObjects()
{
    DrawObjects& o = drawObjects;
    glGenBuffers(1, &o.debugBuffer);
    glGenVertexArrays(1, &o.debugArray);

    glGenBuffers(1, &o.quadBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, o.quadBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof(QuadData), &Quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glGenVertexArrays(1, &o.quadArray);
    glBindVertexArray(o.quadArray);
    BindFloatAttribute(0, o.quadBuffer, 3, 0, 12);
    BindFloatAttribute(1, o.quadBuffer, 3, QuadColourOffset, 16);
    BindFloatAttribute(2, o.quadBuffer, 2, QuadTexCoordOffset, 8);
    o.quadIndices = MakeIndexBuffer(QuadIndices);
    // Kept by the vertex array, so draws need not bind the indices again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.quadIndices);
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    o.tileIndices = MakeIndexBuffer(TileIndices);

    CreateStreamObjects(o);

    o.stdShader = Program("stdVert.vert", "stdFragment.frag");
    o.debugShader = Program("debug.vert", "debug.frag");
    o.tiledShader = Program("tiledBatch.vert", "stdFragment.frag");
    // Skeletons tint by their slots' colours, streamed quads by their tints;
    // sprites' quad colours are not tints.
    o.skeletonShader = Program("skeletonVert.vert", "skeletonFragment.frag");

    o.stdMVP = glGetUniformLocation(o.stdShader, "uMVP");
    o.debugMVP = glGetUniformLocation(o.debugShader, "uMVP");
    o.tiledVP = glGetUniformLocation(o.tiledShader, "uVP");
    o.tiledDepth = glGetUniformLocation(o.tiledShader, "uDepth");
    o.skeletonMVP = glGetUniformLocation(o.skeletonShader, "uMVP");
}

void DeleteDrawObjects()
{
    DrawObjects& o = drawObjects;
    const GLuint buffers[] = {o.debugBuffer, o.quadBuffer,   o.quadIndices,
                              o.tileIndices, o.streamBuffer, o.streamIndices};
    glDeleteBuffers(static_cast<GLsizei>(std::size(buffers)), buffers);
    const GLuint arrays[] = {o.debugArray, o.quadArray, o.streamArray};
    glDeleteVertexArrays(static_cast<GLsizei>(std::size(arrays)), arrays);
    for (GLuint program : {o.stdShader, o.debugShader, o.tiledShader, o.skeletonShader})
        glDeleteProgram(program);
    o = DrawObjects{};
}

const Texture& TextureOrDefault(const Texture* texture)
{
    return texture && texture->name != 0 ? *texture : GraphicsSystem::Get().DefaultTexture();
}

void BindTextureOrDefault(const Texture* texture)
{
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureOrDefault(texture).name);
}

bool SetMatrixUniform(GLint location, const float* matrix)
{
    if (location < 0)
        return false;
    glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
    return true;
}

} // namespace Tovel
