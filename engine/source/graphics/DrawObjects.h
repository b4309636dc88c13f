#pragma once
#include "entities/Transform.h"
#include "graphics/GL.h"

#include <cstdint>
#include <string>

namespace Tovel {

struct Texture;

// The GL objects every draw shares, made once the context exists.
struct DrawObjects {
    GLuint debugBuffer = 0;
    GLuint debugArray = 0;
    GLuint quadBuffer = 0;
    GLuint quadArray = 0;
    GLuint quadIndices = 0;
    // Quads streamed as plain vertices, four corners each, drawn with
    // streamIndices (six indices per quad, as the unit quad's); tile batches
    // draw their static corners with the same indices.
    GLuint streamBuffer = 0;
    GLuint streamArray = 0;
    GLuint streamIndices = 0;

    GLuint stdShader = 0;
    GLuint debugShader = 0;
    GLuint tiledShader = 0;
    GLuint skeletonShader = 0;

    // Uniform locations, looked up once per linked program; -1 when the
    // program lacks the uniform (its draws are skipped).
    GLint stdMVP = -1;
    GLint debugMVP = -1;
    GLint tiledVP = -1;
    GLint tiledDepth = -1;
    GLint skeletonMVP = -1;
};

extern DrawObjects drawObjects;

// The unit quad: 4 corners of a 1 x 1 square around the origin.
inline constexpr GLsizei QuadIndexCount = 6;
inline constexpr size_t QuadColorOffset = 48;
inline constexpr size_t QuadTexCoordOffset = 112;
// The most quads one streamed draw takes (larger batches take several), and
// the size of a streamed corner: the stream buffer holds one draw's corners.
inline constexpr uint32_t StreamQuadsPerDraw = 4096;
inline constexpr size_t StreamVertexBytes = 36;

// The shader files of every program, vertex and fragment, as named in the
// shaders folder; each is needed to draw anything.
struct ProgramFiles {
    const char* vertex;
    const char* fragment;
};
inline constexpr ProgramFiles ShaderPrograms[] = {
    {"stdVert.vert", "stdFragment.frag"},
    {"debug.vert", "debug.frag"},
    {"tiledBatch.vert", "stdFragmentTint.frag"},
    // Skeletons tint by their slots' colors, streamed quads by their tints;
    // sprites' quad colors are not tints.
    {"skeletonVert.vert", "skeletonFragment.frag"},
};

// Makes the shared objects and the programs of ShaderPrograms. Returns the
// first shader that cannot be built, as one sentence naming its file; empty
// when every program linked.
[[nodiscard]] std::string CreateDrawObjects();
void DeleteDrawObjects();

// Where something whose image failed to load is drawn instead: the default
// texture centred where model puts it, at the default texture's own pixel
// size, or the model's smaller side when that is less. Never stretched over
// the model's area, which for a backdrop or a banner covers much of the screen.
Matrix4 FallbackModel(Matrix4 model, const Matrix4& viewProjection);
// The unit quad with the standard program, showing texture (the default one
// when null or not loaded) through mvp. Nothing without a window, or when the
// program lacks "uMVP".
void DrawQuad(const Texture* texture, const Matrix4& mvp);

// The texture a draw shows: the default one when it is missing or failed to load.
const Texture& TextureOrDefault(const Texture* texture);
// Binds TextureOrDefault(texture) on unit 0.
void BindTextureOrDefault(const Texture* texture);

// Uploads a matrix to a uniform of the program in use; false when the
// program lacks it (the caller skips its draw).
bool SetMatrixUniform(GLint location, const float* matrix);

} // namespace Tovel
