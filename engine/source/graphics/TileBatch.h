#pragma once
#include "graphics/GL.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Tovel {

struct Texture;

// One drawn tile: its tile set's texture, the four texture-coordinate pairs
// (top-left, bottom-left, bottom-right, top-right) and its centre and size
// in world units.
struct TileInstance {
    const Texture* texture = nullptr;
    std::array<float, 8> texCoords{};
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// All tiles of one texture as static instanced data.
struct TileBatch {
    const Texture* texture = nullptr;
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    uint32_t count = 0;
};

// Groups the tiles by texture (in pointer order, input order within a group)
// and uploads each group once.
std::vector<TileBatch> BuildTileBatches(const std::vector<TileInstance>& tiles);

// One instanced draw per batch with tiledShader; nothing when the program
// lacks "uDepth" or "uVP".
void DrawTileBatches(const std::vector<TileBatch>& batches, float depth);

// Frees the GL objects of the batches and empties the list.
void DeleteTileBatches(std::vector<TileBatch>& batches);

} // namespace Tovel
