#include "levels/Parallax.h"

#include <algorithm>
#include <cmath>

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

} // namespace Tovel::tld
