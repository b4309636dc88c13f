#pragma once
#include "entities/Transform.h"

#include <cstdint>

namespace Tovel {

struct Texture;

// Many copies of one textured quad, each with its own model matrix and tint.
struct InstanceBatch {
    const float* matrices = nullptr; // count x 16 floats, column-major
    const float* tints = nullptr;    // count x 4 floats, red, green, blue, alpha in 0-1
    const Texture* texture = nullptr;
    uint32_t count = 0;
};

// One instanced draw through the shared instance buffer (re-specified each
// call), seen through the camera.
void DrawInstanceBatch(const InstanceBatch& batch);
// The same with the given world-to-clip matrix.
void DrawInstanceBatch(const InstanceBatch& batch, const Matrix4& viewProjection);

} // namespace Tovel
