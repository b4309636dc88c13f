/*
 * Turns the stored form of a tile layer into plain 32-bit ids, and splits one id into its tile
 * number and flip flags. DecodeTileData drives the work: base64 text becomes bytes, Inflate or
 * Unzstd unpacks them when a compression is named, and each four bytes then form an id. The byte
 * limit worked out from maxIds goes down into both decompressors, so they stop early instead of
 * being measured afterwards. Any failure ends the chain with an empty optional and a reason in
 * `error`.
 */
#include "levels/TileData.h"

#include <zlib.h>
#include <zstd.h>

#include <array>

namespace Tovel::tld {

// The mask clears all four top bits, so the hexagonal bit is dropped without leaving a flag. For
// example 0xA0000005 gives id 5, flipped horizontally and diagonally.
TileGid DecodeGid(uint32_t stored)
{
    return TileGid{stored & TileIdMask, (stored & FlipHorizontalBit) != 0, (stored & FlipVerticalBit) != 0,
                   (stored & FlipDiagonalBit) != 0};
}

namespace {

constexpr int InvalidDigit = -1;

// One entry for every possible byte, so a lookup needs no range check; bytes outside the alphabet
// hold InvalidDigit.
constexpr std::array<int, 256> Base64Digits()
{
    std::array<int, 256> digits{};
    digits.fill(InvalidDigit);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (size_t i = 0; i < alphabet.size(); ++i)
        digits[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
    return digits;
}

// Tiled wraps nothing, but hand-edited files may carry line breaks and spaces.
bool IsSkippable(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Collects six bits per digit and emits a byte whenever eight are ready. "AQA=" gives digits 0,
// 16, 0: after the second, 12 bits hold 16, the byte is 16 >> 4 = 1 and four bits stay; the third
// makes the byte 0.
std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text)
{
    static constexpr std::array<int, 256> digits = Base64Digits();
    std::vector<uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    uint32_t bits = 0;
    int bitCount = 0;
    size_t padding = 0;
    for (char c : text) {
        if (IsSkippable(c))
            continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        const int digit = digits[static_cast<unsigned char>(c)];
        // Once an '=' has been seen only more '=' or blanks may follow; a digit after it rejects
        // the whole text.
        if (digit == InvalidDigit || padding > 0)
            return std::nullopt;
        bits = (bits << 6) | static_cast<uint32_t>(digit);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes.push_back(static_cast<uint8_t>(bits >> bitCount));
            // Keeps just the bits not yet emitted, at most six, so `bits` cannot overflow however
            // long the text is.
            bits &= (1u << bitCount) - 1u;
        }
    }
    // Leftover bits beyond a whole byte must be padding zeros of a short group.
    if (padding > 2 || bitCount >= 6)
        return std::nullopt;
    return bytes;
}

constexpr const char* TooMany = "more tile ids than the layer has cells";

// windowBits 15 reads a zlib stream, 15 + 16 a gzip one.
std::optional<std::vector<uint8_t>> Inflate(const std::vector<uint8_t>& packed, int windowBits, size_t maxBytes,
                                            std::string& error)
{
    // Zeroed because inflateInit2 reads the allocator hooks; null ones select zlib's own.
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK) {
        error = "the decompressor could not start";
        return std::nullopt;
    }
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    std::vector<uint8_t> out;
    std::array<uint8_t, 16384> chunk{};
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        status = inflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - stream.avail_out));
        if (status == Z_BUF_ERROR && stream.avail_in == 0)
            break; // input ended before the stream did
        // Tested after every chunk, so the output passes the limit by at most one chunk (16384
        // bytes).
        if (out.size() > maxBytes)
            break;
    }
    inflateEnd(&stream);
    // Comes before the status test: stopping at the limit usually leaves the status at Z_OK, which
    // would otherwise be reported as truncated data.
    if (out.size() > maxBytes) {
        error = TooMany;
        return std::nullopt;
    }
    if (status != Z_STREAM_END) {
        error = stream.msg ? std::string("broken compressed data: ") + stream.msg : "truncated compressed data";
        return std::nullopt;
    }
    return out;
}

// The same bound for a zstd stream (one frame or several, as the library writes them).
std::optional<std::vector<uint8_t>> Unzstd(const std::vector<uint8_t>& packed, size_t maxBytes, std::string& error)
{
    ZSTD_DStream* stream = ZSTD_createDStream();
    if (!stream) {
        error = "the decompressor could not start";
        return std::nullopt;
    }
    ZSTD_inBuffer in{packed.data(), packed.size(), 0};
    std::vector<uint8_t> out;
    std::array<uint8_t, 16384> chunk{};
    size_t status = 1; // 0 once a frame is complete and flushed
    while (out.size() <= maxBytes) {
        ZSTD_outBuffer piece{chunk.data(), chunk.size(), 0};
        status = ZSTD_decompressStream(stream, &piece, &in);
        if (ZSTD_isError(status)) {
            error = std::string("broken compressed data: ") + ZSTD_getErrorName(status);
            ZSTD_freeDStream(stream);
            return std::nullopt;
        }
        out.insert(out.end(), chunk.data(), chunk.data() + piece.pos);
        const bool inputUsed = in.pos == in.size;
        // With the input used up, the decoder may still hold output, so the loop goes on until a
        // call yields nothing or the frame is complete. A status of 0 with input left means
        // another frame follows.
        if (inputUsed && (status == 0 || piece.pos == 0))
            break; // finished, or the input ended inside a frame
    }
    ZSTD_freeDStream(stream);
    if (out.size() > maxBytes) {
        error = TooMany;
        return std::nullopt;
    }
    if (status != 0) {
        error = "truncated compressed data";
        return std::nullopt;
    }
    return out;
}

} // namespace

std::optional<std::vector<uint32_t>> DecodeTileData(std::string_view base64, std::string_view compression,
                                                    size_t maxIds, std::string& error)
{
    // Four bytes per id: a layer of 10 x 10 cells may unpack to 400 bytes.
    const size_t maxBytes = maxIds * 4;
    std::optional<std::vector<uint8_t>> bytes = DecodeBase64(base64);
    if (!bytes) {
        error = "broken base64 text";
        return std::nullopt;
    }
    if (compression == "zlib" || compression == "gzip") {
        bytes = Inflate(*bytes, compression == "zlib" ? MAX_WBITS : MAX_WBITS + 16, maxBytes, error);
        if (!bytes)
            return std::nullopt;
    } else if (compression == "zstd") {
        bytes = Unzstd(*bytes, maxBytes, error);
        if (!bytes)
            return std::nullopt;
    } else if (!compression.empty()) {
        error = "unsupported compression \"" + std::string(compression) + "\"";
        return std::nullopt;
    }
    // Needed for uncompressed data, which has passed no limit yet. Fewer ids than maxIds are not
    // an error here.
    if (bytes->size() > maxBytes) {
        error = TooMany;
        return std::nullopt;
    }
    if (bytes->size() % 4 != 0) {
        error = "a byte count that is not a whole number of tile ids";
        return std::nullopt;
    }
    std::vector<uint32_t> ids(bytes->size() / 4);
    for (size_t i = 0; i < ids.size(); ++i) {
        const uint8_t* b = bytes->data() + 4 * i;
        // Built by shifts, so the host's byte order does not matter. Each byte is widened to
        // unsigned first, as the last one reaches the top bit: 01 00 00 80 gives 0x80000001, tile
        // 1 flipped horizontally.
        ids[i] = uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    }
    return ids;
}

} // namespace Tovel::tld
