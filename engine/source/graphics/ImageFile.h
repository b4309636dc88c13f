#pragma once
#include <cstdint>
#include <memory>
#include <string>

struct FIBITMAP;

namespace Tovel {

// An image decoded by FreeImage, in its bottom-up rows of BGR or BGRA bytes.
// Images of any other layout (palette, grey, 16 bits per channel) are
// converted to 32-bit BGRA on load, so a readable file always shows.
class ImageFile {
public:
    enum class Kind { Unknown, Png, Jpeg, Other };

    // Type from the content, else from the name; empty when unreadable.
    static ImageFile Load(const std::string& path);

    ImageFile() = default;
    ImageFile(ImageFile&&) noexcept = default;
    ImageFile& operator=(ImageFile&&) noexcept = default;

    explicit operator bool() const { return bitmap_ != nullptr; }
    uint16_t Width() const { return width_; }
    uint16_t Height() const { return height_; }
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
    uint16_t width_ = 0;
    uint16_t height_ = 0;
    bool converted_ = false;
};

} // namespace Tovel
