#include "graphics/CameraView.h"

#include "graphics/GraphicsSystem.h"
#include "graphics/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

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
    // Bit for bit: a view that only differs in a -0 or a NaN just costs one product.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
    const bool sameView = std::memcmp(&used.view, &CameraView, sizeof(CameraViewRecord)) == 0;
    if (!sameView || used.width != width || used.height != height) {
        used = {CameraView, width, height};
        product = ViewProjection(CameraView, width, height);
    }
    return product;
}

WorldRect ViewRect(const Matrix4& viewProjection)
{
    const Matrix4& m = viewProjection;
    // Clip x is then m[0] x + m[12], clip y m[5] y + m[13], and w is 1.
    const bool flat = m[1] == 0.0f && m[3] == 0.0f && m[4] == 0.0f && m[7] == 0.0f && m[15] == 1.0f && m[0] != 0.0f &&
                      m[5] != 0.0f && std::isfinite(m[0]) && std::isfinite(m[5]) && std::isfinite(m[12]) &&
                      std::isfinite(m[13]);
    if (!flat) {
        constexpr float far = std::numeric_limits<float>::infinity();
        return {-far, -far, far, far};
    }
    const auto span = [](float scale, float offset) {
        const float low = (-1.0f - offset) / scale;
        const float high = (1.0f - offset) / scale;
        return std::pair{std::min(low, high), std::max(low, high)};
    };
    const auto [minX, maxX] = span(m[0], m[12]);
    const auto [minY, maxY] = span(m[5], m[13]);
    return {minX, minY, maxX, maxY};
}

Matrix4 WithClipDepth(Matrix4 mvp, float depth)
{
    mvp[3 * 4 + 2] = depth / CameraView.depthRange;
    return mvp;
}

} // namespace Tovel
