#include "graphics/Texture.h"

#include "graphics/GL.h"
#include "graphics/GraphicsSystem.h"
#include "graphics/ImageFile.h"

#include <cstring>
#include <vector>

namespace Tovel {

namespace {

struct UploadFormat {
    GLint internal;
    GLenum source;
};

// PNG and JPEG go by their pixels; other types take the caller's format for
// 24-bit data, as long as the caller named one.
UploadFormat ChooseFormat(ImageFile::Kind kind, unsigned bits, int callerFormat)
{
    const bool alpha = bits == 32;
    const GLenum source = alpha ? GL_BGRA : GL_BGR;
    const bool named = kind == ImageFile::Kind::Png || kind == ImageFile::Kind::Jpeg;
    if (!named && !alpha && callerFormat != 0)
        return {callerFormat, source};
    return {alpha ? GL_RGBA : GL_RGB, source};
}

// ImageFile refuses sides above kMaxSide, so they fit the texture's 16 bits.
static_assert(ImageFile::kMaxSide <= UINT16_MAX);
uint16_t TextureSide(unsigned side)
{
    return static_cast<uint16_t>(side);
}

// RGBA rows bottom-up, as GL takes them, with the key color see-through.
std::vector<unsigned char> KeyedPixels(const ImageFile& image, int32_t colorKey)
{
    const auto topDown = image.TopDownRgba();
    const size_t rowBytes = static_cast<size_t>(image.Width()) * 4;
    std::vector<unsigned char> pixels(rowBytes * image.Height());
    const unsigned char key[3] = {static_cast<unsigned char>(colorKey >> 16), static_cast<unsigned char>(colorKey >> 8),
                                  static_cast<unsigned char>(colorKey)};
    for (unsigned row = 0; row < image.Height(); ++row) {
        unsigned char* target = pixels.data() + rowBytes * (image.Height() - 1 - row);
        std::memcpy(target, topDown.get() + rowBytes * row, rowBytes);
        for (size_t i = 0; i < rowBytes; i += 4)
            if (target[i] == key[0] && target[i + 1] == key[1] && target[i + 2] == key[2])
                target[i + 3] = 0;
    }
    return pixels;
}

} // namespace

LoadedTexture LoadTexture(const std::string& path, int internalFormat, int32_t colorKey)
{
    if (!GraphicsSystem::Get().Window()) {
        // No context yet (tools and tests without a window): the size is
        // still known, the image shows as the default texture.
        const ImageFile image = ImageFile::Load(path);
        return {0, TextureSide(image.Width()), TextureSide(image.Height())};
    }
    GraphicsSystem::Get().MakeContextCurrent();
    LoadedTexture result;
    glGenTextures(1, &result.name);
    glBindTexture(GL_TEXTURE_2D, result.name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    const ImageFile image = ImageFile::Load(path);
    if (!image) {
        // Nothing to show: give the name back; callers see 0 and use the default.
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &result.name);
        return {0, 0, 0};
    }
    result.width = TextureSide(image.Width());
    result.height = TextureSide(image.Height());
    if (colorKey != NoColorKey) {
        const std::vector<unsigned char> keyed = KeyedPixels(image, colorKey);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, result.width, result.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     keyed.data());
    } else {
        const UploadFormat format = ChooseFormat(ImageFile::KindByName(path), image.BitsPerPixel(), internalFormat);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexImage2D(GL_TEXTURE_2D, 0, format.internal, result.width, result.height, 0, format.source, GL_UNSIGNED_BYTE,
                     image.Pixels());
    }
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    return result;
}

} // namespace Tovel
