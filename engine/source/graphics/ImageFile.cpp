#include "graphics/ImageFile.h"

#include <FreeImage.h>


namespace Tovel {

void ImageFile::Release::operator()(FIBITMAP* bitmap) const
{
    FreeImage_Unload(bitmap);
}

namespace {

// 16-bit grey keeps its high bytes: FreeImage's own conversions would stretch
// or clamp the range instead.
FIBITMAP* GreyFromSixteenBits(FIBITMAP* source)
{
    const unsigned width = FreeImage_GetWidth(source);
    const unsigned height = FreeImage_GetHeight(source);
    FIBITMAP* grey = FreeImage_Allocate(static_cast<int>(width), static_cast<int>(height), 8);
    if (!grey)
        return nullptr;
    RGBQUAD* palette = FreeImage_GetPalette(grey);
    for (unsigned i = 0; i < 256; ++i)
        palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    for (unsigned y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint16_t*>(FreeImage_GetScanLine(source, static_cast<int>(y)));
        BYTE* out = FreeImage_GetScanLine(grey, static_cast<int>(y));
        for (unsigned x = 0; x < width; ++x)
            out[x] = static_cast<BYTE>(in[x] >> 8);
    }
    return grey;
}

FIBITMAP* ToThirtyTwoBits(FIBITMAP* source)
{
    if (FreeImage_GetImageType(source) != FIT_UINT16)
        return FreeImage_ConvertTo32Bits(source);
    FIBITMAP* grey = GreyFromSixteenBits(source);
    FIBITMAP* converted = grey ? FreeImage_ConvertTo32Bits(grey) : nullptr;
    FreeImage_Unload(grey);
    return converted;
}

} // namespace

ImageFile ImageFile::Load(const std::string& path)
{
    ImageFile image;
    FREE_IMAGE_FORMAT format = FreeImage_GetFileType(path.c_str(), 0);
    if (format == FIF_UNKNOWN)
        format = FreeImage_GetFIFFromFilename(path.c_str());
    if (format == FIF_UNKNOWN || !FreeImage_FIFSupportsReading(format))
        return image;
    FIBITMAP* loaded = FreeImage_Load(format, path.c_str(), 0);
    if (!loaded)
        return image;
    image.bitmap_.reset(loaded);
    image.width_ = static_cast<uint16_t>(FreeImage_GetWidth(loaded));
    image.height_ = static_cast<uint16_t>(FreeImage_GetHeight(loaded));
    if (image.width_ == 0 || image.height_ == 0) {
        image.bitmap_.reset();
        return image;
    }
    const unsigned bits = FreeImage_GetBPP(loaded);
    if (FreeImage_GetImageType(loaded) != FIT_BITMAP || (bits != 24 && bits != 32)) {
        image.bitmap_.reset(ToThirtyTwoBits(loaded));
        image.converted_ = true;
    }
    return image;
}

unsigned ImageFile::BitsPerPixel() const
{
    return bitmap_ ? FreeImage_GetBPP(bitmap_.get()) : 0;
}

const unsigned char* ImageFile::Pixels() const
{
    return bitmap_ ? FreeImage_GetBits(bitmap_.get()) : nullptr;
}

ImageFile::Kind ImageFile::KindByName(const std::string& path)
{
    switch (FreeImage_GetFIFFromFilename(path.c_str())) {
    case FIF_PNG:
        return Kind::Png;
    case FIF_JPEG:
        return Kind::Jpeg;
    case FIF_UNKNOWN:
        return Kind::Unknown;
    default:
        return Kind::Other;
    }
}

std::unique_ptr<unsigned char[]> ImageFile::TopDownRgba() const
{
    if (!bitmap_)
        return nullptr;
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    auto out = std::make_unique<unsigned char[]>(rowBytes * height_);
    const unsigned pitch = FreeImage_GetPitch(bitmap_.get());
    const unsigned bytesPerPixel = BitsPerPixel() / 8;
    const unsigned char* bits = Pixels();
    for (unsigned row = 0; row < height_; ++row) {
        const unsigned char* source = bits + static_cast<size_t>(height_ - 1 - row) * pitch;
        unsigned char* target = out.get() + row * rowBytes;
        for (unsigned column = 0; column < width_; ++column) {
            const unsigned char* pixel = source + column * bytesPerPixel;
            target[column * 4 + 0] = pixel[FI_RGBA_RED];
            target[column * 4 + 1] = pixel[FI_RGBA_GREEN];
            target[column * 4 + 2] = pixel[FI_RGBA_BLUE];
            target[column * 4 + 3] = bytesPerPixel == 4 ? pixel[FI_RGBA_ALPHA] : 255;
        }
    }
    return out;
}

} // namespace Tovel
