#pragma once
#include "entities/Transform.h"

#include <cstdint>

namespace Tovel {

struct Texture;

// Many copies of one textured quad, each with its own model matrix and tint.
struct InstanceBatch {
    const float* matrices = nullptr; // count x 16 floats, column-major, affine
    const float* tints = nullptr;    // count x 4 floats, red, green, blue, alpha in 0-1; null: white
    const Texture* texture = nullptr;
    uint32_t count = 0;
};

// The copies' corners computed here and streamed as plain vertices, one draw
// per 4096 quads, seen through the camera. Not GL instancing: Mesa's
// software rasteriser runs its vertex pipeline once per instance, which cost
// half as much again of the main thread as four streamed corners per quad.
void DrawInstanceBatch(const InstanceBatch& batch);
// The same with the given world-to-clip matrix.
void DrawInstanceBatch(const InstanceBatch& batch, const Matrix4& viewProjection);

} // namespace Tovel
