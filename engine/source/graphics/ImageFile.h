#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct FIBITMAP;

namespace Tovel {

// An image decoded by FreeImage, in its bottom-up rows of BGR or BGRA bytes.
// Images of any other layout (palette, grey, 16 bits per channel) are
// converted to 32-bit BGRA on load, so a readable file always shows.
// Only the formats the game ships are decoded (PNG and JPEG, told by their
// content), and only up to kMaxSide pixels a side and kMaxPixels in all: the
// header is read first, so a hostile file cannot make the decoder allocate
// gigabytes.
class ImageFile {
public:
    enum class Kind { Unknown, Png, Jpeg, Other };

    static constexpr unsigned kMaxSide = 16384; // the usual GL texture limit
    static constexpr unsigned kMaxPixels = 32u << 20;

    // Empty, after one trace line, when unreadable or refused.
    [[nodiscard]] static ImageFile Load(const std::string& path);
    // The same from bytes in memory; `name` is only used in the trace line.
    [[nodiscard]] static ImageFile Decode(std::span<const uint8_t> bytes, const std::string& name);

    ImageFile() = default;
    ImageFile(ImageFile&&) noexcept = default;
    ImageFile& operator=(ImageFile&&) noexcept = default;

    explicit operator bool() const { return bitmap_ != nullptr; }
    unsigned Width() const { return width_; }
    unsigned Height() const { return height_; }
    unsigned BitsPerPixel() const;
    // True when the file was stored in another layout and converted to 32 bits.
    bool Converted() const { return converted_; }
    const unsigned char* Pixels() const;
    // The type the file name claims (the upload rules go by the name).
    static Kind KindByName(const std::string& path);

    // Top-down RGBA bytes, the layout GLFW wants for icons and cursors.
    std::unique_ptr<unsigned char[]> TopDownRgba() const;

private:
    struct Release {
        void operator()(FIBITMAP* bitmap) const;
    };
    std::unique_ptr<FIBITMAP, Release> bitmap_;
    unsigned width_ = 0;
    unsigned height_ = 0;
    bool converted_ = false;
};

} // namespace Tovel
