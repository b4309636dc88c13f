#pragma once
#include <array>
#include <cstdint>
#include <vector>

namespace Tovel {

struct Texture;

// A horizontal band of a picture, in texel rows counted from the bottom as GL
// keeps them (first included, end excluded) and columns (the same).
struct TexelBand {
    uint32_t firstRow = 0;
    uint32_t endRow = 0;
    uint32_t firstColumn = 0;
    uint32_t endColumn = 0;
    // Every texel linear sampling reaches inside the band has alpha 255:
    // drawn without blending, the band shows the same.
    bool opaque = false;

    bool operator==(const TexelBand&) const = default;
};

// The alpha of a texture's texels, to tell which parts of it can be drawn
// without blending and which need not be drawn at all. Counts of texels below
// 255 and above 0 are kept as summed areas, so any rectangle is asked in
// constant time.
class TexelAlpha {
public:
    // Reads the texture back from GL. A texture that did not load shows the
    // default image instead: nothing of it counts as opaque.
    static TexelAlpha Read(const Texture& texture);
    // Alpha values row by row from the bottom, width x height of them.
    TexelAlpha(uint32_t width, uint32_t height, const std::vector<uint8_t>& alpha);
    TexelAlpha() = default;

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }

    // Whether a quad showing the texture between these corners' texture
    // coordinates (four u, v pairs) samples only texels of alpha 255 with
    // linear filtering: the quad can then be drawn without blending.
    bool Opaque(const std::array<float, 8>& texCoords) const;

    // The picture cut into bands that together show all of it: rows and
    // columns that are see-through, and far enough from anything that is not
    // that filtering never reaches them, are left out; runs of opaque rows
    // are bands of their own. Empty for a picture with nothing to show.
    std::vector<TexelBand> Bands() const;

private:
    // Texels below 255 (or above 0) in the rectangle of columns [x0, x1) and rows [y0, y1).
    uint32_t CountBelowOpaque(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const;
    uint32_t CountVisible(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const;

    uint32_t width_ = 0;
    uint32_t height_ = 0;
    // (width + 1) x (height + 1) summed areas, the first row and column zero.
    std::vector<uint32_t> belowOpaque_;
    std::vector<uint32_t> visible_;
};

} // namespace Tovel
