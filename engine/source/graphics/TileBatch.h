#pragma once
#include "entities/Transform.h"
#include "graphics/GL.h"

#include <array>
#include <cstdint>
#include <span>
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

// All tiles of one texture as static instanced data, ordered by centre x so
// that the tiles on screen are one run of instances.
struct TileBatch {
    const Texture* texture = nullptr;
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    uint32_t count = 0;
    // Each instance's centre x, ascending, and the widest half width.
    std::vector<float> centresX;
    float reachX = 0.0f;
};

// Groups the tiles by texture (in pointer order) and uploads each group once.
// Within a group the tiles go by centre x, in input order where x is equal:
// tiles stacked in one map cell keep their layer order.
std::vector<TileBatch> BuildTileBatches(const std::vector<TileInstance>& tiles);

// One instanced draw per batch with tiledShader, of the batch's tiles that
// reach into the screen's x range (a level-sized map draws a few columns,
// not the whole level); nothing when the program lacks "uDepth" or "uVP".
void DrawTileBatches(const std::vector<TileBatch>& batches, float depth);
// The same seen through `viewProjection` (a parallax layer's camera).
void DrawTileBatches(std::span<const TileBatch> batches, float depth, const Matrix4& viewProjection);

// Frees the GL objects of the batches and empties the list.
void DeleteTileBatches(std::vector<TileBatch>& batches);

} // namespace Tovel
