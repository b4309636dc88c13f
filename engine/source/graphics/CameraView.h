#pragma once
#include "entities/Transform.h"

namespace Tovel {

// The shared camera: written by the camera behaviour, read by every draw.
struct CameraViewRecord {
    float x = 0.0f;
    float y = 0.0f;
    float z = 10.0f;
    float extentX = 2.0f;
    float extentY = 2.0f;
    float depthRange = 30.0f;
    float spare[3] = {0.0f, 0.0f, 0.0f};
};

extern CameraViewRecord CameraView;

// Projection x view for a framebuffer of width x height pixels.
Matrix4 ViewProjection(const CameraViewRecord& view, int width, int height);
// The same for the shared camera and the game window's framebuffer. Every
// draw asks for it, so the product is kept until the camera or the size changes.
const Matrix4& ViewProjection();

// A rectangle of the world, edges included.
struct WorldRect {
    float minX = 0.0f;
    float minY = 0.0f;
    float maxX = 0.0f;
    float maxY = 0.0f;

    bool Overlaps(const WorldRect& other) const
    {
        return minX <= other.maxX && other.minX <= maxX && minY <= other.maxY && other.minY <= maxY;
    }
};

// What the screen shows under viewProjection, for an unrotated orthographic
// camera like this engine's; the whole plane for any other matrix. Draws
// skip what lies outside: a software rasteriser pays for every vertex.
WorldRect ViewRect(const Matrix4& viewProjection);

// A model-view-projection with its clip depth replaced by depth / depthRange.
Matrix4 WithClipDepth(Matrix4 mvp, float depth);

} // namespace Tovel
