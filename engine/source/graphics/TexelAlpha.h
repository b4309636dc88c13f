#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Tovel {

// Scratch arrays of a picture's size, taken from and given back to the
// kernel directly: freeing a block that large through malloc raises glibc's
// mmap threshold, and the process then keeps megabytes more resident for good.
void* MapPages(size_t bytes);
void UnmapPages(void* pages, size_t bytes);

template <class T>
struct PageAllocator {
    using value_type = T;
    PageAllocator() = default;
    template <class U>
    PageAllocator(const PageAllocator<U>&)
    {
    }
    T* allocate(size_t count) { return static_cast<T*>(MapPages(count * sizeof(T))); }
    void deallocate(T* pages, size_t count) { UnmapPages(pages, count * sizeof(T)); }
    template <class U>
    bool operator==(const PageAllocator<U>&) const
    {
        return true;
    }
};

template <class T>
using PageVector = std::vector<T, PageAllocator<T>>;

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
// without blending and which need not be drawn at all. Each row's count of
// texels below 255 is kept, so rows that are opaque throughout are passed
// over without looking at their texels.
class TexelAlpha {
public:
    // Reads the texture back from GL. A texture that did not load shows the
    // default image instead: nothing of it counts as opaque.
    static TexelAlpha Read(const Texture& texture);
    // Alpha values row by row from the bottom, width x height of them.
    TexelAlpha(uint32_t width, uint32_t height, std::span<const uint8_t> alpha);
    TexelAlpha() = default;

    uint32_t Width() const { return width_; }
    uint32_t Height() const { return height_; }

    // Whether a quad showing the texture between these corners' texture
    // coordinates (four u, v pairs) samples only texels of alpha 255 with
    // linear filtering: the quad can then be drawn without blending.
    bool Opaque(const std::array<float, 8>& texCoords) const;
    // The same for the texels [x0, x1) of rows [y0, y1).
    bool Opaque(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) const;

    // The texels a quad with these corners' texture coordinates samples, as
    // {x0, y0, x1, y1}; all zero for a texture without texels or coordinates
    // that are not numbers.
    std::array<uint32_t, 4> Reach(const std::array<float, 8>& texCoords) const;

    // The picture cut into bands that together show all of it: rows and
    // columns that are see-through, and far enough from anything that is not
    // that filtering never reaches them, are left out; runs of opaque rows
    // are bands of their own. Empty for a picture with nothing to show.
    std::vector<TexelBand> Bands() const;

private:
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    PageVector<uint8_t> alpha_;
    std::vector<uint32_t> rowBelowOpaque_; // texels below 255 in each row
    std::vector<bool> rowVisible_;         // any texel above 0 in the row
    std::vector<bool> columnVisible_;
};

} // namespace Tovel
