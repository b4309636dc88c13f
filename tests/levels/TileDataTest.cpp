/*
 * Checks how tile ids are read from the form Tiled stores them in: single numbers that carry flip
 * flags beside the id, and whole layers as base64 text, plain or compressed. Each test but the
 * last walks a table of cases and names the failing one through SCOPED_TRACE. DecodeTileData gets
 * the text, the compression's name and the number of cells in the layer, and gives back either the
 * ids or nothing with a reason in `error`.
 */
#include "levels/TileData.h"

#include <gtest/gtest.h>

namespace Tovel::tld {
namespace {

TEST(TileGidTest, FlipBitsAreNeverPartOfTheId)
{
    struct Case {
        uint32_t stored;
        TileGid expected;
    };
    // The hexagonal bit is cut from the id like the flips but sets no field: 7 |
    // RotateHexagonalBit gives id 7 with three false flags. With all 32 bits set, the id left over
    // is TileIdMask itself.
    const Case cases[] = {
        {0, {0, false, false, false}},
        {7, {7, false, false, false}},
        {7 | FlipHorizontalBit, {7, true, false, false}},
        {7 | FlipVerticalBit, {7, false, true, false}},
        {7 | FlipDiagonalBit, {7, false, false, true}},
        {7 | RotateHexagonalBit, {7, false, false, false}},
        {0xffffffffu, {TileIdMask, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        const TileGid gid = DecodeGid(c.stored);
        EXPECT_EQ(gid.id, c.expected.id);
        EXPECT_EQ(gid.flipHorizontal, c.expected.flipHorizontal);
        EXPECT_EQ(gid.flipVertical, c.expected.flipVertical);
        EXPECT_EQ(gid.flipDiagonal, c.expected.flipDiagonal);
    }
}

// The ids 1, 2 and 3 flipped horizontally, as Tiled writes them.
const std::vector<uint32_t> Ids = {1, 2, 3 | FlipHorizontalBit};

TEST(TileDataTest, DecodesEachEncodingTiledWrites)
{
    struct Case {
        const char* name;
        const char* text;
        const char* compression;
    };
    const Case cases[] = {
        {"uncompressed", "AQAAAAIAAAADAACA", ""},
        {"with line breaks", "AQAAAAIA\n  AAADAACA\n", ""},
        {"zlib", "eNpjZGBgYAJiZgaGBgAAtACH", "zlib"},
        {"gzip", "H4sIAAAAAAACA2NkYGBgAmJmBoYGALOhWF0MAAAA", "gzip"},
        {"zstd", "KLUv/QRYYQAAAQAAAAIAAAADAACANOEW9Q==", "zstd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Three cells are just what Ids fills; the same data with room for two is refused in the
        // next test.
        const auto ids = DecodeTileData(c.text, c.compression, 3, error);
        ASSERT_TRUE(ids) << error;
        EXPECT_EQ(*ids, Ids);
    }
}

TEST(TileDataTest, BrokenDataGivesNothingAndSaysWhy)
{
    struct Case {
        const char* name;
        const char* text;
        const char* compression;
        const char* error;
        // Rows that leave this out allow three cells, so it is not the size that fails them. The
        // rows that give 2 offer three ids.
        size_t cells = 3;
    };
    // The plain rows fail by length as well as by content. Five characters leave one sextet over,
    // 6 bits that make no byte; eight characters with one "=" make 5 bytes, one id of 4 and a byte
    // too many.
    const Case cases[] = {
        {"not base64", "AQ*AAAIA", "", "broken base64 text"},
        {"text after padding", "AQAAAAI=AAAA", "", "broken base64 text"},
        {"a lone sextet", "AQAAA", "", "broken base64 text"},
        {"half an id", "AQAAAAI=", "", "a byte count that is not a whole number of tile ids"},
        {"truncated zlib stream", "eNpjZGBgYAJiZgaG", "zlib", "truncated compressed data"},
        {"gzip read as zlib", "H4sIAAAAAAACA2NkYGBgAmJmBoYGALOhWF0MAAAA", "zlib", "broken compressed data"},
        {"unknown compression", "AQAAAAIAAAADAACA", "lz4", "unsupported compression \"lz4\""},
        {"truncated zstd frame", "KLUv/QRYYQAAAQAA", "zstd", "truncated compressed data"},
        {"zlib read as zstd", "eNpjZGBgYAJiZgaGBgAAtACH", "zstd", "broken compressed data"},
        {"zstd past the cells", "KLUv/QRYYQAAAQAAAAIAAAADAACANOEW9Q==", "zstd",
         "more tile ids than the layer has cells", 2},
        {"more ids than cells", "AQAAAAIAAAADAACA", "", "more tile ids than the layer has cells", 2},
        {"inflating past the cells", "eNpjZGBgYAJiZgaGBgAAtACH", "zlib", "more tile ids than the layer has cells", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(DecodeTileData(c.text, c.compression, c.cells, error));
        // Only the start is compared, so a message may go on with details after the expected
        // words.
        EXPECT_TRUE(error.starts_with(c.error)) << error;
    }
}

TEST(TileDataTest, EmptyTextIsAnEmptyLayer)
{
    std::string error;
    // No text for no cells is a success: the result has a value, an empty vector, where a failure
    // would have none.
    const auto ids = DecodeTileData("", "", 0, error);
    ASSERT_TRUE(ids);
    EXPECT_TRUE(ids->empty());
}

} // namespace
} // namespace Tovel::tld
