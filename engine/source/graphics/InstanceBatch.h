#pragma once
#include "entities/Transform.h"

#include <cstdint>

namespace Tovel {

struct Texture;

// Many copies of one textured quad, each with its own model matrix and tint
// and, if given, its own part of the texture.
struct InstanceBatch {
    const float* matrices = nullptr; // count x 16 floats, column-major, affine
    const float* tints = nullptr;    // count x 4 floats, red, green, blue, alpha in 0-1; null: white
    const Texture* texture = nullptr;
    uint32_t count = 0;
    // count x 4 floats: each copy's texture rectangle, u and v of the
    // bottom-left corner, then of the top-right; null: the whole texture.
    const float* texRects = nullptr;
    // Drawn without blending: every texel shown and every tint is opaque.
    bool opaque = false;
};

// The copies' corners computed here and streamed as plain vertices, one draw
// per 4096 quads, seen through the camera. Not GL instancing: Mesa's
// software rasteriser runs its vertex pipeline once per instance, which cost
// half as much again of the main thread as four streamed corners per quad.
void DrawInstanceBatch(const InstanceBatch& batch);
// The same with the given world-to-clip matrix.
void DrawInstanceBatch(const InstanceBatch& batch, const Matrix4& viewProjection);

} // namespace Tovel
