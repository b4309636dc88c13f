/*
 * Turns a picture layer and a camera view into the quads worth drawing, with free functions that
 * keep no state between calls. ParallaxView moves the view centre, ImageLayerCopies lays copies of
 * the picture over a view, and ImageLayerQuads cuts those copies into bands and drops what falls
 * outside. CoverOf separately sorts and merges opaque rectangles into columns. Uncovered takes
 * quads and such a cover and trims what is hidden; its search depends on the order CoverOf leaves.
 */
#include "levels/Parallax.h"

#include <algorithm>
#include <cmath>
#include <limits>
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

// With start 0, size 10 and a range of -5 to 25 along x, the quotients -0.5 and 2.5 floor to -1
// and 2, giving {-1, 3}: copies at -10, 0, 10 and 20.
Steps CoveringSteps(bool repeat, float start, float size, float low, float high, bool upwards)
{
    if (!repeat)
        return {};
    // Copies run right along x and down along y from the placed one.
    const float from = upwards ? (start - high) / size : (low - start) / size;
    const float to = upwards ? (start - low) / size : (high - start) / size;
    // A quotient can overflow when the size is tiny. The empty range makes the caller's loops
    // place nothing.
    if (!std::isfinite(from) || !std::isfinite(to))
        return {0, 0};
    const auto index = [](float steps) {
        return static_cast<long>(std::clamp<double>(std::floor(steps), -StepBound, StepBound));
    };
    return {index(from), index(to) + 1};
}

} // namespace

CameraViewRecord ParallaxView(const CameraViewRecord& camera, Vector2D factor, Vector2D origin)
{
    // Starting from a copy carries over everything but the centre. A factor of 0 pins that axis to
    // the origin.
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
    // Written as negated comparisons so that a NaN size is refused too.
    if (!(w > 0.0f) || !(h > 0.0f))
        return copies;
    const Steps across = CoveringSteps(layer.repeatX, layer.left, w, view.minX, view.maxX, false);
    const Steps down = CoveringSteps(layer.repeatY, layer.top, h, view.minY, view.maxY, true);
    for (long row = down.first; row < down.last; ++row) {
        for (long column = across.first; column < across.last; ++column) {
            // Rows are filled from the top down, so reaching the limit drops the lowest rows
            // first.
            if (copies.size() == MostImageCopies)
                return copies;
            // Each place is computed from its index, not by adding up widths, so rounding errors
            // do not build up along a row.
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
    // Absent bands fall back to the whole picture, but a present, empty list yields no quads.
    const std::span<const TexelBand> bands =
        layer.bands ? std::span<const TexelBand>(*layer.bands) : std::span(&whole, 1);
    const bool opaqueTint = layer.tint[3] == 1.0f;
    const auto fraction = [](uint32_t texels, uint32_t of) {
        return static_cast<float>(texels) / static_cast<float>(of);
    };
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
            // Row 0 lies at the copy's bottom edge. In a picture 100 texels high drawn from y 0 to
            // 8, rows 25 to 50 land at y 2 to 4.
            const WorldRect place{copy.minX + w * u0, copy.minY + h * v0, copy.minX + w * u1, copy.minY + h * v1};
            if (place.Overlaps(view))
                quads.push_back({place, {u0, v0, u1, v1}, band.opaque && opaqueTint});
        }
    }
    return quads;
}

OpaqueCover CoverOf(std::vector<WorldRect> rects)
{
    // Equal columns become neighbours with their rectangles in ascending minY, so the merge below
    // need only look at the last column and its last stretch.
    std::sort(rects.begin(), rects.end(), [](const WorldRect& a, const WorldRect& b) {
        return a.minX != b.minX ? a.minX < b.minX : a.maxX != b.maxX ? a.maxX < b.maxX : a.minY < b.minY;
    });
    OpaqueCover cover;
    for (const WorldRect& rect : rects) {
        if (!(rect.minX < rect.maxX) || !(rect.minY < rect.maxY))
            continue;
        if (cover.empty() || cover.back().minX != rect.minX || cover.back().maxX != rect.maxX)
            cover.push_back({rect.minX, rect.maxX, {}});
        auto& stretches = cover.back().stretches;
        // Stretches 0 to 1 and 1 to 2 become 0 to 2. The max keeps a rectangle lying inside the
        // stretch from shortening it.
        if (!stretches.empty() && rect.minY <= stretches.back().second)
            stretches.back().second = std::max(stretches.back().second, rect.maxY);
        else
            stretches.emplace_back(rect.minY, rect.maxY);
    }
    return cover;
}

namespace {

// How far up from `bottom` the cover hides all of x [minX, maxX] without a
// break; `bottom` itself when anything of that width is left uncovered.
float CoveredUpTo(const OpaqueCover& cover, float minX, float maxX, float bottom)
{
    // The binary search relies on maxX ascending along with minX.
    auto column =
        std::lower_bound(cover.begin(), cover.end(), minX, [](const CoverColumn& c, float x) { return c.maxX <= x; });
    float reached = minX;
    float top = std::numeric_limits<float>::infinity();
    for (; column != cover.end() && reached < maxX; ++column) {
        if (column->minX > reached)
            return bottom; // a gap between columns
        // A column within the width already passed must not lower the result.
        if (column->maxX <= reached)
            continue;
        const auto stretch = std::find_if(column->stretches.begin(), column->stretches.end(),
                                          [bottom](const auto& s) { return s.first <= bottom && bottom < s.second; });
        if (stretch == column->stretches.end())
            return bottom;
        // The lowest column limits the whole width: stretches ending at 3 and 5 hide only up to 3.
        top = std::min(top, stretch->second);
        reached = column->maxX;
    }
    // The columns may run out before maxX, which leaves the right part bare.
    return reached < maxX ? bottom : top;
}

} // namespace

std::vector<ImageQuad> Uncovered(const std::vector<ImageQuad>& quads, const OpaqueCover& cover, Vector2D shift,
                                 const WorldRect& view)
{
    // One cut a quad, across its whole width: splitting a picture into many
    // pieces costs the software rasteriser more than the fill it saves.
    std::vector<ImageQuad> kept;
    kept.reserve(quads.size());
    for (const ImageQuad& quad : quads) {
        const WorldRect& at = quad.place;
        // Only what is on screen needs covering.
        const float left = std::max(at.minX, view.minX);
        const float right = std::min(at.maxX, view.maxX);
        const float bottom = std::max(at.minY, view.minY);
        if (!(left < right))
            continue;
        const float top = CoveredUpTo(cover, left + shift._x, right + shift._x, bottom + shift._y) - shift._y;
        // Also drops a quad wholly below the view, since its search starts at the view's bottom
        // edge.
        if (top >= at.maxY)
            continue;
        if (top <= bottom) {
            kept.push_back(quad);
            continue;
        }
        // The cut moves the lower v in proportion, so the picture does not stretch. For a quad
        // from y 0 to 8 with v 0 to 1, a top of 2 gives v 0.25.
        const float v = quad.texRect[1] + (quad.texRect[3] - quad.texRect[1]) * (top - at.minY) / (at.maxY - at.minY);
        kept.push_back(
            {{at.minX, top, at.maxX, at.maxY}, {quad.texRect[0], v, quad.texRect[2], quad.texRect[3]}, quad.opaque});
    }
    return kept;
}

} // namespace Tovel::tld
