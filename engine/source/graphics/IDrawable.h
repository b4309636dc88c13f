#pragma once
#include "entities/Transform.h"

namespace Tovel {

struct Texture;

// One textured quad as the frame's batched draws take it: its whole
// model-view-projection (clip depth included) and its texture.
struct QuadInstance {
    Matrix4 clip{};
    const Texture* texture = nullptr;
};

// Anything the frame draws. depth is the draw order key (larger is further
// back) and, divided by the camera's depthRange, the clip depth.
class IDrawable {
public:
    explicit IDrawable(float depth = 0.0f) : depth(depth) {}
    virtual ~IDrawable() = default;
    virtual void Prepare() {}
    virtual void Draw() {}
    // A drawable that is one plain textured quad fills `quad` and returns
    // true; the frame then merges it with its neighbours instead of calling
    // Draw. Everything else returns false and draws itself.
    virtual bool AsQuad(const Matrix4& /*viewProjection*/, QuadInstance& /*quad*/) { return false; }
    // Asks the cache for the memory the next AsQuad or Draw will read; the
    // frame calls it a few drawables ahead. Only a hint: it reads nothing.
    virtual void Prefetch() const {}

    float depth;
};

// Order of the draw set: larger depth first; equal depths by descending address.
struct DrawOrder {
    bool operator()(const IDrawable* a, const IDrawable* b) const
    {
        if (a == b)
            return false;
        if (a->depth != b->depth)
            return a->depth > b->depth;
        return a > b;
    }
};

} // namespace Tovel
