#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tovel::tld {

// Tiled keeps the tile's orientation in the top bits of its global id.
inline constexpr uint32_t FlipHorizontalBit = 0x80000000u;
inline constexpr uint32_t FlipVerticalBit = 0x40000000u;
inline constexpr uint32_t FlipDiagonalBit = 0x20000000u;
inline constexpr uint32_t RotateHexagonalBit = 0x10000000u; // hexagonal maps only; ignored
inline constexpr uint32_t TileIdMask = 0x0fffffffu;

struct TileGid {
    uint32_t id = 0; // 0 is an empty cell
    bool flipHorizontal = false;
    bool flipVertical = false;
    bool flipDiagonal = false; // x and y swapped, applied before the other two
};

[[nodiscard]] TileGid DecodeGid(uint32_t stored);

// Layer "data" written as base64 ("encoding"), optionally with "compression"
// "zlib", "gzip" or "zstd": the little-endian 32-bit ids, or nothing (with the reason
// in `error`) when the text or the stream is broken or holds more than
// `maxIds` ids (a small file must not inflate into any amount of memory).
std::optional<std::vector<uint32_t>> DecodeTileData(std::string_view base64, std::string_view compression,
                                                    size_t maxIds, std::string& error);

} // namespace Tovel::tld
