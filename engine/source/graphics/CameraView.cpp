#include "graphics/CameraView.h"

#include "graphics/GraphicsSystem.h"
#include "graphics/Matrix.h"

#include <cstring>

namespace Tovel {

CameraViewRecord CameraView;

Matrix4 ViewProjection(const CameraViewRecord& view, int width, int height)
{
    // A minimised window reports 0 x 0: fall back to a square aspect rather than divide by zero.
    const float aspect = (width > 0 && height > 0) ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    const float sx = aspect * view.extentX;
    const float sy = view.extentY;
    const Matrix4 projection = Orthographic(-sx / 2.0f, sx / 2.0f, -sy / 2.0f, sy / 2.0f, 0.1f, 1000.0f);
    const Matrix4 look = LookAt(view.x, view.y, view.z, view.x, view.y, view.z - 10.0f, 0.0f, 1.0f, 0.0f);
    return Multiply(projection, look);
}

const Matrix4& ViewProjection()
{
    struct Inputs {
        CameraViewRecord view;
        int width = -1;
        int height = -1;
    };
    static Inputs used;
    static Matrix4 product{};
    const auto [width, height] = GraphicsSystem::Get().FramebufferSize();
    const bool sameView = std::memcmp(&used.view, &CameraView, sizeof(CameraViewRecord)) == 0;
    if (!sameView || used.width != width || used.height != height) {
        used = {CameraView, width, height};
        product = ViewProjection(CameraView, width, height);
    }
    return product;
}

Matrix4 WithClipDepth(Matrix4 mvp, float depth)
{
    mvp[3 * 4 + 2] = depth / CameraView.depthRange;
    return mvp;
}

} // namespace Tovel
