#pragma once
#include "entities/Vector2D.h"

#include <cstdint>
#include <string>

namespace Tovel {

// One cached GL texture, keyed by the path it was asked for. name is 0 when
// loading failed; draws then show the default texture.
struct Texture {
    uint32_t name = 0;
    std::string path;
    uint16_t width = 0;
    uint16_t height = 0;
    // The color (0xRRGGBB) made see-through on load, or NoColorKey.
    int32_t colorKey = -1;
};

inline constexpr int32_t NoColorKey = -1;

// A cached texture paired with the size to draw it at.
struct TextureRef {
    Texture* texture = nullptr;
    uint64_t word = 0;
    Vector2D size;
    int32_t countX = 1;
    int32_t countY = 1;
};

struct LoadedTexture {
    uint32_t name = 0;
    uint16_t width = 0;
    uint16_t height = 0;
};

// Decodes an image file and uploads it as a 2D texture. internalFormat is
// used for image types other than PNG and JPEG; 0 picks it from the pixels.
// With a color key, pixels of exactly that color become transparent (an
// old way of giving tile sheets a background, still offered by editors).
[[nodiscard]] LoadedTexture LoadTexture(const std::string& path, int internalFormat, int32_t colorKey = NoColorKey);

} // namespace Tovel
