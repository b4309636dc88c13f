#include "graphics/TexelAlpha.h"

#include "graphics/GL.h"
#include "graphics/Texture.h"

#include <algorithm>
#include <cmath>

namespace Tovel {

namespace {

// Filtering weights below this do not change an 8-bit result.
constexpr double IgnoredWeight = 1.0 / 512.0;

struct TexelSpan {
    uint32_t first;
    uint32_t end;
};

// The texels of an axis `size` texels long that linear filtering between
// texture coordinates lo and hi gives a weight that shows, clamped to the
// edge as the textures are.
TexelSpan Reached(float lo, float hi, uint32_t size)
{
    const double first = std::floor(static_cast<double>(lo) * size - 0.5 + IgnoredWeight);
    const double last = std::floor(static_cast<double>(hi) * size - 0.5 - IgnoredWeight) + 1.0;
    const double top = static_cast<double>(size) - 1.0;
    return {static_cast<uint32_t>(std::clamp(first, 0.0, top)), static_cast<uint32_t>(std::clamp(last, 0.0, top)) + 1};
}

std::vector<uint32_t> SummedArea(uint32_t width, uint32_t height, const std::vector<uint8_t>& alpha, bool (*counts)(uint8_t))
{
    const size_t stride = static_cast<size_t>(width) + 1;
    std::vector<uint32_t> sums(stride * (static_cast<size_t>(height) + 1), 0);
    for (uint32_t y = 0; y < height; ++y) {
        uint32_t row = 0;
        for (uint32_t x = 0; x < width; ++x) {
            row += counts(alpha[static_cast<size_t>(y) * width + x]) ? 1 : 0;
            sums[(y + 1) * stride + x + 1] = sums[y * stride + x + 1] + row;
        }
    }
    return sums;
}

uint32_t Count(const std::vector<uint32_t>& sums, uint32_t width, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1)
{
    const size_t stride = static_cast<size_t>(width) + 1;
    return sums[y1 * stride + x1] - sums[y0 * stride + x1] - sums[y1 * stride + x0] + sums[y0 * stride + x0];
}

} // namespace

TexelAlpha TexelAlpha::Read(const Texture& texture)
{
    if (texture.name == 0 || texture.width == 0 || texture.height == 0)
        return {};
    std::vector<uint8_t> rgba(static_cast<size_t>(texture.width) * texture.height * 4);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    std::vector<uint8_t> alpha(rgba.size() / 4);
    for (size_t i = 0; i < alpha.size(); ++i)
        alpha[i] = rgba[i * 4 + 3];
    return TexelAlpha(texture.width, texture.height, alpha);
}

TexelAlpha::TexelAlpha(uint32_t width, uint32_t height, const std::vector<uint8_t>& alpha)
{
    if (width == 0 || height == 0 || alpha.size() != static_cast<size_t>(width) * height)
        return;
    width_ = width;
    height_ = height;
    belowOpaque_ = SummedArea(width, height, alpha, [](uint8_t a) { return a < 255; });
    visible_ = SummedArea(width, height, alpha, [](uint8_t a) { return a > 0; });
}

uint32_t TexelAlpha::CountBelowOpaque(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const
{
    return Count(belowOpaque_, width_, x0, y0, x1, y1);
}

uint32_t TexelAlpha::CountVisible(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const
{
    return Count(visible_, width_, x0, y0, x1, y1);
}

bool TexelAlpha::Opaque(const std::array<float, 8>& texCoords) const
{
    if (width_ == 0)
        return false;
    for (float c : texCoords)
        if (!std::isfinite(c))
            return false;
    const auto [uLow, uHigh] = std::minmax({texCoords[0], texCoords[2], texCoords[4], texCoords[6]});
    const auto [vLow, vHigh] = std::minmax({texCoords[1], texCoords[3], texCoords[5], texCoords[7]});
    const TexelSpan columns = Reached(uLow, uHigh, width_);
    const TexelSpan rows = Reached(vLow, vHigh, height_);
    return CountBelowOpaque(columns.first, rows.first, columns.end, rows.end) == 0;
}

std::vector<TexelBand> TexelAlpha::Bands() const
{
    std::vector<TexelBand> bands;
    if (width_ == 0)
        return bands;
    // A row or column is drawn when it or a neighbour has something to show:
    // filtering blends each texel with its neighbours.
    const auto shown = [](uint32_t at, uint32_t size, auto visibleAt) {
        const uint32_t from = at > 0 ? at - 1 : 0;
        const uint32_t to = std::min(at + 2, size);
        for (uint32_t i = from; i < to; ++i)
            if (visibleAt(i))
                return true;
        return false;
    };
    const auto rowVisible = [this](uint32_t y) { return CountVisible(0, y, width_, y + 1) > 0; };
    const auto columnVisible = [this](uint32_t x) { return CountVisible(x, 0, x + 1, height_) > 0; };
    uint32_t firstColumn = 0;
    while (firstColumn < width_ && !shown(firstColumn, width_, columnVisible))
        ++firstColumn;
    uint32_t endColumn = width_;
    while (endColumn > firstColumn && !shown(endColumn - 1, width_, columnVisible))
        --endColumn;
    if (firstColumn == endColumn)
        return bands;
    for (uint32_t y = 0; y < height_; ++y) {
        if (!shown(y, height_, rowVisible))
            continue;
        // Opaque when the row and the rows filtering reaches from it are.
        const uint32_t from = y > 0 ? y - 1 : 0;
        const uint32_t to = std::min(y + 2, height_);
        const bool opaque = CountBelowOpaque(0, from, width_, to) == 0;
        if (!bands.empty() && bands.back().endRow == y && bands.back().opaque == opaque)
            bands.back().endRow = y + 1;
        else
            bands.push_back({y, y + 1, firstColumn, endColumn, opaque});
    }
    return bands;
}

} // namespace Tovel
