#include "graphics/TexelAlpha.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Tovel::Testing {
namespace {

// A picture drawn as text, top row first: '#' alpha 255, '.' alpha 0, '+' in between.
TexelAlpha Picture(const std::vector<std::string>& rows)
{
    const auto width = static_cast<uint32_t>(rows.front().size());
    const auto height = static_cast<uint32_t>(rows.size());
    std::vector<uint8_t> alpha;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        for (char texel : *row)
            alpha.push_back(texel == '#' ? 255 : texel == '.' ? 0 : 128);
    return TexelAlpha(width, height, alpha);
}

// Corners top-left, bottom-left, bottom-right, top-right of the texels
// [x0, x1) x [y0, y1) (rows from the bottom), inset by half a texel as tile
// sheets are sampled.
std::array<float, 8> Inset(const TexelAlpha& alpha, float x0, float y0, float x1, float y1)
{
    const float w = static_cast<float>(alpha.Width());
    const float h = static_cast<float>(alpha.Height());
    const float u0 = (x0 + 0.5f) / w, u1 = (x1 - 0.5f) / w, v0 = (y0 + 0.5f) / h, v1 = (y1 - 0.5f) / h;
    return {u0, v1, u0, v0, u1, v0, u1, v1};
}

TEST(TexelAlphaTest, AQuadIsOpaqueWhenEveryTexelItsFilterReachesIs)
{
    // Two 2 x 2 tiles side by side, the right one with a see-through texel.
    const TexelAlpha sheet = Picture({"####", "###."});
    const std::array<float, 8> whole{0, 1, 0, 0, 1, 0, 1, 1};
    const std::array<float, 8> flipped{0.5f, 1, 0.5f, 0, 0, 0, 0, 1};
    struct Case {
        const char* what;
        std::array<float, 8> texCoords;
        bool opaque;
    };
    const float nan = std::nanf("");
    const Case cases[] = {
        {"the left tile, inset", Inset(sheet, 0, 0, 2, 2), true},
        {"the right tile, inset", Inset(sheet, 2, 0, 4, 2), false},
        {"the left tile to its edges: the filter reaches the right tile's texel", {0, 1, 0, 0, 0.5f, 0, 0.5f, 1}, true},
        {"the left tile one texel further", Inset(sheet, 0, 0, 3, 2), true},
        {"the top row across both tiles", Inset(sheet, 0, 1, 4, 2), true},
        {"the bottom row across both tiles", Inset(sheet, 0, 0, 4, 1), false},
        {"the whole sheet", whole, false},
        {"the left half mirrored", flipped, true},
        {"not a number", {nan, 1, 0, 0, 0.5f, 0, 0.5f, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(sheet.Opaque(c.texCoords), c.opaque);
    }
    // Edges clamp: coordinates beyond the sheet sample its edge texels.
    const TexelAlpha solid = Picture({"##", "##"});
    EXPECT_TRUE(solid.Opaque({-1, 2, -1, -1, 2, -1, 2, 2}));
    EXPECT_FALSE(TexelAlpha().Opaque(whole)) << "a texture that did not load shows the default image";
    const std::vector<uint8_t> three{255, 255, 255};
    EXPECT_FALSE(TexelAlpha(2, 2, three).Opaque(whole)) << "too few texels for the size";
}

// Filtering reaches one texel beyond each edge: an opaque band stops a row
// short of anything else, a cut a row beyond the last thing that shows.
TEST(TexelAlphaTest, BandsLeaveOutWhatNeverShowsAndSplitOffOpaqueRows)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        std::vector<TexelBand> bands;
    };
    const Case cases[] = {
        {"all opaque", {"###", "###"}, {{0, 2, 0, 3, true}}},
        {"see-through rows above, opaque below",
         {"....", "....", "..+.", "####", "####", "####"},
         {{0, 2, 0, 4, true}, {2, 5, 0, 4, false}}},
        {"see-through columns at both sides", {".....+..", "...#+#.."}, {{0, 2, 2, 7, false}}},
        {"opaque rows between see-through ones",
         {"+", "#", "#", "#", "#", "+"},
         {{0, 2, 0, 1, false}, {2, 4, 0, 1, true}, {4, 6, 0, 1, false}}},
        {"a gap of see-through rows", {"+", ".", ".", ".", ".", "+"}, {{0, 2, 0, 1, false}, {4, 6, 0, 1, false}}},
        {"nothing shows", {"...", "..."}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Picture(c.rows).Bands(), c.bands);
    }
    EXPECT_TRUE(TexelAlpha().Bands().empty());
}

} // namespace
} // namespace Tovel::Testing
