#pragma once

namespace Tovel {

// Anything the frame draws. depth is the draw order key (larger is further
// back) and, divided by the camera's depthRange, the clip depth.
class IDrawable {
public:
    explicit IDrawable(float depth = 0.0f) : depth(depth) {}
    virtual ~IDrawable() = default;
    virtual void Prepare() {}
    virtual void Draw() {}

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
