/*
 * Makes, hands out and frees the GL objects that the engine's draws share through the one global
 * drawObjects. CreateDrawObjects needs a current context; it fills the vertex arrays, builds the
 * programs and looks up their uniforms, and DeleteDrawObjects puts the global back to its empty
 * state. In between, DrawQuad shows a single textured quad, with the default texture standing in
 * for a missing one. FallbackModel only computes a matrix and touches no GL state.
 */
#include "graphics/DrawObjects.h"

#include "core/AssetPaths.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/Shader.h"
#include "graphics/Texture.h"
#include "graphics/VertexLayout.h"

#include "graphics/CameraView.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Tovel {

DrawObjects drawObjects;

namespace {

// The attributes lie one whole array after another, not interleaved, so each has its own offset
// and a stride of one element.
struct QuadData {
    float positions[4][3];
    float colors[4][4];
    float texCoords[4][2];
};
// Four corners of three floats take 48 bytes, colors 64 more (112) and texture coordinates 32 more
// (144). The header's offsets are handed to GL as they are, so they must follow any change here.
static_assert(sizeof(QuadData) == 144);
static_assert(offsetof(QuadData, colors) == QuadColorOffset);
static_assert(offsetof(QuadData, texCoords) == QuadTexCoordOffset);

// Corners run bottom right, top right, top left, bottom left; the three arrays must keep the same
// order.
constexpr QuadData Quad{
    {{0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {-0.5f, -0.5f, 0.0f}},
    {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}},
    {{1, 0}, {1, 1}, {0, 1}, {0, 0}},
};
// Both triangles share the diagonal between corners 2 and 0 and run counter-clockwise.
constexpr std::array<uint16_t, 6> QuadIndices{2, 0, 1, 2, 3, 0};

GLuint MakeIndexBuffer(const std::array<uint16_t, 6>& indices)
{
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return buffer;
}

GLuint Program(const ProgramFiles& files, std::string& problem)
{
    return MakeProgram(ResolveAssetPath(files.vertex), ResolveAssetPath(files.fragment), problem);
}

// Streamed corners: position, color (0-255) and texture coordinates.
void CreateStreamObjects(DrawObjects& o)
{
    // The buffer holds 4096 * 6 = 24576 indices.
    std::vector<uint16_t> indices(static_cast<size_t>(StreamQuadsPerDraw) * QuadIndexCount);
    // Each quad repeats the pattern four corners further on: quad 1 gets 6, 4, 5, 6, 7, 4. The
    // highest index is 4095 * 4 + 3 = 16383, which fits 16 bits.
    for (uint32_t quad = 0; quad < StreamQuadsPerDraw; ++quad)
        for (size_t i = 0; i < QuadIndices.size(); ++i)
            indices[quad * QuadIndices.size() + i] = static_cast<uint16_t>(quad * 4 + QuadIndices[i]);
    glGenBuffers(1, &o.streamIndices);
    glGenBuffers(1, &o.streamBuffer);
    glGenVertexArrays(1, &o.streamArray);
    // The array must be bound first, because it records the index buffer bound after it.
    glBindVertexArray(o.streamArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.streamIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, o.streamBuffer);
    // Null data only reserves room, 4096 * 4 * 36 = 589824 bytes.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(StreamQuadsPerDraw * 4 * StreamVertexBytes), nullptr,
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // A corner is 12 bytes of position, 16 of color and 8 of texture coordinates, hence offsets 0,
    // 12 and 28 in a stride of 36.
    constexpr auto stride = static_cast<GLsizei>(StreamVertexBytes);
    BindFloatAttribute(0, o.streamBuffer, 3, 0, stride);
    BindFloatAttribute(1, o.streamBuffer, 4, 12, stride);
    BindFloatAttribute(2, o.streamBuffer, 2, 28, stride);
    // The array is released before the index buffer; the other way round it would record index
    // buffer 0.
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

} // namespace

std::string CreateDrawObjects()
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
    BindFloatAttribute(1, o.quadBuffer, 3, QuadColorOffset, 16);
    BindFloatAttribute(2, o.quadBuffer, 2, QuadTexCoordOffset, 8);
    // MakeIndexBuffer ends by binding 0 while quadArray is bound, which clears the array's index
    // binding, so the buffer is bound again below.
    o.quadIndices = MakeIndexBuffer(QuadIndices);
    // Kept by the vertex array, so draws need not bind the indices again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.quadIndices);
    glBindVertexArray(0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);

    CreateStreamObjects(o);

    std::string problem;
    // Must keep the order of ShaderPrograms; the assert compares only the counts.
    GLuint* const programs[] = {&o.stdShader, &o.debugShader, &o.tiledShader, &o.skeletonShader};
    static_assert(std::size(programs) == std::size(ShaderPrograms));
    for (size_t i = 0; i < std::size(programs); ++i)
        *programs[i] = Program(ShaderPrograms[i], problem);

    o.stdMVP = glGetUniformLocation(o.stdShader, "uMVP");
    o.debugMVP = glGetUniformLocation(o.debugShader, "uMVP");
    o.tiledVP = glGetUniformLocation(o.tiledShader, "uVP");
    o.tiledDepth = glGetUniformLocation(o.tiledShader, "uDepth");
    o.skeletonMVP = glGetUniformLocation(o.skeletonShader, "uMVP");
    return problem;
}

// Needs the context still current. GL ignores the name 0, so after the reset at the end a second
// call deletes nothing.
void DeleteDrawObjects()
{
    DrawObjects& o = drawObjects;
    const GLuint buffers[] = {o.debugBuffer, o.quadBuffer, o.quadIndices, o.streamBuffer, o.streamIndices};
    glDeleteBuffers(static_cast<GLsizei>(std::size(buffers)), buffers);
    const GLuint arrays[] = {o.debugArray, o.quadArray, o.streamArray};
    glDeleteVertexArrays(static_cast<GLsizei>(std::size(arrays)), arrays);
    for (GLuint program : {o.stdShader, o.debugShader, o.tiledShader, o.skeletonShader})
        glDeleteProgram(program);
    o = DrawObjects{};
}

// Scales the x and y axes to one common length and leaves position and rotation alone. An 8 x 2
// model, with a texture 64 pixels high and a view 10 units high on 1000 pixels, gets side min(8,
// 2, 0.64) = 0.64.
Matrix4 FallbackModel(Matrix4 model, const Matrix4& viewProjection)
{
    const GraphicsSystem& graphics = GraphicsSystem::Get();
    const int screenHeight = graphics.FramebufferSize().second;
    const WorldRect view = ViewRect(viewProjection);
    float side = std::hypot(model[0], model[1]);
    side = std::min(side, std::hypot(model[4], model[5]));
    // Without a screen height or a finite view there is no pixel size to convert, so the model's
    // smaller side decides.
    if (screenHeight > 0 && std::isfinite(view.maxY - view.minY))
        side = std::min(side, graphics.DefaultTexture().height * (view.maxY - view.minY) / screenHeight);
    for (int column = 0; column < 2; ++column) {
        const float length = std::hypot(model[column * 4], model[column * 4 + 1]);
        // An axis of length zero stays zero instead of dividing by it.
        const float factor = length > 0.0f ? side / length : 0.0f;
        for (int row = 0; row < 4; ++row)
            model[column * 4 + row] *= factor;
    }
    return model;
}

void DrawQuad(const Texture* texture, const Matrix4& mvp)
{
    // Drawables are also drawn by tools and tests that never open a window.
    if (!GraphicsSystem::Get().Window())
        return;
    // Uniform uploads go to the program in use, so this comes before SetMatrixUniform.
    glUseProgram(drawObjects.stdShader);
    if (!SetMatrixUniform(drawObjects.stdMVP, mvp.data()))
        return;
    glBindVertexArray(drawObjects.quadArray);
    BindTextureOrDefault(texture);
    glDrawElements(GL_TRIANGLES, QuadIndexCount, GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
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
    // GL silently ignores location -1, so without this test the draw would go on with no matrix
    // set.
    if (location < 0)
        return false;
    glUniformMatrix4fv(location, 1, GL_FALSE, matrix);
    return true;
}

} // namespace Tovel
