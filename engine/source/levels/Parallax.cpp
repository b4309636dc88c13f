#include "levels/Parallax.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace Tovel::tld {

namespace {

// The whole-picture steps from `start` that cover [low, high] with copies
// `size` long, as a first and one-past-last index; one copy (index 0) when
// the axis does not repeat.
// Far beyond any count that is drawn, and safe to convert to an index.
constexpr double StepBound = 1e12;

struct Steps {
    long first = 0;
    long last = 1;
};

Steps CoveringSteps(bool repeat, float start, float size, float low, float high, bool upwards)
{
    if (!repeat)
        return {};
    // Copies run right along x and down along y from the placed one.
    const float from = upwards ? (start - high) / size : (low - start) / size;
    const float to = upwards ? (start - low) / size : (high - start) / size;
    if (!std::isfinite(from) || !std::isfinite(to))
        return {0, 0};
    const auto index = [](float steps) { return static_cast<long>(std::clamp<double>(std::floor(steps), -StepBound, StepBound)); };
    return {index(from), index(to) + 1};
}

} // namespace

CameraViewRecord ParallaxView(const CameraViewRecord& camera, Vector2D factor, Vector2D origin)
{
    CameraViewRecord view = camera;
    view.x = origin._x + (camera.x - origin._x) * factor._x;
    view.y = origin._y + (camera.y - origin._y) * factor._y;
    return view;
}

std::vector<WorldRect> ImageLayerCopies(const ImageLayer& layer, const WorldRect& view)
{
    std::vector<WorldRect> copies;
    const float w = layer.width;
    const float h = layer.height;
    if (!(w > 0.0f) || !(h > 0.0f))
        return copies;
    const Steps across = CoveringSteps(layer.repeatX, layer.left, w, view.minX, view.maxX, false);
    const Steps down = CoveringSteps(layer.repeatY, layer.top, h, view.minY, view.maxY, true);
    for (long row = down.first; row < down.last; ++row) {
        for (long column = across.first; column < across.last; ++column) {
            if (copies.size() == MostImageCopies)
                return copies;
            const float left = layer.left + static_cast<float>(column) * w;
            const float top = layer.top - static_cast<float>(row) * h;
            copies.push_back({left, top - h, left + w, top});
        }
    }
    return copies;
}

std::vector<ImageQuad> ImageLayerQuads(const ImageLayer& layer, uint32_t texelsWide, uint32_t texelsHigh,
                                       const WorldRect& view)
{
    std::vector<ImageQuad> quads;
    if (texelsWide == 0 || texelsHigh == 0)
        return quads;
    const TexelBand whole{0, texelsHigh, 0, texelsWide, false};
    const std::span<const TexelBand> bands = layer.bands ? std::span<const TexelBand>(*layer.bands) : std::span(&whole, 1);
    const bool opaqueTint = layer.tint[3] == 1.0f;
    const auto fraction = [](uint32_t texels, uint32_t of) { return static_cast<float>(texels) / static_cast<float>(of); };
    for (const WorldRect& copy : ImageLayerCopies(layer, view)) {
        if (!copy.Overlaps(view))
            continue;
        const float w = copy.maxX - copy.minX;
        const float h = copy.maxY - copy.minY;
        for (const TexelBand& band : bands) {
            const float u0 = fraction(band.firstColumn, texelsWide);
            const float u1 = fraction(band.endColumn, texelsWide);
            const float v0 = fraction(band.firstRow, texelsHigh);
            const float v1 = fraction(band.endRow, texelsHigh);
            const WorldRect place{copy.minX + w * u0, copy.minY + h * v0, copy.minX + w * u1, copy.minY + h * v1};
            if (place.Overlaps(view))
                quads.push_back({place, {u0, v0, u1, v1}, band.opaque && opaqueTint});
        }
    }
    return quads;
}

} // namespace Tovel::tld
