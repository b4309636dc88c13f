/*
 * Turns PNG or JPEG bytes into a FreeImage bitmap of 24 or 32 bits per pixel and hands its pixels
 * out raw or as packed RGBA. Load reads the file and passes the bytes to Decode, which tests them
 * from cheap to costly: length, type, header dimensions, and only then the pixels. Whatever step
 * fails, the caller gets an empty image, so its bool has to be tested before use. The accessors
 * accept an empty image too and answer 0 or null.
 */
#include "graphics/ImageFile.h"

#include "core/FileRead.h"
#include "core/Trace.h"

#include <FreeImage.h>

#include <limits>
#include <optional>
#include <span>
#include <string>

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
    // The 8-bit bitmap stores palette indices, so this ramp makes index i mean grey i when
    // ToThirtyTwoBits looks the colours up.
    RGBQUAD* palette = FreeImage_GetPalette(grey);
    for (unsigned i = 0; i < 256; ++i)
        palette[i] = {static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
    for (unsigned y = 0; y < height; ++y) {
        const auto* in = reinterpret_cast<const uint16_t*>(FreeImage_GetScanLine(source, static_cast<int>(y)));
        BYTE* out = FreeImage_GetScanLine(grey, static_cast<int>(y));
        // The shift drops the low byte: 0x12FF becomes 0x12, 65535 becomes 255 and anything below
        // 256 becomes black.
        for (unsigned x = 0; x < width; ++x)
            out[x] = static_cast<BYTE>(in[x] >> 8);
    }
    return grey;
}

// Returns a new bitmap, or null on failure; the source stays with the caller. Only single-channel
// 16-bit images take the detour through 8-bit grey.
FIBITMAP* ToThirtyTwoBits(FIBITMAP* source)
{
    if (FreeImage_GetImageType(source) != FIT_UINT16)
        return FreeImage_ConvertTo32Bits(source);
    FIBITMAP* grey = GreyFromSixteenBits(source);
    FIBITMAP* converted = grey ? FreeImage_ConvertTo32Bits(grey) : nullptr;
    // grey is null here if its allocation failed, which FreeImage_Unload ignores.
    FreeImage_Unload(grey);
    return converted;
}

} // namespace

ImageFile ImageFile::Load(const std::string& path)
{
    ReadFailure failure{};
    const std::optional<std::string> bytes = ReadWholeFile(path, &failure);
    if (!bytes) {
        // A refused read returns empty without a line from here; the other failures are worded as
        // opened or read.
        if (failure != ReadFailure::Refused)
            Trace::Print(Trace::MODERATE, "Image \"%s\" cannot be %s", path.c_str(),
                         failure == ReadFailure::CannotOpen ? "opened" : "read");
        return {};
    }
    return Decode(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()), path);
}

ImageFile ImageFile::Decode(std::span<const uint8_t> bytes, const std::string& name)
{
    // Given no bytes, FreeImage opens a stream of its own to write to, and
    // reading its type from that crashes.
    if (bytes.empty()) {
        Trace::Print(Trace::MODERATE, "Image \"%s\" is empty", name.c_str());
        return {};
    }
    // FreeImage takes the length as a 32-bit DWORD, so the cast below would cut a larger one:
    // 4294967297 bytes would pass as 1.
    if (bytes.size() > std::numeric_limits<DWORD>::max()) {
        Trace::Print(Trace::MODERATE, "Image \"%s\" is too large to load", name.c_str());
        return {};
    }
    // FreeImage only reads a stream it is given memory for.
    const std::unique_ptr<FIMEMORY, decltype(&FreeImage_CloseMemory)> stream(
        FreeImage_OpenMemory(const_cast<BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size())),
        &FreeImage_CloseMemory);
    const FREE_IMAGE_FORMAT format = stream ? FreeImage_GetFileTypeFromMemory(stream.get(), 0) : FIF_UNKNOWN;
    if (format != FIF_PNG && format != FIF_JPEG) {
        Trace::Print(Trace::MODERATE, "Image \"%s\" is not a PNG or JPEG file; not loaded", name.c_str());
        return {};
    }
    FreeImage_SeekMemory(stream.get(), 0, SEEK_SET);
    // Loads the dimensions without the pixels, so an oversized image is turned away before its
    // memory is allocated.
    const std::unique_ptr<FIBITMAP, Release> header(FreeImage_LoadFromMemory(format, stream.get(), FIF_LOAD_NOPIXELS));
    const unsigned width = header ? FreeImage_GetWidth(header.get()) : 0;
    const unsigned height = header ? FreeImage_GetHeight(header.get()) : 0;
    if (width == 0 || height == 0) {
        Trace::Print(Trace::MODERATE, "Image \"%s\" cannot be decoded", name.c_str());
        return {};
    }
    // Both limits count: 16384 x 2048 is exactly 33554432 pixels and passes, while 8192 x 8192 has
    // legal sides but twice too many pixels.
    if (width > kMaxSide || height > kMaxSide || static_cast<uint64_t>(width) * height > kMaxPixels) {
        Trace::Print(Trace::MODERATE, "Image \"%s\" is %u x %u pixels, more than the %u x %u limit", name.c_str(),
                     width, height, kMaxSide, kMaxSide);
        return {};
    }

    // Reading the header moved the stream, so it is rewound for the full decode to start at the
    // file's first byte.
    FreeImage_SeekMemory(stream.get(), 0, SEEK_SET);
    ImageFile image;
    image.bitmap_.reset(FreeImage_LoadFromMemory(format, stream.get(), 0));
    // The pixels must match the header that passed the size check.
    if (!image.bitmap_ || FreeImage_GetWidth(image.bitmap_.get()) != width ||
        FreeImage_GetHeight(image.bitmap_.get()) != height) {
        Trace::Print(Trace::MODERATE, "Image \"%s\" cannot be decoded", name.c_str());
        return {};
    }
    image.width_ = width;
    image.height_ = height;
    const unsigned bits = FreeImage_GetBPP(image.bitmap_.get());
    // Plain 24 and 32-bit bitmaps stay as decoded. The image type is tested as well as the depth,
    // because the depth alone does not tell how the channels are stored.
    if (FreeImage_GetImageType(image.bitmap_.get()) != FIT_BITMAP || (bits != 24 && bits != 32)) {
        // The conversion finishes before reset frees the old bitmap, so its source is alive
        // throughout. The size stays the same, so width_ and height_ still hold.
        image.bitmap_.reset(ToThirtyTwoBits(image.bitmap_.get()));
        image.converted_ = true;
        if (!image.bitmap_) {
            Trace::Print(Trace::MODERATE, "Image \"%s\" cannot be converted to 32 bits", name.c_str());
            return {};
        }
    }
    return image;
}

unsigned ImageFile::BitsPerPixel() const
{
    return bitmap_ ? FreeImage_GetBPP(bitmap_.get()) : 0;
}

// Points into the bitmap this object owns, at the bottom row, and is valid only as long as that
// bitmap.
const unsigned char* ImageFile::Pixels() const
{
    return bitmap_ ? FreeImage_GetBits(bitmap_.get()) : nullptr;
}

// Goes by the file name alone and opens nothing, so the answer can differ from the type Decode
// finds in the content.
ImageFile::Kind ImageFile::KindByName(const std::string& path)
{
    switch (FreeImage_GetFIFFromFilename(path.c_str())) {
    case FIF_PNG: return Kind::Png;
    case FIF_JPEG: return Kind::Jpeg;
    case FIF_UNKNOWN: return Kind::Unknown;
    default: return Kind::Other;
    }
}

std::unique_ptr<unsigned char[]> ImageFile::TopDownRgba() const
{
    if (!bitmap_)
        return nullptr;
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    auto out = std::make_unique<unsigned char[]>(rowBytes * height_);
    // FreeImage pads rows to a multiple of 4 bytes, so the step between them is the pitch: 5
    // pixels of 24 bits take 15 bytes but lie 16 apart. The output has no padding.
    const unsigned pitch = FreeImage_GetPitch(bitmap_.get());
    const unsigned bytesPerPixel = BitsPerPixel() / 8;
    const unsigned char* bits = Pixels();
    for (unsigned row = 0; row < height_; ++row) {
        // Flips the image: with 3 rows, output row 0 reads source row 2.
        const unsigned char* source = bits + static_cast<size_t>(height_ - 1 - row) * pitch;
        unsigned char* target = out.get() + row * rowBytes;
        for (unsigned column = 0; column < width_; ++column) {
            // The FI_RGBA constants give each channel's place in FreeImage's byte order, which
            // turns BGR into RGB.
            const unsigned char* pixel = source + column * bytesPerPixel;
            target[column * 4 + 0] = pixel[FI_RGBA_RED];
            target[column * 4 + 1] = pixel[FI_RGBA_GREEN];
            target[column * 4 + 2] = pixel[FI_RGBA_BLUE];
            // A 24-bit pixel has no fourth byte; reading one would run into the next pixel, so it
            // counts as opaque.
            target[column * 4 + 3] = bytesPerPixel == 4 ? pixel[FI_RGBA_ALPHA] : 255;
        }
    }
    return out;
}

} // namespace Tovel
