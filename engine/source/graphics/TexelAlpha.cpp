#include "graphics/TexelAlpha.h"

#include "graphics/GL.h"
#include "graphics/Texture.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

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

} // namespace

void* MapPages(size_t bytes)
{
    void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (pages == MAP_FAILED)
        throw std::bad_alloc();
    return pages;
}

void UnmapPages(void* pages, size_t bytes)
{
    munmap(pages, bytes);
}

namespace {

struct PagesGone {
    size_t bytes;
    void operator()(uint8_t* pages) const { UnmapPages(pages, bytes); }
};

} // namespace

TexelAlpha TexelAlpha::Read(const Texture& texture)
{
    if (texture.name == 0 || texture.width == 0 || texture.height == 0)
        return {};
    // Mapped pages come zeroed: no vector filling them first.
    const size_t texels = static_cast<size_t>(texture.width) * texture.height;
    const std::unique_ptr<uint8_t, PagesGone> bgra(static_cast<uint8_t*>(MapPages(texels * 4)), PagesGone{texels * 4});
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    // The order the software rasteriser keeps its texels in: read as they are.
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra.get());
    glBindTexture(GL_TEXTURE_2D, 0);
    // Each texel's alpha, in place of the texels read.
    const std::span<uint8_t> alpha(bgra.get(), texels);
    for (size_t i = 0; i < texels; ++i)
        alpha[i] = bgra.get()[i * 4 + 3];
    return TexelAlpha(texture.width, texture.height, alpha);
}

TexelAlpha::TexelAlpha(uint32_t width, uint32_t height, std::span<const uint8_t> alpha)
{
    if (width == 0 || height == 0 || alpha.size() != static_cast<size_t>(width) * height)
        return;
    width_ = width;
    height_ = height;
    alpha_.assign(alpha.begin(), alpha.end());
    rowBelowOpaque_.resize(height);
    rowVisible_.resize(height);
    // Simple passes over each row, which the compiler turns into vector code.
    std::vector<uint8_t> columnMax(width, 0);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = alpha_.data() + static_cast<size_t>(y) * width;
        uint32_t below = 0;
        uint8_t highest = 0;
        for (uint32_t x = 0; x < width; ++x) {
            below += row[x] != 255;
            highest = std::max(highest, row[x]);
        }
        for (uint32_t x = 0; x < width; ++x)
            columnMax[x] = std::max(columnMax[x], row[x]);
        rowBelowOpaque_[y] = below;
        rowVisible_[y] = highest > 0;
    }
    columnVisible_.resize(width);
    for (uint32_t x = 0; x < width; ++x)
        columnVisible_[x] = columnMax[x] > 0;
}

std::array<uint32_t, 4> TexelAlpha::Reach(const std::array<float, 8>& texCoords) const
{
    if (width_ == 0)
        return {};
    for (float c : texCoords)
        if (!std::isfinite(c))
            return {};
    const auto [uLow, uHigh] = std::minmax({texCoords[0], texCoords[2], texCoords[4], texCoords[6]});
    const auto [vLow, vHigh] = std::minmax({texCoords[1], texCoords[3], texCoords[5], texCoords[7]});
    const TexelSpan columns = Reached(uLow, uHigh, width_);
    const TexelSpan rows = Reached(vLow, vHigh, height_);
    return {columns.first, rows.first, columns.end, rows.end};
}

bool TexelAlpha::Opaque(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const
{
    if (x0 >= x1 || y0 >= y1 || x1 > width_ || y1 > height_)
        return false;
    for (uint32_t y = y0; y < y1; ++y) {
        if (rowBelowOpaque_[y] == 0)
            continue;
        const uint8_t* row = alpha_.data() + static_cast<size_t>(y) * width_;
        if (std::any_of(row + x0, row + x1, [](uint8_t a) { return a < 255; }))
            return false;
    }
    return true;
}

bool TexelAlpha::Opaque(const std::array<float, 8>& texCoords) const
{
    const auto [x0, y0, x1, y1] = Reach(texCoords);
    return Opaque(x0, y0, x1, y1);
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
    const auto rowVisible = [this](uint32_t y) { return rowVisible_[y]; };
    const auto columnVisible = [this](uint32_t x) { return columnVisible_[x]; };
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
        bool opaque = true;
        for (uint32_t row = from; row < to; ++row)
            opaque = opaque && rowBelowOpaque_[row] == 0;
        if (!bands.empty() && bands.back().endRow == y && bands.back().opaque == opaque)
            bands.back().endRow = y + 1;
        else
            bands.push_back({y, y + 1, firstColumn, endColumn, opaque});
    }
    return bands;
}

} // namespace Tovel
