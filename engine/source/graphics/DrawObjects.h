#pragma once
#include "graphics/GL.h"

#include <cstdint>

namespace Tovel {

struct Texture;

// The GL objects every draw shares, made once the context exists.
struct DrawObjects {
    GLuint debugBuffer = 0;
    GLuint debugArray = 0;
    GLuint quadBuffer = 0;
    GLuint quadArray = 0;
    GLuint quadIndices = 0;
    GLuint tileIndices = 0;
    // Quads streamed as plain vertices, four corners each, drawn with
    // streamIndices (six indices per quad, as the unit quad's).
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
inline constexpr size_t QuadColourOffset = 48;
inline constexpr size_t QuadTexCoordOffset = 112;
// The most quads one streamed draw takes (larger batches take several), and
// the size of a streamed corner: the stream buffer holds one draw's corners.
inline constexpr uint32_t StreamQuadsPerDraw = 4096;
inline constexpr size_t StreamVertexBytes = 36;

void CreateDrawObjects();
void DeleteDrawObjects();

// The texture a draw shows: the default one when it is missing or failed to load.
const Texture& TextureOrDefault(const Texture* texture);
// Binds TextureOrDefault(texture) on unit 0.
void BindTextureOrDefault(const Texture* texture);

// Uploads a matrix to a uniform of the program in use; false when the
// program lacks it (the caller skips its draw).
bool SetMatrixUniform(GLint location, const float* matrix);

} // namespace Tovel
